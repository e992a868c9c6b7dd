#pragma once

#include <expected>
#include <string>

#include "core/network/window_serving.h"
#include "core/support/app_context.h"

namespace trolvin::shell {

// The window's server while "Im Netzwerk freigeben" is on: the server module
// is loaded at the first start and serves on a thread and loop of its own
// (its commands on a further worker thread), on the address and port last
// served on.
class WindowSharing {
public:
    WindowSharing() = default;
    ~WindowSharing() { stop(); }
    WindowSharing(const WindowSharing&) = delete;
    WindowSharing& operator=(const WindowSharing&) = delete;

    std::expected<void, std::string> start(AppContext& app);
    void stop();

private:
    void* server_ = nullptr;
    StopServingFunction stop_ = nullptr;
};

}  // namespace trolvin::shell

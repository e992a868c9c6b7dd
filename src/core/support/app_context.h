#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace trolvin {

enum class DialogKind { info, warning, error };

// The application handle: everything the core needs from the platform and the
// shell. Folders are asked for at every use; nothing is cached.
class AppContext {
public:
    virtual ~AppContext() = default;

    // The per-user local application-data folder (the data directory's parent).
    virtual std::expected<std::filesystem::path, std::string> local_app_data_dir() const = 0;
    // The per-user roaming application-data folder, where earlier versions kept the database.
    virtual std::expected<std::filesystem::path, std::string> roaming_app_data_dir() const = 0;

    // A native message dialog with one confirming button; returns when it is closed.
    virtual void show_message_blocking(std::string_view title, std::string_view text,
                                       DialogKind kind) = 0;

    // Sharing on the local network was switched: the window starts or stops
    // serving (on a thread of its own); any other process only stores the setting.
    virtual std::expected<void, std::string> network_sharing_switched(bool on) {
        (void)on;
        return {};
    }

    // A process that otherwise never maps GIO (a monitor) looks a printer's
    // secret up in the Secret Service through a short-lived child of the
    // program: libsecret and the libraries it brings would stay for good.
    virtual bool looks_up_secrets_apart() const { return false; }
};

}  // namespace trolvin

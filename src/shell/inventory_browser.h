#pragma once

#include <memory>
#include <string>

namespace trolvin::shell {

// The servers of other PCs announced on the local network (`_trolvin._tcp`),
// browsed through the avahi daemon from the first question on, on avahi's own
// thread. Without avahi-client or its daemon the list stays empty and the
// answer says mDNS is not available.
class InventoryBrowser {
public:
    InventoryBrowser();
    ~InventoryBrowser();
    InventoryBrowser(const InventoryBrowser&) = delete;
    InventoryBrowser& operator=(const InventoryBrowser&) = delete;

    // What was found so far, as found_inventories_answer writes it.
    std::string found_answer();

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace trolvin::shell

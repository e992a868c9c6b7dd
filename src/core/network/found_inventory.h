#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trolvin {

// A server of another PC found on the local network (`_trolvin._tcp`).
struct FoundInventory {
    std::string name;         // as announced: "Trolvin auf werkstatt-pc"
    std::string address;      // the numeric address it was resolved to
    std::uint16_t port = 0;
    std::string fingerprint;  // what its certificate's pin must be
};

// What a browse resolved, read strictly: the instance name valid UTF-8 of a
// DNS label's length, a numeric address, a port, and TXT records with the
// version this build reads and a well-formed fingerprint. Anything else on the
// network answers nothing.
std::optional<FoundInventory> found_inventory(std::string_view name, std::string_view address, std::uint16_t port,
                                              const std::vector<std::string>& txt);

// {"available": bool, "found": [{name, address, port, fingerprint}]}: what the
// connect dialog lists; `available` false where mDNS cannot be asked.
std::string found_inventories_answer(bool available, const std::vector<FoundInventory>& found);

}  // namespace trolvin

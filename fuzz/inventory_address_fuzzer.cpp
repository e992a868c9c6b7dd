// What reaches the window from outside when it connects to another PC: a
// pasted pairing link with an address, and a server found by mDNS (its name,
// address, port and TXT records, from anyone on the network). Whatever is
// accepted holds the forms the forwarding relies on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/network/found_inventory.h"
#include "core/network/inventory_address.h"

namespace {

// The input's parts, split at each NUL byte.
std::vector<std::string_view> parts_of(std::string_view input) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto nul = input.find('\0');
        parts.push_back(input.substr(0, nul));
        if (nul == std::string_view::npos) return parts;
        input.remove_prefix(nul + 1);
    }
}

bool is_lower_hex(std::string_view text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parts = parts_of(input);

    const std::string_view link = parts[0];
    const std::string_view address = parts.size() > 1 ? parts[1] : std::string_view();
    if (auto read = trolvin::read_inventory_address(link, address)) {
        check(!read->host.empty() && read->host.size() <= 253);
        check(read->host.find_first_of("/@#?[] ") == std::string::npos);
        check(read->port != 0);
        check(read->token.size() == 64 && is_lower_hex(read->token));
        check(trolvin::is_certificate_fingerprint(read->fingerprint));
    } else if (const auto at = link.find("token="); at != std::string_view::npos) {
        // A refusal never repeats a token the link carries.
        const std::string_view token = link.substr(at + 6, 64);
        check(token.size() < 64 || !is_lower_hex(token) || read.error().find(token) == std::string::npos);
    }

    const std::uint16_t port = size >= 2 ? static_cast<std::uint16_t>(data[0] << 8 | data[1]) : 0;
    std::vector<std::string> txt;
    for (std::size_t i = 2; i < parts.size(); ++i) txt.emplace_back(parts[i]);
    if (auto found = trolvin::found_inventory(parts[0], address, port, txt)) {
        check(found->port == port && port != 0);
        check(trolvin::is_certificate_fingerprint(found->fingerprint));
        check(!found->address.empty() && found->address.find_first_not_of("0123456789abcdefABCDEF.:") == std::string::npos);
        trolvin::found_inventories_answer(true, {*found});
    }
    return 0;
}

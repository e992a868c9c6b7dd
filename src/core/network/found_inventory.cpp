/*
 * Turns the raw parts of one mDNS answer into a FoundInventory, or into nothing, and writes a list
 * of them as JSON text. Name, address and port are checked before the TXT records are walked, and
 * the result is built only after the last check, so no half-read entry leaves here. Neither
 * function keeps state.
 */
#include "core/network/found_inventory.h"

#include <algorithm>
#include <cctype>

#include "core/json/json_strict.h"
#include "core/network/inventory_address.h"
#include "core/support/utf8_check.h"

namespace trolvin {

namespace {

constexpr std::size_t kMaxLabelBytes = 63;
constexpr std::size_t kMaxAddressBytes = 45;  // the longest IPv6 text

bool is_numeric_address_char(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == '.' || c == ':';
}

}  // namespace

std::optional<FoundInventory> found_inventory(std::string_view name, std::string_view address, std::uint16_t port,
                                              const std::vector<std::string>& txt) {
    if (name.empty() || name.size() > kMaxLabelBytes || invalid_utf8_offset(name)) return std::nullopt;
    // Without the cast, the bytes of an `ü` would be negative where char is signed, and the name
    // would be refused as holding control characters.
    if (std::ranges::any_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20; })) return std::nullopt;
    if (address.empty() || address.size() > kMaxAddressBytes || !std::ranges::all_of(address, is_numeric_address_char)) {
        return std::nullopt;
    }
    if (port == 0) return std::nullopt;
    bool version_read = false;
    std::optional<std::string> fingerprint;
    for (const std::string& record : txt) {
        if (record == "v=1") {
            version_read = true;
        } else if (record.starts_with("fingerprint=")) {
            // Two fingerprints leave open which one to pin, so the whole answer is dropped.
            // Unknown records are skipped.
            if (fingerprint) return std::nullopt;
            fingerprint = record.substr(std::string_view("fingerprint=").size());
        }
    }
    if (!version_read || !fingerprint || !is_certificate_fingerprint(*fingerprint)) return std::nullopt;
    return FoundInventory{std::string(name), std::string(address), port, std::move(*fingerprint)};
}

std::string found_inventories_answer(bool available, const std::vector<FoundInventory>& found) {
    OrderedJson answer;
    answer["available"] = available;
    // Set before the loop so that an empty list is written as `[]`.
    answer["found"] = OrderedJson::array();
    for (const FoundInventory& one : found) {
        OrderedJson entry;
        entry["name"] = one.name;
        entry["address"] = one.address;
        entry["port"] = one.port;
        entry["fingerprint"] = one.fingerprint;
        answer["found"].push_back(std::move(entry));
    }
    return dump_json(answer);
}

}  // namespace trolvin

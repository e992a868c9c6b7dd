#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/support/result.h"

namespace trolvin {

// Where another PC's inventory is served and how this window may use it: read
// from the pairing link that PC made (https://HOST:PORT/#token=…&fingerprint=SHA256:…).
struct InventoryAddress {
    std::string host;  // a name or an address; an IPv6 address without brackets
    std::uint16_t port = 0;
    std::string token;        // 64 hex digits, a secret
    std::string fingerprint;  // "SHA256:" and 32 upper-case hex pairs joined by ':'
};

// The pairing link read strictly. A non-empty `address` ("HOST" or
// "HOST:PORT", an IPv6 address in brackets) replaces the link's host (and
// port): the link names the serving PC as it knows itself, which another PC
// may not resolve. The refusal names what is wrong and never the token.
Result<InventoryAddress> read_inventory_address(std::string_view pairing_link, std::string_view address);

// "SHA256:" and 32 upper-case hex pairs joined by ':'.
bool is_certificate_fingerprint(std::string_view text);

// The fingerprint as the pairing link writes it, of a certificate's DER bytes.
std::string certificate_fingerprint_of(std::string_view der);

}  // namespace trolvin

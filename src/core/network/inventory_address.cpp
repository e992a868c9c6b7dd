/*
 * Reads a pairing link by splitting it at `#`: the part before gives host and port, the part after
 * gives token and fingerprint. An address typed by the user goes through the same host parser,
 * with its own refusal function so that the message names the right input. The fingerprint check
 * and the fingerprint writer at the end keep to one format, so what one writes the other accepts.
 */
#include "core/network/inventory_address.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "core/support/sha256.h"

namespace trolvin {

namespace {

// Far longer than any link the server makes: a pasted text beyond it is no link.
constexpr std::size_t kMaxLinkBytes = 1024;
constexpr std::size_t kMaxHostBytes = 253;
constexpr std::size_t kTokenDigits = 64;
constexpr std::string_view kScheme = "https://";
constexpr std::string_view kFingerprintPrefix = "SHA256:";

std::unexpected<std::string> bad_link(std::string_view why) {
    return std::unexpected(fmt::format("Der Kopplungslink ist ungültig: {}", why));
}

std::unexpected<std::string> bad_address(std::string_view why) {
    return std::unexpected(fmt::format("Die Adresse ist ungültig: {}", why));
}

bool is_host_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_';
}

bool is_ipv6_char(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.'; }

// Upper-case digits are refused, so a token has one spelling only.
bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

struct HostPort {
    std::string host;
    // Empty when the text names no port, which leaves the default to the caller: 8442 for a link,
    // the link's own port for a typed address.
    std::optional<std::uint16_t> port;
};

// "name", "name:8442", "[fe80::1]:8442", "192.168.1.5" — nothing else (no
// user, no path).
Result<HostPort> read_host_port(std::string_view text, std::unexpected<std::string> (*refuse)(std::string_view)) {
    HostPort read;
    // What follows the host: nothing, or a colon and the port. `[fe80::1]:8442` gives the host
    // `fe80::1` and the rest `:8442`.
    std::string_view rest;
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return refuse("die eckige Klammer um die IPv6-Adresse ist nicht geschlossen");
        const std::string_view inner = text.substr(1, close - 1);
        if (inner.empty() || !std::ranges::all_of(inner, is_ipv6_char)) return refuse("die IPv6-Adresse ist unlesbar");
        read.host = std::string(inner);
        rest = text.substr(close + 1);
    } else {
        // The first colon ends the host, so an IPv6 address needs its brackets: a bare `fe80::1`
        // would give the host `fe80` and the port text `:1`, which is refused below.
        const auto colon = text.find(':');
        const std::string_view host = text.substr(0, colon);
        if (host.empty()) return refuse("der Rechnername fehlt");
        if (!std::ranges::all_of(host, is_host_char)) return refuse("der Rechnername enthält unerlaubte Zeichen");
        read.host = std::string(host);
        // The case without a colon is kept apart because substr throws when it starts at npos.
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    }
    if (read.host.size() > kMaxHostBytes) return refuse("der Rechnername ist zu lang");
    if (rest.empty()) return read;
    if (!rest.starts_with(':')) return refuse("nach dem Rechnernamen steht etwas anderes als der Port");
    const std::string_view digits = rest.substr(1);
    std::uint16_t port = 0;
    // from_chars reports 70000 as out of range for 16 bits, and comparing `end` refuses trailing
    // text such as `8442x`. A lone colon after the host leaves no digits and is refused as well.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || port == 0) {
        return refuse("der Port ist keine Zahl von 1 bis 65535");
    }
    read.port = port;
    return read;
}

}  // namespace

Result<InventoryAddress> read_inventory_address(std::string_view pairing_link, std::string_view address) {
    if (pairing_link.empty()) return bad_link("er fehlt");
    if (pairing_link.size() > kMaxLinkBytes) return bad_link("er ist zu lang");
    if (!pairing_link.starts_with(kScheme)) return bad_link("er beginnt nicht mit https://");
    const std::string_view after_scheme = pairing_link.substr(kScheme.size());
    const auto hash = after_scheme.find('#');
    if (hash == std::string_view::npos) return bad_link("Token und Fingerabdruck fehlen");
    std::string_view authority = after_scheme.substr(0, hash);
    if (authority.ends_with('/')) authority.remove_suffix(1);
    if (authority.find('/') != std::string_view::npos) return bad_link("nach der Adresse folgt ein Pfad");
    auto origin = read_host_port(authority, bad_link);
    if (!origin) return std::unexpected(origin.error());

    InventoryAddress read{origin->host, origin->port.value_or(8442), {}, {}};
    std::string_view fragment = after_scheme.substr(hash + 1);
    // Each turn cuts one `key=value` pair off the front, in whatever order the pairs come. A
    // single `&` at the end leaves nothing to read and is accepted, while `&&` gives an empty key,
    // which is refused as unknown.
    while (!fragment.empty()) {
        const auto amp = fragment.find('&');
        const std::string_view pair = fragment.substr(0, amp);
        fragment = amp == std::string_view::npos ? std::string_view() : fragment.substr(amp + 1);
        const auto equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        if (key == "token") {
            // A stored token has 64 digits, so a non-empty one means the key was seen before. The
            // fingerprint below works the same way.
            if (!read.token.empty()) return bad_link("das Token steht zweimal darin");
            if (value.size() != kTokenDigits || !std::ranges::all_of(value, is_lower_hex)) {
                return bad_link("das Token ist keine Folge von 64 Hexadezimalziffern");
            }
            read.token = std::string(value);
        } else if (key == "fingerprint") {
            if (!read.fingerprint.empty()) return bad_link("der Fingerabdruck steht zweimal darin");
            if (!is_certificate_fingerprint(value)) return bad_link("der Fingerabdruck ist kein SHA256-Fingerabdruck");
            read.fingerprint = std::string(value);
        } else {
            // Cut to 32 bytes so that a long pasted text does not fill the message.
            return bad_link(fmt::format("unbekannter Teil `{}`", key.substr(0, 32)));
        }
    }
    if (read.token.empty()) return bad_link("das Token fehlt");
    if (read.fingerprint.empty()) return bad_link("der Fingerabdruck fehlt");

    if (!address.empty()) {
        // The 8 extra bytes are room for two brackets, a colon and a port of five digits.
        if (address.size() > kMaxHostBytes + 8) return bad_address("sie ist zu lang");
        auto given = read_host_port(address, bad_address);
        if (!given) return std::unexpected(given.error());
        read.host = given->host;
        if (given->port) read.port = *given->port;
    }
    return read;
}

bool is_certificate_fingerprint(std::string_view text) {
    if (!text.starts_with(kFingerprintPrefix)) return false;
    const std::string_view pairs = text.substr(kFingerprintPrefix.size());
    // 32 pairs of two digits with 31 colons between them: 95 characters.
    if (pairs.size() != 32 * 3 - 1) return false;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const char c = pairs[i];
        // Positions 2, 5, 8 and so on up to 92 must be colons. Lower-case digits are refused, so
        // equal digests have equal text.
        const bool ok = i % 3 == 2 ? c == ':' : (std::isdigit(static_cast<unsigned char>(c)) != 0 || (c >= 'A' && c <= 'F'));
        if (!ok) return false;
    }
    return true;
}

std::string certificate_fingerprint_of(std::string_view der) {
    const std::string hex = sha256_hex(der);
    std::string text(kFingerprintPrefix);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        // The colon goes before each pair but the first: `ab12` becomes `AB:12`.
        if (i != 0) text += ':';
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i])));
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i + 1])));
    }
    return text;
}

}  // namespace trolvin

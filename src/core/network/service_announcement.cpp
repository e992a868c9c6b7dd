/*
 * Builds the announcement as plain values and sends nothing itself. Prefix and host name share one
 * label, so only the host is cut to fit; an empty host becomes localhost.
 */
#include "core/network/service_announcement.h"

#include <fmt/format.h>

namespace trolvin {

namespace {

constexpr std::size_t kMaxLabelBytes = 63;

// At most `bytes` of UTF-8 text, never ending inside a character.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[end] is the first byte dropped; while it is a continuation byte, the cut moves back to
    // the start of that character.
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

ServiceAnnouncement service_announcement(std::string_view host, std::uint16_t port, std::string_view fingerprint) {
    // The prefix takes 12 of the 63 bytes, which leaves 51 for the host.
    constexpr std::string_view kPrefix = "Trolvin auf ";
    const std::string_view shown = host.empty() ? std::string_view("localhost") : host;
    return ServiceAnnouncement{
        .name = fmt::format("{}{}", kPrefix, utf8_prefix(shown, kMaxLabelBytes - kPrefix.size())),
        .type = kTrolvinServiceType,
        .port = port,
        .txt = {"v=1", fmt::format("fingerprint={}", fingerprint)},
    };
}

}  // namespace trolvin

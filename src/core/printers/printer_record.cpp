/*
 * Turns the JSON object sent for a printer into a checked PrinterDraft, and tells which slots a
 * kind of printer has and how they are labelled. required_printer reads the fields one after
 * another through the small helpers and stops at the first fault, so a caller gets a whole draft
 * or one error text. The kind is settled before the port, because the default port depends on it.
 * The slot functions keep no state and treat every kind but Bambu as a row of tools counted from
 * 0.
 */
#include "core/printers/printer_record.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "core/support/text_keys.h"

namespace trolvin {

namespace {

// The accepted values of `kind`. required_printer spells them out again in its error text, so a
// new kind has to be added in both places; without branches of its own it gets port 80 and the
// tool slots.
constexpr std::array kKinds = {printer_kind::kBambu, printer_kind::kMoonraker, printer_kind::kOctoprint,
                               printer_kind::kPrusalink};
// Longer than any host name (253) or name a list shows.
constexpr std::size_t kMaxTextLength = 255;
// Trays 0 to 15, four units of four in the unit × 4 + tray numbering. The external slot 254 lies
// outside this range and is admitted separately.
constexpr std::uint32_t kBambuSlots = 16;
constexpr std::uint32_t kTools = 8;

std::string invalid_value(const Json& value, std::string_view expected, std::string_view key) {
    return fmt::format("invalid value: {}, expected {} at field `{}`", describe_json_value(value), expected, key);
}

std::uint32_t default_port(std::string_view kind) {
    if (kind == printer_kind::kBambu) return 8883;
    if (kind == printer_kind::kMoonraker) return 7125;
    return 80;
}

// Three outcomes: an error, success without a port, and success with one. The caller needs the
// middle one to put in a default.
Result<std::optional<std::uint32_t>> optional_port(const Json& object, std::string_view key) {
    auto value = optional_u64(object, key);
    if (!value) return std::unexpected(value.error());
    if (!*value) return std::optional<std::uint32_t>();
    // 1 and 65535 pass, 0 and 65536 are refused. The check comes before the cast, so narrowing to
    // 32 bits loses nothing.
    if (**value == 0 || **value > 65535) return std::unexpected(invalid_value(object.at(key), "a port 1–65535", key));
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(**value));
}

// A text field that, when present, is neither blank nor overlong.
Result<std::optional<std::string>> optional_text(const Json& object, std::string_view key, std::string_view expected) {
    auto value = optional_string(object, key);
    if (!value || !*value) return value;
    // The length is counted in bytes, so a name with umlauts in UTF-8 reaches the limit with fewer
    // than 255 characters.
    if (is_blank(**value) || (*value)->size() > kMaxTextLength) {
        return std::unexpected(invalid_value(object.at(key), expected, key));
    }
    return value;
}

Result<std::string> required_text(const Json& object, std::string_view key, std::string_view expected) {
    if (!object.contains(key)) return std::unexpected(fmt::format("missing field `{}`", key));
    auto value = optional_text(object, key, expected);
    if (!value) return std::unexpected(value.error());
    // The key is known to exist here, so this is a field that is there but was read as having no
    // value. It gets the invalid-value text rather than the missing-field one.
    if (!*value) return std::unexpected(invalid_value(object.at(key), expected, key));
    return std::move(**value);
}

}  // namespace

Result<PrinterDraft> required_printer(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::unexpected(fmt::format("missing field `{}`", key));
    const Json& sent = *it;
    if (auto is_object = expect_object(sent, "struct Printer"); !is_object) return std::unexpected(is_object.error());

    PrinterDraft printer;
    auto id = optional_u64(sent, "id");
    if (!id) return std::unexpected(id.error());
    // An empty id stays empty: save_printer then inserts a new printer instead of updating one.
    printer.id = *id;
    auto name = required_text(sent, "name", "a name");
    if (!name) return std::unexpected(name.error());
    printer.name = std::move(*name);
    auto kind = required_string(sent, "kind");
    if (!kind) return std::unexpected(kind.error());
    if (std::find(kKinds.begin(), kKinds.end(), *kind) == kKinds.end()) {
        return std::unexpected(
            invalid_value(sent.at("kind"), "\"bambu\", \"moonraker\", \"octoprint\" or \"prusalink\"", "kind"));
    }
    printer.kind = std::move(*kind);
    auto host = required_text(sent, "host", "a host name or address");
    if (!host) return std::unexpected(host.error());
    printer.host = std::move(*host);
    auto port = optional_port(sent, "port");
    if (!port) return std::unexpected(port.error());
    // printer.kind must already be set here: "moonraker" without a port gives 7125.
    printer.port = port->value_or(default_port(printer.kind));
    auto file_port = optional_port(sent, "file_port");
    if (!file_port) return std::unexpected(file_port.error());
    printer.file_port = *file_port;
    auto serial = optional_text(sent, "serial", "a serial number");
    if (!serial) return std::unexpected(serial.error());
    printer.serial = std::move(*serial);
    auto username = optional_text(sent, "username", "a user name");
    if (!username) return std::unexpected(username.error());
    printer.username = std::move(*username);
    // The value itself is never echoed in an error: a wrong one may still be a secret.
    if (const auto found = sent.find("secret"); found != sent.end() && !found->is_null()) {
        // The type test has to come first, since get_ref throws on a value that is not a string.
        // Only an empty secret is refused; one made of spaces is kept as sent.
        if (!found->is_string() || found->get_ref<const std::string&>().empty() ||
            found->get_ref<const std::string&>().size() > kMaxTextLength) {
            return std::unexpected(
                fmt::format("invalid value: expected a secret of 1–{} bytes at field `secret`", kMaxTextLength));
        }
        printer.secret = found->get<std::string>();
    }

    if (printer.kind == printer_kind::kBambu) {
        if (!printer.serial) return std::unexpected(std::string("missing field `serial`"));
        if (!printer.file_port) printer.file_port = 990;
    }
    if (printer.kind == printer_kind::kPrusalink && !printer.username) printer.username = "maker";
    return printer;
}

bool is_known_slot(std::string_view kind, std::uint32_t slot) {
    // 15 and 254 are accepted, 16 to 253 are not.
    if (kind == printer_kind::kBambu) return slot < kBambuSlots || slot == kBambuExternalSlot;
    return slot < kTools;
}

std::vector<std::uint32_t> default_slots(std::string_view kind) {
    if (kind == printer_kind::kBambu) return {0, 1, 2, 3, kBambuExternalSlot};
    return {0};
}

std::string slot_label(std::string_view kind, std::uint32_t slot) {
    if (kind != printer_kind::kBambu) return fmt::format("T{}", slot);
    if (slot == kBambuExternalSlot) return "Extern";
    // Units and trays are counted from 1 for display: slot 5 gives 5 / 4 + 1 = 2 and 5 % 4 + 1 =
    // 2, so "AMS 2 · Slot 2".
    return fmt::format("AMS {} · Slot {}", slot / 4 + 1, slot % 4 + 1);
}

}  // namespace trolvin

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_fields.h"
#include "core/json/json_strict.h"
#include "core/support/result.h"

namespace trolvin {

namespace printer_kind {
inline constexpr std::string_view kBambu = "bambu";
inline constexpr std::string_view kMoonraker = "moonraker";
inline constexpr std::string_view kOctoprint = "octoprint";
inline constexpr std::string_view kPrusalink = "prusalink";
}  // namespace printer_kind

// Bambu's slot of the external spool holder; AMS trays are unit × 4 + tray.
inline constexpr std::uint32_t kBambuExternalSlot = 254;

// A printer as saved: the secret travels in only, never back out.
struct PrinterDraft {
    std::optional<std::uint64_t> id;
    std::string name;
    std::string kind;
    std::string host;
    std::uint32_t port = 0;
    std::optional<std::uint32_t> file_port;
    std::optional<std::string> serial;
    std::optional<std::string> username;
    std::optional<std::string> secret;
};

// The printer under `key`, checked, with the defaults of its kind filled in.
Result<PrinterDraft> required_printer(const Json& object, std::string_view key);

// Whether a spool may be set into `slot` of a printer of `kind` before the
// printer ever reported it.
bool is_known_slot(std::string_view kind, std::uint32_t slot);
// The slots a printer of `kind` shows before it has reported anything.
std::vector<std::uint32_t> default_slots(std::string_view kind);
// The slot as the printer shows it: "AMS 1 · Slot 2", "Extern", "T0".
std::string slot_label(std::string_view kind, std::uint32_t slot);

}  // namespace trolvin

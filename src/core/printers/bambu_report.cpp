/*
 * Turns one JSON message from a printer into a BambuReport, or into nullopt when it has no "print"
 * member. decode_bambu_report bounds size and nesting, parses, then runs the known keys through
 * typed helpers and leaves the tray lists to decode_trays. The helpers share one convention: an
 * absent key is a success holding nothing, a key of the wrong kind or range is an error built by
 * fault. The first error ends decoding and drops the half-filled report, so a caller gets a whole
 * report or none. Nothing is kept between messages.
 */
#include "core/printers/bambu_report.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

#include "core/json/json_strict.h"
#include "core/print_files/color_difference.h"

namespace trolvin {

namespace {

// Counted in bytes, as it is compared with std::string::size.
constexpr std::size_t kMaxText = 1024;
// Four units of four trays give slots 0 to 15, which cannot meet the external holder's 254.
constexpr std::size_t kMaxAmsUnits = 4;
constexpr std::size_t kMaxTraysPerUnit = 4;
constexpr std::size_t kMaxMapping = 64;
constexpr std::uint32_t kExternalSlot = 254;

std::string fault(std::string_view key, std::string_view expected) {
    return fmt::format("Bericht des Druckers: ungültiger Wert bei `{}`, erwartet {}", key, expected);
}

// An absent key gives an empty optional, while null or any other kind than a string is an error.
// An empty string is passed on as a value; callers decide what it means.
Result<std::optional<std::string>> text(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end()) return std::optional<std::string>();
    if (!it->is_string() || it->get_ref<const std::string&>().size() > kMaxText) return std::unexpected(fault(key, "ein Text"));
    return std::optional<std::string>(it->get<std::string>());
}

// Bambu writes many numbers as text ("100") and some as numbers: both are
// taken, fractions and values beyond the range are not.
Result<std::optional<std::int64_t>> whole(const Json& object, std::string_view key, std::int64_t low, std::int64_t high) {
    const auto it = object.find(key);
    if (it == object.end()) return std::optional<std::int64_t>();
    std::int64_t value = 0;
    if (it->is_number_integer()) {
        // Compared as unsigned first: a number above the signed 64-bit maximum would turn negative
        // in the conversion below and could then pass a range that allows -1. The cast of `high`
        // needs it to be non-negative, as it is in every call here.
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(high)) {
            return std::unexpected(fault(key, "eine Zahl im erlaubten Bereich"));
        }
        value = it->get<std::int64_t>();
    } else if (it->is_string()) {
        const std::string& digits = it->get_ref<const std::string&>();
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars stops at the first character it cannot use, so the end must also be the
        // text's end: "12%" and "1.5" fail here, as does a leading space or plus sign.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
            return std::unexpected(fault(key, "eine ganze Zahl"));
        }
    } else {
        return std::unexpected(fault(key, "eine ganze Zahl"));
    }
    // Serves both forms, so "101" and 101 fail alike against a limit of 100.
    if (value < low || value > high) return std::unexpected(fault(key, "eine Zahl im erlaubten Bereich"));
    return std::optional<std::int64_t>(value);
}

// The upper bound keeps the cast to 32 bits lossless.
Result<std::optional<std::uint32_t>> count(const Json& object, std::string_view key) {
    auto value = whole(object, key, 0, 1'000'000);
    if (!value) return std::unexpected(value.error());
    if (!*value) return std::optional<std::uint32_t>();
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(**value));
}

// Unwraps one decoded value into its member and tells success as a bool, so that calls can be
// chained with &&. On failure `into` stays as it was and `error` gets the text.
template <typename T>
bool take(Result<T> decoded, T& into, std::string& error) {
    if (!decoded) {
        error = decoded.error();
        return false;
    }
    into = std::move(*decoded);
    return true;
}

// `unit` is the AMS unit the tray sits in; without it the tray is the external holder's, and only
// id 254 passes. The id is the one key a tray must carry.
Result<BambuTray> decode_tray(const Json& sent, std::optional<std::uint32_t> unit) {
    if (!sent.is_object()) return std::unexpected(fault("tray", "ein Objekt"));
    BambuTray tray;
    auto id = whole(sent, "id", 0, unit ? static_cast<std::int64_t>(kMaxTraysPerUnit - 1) : kExternalSlot);
    if (!id) return std::unexpected(id.error());
    if (!*id) return std::unexpected(fault("tray.id", "ein Fach"));
    // Unit 2 with tray 3 gives slot 2 * 4 + 3 = 11.
    tray.slot = unit ? *unit * 4 + static_cast<std::uint32_t>(**id) : static_cast<std::uint32_t>(**id);
    if (!unit && tray.slot != kExternalSlot) return std::unexpected(fault("vt_tray.id", "Fach 254"));

    std::optional<std::string> type, sub_brand, color, uuid;
    for (auto [key, into] : {std::pair{"tray_type", &type}, std::pair{"tray_sub_brands", &sub_brand},
                             std::pair{"tray_color", &color}, std::pair{"tray_uuid", &uuid}}) {
        auto value = text(sent, key);
        if (!value) return std::unexpected(value.error());
        *into = std::move(*value);
    }
    // -1 has to pass the range check, or a tray of unknown fill would fail the whole report;
    // further down it leaves `remain` unset.
    auto remain = whole(sent, "remain", -1, 100);
    if (!remain) return std::unexpected(remain.error());
    tray.type = type.value_or("");
    tray.sub_brand = sub_brand.value_or("");
    // The type alone decides: a tray with a colour or uuid but no type still counts as empty.
    tray.empty = tray.type.empty();
    if (color && !color->empty()) {
        const auto rgb = parse_hex_color(*color);
        if (!rgb) return std::unexpected(fault("tray_color", "eine Farbe"));
        tray.color = hex_text(*rgb);
    }
    if (*remain && **remain >= 0) tray.remain = static_cast<std::uint32_t>(**remain);
    // find_first_not_of gives npos for an empty text as well as for one of zeros only, so both
    // leave the uuid empty.
    if (uuid && uuid->find_first_not_of('0') != std::string::npos) tray.uuid = *uuid;
    return tray;
}

// Appends the AMS trays first, then the external holder. Both keys are optional, and a message
// with neither leaves the list as it was. After an error `trays` may hold the trays decoded so
// far, so the caller must not use it.
Result<void> decode_trays(const Json& print, std::vector<BambuTray>& trays) {
    if (const auto ams = print.find("ams"); ams != print.end()) {
        if (!ams->is_object()) return std::unexpected(fault("ams", "ein Objekt"));
        if (const auto units = ams->find("ams"); units != ams->end()) {
            if (!units->is_array() || units->size() > kMaxAmsUnits) return std::unexpected(fault("ams.ams", "eine Liste von AMS"));
            for (const Json& unit : *units) {
                if (!unit.is_object()) return std::unexpected(fault("ams.ams", "eine Liste von AMS"));
                auto id = whole(unit, "id", 0, kMaxAmsUnits - 1);
                if (!id) return std::unexpected(id.error());
                if (!*id) return std::unexpected(fault("ams.id", "ein AMS"));
                const auto list = unit.find("tray");
                // A unit may come without a tray list; its id has been checked all the same.
                if (list == unit.end()) continue;
                if (!list->is_array() || list->size() > kMaxTraysPerUnit) return std::unexpected(fault("tray", "eine Liste von Fächern"));
                for (const Json& sent : *list) {
                    auto tray = decode_tray(sent, static_cast<std::uint32_t>(**id));
                    if (!tray) return std::unexpected(tray.error());
                    trays.push_back(std::move(*tray));
                }
            }
        }
    }
    if (const auto external = print.find("vt_tray"); external != print.end()) {
        auto tray = decode_tray(*external, std::nullopt);
        if (!tray) return std::unexpected(tray.error());
        trays.push_back(std::move(*tray));
    }
    return {};
}

// No mapping differs from an empty one: an absent key or "" gives nullopt, [] gives a list with no
// entries.
Result<std::optional<std::vector<std::int32_t>>> mapping(const Json& print) {
    const auto it = print.find("ams_mapping");
    // The start command's form allows "" for no mapping.
    if (it == print.end() || (it->is_string() && it->get_ref<const std::string&>().empty())) {
        return std::optional<std::vector<std::int32_t>>();
    }
    if (!it->is_array() || it->size() > kMaxMapping) return std::unexpected(fault("ams_mapping", "eine Liste von Fächern"));
    std::vector<std::int32_t> slots;
    for (const Json& entry : *it) {
        if (!entry.is_number_integer() || entry.get<std::int64_t>() < -1 || entry.get<std::int64_t>() > 255) {
            return std::unexpected(fault("ams_mapping", "eine Liste von Fächern"));
        }
        // Values lie between -1 and 255 here, so narrowing to 32 bits loses nothing.
        slots.push_back(static_cast<std::int32_t>(entry.get<std::int64_t>()));
    }
    return std::optional<std::vector<std::int32_t>>(std::move(slots));
}

}  // namespace

Result<std::optional<BambuReport>> decode_bambu_report(std::string_view payload) {
    // Size and depth are checked on the raw text, before the parser builds anything from it.
    if (payload.size() > kMaxBambuReportBytes) return std::unexpected(std::string("Bericht des Druckers ist zu groß"));
    if (!json_nesting_within(payload, kMaxBambuReportDepth)) {
        return std::unexpected(std::string("Bericht des Druckers ist zu tief verschachtelt"));
    }
    auto parsed = parse_json_strict(payload);
    if (!parsed) return std::unexpected(fmt::format("Bericht des Druckers ist kein JSON: {}", parsed.error()));
    if (!parsed->is_object()) return std::unexpected(std::string("Bericht des Druckers ist kein Objekt"));
    const auto found = parsed->find("print");
    if (found == parsed->end()) return std::optional<BambuReport>();
    const Json& print = *found;
    if (!print.is_object()) return std::unexpected(fault("print", "ein Objekt"));

    BambuReport report;
    std::string error;
    // && stops at the first failure, so `error` names the first bad key in this order and later
    // keys are not decoded.
    const bool decoded =
        take(text(print, "command"), report.command, error) && take(text(print, "gcode_state"), report.gcode_state, error) &&
        take(text(print, "gcode_file"), report.gcode_file, error) &&
        take(text(print, "subtask_name"), report.subtask_name, error) && take(text(print, "task_id"), report.task_id, error) &&
        take(whole(print, "gcode_start_time", 0, std::numeric_limits<std::int32_t>::max() * 4LL), report.gcode_start_time,
             error) &&
        take(count(print, "mc_percent"), report.mc_percent, error) &&
        take(count(print, "mc_remaining_time"), report.mc_remaining_time, error) &&
        take(count(print, "layer_num"), report.layer_num, error) &&
        take(count(print, "total_layer_num"), report.total_layer_num, error) && take(text(print, "param"), report.param, error) &&
        take(mapping(print), report.ams_mapping, error) && take(text(print, "url"), report.url, error);
    if (!decoded) return std::unexpected(error);
    // count lets values up to 1,000,000 through, so the percentage needs its own limit.
    if (report.mc_percent && *report.mc_percent > 100) return std::unexpected(fault("mc_percent", "ein Prozentwert"));
    if (auto trays = decode_trays(print, report.trays); !trays) return std::unexpected(trays.error());
    return std::optional<BambuReport>(std::move(report));
}

}  // namespace trolvin

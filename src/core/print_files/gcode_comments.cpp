/*
 * Scans G-code text for comment lines, splits each promising one into key and value, and keeps the
 * values in lists whose position is the extruder slot. read_lines filters cheaply and passes
 * single lines to read_comment, which parses them into the members; state carries over between
 * calls, so text can arrive in several pieces as long as each starts at a line start. complete and
 * has_usage tell a reader whether it may stop early, and figures joins the lists slot by slot into
 * the result.
 */
#include "core/print_files/gcode_comments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/print_files/figure_text.h"

namespace trolvin {

namespace {

// More slots than any printer has; items beyond are ignored.
constexpr std::size_t kMostSlots = 256;

// Counting '\r' as blank lets lines that end in CRLF parse like those that end in LF.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `key` is written in lower case.
bool equals_key(std::string_view text, std::string_view key) {
    if (text.size() != key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (lower(text[i]) != key[i]) return false;
    }
    return true;
}

bool starts_with_key(std::string_view text, std::string_view key) {
    return text.size() >= key.size() && equals_key(text.substr(0, key.size()), key);
}

std::size_t find_key(std::string_view text, std::string_view key) {
    // Adding on the left avoids an unsigned wrap-around when the key is longer than the text.
    for (std::size_t at = 0; at + key.size() <= text.size(); ++at) {
        if (equals_key(text.substr(at, key.size()), key)) return at;
    }
    return std::string_view::npos;
}

bool ends_with_key(std::string_view text, std::string_view key) {
    return text.size() >= key.size() && equals_key(text.substr(text.size() - key.size()), key);
}

// Lists are separated by ";" where one occurs, else by ",".
std::vector<std::string_view> list_items(std::string_view value) {
    const char separator = value.find(';') != std::string_view::npos ? ';' : ',';
    std::vector<std::string_view> items;
    // Empty items are kept, because an item's position is its slot: "PLA;;PETG" gives three items
    // with PETG third. An empty value gives one empty item, so the result is never empty.
    while (items.size() < kMostSlots) {
        const std::size_t end = value.find(separator);
        items.push_back(trimmed(value.substr(0, end)));
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
    return items;
}

// An item that is no valid figure stays in the list as a missing value, so the figures after it
// keep their slots.
std::vector<std::optional<double>> number_list(std::string_view value, double factor) {
    std::vector<std::optional<double>> numbers;
    for (std::string_view item : list_items(value)) {
        auto number = parse_figure(item);
        if (number) *number *= factor;
        numbers.push_back(number);
    }
    return numbers;
}

// The volume that follows a length in parentheses ("1829.2mm (4.4cm3)"), as
// Slic3r writes it, goes: the length is the figure read.
std::string_view without_volume(std::string_view item, bool& had_volume) {
    if (item.empty() || item.back() != ')') return item;
    const std::size_t open = item.rfind('(');
    if (open == std::string_view::npos) return item;
    // Set but never cleared here, so one item with a volume marks the whole line; the caller
    // starts it at false.
    had_volume = true;
    return trimmed(item.substr(0, open));
}

// Lengths with their unit written after each figure ("1.234m", "12mm"); bare
// figures are metres. `had_volume` tells whether an item came with its volume.
std::vector<std::optional<double>> length_list_with_units(std::string_view value, bool& had_volume) {
    std::vector<std::optional<double>> lengths;
    for (std::string_view item : list_items(value)) {
        item = without_volume(item, had_volume);
        double factor = 1000.0;
        // "mm" and "cm" must be tested before "m", since both end in it. "12mm" gives 12, "1.234m"
        // gives 1234, and a bare "0.5" gives 500.
        if (ends_with_key(item, "mm")) {
            factor = 1.0;
            item.remove_suffix(2);
        } else if (ends_with_key(item, "cm")) {
            factor = 10.0;
            item.remove_suffix(2);
        } else if (ends_with_key(item, "m")) {
            item.remove_suffix(1);
        }
        auto number = parse_figure(item);
        if (number) *number *= factor;
        lengths.push_back(number);
    }
    return lengths;
}

std::vector<std::optional<std::string>> text_list(std::string_view value) {
    std::vector<std::optional<std::string>> texts;
    for (std::string_view item : list_items(value)) {
        // Quotes come off only as a pair; "" in quotes becomes empty and so counts as missing.
        if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = trimmed(item.substr(1, item.size() - 2));
        texts.push_back(item.empty() ? std::nullopt : std::optional<std::string>(item));
    }
    return texts;
}

std::optional<std::int64_t> parse_seconds(std::string_view text) {
    auto seconds = parse_figure(text);
    if (!seconds) return std::nullopt;
    // parse_figure stops at 1e9, so the rounded value fits the integer.
    return static_cast<std::int64_t>(std::llround(*seconds));
}

std::string_view without_model_extension(std::string_view name) {
    for (std::string_view extension : {".stl", ".3mf", ".obj", ".step", ".stp", ".amf"}) {
        // The size check keeps a name that is nothing but an extension. Only one extension is
        // removed: "part.3mf.stl" becomes "part.3mf".
        if (ends_with_key(name, extension) && name.size() > extension.size()) {
            return name.substr(0, name.size() - extension.size());
        }
    }
    return name;
}

bool any_positive(const std::vector<std::optional<double>>& values) {
    for (const auto& value : values) {
        if (value && *value > 0) return true;
    }
    return false;
}

// Lists can differ in length, as each comes from its own comment line; an index past the end reads
// as missing.
template <typename T>
std::optional<T> item(const std::vector<std::optional<T>>& list, std::size_t index) {
    return index < list.size() ? list[index] : std::nullopt;
}

// Whether a comment (the text after its ";") can hold one of the keys read
// below, by its first two letters: most comments in the moves (";TYPE:",
// "; FEATURE:", ";WIDTH:", ";LAYER:") are passed over without finding their end.
bool may_be_summary(std::string_view comment) {
    // The text passed in runs on beyond the comment's own line, so only its first letters are
    // looked at. A new key in read_comment needs its first two letters in the switch below, or its
    // lines never get there.
    std::size_t i = 0;
    while (i < comment.size() && (comment[i] == ' ' || comment[i] == '\t')) ++i;
    if (i + 1 >= comment.size()) return false;
    const char first = lower(comment[i]);
    const char second = lower(comment[i + 1]);
    switch (first) {
        case 'f': return second == 'i';                  // filament…
        case 't': return second == 'o' || second == 'i';  // total…, time
        case 'e': return second == 's' || second == 'x';  // estimated…, extruder_train…
        case 'm': return second == 'o' || second == 'e';  // model printing time, mesh
        case 'p': return second == 'r';                  // print.time
        default: return false;
    }
}

// Whether only blanks stand between the line start and `at`.
bool starts_line(std::string_view text, std::size_t at) {
    while (at > 0) {
        const char c = text[at - 1];
        if (c == '\n') return true;
        if (c != ' ' && c != '\t') return false;
        --at;
    }
    // Reaching the start of the text counts as a line start, which is why read_lines needs text
    // that begins at one.
    return true;
}

// "1d 2h 3m 4s", any of the parts left out, in seconds.
std::optional<std::int64_t> parse_duration_text(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    std::int64_t total = 0;
    while (!text.empty()) {
        std::int64_t count = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        // A number with nothing after it has no unit and is refused, which also makes the front()
        // below valid. The upper bound on each count keeps the products far from overflow.
        if (error != std::errc() || end == text.data() + text.size() || count < 0 || count > 1'000'000) {
            return std::nullopt;
        }
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        switch (lower(text.front())) {
            case 'd': total += count * 86400; break;
            case 'h': total += count * 3600; break;
            case 'm': total += count * 60; break;
            case 's': total += count; break;
            default: return std::nullopt;
        }
        // Trimming the gap matters because from_chars skips no blanks. "1h 5m 3s" adds 3600, 300
        // and 3 to give 3903; parts may come in any order, and repeated units add up.
        text = trimmed(text.substr(1));
    }
    return total;
}

// The slot index of a per-extruder key: "extruder_train.0.material.volume_used"
// with `field` "material.volume_used" gives 0.
std::optional<std::size_t> extruder_train_index(std::string_view key, std::string_view field) {
    constexpr std::string_view kPrefix = "extruder_train.";
    if (!starts_with_key(key, kPrefix) || !ends_with_key(key, field)) return std::nullopt;
    key.remove_prefix(kPrefix.size());
    // What is left must hold at least one digit and the dot before the field:
    // "0.material.volume_used" is 22 characters for a field of 20. Checking the size first also
    // keeps the index from wrapping below zero.
    if (key.size() < field.size() + 2 || key[key.size() - field.size() - 1] != '.') return std::nullopt;
    key.remove_suffix(field.size() + 1);
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    // The whole rest must be a number, and the bound limits how far the caller grows its volume
    // list.
    if (error != std::errc() || end != key.data() + key.size() || index >= kMostSlots) return std::nullopt;
    return index;
}

}  // namespace

void GcodeCommentCollector::read_lines(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        const void* found = std::memchr(text.data() + position, ';', text.size() - position);
        if (found == nullptr) return;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        // Going on just after the ";" is enough for a rejected comment: a further ";" on the same
        // line fails starts_line.
        position = at + 1;
        // Slicers write a comment between most features; only a few can be summaries.
        if (!starts_line(text, at) || !may_be_summary(text.substr(at + 1))) continue;
        // Comment lines are short: a plain loop beats a library call here.
        std::size_t line_end = position;
        while (line_end < text.size() && text[line_end] != '\n') ++line_end;
        read_comment(text.substr(position, line_end - position));
        position = line_end + 1;
    }
}

void GcodeCommentCollector::read_comment(std::string_view body) {
    body = trimmed(body);
    // One line holds both times; the total includes the preparation.
    if (starts_with_key(body, "model printing time:")) {
        constexpr std::string_view kTotal = "total estimated time:";
        if (const std::size_t at = find_key(body, kTotal); at != std::string_view::npos) {
            if (auto duration = parse_duration_text(body.substr(at + kTotal.size()))) duration_s_ = duration;
        }
        return;
    }
    // Only the first "=" or ":" separates, so later ones stay in the value.
    const std::size_t separator = body.find_first_of("=:");
    if (separator == std::string_view::npos) return;
    const std::string_view key = trimmed(body.substr(0, separator));
    const std::string_view value = trimmed(body.substr(separator + 1));
    // The flag is taken and cleared before the keys are compared, so another key line in between
    // ends a run of Slic3r lengths. Comments that may_be_summary rejects do not get here and leave
    // the run intact.
    const bool follows_length_with_volume = last_was_length_with_volume_;
    last_was_length_with_volume_ = false;

    if (equals_key(key, "filament used [g]") || equals_key(key, "total filament weight [g]")) {
        grams_ = number_list(value, 1.0);
    } else if (equals_key(key, "filament used [mm]") || equals_key(key, "total filament length [mm]")) {
        length_mm_ = number_list(value, 1.0);
    } else if (equals_key(key, "filament used [m]")) {
        length_mm_ = number_list(value, 1000.0);
    } else if (equals_key(key, "filament used")) {
        bool had_volume = false;
        NumberList lengths = length_list_with_units(value, had_volume);
        // Slic3r writes one such line for each extruder it used, in their order.
        if (had_volume && follows_length_with_volume && length_mm_.size() + lengths.size() <= kMostSlots) {
            // "1829.2mm (4.4cm3)" followed by "500mm (1.2cm3)" gives the lengths 1829.2 and 500
            // for the first two slots. A line outside such a run replaces the list instead.
            length_mm_.insert(length_mm_.end(), lengths.begin(), lengths.end());
        } else {
            length_mm_ = std::move(lengths);
        }
        last_was_length_with_volume_ = had_volume;
    } else if (auto index = extruder_train_index(key, "material.volume_used")) {
        // Extruders may come in any order, so the list only grows; a volume for extruder 1 alone
        // leaves slot 0 missing.
        if (volume_mm3_.size() <= *index) volume_mm3_.resize(*index + 1);
        volume_mm3_[*index] = parse_figure(value);
    } else if (equals_key(key, "filament_type")) {
        types_ = text_list(value);
    } else if (equals_key(key, "filament_colour")) {
        colours_ = text_list(value);
    } else if (equals_key(key, "filament_density")) {
        density_g_cm3_ = number_list(value, 1.0);
    } else if (equals_key(key, "filament_diameter")) {
        diameter_mm_ = number_list(value, 1.0);
    } else if (equals_key(key, "estimated printing time (normal mode)") || equals_key(key, "total estimated time")) {
        // An unreadable duration leaves the earlier one in place, unlike the lists above, which
        // are replaced whatever they hold.
        if (auto duration = parse_duration_text(value)) duration_s_ = duration;
    } else if (equals_key(key, "time") || equals_key(key, "print.time")) {
        if (auto seconds = parse_seconds(value)) duration_s_ = seconds;
    } else if (equals_key(key, "mesh")) {
        // "NONMESH" names no model and is passed over, so that a later mesh can still give the
        // name.
        if (!mesh_name_ && !value.empty() && !equals_key(value, "nonmesh")) {
            mesh_name_ = std::string(without_model_extension(value));
        }
    }
}

// Zeros do not count as usage, so a summary of "0.00, 0.00" does not keep read_plain_gcode from
// reading the whole file.
bool GcodeCommentCollector::has_usage() const {
    return any_positive(grams_) || any_positive(length_mm_) || any_positive(volume_mm3_);
}

std::size_t GcodeCommentCollector::slot_count() const {
    // Only the usage lists set the count; materials or colours listed beyond them make no slot.
    return std::max({grams_.size(), length_mm_.size(), volume_mm3_.size()});
}

bool GcodeCommentCollector::complete() const {
    if (!has_usage() || !duration_s_) return false;
    for (std::size_t i = 0; i < slot_count(); ++i) {
        // A slot is used when its weight, length or volume is above zero. With grams of 12.3 and
        // 0, only the first slot needs a material and a colour.
        const bool used = [&] {
            for (const NumberList* figures : {&grams_, &length_mm_, &volume_mm3_}) {
                if (const auto figure = item(*figures, i); figure && *figure > 0) return true;
            }
            return false;
        }();
        if (used && (!item(types_, i) || !item(colours_, i))) return false;
    }
    // Density and diameter are not required, so an early stop can leave them missing.
    return true;
}

PrintFigures GcodeCommentCollector::figures() const {
    PrintFigures figures;
    figures.name = mesh_name_;
    figures.duration_s = duration_s_;
    for (std::size_t i = 0; i < slot_count(); ++i) {
        // Slots are numbered from 1 in the result and from 0 in the lists, so EXTRUDER_TRAIN.0
        // ends up in slot 1. Unused slots within the count get an entry too.
        SlotFigures& slot = figures.slots[static_cast<std::uint32_t>(i + 1)];
        slot.grams = item(grams_, i);
        slot.length_mm = item(length_mm_, i);
        slot.volume_mm3 = item(volume_mm3_, i);
        slot.material = item(types_, i);
        slot.color = item(colours_, i);
        slot.density_g_cm3 = item(density_g_cm3_, i);
        slot.diameter_mm = item(diameter_mm_, i);
    }
    return figures;
}

}  // namespace trolvin

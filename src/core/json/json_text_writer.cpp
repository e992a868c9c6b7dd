/*
 * Appends JSON text to one string as the calls come in. A single flag, need_comma_, is the only
 * state carried between calls: values and keys pass through before_value, which writes a comma
 * when something came before at the same level. Opening a container or writing a key clears the
 * flag, closing a container sets it again. The caller balances begin and end calls and follows
 * each key with exactly one value; the text is valid JSON only then.
 */
#include "core/json/json_text_writer.h"

#include <fmt/format.h>
#include <unicode/utf8.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "core/json/json_strict.h"

namespace trolvin {

namespace {

// Text the library would write unchanged: well-formed UTF-8 without control
// characters, quotes or backslashes. Anything else takes the library's escaping
// and its replacement of invalid UTF-8.
bool is_plain(std::string_view text) {
    // U8_NEXT works with signed 32-bit offsets, so a longer text is left to the library's path.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        const std::uint8_t byte = bytes[offset];
        if (byte < 0x80) {
            if (byte < 0x20 || byte == '"' || byte == '\\') return false;
            ++offset;
            continue;
        }
        UChar32 code_point = 0;
        // Moves offset past the whole sequence and gives a negative code point for an ill-formed
        // or cut-off one.
        U8_NEXT(bytes, offset, length, code_point);
        if (code_point < 0) return false;
    }
    return true;
}

}  // namespace

void JsonTextWriter::before_value() {
    // For [1,2], begin_array clears the flag, the 1 is written without a comma and leaves it set,
    // and the 2 is written as ",2".
    if (need_comma_) out_.push_back(',');
    need_comma_ = true;
}

void JsonTextWriter::json_text(std::string_view text) {
    before_value();
    out_.append(text);
}

void JsonTextWriter::make_room_for_rows(std::size_t done, std::size_t total) {
    if (done == 0 || done >= total) return;
    // The guard above keeps done from being zero here. With 10 of 100 rows in 1000 bytes, mean is
    // 101 and rest 90, so wanted is 1000 + 9090 + 2272 + 2 = 12364.
    const std::size_t mean = out_.size() / done + 1;
    const std::size_t rest = total - done;
    const std::size_t wanted = out_.size() + rest * mean + rest * mean / 4 + 2;
    if (wanted > out_.capacity()) out_.reserve(wanted);
}

void JsonTextWriter::begin_object() {
    before_value();
    out_.push_back('{');
    need_comma_ = false;
}

void JsonTextWriter::end_object() {
    out_.push_back('}');
    // The closed container is itself a value of its parent, so the flag must be set even when the
    // container was empty.
    need_comma_ = true;
}

void JsonTextWriter::begin_array() {
    before_value();
    out_.push_back('[');
    need_comma_ = false;
}

void JsonTextWriter::end_array() {
    out_.push_back(']');
    need_comma_ = true;
}

void JsonTextWriter::key(std::string_view name) {
    before_value();
    append_quoted(name);
    out_.push_back(':');
    need_comma_ = false;
}

void JsonTextWriter::plain_key(std::string_view name) {
    before_value();
    out_.push_back('"');
    out_.append(name);
    out_.append("\":", 2);
    need_comma_ = false;
}

void JsonTextWriter::append_quoted(std::string_view text) {
    if (is_plain(text)) {
        out_.push_back('"');
        out_.append(text);
        out_.push_back('"');
    } else {
        out_.append(dump_json(OrderedJson(std::string(text))));
    }
}

void JsonTextWriter::string(std::string_view text) {
    before_value();
    append_quoted(text);
}

void JsonTextWriter::optional_string(const std::optional<std::string>& text) {
    if (text) {
        string(*text);
    } else {
        null();
    }
}

void JsonTextWriter::number(double value) {
    before_value();
    if (!std::isfinite(value)) {
        out_.append("null");
        return;
    }
    // The library's own shortest round-trip form, the one dump_json writes.
    std::array<char, 64> buffer{};
    // No terminating zero is written; the returned end gives the length. Only finite values may be
    // passed, hence the check above.
    char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out_.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

void JsonTextWriter::whole(std::uint64_t value) {
    before_value();
    // Writes 5 as "5", where number writes it as "5.0".
    fmt::format_to(std::back_inserter(out_), "{}", value);
}

void JsonTextWriter::optional_number(const std::optional<double>& value) {
    if (value) {
        number(*value);
    } else {
        null();
    }
}

void JsonTextWriter::optional_whole(const std::optional<std::uint64_t>& value) {
    if (value) {
        whole(*value);
    } else {
        null();
    }
}

void JsonTextWriter::null() {
    before_value();
    out_.append("null");
}

}  // namespace trolvin

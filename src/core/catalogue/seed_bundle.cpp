/*
 * Turns the seed JSON documents into one flat list of records. Each document is parsed, checked to
 * be an array and decoded element by element, then blank keys are derived from other fields. The
 * first fault ends the whole load, so the caller gets either all records in document order or one
 * error naming the file. Text positions are worked out by a second scan, and only once a record
 * has failed to decode.
 */
#include "core/catalogue/seed_bundle.h"

#include <fmt/format.h>

#include "core/support/text_keys.h"
#include "core/json/json_fields.h"
#include "core/json/json_strict.h"

namespace trolvin {

namespace {

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

// Where each element of the top-level array begins, so that a fault in a
// record's fields can name a line and column like the reader's syntax errors.
// Runs only on text that has already parsed.
std::vector<TextPosition> record_positions(std::string_view text) {
    std::vector<TextPosition> positions;
    TextPosition at;
    int depth = 0;
    JsonStringTracker tracker;
    bool expecting_element = false;
    for (const char c : text) {
        if (tracker.is_structure(c)) {
            const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            // Tested before the depth changes, because an element's own opening bracket is met
            // while the depth is still 1. Excluding ']' keeps an empty array from recording a
            // position.
            if (depth == 1 && expecting_element && !blank && c != ']') {
                positions.push_back(at);
                expecting_element = false;
            }
            if (c == '{' || c == '[') {
                if (++depth == 1) expecting_element = true;
            } else if (c == '}' || c == ']') {
                --depth;
            } else if (c == ',' && depth == 1) {
                expecting_element = true;
            }
        }
        if (c == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            // Columns count bytes, so a UTF-8 "ä" earlier in the line moves the column by two.
            ++at.column;
        }
    }
    return positions;
}

void fill_keys(TemplateData& record) {
    // Keys present in the document stay as they are. A blank variant key tries the English colour
    // name, then the hex colour, and ends at "variant" when both slugs are empty, so it is never
    // left empty.
    if (is_blank(record.product_key)) record.product_key = slug_key(record.material);
    if (is_blank(record.variant_key)) {
        record.variant_key = slug_key(record.color_name_en);
        if (record.variant_key.empty()) record.variant_key = slug_key(record.color_hex);
        if (record.variant_key.empty()) record.variant_key = "variant";
    }
}

std::expected<std::vector<TemplateData>, std::string> parse_document(std::string_view text) {
    auto document = parse_json_strict(text);
    if (!document) return std::unexpected(document.error());
    if (!document->is_array()) {
        return std::unexpected(fmt::format("invalid type: {}, expected a sequence at line 1, column 1",
                                           describe_json_value(*document)));
    }
    std::vector<TemplateData> records;
    records.reserve(document->size());
    for (std::size_t i = 0; i < document->size(); ++i) {
        auto record = decode_record<kTemplateDataFields>((*document)[i]);
        if (!record) {
            const std::vector<TextPosition> positions = record_positions(text);
            const TextPosition at = i < positions.size() ? positions[i] : TextPosition{};
            return std::unexpected(fmt::format("{} in record {} at line {}, column {}", record.error(), i + 1,
                                               at.line, at.column));
        }
        fill_keys(*record);
        records.push_back(std::move(*record));
    }
    return records;
}

}  // namespace

std::expected<std::vector<TemplateData>, std::string> load_seed_bundle(std::span<const SeedDocument> bundle) {
    std::vector<TemplateData> all;
    for (const SeedDocument& document : bundle) {
        auto records = parse_document(document.text);
        if (!records) return std::unexpected(fmt::format("JSON ungültig ({}): {}", document.file_name, records.error()));
        // The strings are moved out, which is fine because `records` is dropped at the end of this
        // pass.
        all.insert(all.end(), std::make_move_iterator(records->begin()), std::make_move_iterator(records->end()));
    }
    return all;
}

std::expected<std::vector<TemplateData>, std::string> load_seed_bundle() {
    return load_seed_bundle(embedded_seed_documents());
}

}  // namespace trolvin

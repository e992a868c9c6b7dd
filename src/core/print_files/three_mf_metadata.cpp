/*
 * Reads the two XML entries that describe the plates of a 3MF: one gives time and filament use,
 * the other the plates' names. Both parsers load the document, walk the plate elements under its
 * root and look values up in key/value metadata. Broken XML is an error, while an absent or
 * unusable value in valid XML is skipped, left unknown or, for a plate's index, replaced by its
 * position.
 */
#include "core/print_files/three_mf_metadata.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <cmath>

#include "core/print_files/figure_text.h"
#include "core/print_files/print_file_errors.h"

namespace trolvin {

namespace {

// Slot and plate numbers beyond this are not a slicer's.
constexpr double kHighestNumber = 10'000;

// load_buffer parses its own copy of the text, so the returned document does not depend on `xml`.
std::expected<pugi::xml_document, std::string> parse_xml(std::string_view xml, std::string_view file,
                                                         std::string_view entry) {
    pugi::xml_document document;
    // The default options expand no entities beyond XML's own and load nothing from outside.
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        return std::unexpected(damaged_file_error(
            file, fmt::format("„{}“ ist kein gültiges XML (Fehler bei Byte {})", entry, parsed.offset)));
    }
    return document;
}

// Accepts whole numbers from 1 to kHighestNumber; 0, 2.5 and 10001 give none. The range is tested
// before the cast because converting a double that does not fit the integer type is undefined.
std::optional<std::uint32_t> parse_number_attribute(const char* text) {
    auto number = parse_figure(text);
    if (!number || *number < 1 || *number > kHighestNumber || std::floor(*number) != *number) return std::nullopt;
    return static_cast<std::uint32_t>(*number);
}

// An attribute that is present but empty gives an empty string; only an absent one gives none.
std::optional<std::string> text_attribute(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return std::nullopt;
    return std::string(attribute.value());
}

// The value of <metadata key="…" value="…"/> among the node's children.
const char* metadata_value(const pugi::xml_node& node, const char* key) {
    // Null means there is no such entry; an entry without a value attribute gives an empty string.
    // The pointer leads into the document and dies with it.
    const pugi::xml_node entry = node.find_child_by_attribute("metadata", "key", key);
    return entry ? entry.attribute("value").value() : nullptr;
}

}  // namespace

std::expected<std::vector<SlicedPlate>, std::string> parse_slice_info(std::string_view xml, std::string_view file) {
    auto document = parse_xml(xml, file, kSliceInfoEntry);
    if (!document) return std::unexpected(document.error());

    std::vector<SlicedPlate> plates;
    for (const pugi::xml_node& plate_node : document->document_element().children("plate")) {
        SlicedPlate plate;
        const char* index = metadata_value(plate_node, "index");
        // A plate without a usable index takes its position: with two plates already stored it
        // becomes 3.
        plate.index = (index != nullptr ? parse_number_attribute(index) : std::nullopt)
                          .value_or(static_cast<std::uint32_t>(plates.size() + 1));
        if (const char* prediction = metadata_value(plate_node, "prediction")) {
            // Rounded to the nearest second, so 5004.6 becomes 5005.
            if (auto seconds = parse_figure(prediction)) plate.figures.duration_s = std::llround(*seconds);
        }
        for (const pugi::xml_node& filament : plate_node.children("filament")) {
            auto slot = parse_number_attribute(filament.attribute("id").value());
            // The slot is the key the figures are stored under, so a filament without a usable one
            // cannot be kept.
            if (!slot) continue;
            SlotFigures& figures = plate.figures.slots[*slot];
            figures.material = text_attribute(filament, "type");
            figures.color = text_attribute(filament, "color");
            figures.grams = parse_figure(filament.attribute("used_g").value());
            // The file gives metres and the figures hold millimetres: 12.9 becomes 12900.
            if (auto metres = parse_figure(filament.attribute("used_m").value())) figures.length_mm = *metres * 1000.0;
        }
        plates.push_back(std::move(plate));
    }
    return plates;
}

std::expected<std::map<std::uint32_t, std::string>, std::string> parse_plate_names(std::string_view xml,
                                                                                  std::string_view file) {
    auto document = parse_xml(xml, file, kModelSettingsEntry);
    if (!document) return std::unexpected(document.error());

    std::map<std::uint32_t, std::string> names;
    for (const pugi::xml_node& plate : document->document_element().children("plate")) {
        const char* id = metadata_value(plate, "plater_id");
        const char* name = metadata_value(plate, "plater_name");
        if (id == nullptr || name == nullptr) continue;
        // emplace keeps the first name when a plate number repeats. The name is copied into the
        // map, since the document is gone after the return.
        if (auto index = parse_number_attribute(id)) names.emplace(*index, name);
    }
    return names;
}

}  // namespace trolvin

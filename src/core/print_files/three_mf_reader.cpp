/*
 * Gets the figures of a 3MF from the slice information if it can, and inflates the plates' G-code
 * only when no listed plate shows any usage. The list is narrowed to a requested plate before that
 * choice, so it also limits which G-code is read. The plates' figures are then combined, and a
 * plate's own name is used if exactly one plate has usage. Errors in the slice information or the
 * G-code end the read, while trouble with the names costs only the name.
 */
#include "core/print_files/three_mf_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "core/print_files/gcode_reader.h"
#include "core/print_files/print_file_errors.h"
#include "core/print_files/three_mf_metadata.h"
#include "core/print_files/zip_archive.h"

namespace trolvin {

namespace {

std::string plate_gcode_entry(std::uint32_t index) { return fmt::format("Metadata/plate_{}.gcode", index); }

// Plate numbers of the "Metadata/plate_<n>.gcode" entries, in order.
std::vector<std::uint32_t> plate_gcode_indices(const ZipArchive& archive) {
    constexpr std::string_view kPrefix = "Metadata/plate_";
    constexpr std::string_view kSuffix = ".gcode";
    std::vector<std::uint32_t> indices;
    for (const std::string& name : archive.names()) {
        const std::string_view view(name);
        if (!view.starts_with(kPrefix) || !view.ends_with(kSuffix)) continue;
        // Prefix and suffix cannot overlap, as one ends in "_" and the other starts with ".", so
        // the length does not go below zero. "Metadata/plate_.gcode" leaves it at 0.
        const std::string_view digits = view.substr(kPrefix.size(), view.size() - kPrefix.size() - kSuffix.size());
        std::uint32_t index = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // The number must fill the whole gap: "plate_12.gcode" gives 12, while
        // "plate_1_small.gcode" stops at the underscore and is skipped. A number too large for the
        // type sets the error.
        if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty()) indices.push_back(index);
    }
    // unique removes only neighbours, so sorting has to come first. Repeats can arise from
    // different names, as "plate_1" and "plate_01" both give 1.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

std::expected<std::vector<SlicedPlate>, std::string> read_slice_info(const ZipArchive& archive,
                                                                    std::string_view file,
                                                                    const PrintFileLimits& limits) {
    const auto index = archive.find(kSliceInfoEntry);
    // A missing entry is not an error; the empty list sends the caller on to the G-code.
    if (!index) return std::vector<SlicedPlate>();
    auto xml = archive.read_entry(*index, limits.max_metadata_bytes);
    if (!xml) return std::unexpected(xml.error());
    return parse_slice_info(*xml, file);
}

// The G-code of each plate, with what the slice information knows filling its gaps.
std::expected<std::vector<SlicedPlate>, std::string> read_plate_gcode(const ZipArchive& archive,
                                                                     const std::vector<SlicedPlate>& listed,
                                                                     std::string_view file,
                                                                     const PrintFileLimits& limits) {
    std::vector<std::uint32_t> indices;
    for (const SlicedPlate& plate : listed) indices.push_back(plate.index);
    // The archive's own names count only when nothing is listed, so a requested plate, already in
    // the list, does not bring in the others.
    if (indices.empty()) indices = plate_gcode_indices(archive);

    // Set once before the loop because the limit is for the G-code of all plates together, not for
    // each.
    std::uint64_t budget = limits.max_inflated_gcode_bytes;
    std::vector<SlicedPlate> plates;
    for (const std::uint32_t index : indices) {
        const auto entry = archive.find(plate_gcode_entry(index));
        // A listed plate without G-code is passed over, so the result can be shorter than the list
        // or empty.
        if (!entry) continue;
        auto stream = archive.stream_entry(*entry, budget, kInflatedGcode, limits.max_inflated_gcode_bytes);
        if (!stream) return std::unexpected(stream.error());
        auto figures = read_gcode_stream([&](std::span<char> buffer) { return stream->read(buffer); }, file);
        if (!figures) return std::unexpected(figures.error());
        const auto from_slice_info =
            std::find_if(listed.begin(), listed.end(), [&](const SlicedPlate& plate) { return plate.index == index; });
        // Only the time is filled in, and only where the G-code gave none. There is no usage to
        // take over, since this runs when no listed plate has any.
        if (from_slice_info != listed.end() && !figures->duration_s) {
            figures->duration_s = from_slice_info->figures.duration_s;
        }
        plates.push_back(SlicedPlate{index, std::move(*figures)});
    }
    return plates;
}

// Every failure here becomes "no name", because a name is no reason to reject a file whose figures
// are already known.
std::optional<std::string> plate_name(const ZipArchive& archive, std::uint32_t plate, std::string_view file,
                                      const PrintFileLimits& limits) {
    const auto index = archive.find(kModelSettingsEntry);
    if (!index) return std::nullopt;
    auto xml = archive.read_entry(*index, limits.max_metadata_bytes);
    if (!xml) return std::nullopt;
    auto names = parse_plate_names(*xml, file);
    if (!names) return std::nullopt;
    const auto found = names->find(plate);
    if (found == names->end()) return std::nullopt;
    return found->second;
}

}  // namespace

std::expected<PrintFigures, std::string> read_three_mf(const Libzip& zip, zip_source_t* source, std::string_view file,
                                                       const PrintFileLimits& limits, std::optional<std::uint32_t> plate) {
    auto archive = ZipArchive::open(zip, source, file, limits);
    if (!archive) return std::unexpected(archive.error());

    auto listed = read_slice_info(*archive, file, limits);
    if (!listed) return std::unexpected(listed.error());
    if (plate) {
        // After this the list holds the requested plate or nothing; asking for 2 out of 1, 2 and 3
        // leaves 2.
        std::erase_if(*listed, [&](const SlicedPlate& sliced) { return sliced.index != *plate; });
        // Without slice information the plate's G-code alone is read.
        if (listed->empty() && archive->find(plate_gcode_entry(*plate))) listed->push_back(SlicedPlate{*plate, {}});
        // Reached when the plate is neither listed nor present as G-code.
        if (listed->empty()) return std::unexpected(fmt::format("{}: Platte {} fehlt in der Datei", file, *plate));
    }
    std::vector<SlicedPlate> plates = *listed;
    const auto has_usage = [](const SlicedPlate& plate) { return plate.figures.has_usage(); };
    // none_of is true for an empty list, so a 3MF without slice information also takes this way. A
    // single plate with usage is enough to skip the G-code of all.
    if (std::none_of(plates.begin(), plates.end(), has_usage)) {
        auto from_gcode = read_plate_gcode(*archive, *listed, file, limits);
        if (!from_gcode) return std::unexpected(from_gcode.error());
        plates = std::move(*from_gcode);
    }

    std::vector<PrintFigures> figures;
    std::vector<std::uint32_t> used_plates;
    for (const SlicedPlate& plate : plates) {
        figures.push_back(plate.figures);
        // Every plate's figures are combined, but only those with usage count towards the name: if
        // plate 1 is empty and plate 2 is used, plate 2 gives the name.
        if (has_usage(plate)) used_plates.push_back(plate.index);
    }
    PrintFigures combined = combine_plates(figures);
    // With several used plates no single plate's name fits the whole. A name found here replaces
    // the one from the combined figures.
    if (used_plates.size() == 1) {
        if (auto name = plate_name(*archive, used_plates.front(), file, limits)) combined.name = std::move(name);
    }
    return combined;
}

}  // namespace trolvin

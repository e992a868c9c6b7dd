#pragma once

#include <cstdint>
#include <filesystem>

namespace trolvin::bench {

// Where a generated G-code file keeps its summary.
enum class SummaryPlace {
    head_and_tail,  // a header block at the top, the settings at the end, as slicers write them
    // The same without materials and colours, as the length-only style: the
    // first look at the ends misses them, so the whole windows are read.
    head_and_tail_without_materials,
    middle,  // only in the middle, so the reader has to stream the whole file
};

// Sliced G-code of about `bytes`: moves with the feature comments slicers write
// between them, the summary where `place` says.
void write_large_gcode(const std::filesystem::path& path, std::uint64_t bytes, SummaryPlace place);

// The same text gzip-compressed.
void write_large_gcode_gz(const std::filesystem::path& path, std::uint64_t text_bytes);

// A sliced 3MF whose plate G-code makes it about `bytes` on disk, with its
// slice information, model settings and model beside it.
void write_large_three_mf(const std::filesystem::path& path, std::uint64_t bytes);

inline constexpr const char* kSliceInfoEntry = "Metadata/slice_info.config";

}  // namespace trolvin::bench

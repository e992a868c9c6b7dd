#pragma once

#include <cstddef>
#include <cstdint>

namespace trolvin {

// How much of a print file is read at most. Tests give smaller figures.
struct PrintFileLimits {
    // Head and tail of plain G-code, where the summaries sit.
    std::size_t window_bytes = std::size_t{1} << 20;
    // First look at either end; the whole windows are read only when it leaves
    // the usage, the time or a used slot's material or colour out.
    std::size_t first_look_bytes = std::size_t{64} << 10;
    // All G-code inflated from the plates inside one 3MF.
    std::uint64_t max_inflated_gcode_bytes = std::uint64_t{2} << 30;
    // Gzip G-code is read to its end however long it is, while it inflates at
    // most `max_gzip_ratio` times the compressed bytes taken so far (G-code
    // packs 3 to 20 times; deflate can reach about 1000). The first
    // `gzip_ratio_free_bytes` are free of the ratio: a short head of repeated
    // lines packs far better than a whole file.
    std::uint64_t gzip_ratio_free_bytes = std::uint64_t{64} << 20;
    std::uint64_t max_gzip_ratio = 100;
    // One XML entry of a 3MF.
    std::uint64_t max_metadata_bytes = std::uint64_t{16} << 20;
    // Entries in a 3MF; slicers write a few dozen.
    std::uint64_t max_zip_entries = 10'000;
};

}  // namespace trolvin

#pragma once

#include <cstdint>
#include <string_view>

#include "core/print_files/chunk_reader.h"

namespace trolvin {

inline bool starts_with_gzip_magic(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// When inflated data counts as a bomb: beyond `free_bytes` of output, more than
// `max_ratio` times the compressed bytes taken so far.
struct InflationBounds {
    std::uint64_t free_bytes = 0;
    std::uint64_t max_ratio = 0;
};

// The inflated bytes of gzip data (one member or several in a row) read through
// `compressed`. Damaged or cut-off data is an error naming `file`, and so is an
// output beyond `bounds`, refused as soon as it crosses them.
ChunkReader gunzip_reader(ChunkReader compressed, std::string_view file, InflationBounds bounds);

}  // namespace trolvin

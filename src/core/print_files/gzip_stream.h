#pragma once

#include <cstdint>
#include <string_view>

#include "core/print_files/chunk_reader.h"

namespace trolvin {

inline bool starts_with_gzip_magic(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// The inflated bytes of gzip data (one member or several in a row) read through
// `compressed`. Damaged or cut-off data is an error naming `file`, and so is an
// output beyond `max_output_bytes`, refused before it is produced in full.
ChunkReader gunzip_reader(ChunkReader compressed, std::string_view file, std::uint64_t max_output_bytes);

}  // namespace trolvin

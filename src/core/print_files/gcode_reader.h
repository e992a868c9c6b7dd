#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/print_files/chunk_reader.h"
#include "core/print_files/print_figures.h"
#include "core/print_files/print_file_limits.h"

namespace trolvin {

// Fills the buffer from the offset; false when that many bytes cannot be read.
using RangeReader = std::function<bool(std::uint64_t offset, std::span<char> buffer)>;

// Plain G-code text of `size` bytes that can be read anywhere. Slicers write
// their summaries at the start and the end: a first look at either end
// (limits.first_look_bytes) is the answer when it finds the usage, the time and
// each used slot's material and colour; else the head and tail windows
// (limits.window_bytes) are read whole, and the whole text is streamed through
// only when they hold no usage. Memory stays at one window whatever the size.
std::expected<PrintFigures, std::string> read_plain_gcode(std::uint64_t size, const RangeReader& read_at,
                                                          std::string_view file, const PrintFileLimits& limits);

// G-code text that comes as a stream (inflated from gzip or a ZIP entry): every
// line is looked at once, holding at most one partial line between chunks.
std::expected<PrintFigures, std::string> read_gcode_stream(const ChunkReader& next, std::string_view file);

}  // namespace trolvin

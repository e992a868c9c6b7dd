#include "print_files/gcode_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "print_files/gcode_comments.h"
#include "print_files/print_file_errors.h"

namespace trolvin {

namespace {

constexpr std::size_t kStreamChunk = 256 * 1024;
// A longer line is no summary comment (thumbnails and settings are written in
// shorter lines) and is skipped, so a file without newlines stays cheap.
constexpr std::size_t kLongestLine = 64 * 1024;
constexpr std::size_t kLargestWindow = std::size_t{1} << 30;

bool holds_nul(std::string_view bytes) { return std::memchr(bytes.data(), '\0', bytes.size()) != nullptr; }

// Hands the collector whole lines from chunks that split them anywhere.
class LineStream {
public:
    explicit LineStream(GcodeCommentCollector& collector) : collector_(collector) {}

    void feed(std::string_view chunk) {
        if (!partial_.empty() || skipping_long_line_) {
            const std::size_t newline = chunk.find('\n');
            if (newline == std::string_view::npos) {
                keep_partial(chunk);
                return;
            }
            keep_partial(chunk.substr(0, newline));
            if (!skipping_long_line_) collector_.read_lines(partial_);
            partial_.clear();
            skipping_long_line_ = false;
            chunk.remove_prefix(newline + 1);
        }
        const std::size_t last_newline = chunk.rfind('\n');
        if (last_newline == std::string_view::npos) {
            keep_partial(chunk);
            return;
        }
        collector_.read_lines(chunk.substr(0, last_newline + 1));
        keep_partial(chunk.substr(last_newline + 1));
    }

    void finish() {
        if (!skipping_long_line_) collector_.read_lines(partial_);
        partial_.clear();
        skipping_long_line_ = false;
    }

private:
    void keep_partial(std::string_view piece) {
        if (skipping_long_line_) return;
        if (partial_.size() + piece.size() > kLongestLine) {
            partial_.clear();
            skipping_long_line_ = true;
            return;
        }
        partial_.append(piece);
    }

    GcodeCommentCollector& collector_;
    std::string partial_;
    bool skipping_long_line_ = false;
};

// The lines of the head: those whose newline is within the window or right
// after it. The buffer holds the window and the byte after it.
std::string_view whole_lines_of_head(std::string_view head) {
    const std::size_t last_newline = head.rfind('\n');
    return last_newline == std::string_view::npos ? std::string_view() : head.substr(0, last_newline + 1);
}

// The lines of the tail: those that start within the window. The buffer holds
// the byte before the window and the window.
std::string_view whole_lines_of_tail(std::string_view tail) {
    const std::size_t first_newline = tail.find('\n');
    return first_newline == std::string_view::npos ? std::string_view() : tail.substr(first_newline + 1);
}

}  // namespace

std::expected<PrintFigures, std::string> read_plain_gcode(std::uint64_t size, const RangeReader& read_at,
                                                          std::string_view file, const PrintFileLimits& limits) {
    const std::size_t window = std::clamp<std::size_t>(limits.window_bytes, 1, kLargestWindow);
    // Each read takes one byte more, to see whether a line ends or starts at the window's edge.
    const std::size_t span = window + 1;
    GcodeCommentCollector collector;
    if (size <= 2 * static_cast<std::uint64_t>(span)) {
        std::string text(static_cast<std::size_t>(size), '\0');
        if (!read_at(0, text)) return std::unexpected(read_error(file));
        if (holds_nul(std::string_view(text).substr(0, window))) return std::unexpected(not_text_error(file));
        collector.read_lines(text);
        return collector.figures();
    }

    std::string buffer(span, '\0');
    if (!read_at(0, buffer)) return std::unexpected(read_error(file));
    if (holds_nul(std::string_view(buffer).substr(0, window))) return std::unexpected(not_text_error(file));
    collector.read_lines(whole_lines_of_head(buffer));
    if (!read_at(size - span, buffer)) return std::unexpected(read_error(file));
    collector.read_lines(whole_lines_of_tail(buffer));
    if (collector.has_usage()) return collector.figures();

    // No summary where slicers put it: look at every line once.
    collector = GcodeCommentCollector();
    LineStream lines(collector);
    for (std::uint64_t offset = 0; offset < size; offset += window) {
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(window, size - offset));
        if (!read_at(offset, std::span<char>(buffer.data(), length))) return std::unexpected(read_error(file));
        lines.feed(std::string_view(buffer.data(), length));
    }
    lines.finish();
    return collector.figures();
}

std::expected<PrintFigures, std::string> read_gcode_stream(const ChunkReader& next, std::string_view file) {
    GcodeCommentCollector collector;
    LineStream lines(collector);
    std::vector<char> buffer(kStreamChunk);
    bool first_chunk = true;
    while (true) {
        auto got = next(buffer);
        if (!got) return std::unexpected(got.error());
        if (*got == 0) break;
        const std::string_view chunk(buffer.data(), *got);
        if (first_chunk && holds_nul(chunk)) return std::unexpected(not_text_error(file));
        first_chunk = false;
        lines.feed(chunk);
    }
    lines.finish();
    return collector.figures();
}

}  // namespace trolvin

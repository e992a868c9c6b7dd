#include "core/print_files/gcode_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/print_files/gcode_comments.h"
#include "core/print_files/print_file_errors.h"

namespace trolvin {

namespace {

constexpr std::size_t kStreamChunk = 256 * 1024;
// A longer line is no summary comment (thumbnails and settings are written in
// shorter lines) and is skipped, so a file without newlines stays cheap.
constexpr std::size_t kLongestLine = 64 * 1024;
constexpr std::size_t kLargestWindow = std::size_t{1} << 30;
// Windows are read in pieces of this size, each looked at while it is in the cache.
constexpr std::size_t kWindowPiece = 256 * 1024;
// Binary files (as binary G-code) show zero bytes right at the start; text has none.
constexpr std::size_t kTextProbe = 4096;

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

enum class WindowEdge {
    head,  // starts at a line start; a cut-off last line is left out
    tail,  // starts with the byte before the window; the file's last line is read whole
};

// Reads `buffer.size()` bytes from `offset` in pieces that stay in the CPU's
// cache and hands each piece's whole lines to the collector while they are
// there. The first line of a tail window is read only when the byte before the
// window ends a line. False when the file cannot be read.
bool read_window(const RangeReader& read_at, std::uint64_t offset, std::span<char> buffer, WindowEdge edge,
                 GcodeCommentCollector& collector) {
    const std::string_view text(buffer.data(), buffer.size());
    std::size_t line_start = edge == WindowEdge::head ? 0 : std::string_view::npos;
    for (std::size_t done = 0; done < buffer.size();) {
        const std::size_t piece = std::min(kWindowPiece, buffer.size() - done);
        if (!read_at(offset + done, buffer.subspan(done, piece))) return false;
        done += piece;
        if (line_start == std::string_view::npos) {
            const std::size_t first_newline = text.substr(0, done).find('\n', done - piece);
            if (first_newline == std::string_view::npos) continue;
            line_start = first_newline + 1;
        }
        const std::string_view pending = text.substr(line_start, done - line_start);
        const std::size_t last_newline = pending.rfind('\n');
        if (last_newline == std::string_view::npos) continue;
        collector.read_lines(pending.substr(0, last_newline + 1));
        line_start += last_newline + 1;
    }
    if (edge == WindowEdge::tail && line_start != std::string_view::npos) collector.read_lines(text.substr(line_start));
    return true;
}

}  // namespace

std::expected<PrintFigures, std::string> read_plain_gcode(std::uint64_t size, const RangeReader& read_at,
                                                          std::string_view file, const PrintFileLimits& limits) {
    const std::size_t window = std::clamp<std::size_t>(limits.window_bytes, 1, kLargestWindow);
    // Each read takes one byte more, to see whether a line ends or starts at the window's edge.
    const std::size_t span = window + 1;
    if (size <= 2 * static_cast<std::uint64_t>(span)) {
        std::string text(static_cast<std::size_t>(size), '\0');
        if (!read_at(0, text)) return std::unexpected(read_error(file));
        if (holds_nul(std::string_view(text).substr(0, kTextProbe))) return std::unexpected(not_text_error(file));
        GcodeCommentCollector collector;
        collector.read_lines(text);
        return collector.figures();
    }

    const std::unique_ptr<char[]> storage(new char[span]);
    const std::span<char> buffer(storage.get(), span);
    // The lines within the first and the last `width` bytes (each read one byte wider).
    const auto read_windows = [&](std::size_t width) -> std::expected<GcodeCommentCollector, std::string> {
        GcodeCommentCollector found;
        if (!read_window(read_at, 0, buffer.first(width + 1), WindowEdge::head, found)) {
            return std::unexpected(read_error(file));
        }
        if (holds_nul(std::string_view(buffer.data(), std::min(kTextProbe, width)))) {
            return std::unexpected(not_text_error(file));
        }
        if (!read_window(read_at, size - width - 1, buffer.first(width + 1), WindowEdge::tail, found)) {
            return std::unexpected(read_error(file));
        }
        return found;
    };
    // Slicers write their summaries in the first and the last few kilobytes; the
    // whole windows are read only when those leave something out.
    const std::size_t first_look = std::clamp<std::size_t>(limits.first_look_bytes, 1, window);
    if (first_look < window) {
        auto found = read_windows(first_look);
        if (!found) return std::unexpected(found.error());
        if (found->complete()) return found->figures();
    }
    auto found = read_windows(window);
    if (!found) return std::unexpected(found.error());
    if (found->has_usage()) return found->figures();

    // No summary where slicers put it: look at every line once.
    GcodeCommentCollector collector;
    LineStream lines(collector);
    for (std::uint64_t offset = 0; offset < size; offset += window) {
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(window, size - offset));
        if (!read_at(offset, buffer.first(length))) return std::unexpected(read_error(file));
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
        if (first_chunk && holds_nul(chunk.substr(0, kTextProbe))) return std::unexpected(not_text_error(file));
        first_chunk = false;
        lines.feed(chunk);
    }
    lines.finish();
    return collector.figures();
}

}  // namespace trolvin

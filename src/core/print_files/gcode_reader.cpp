#include "print_files/gcode_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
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
// window ends a line. Gives the offset after the last whole line read, or none
// when the file cannot be read.
std::optional<std::uint64_t> read_window(const RangeReader& read_at, std::uint64_t offset, std::span<char> buffer,
                                         WindowEdge edge, GcodeCommentCollector& collector) {
    const std::string_view text(buffer.data(), buffer.size());
    std::size_t line_start = edge == WindowEdge::head ? 0 : std::string_view::npos;
    for (std::size_t done = 0; done < buffer.size();) {
        const std::size_t piece = std::min(kWindowPiece, buffer.size() - done);
        if (!read_at(offset + done, buffer.subspan(done, piece))) return std::nullopt;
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
    if (line_start == std::string_view::npos) return offset + buffer.size();
    if (edge == WindowEdge::tail) collector.read_lines(text.substr(line_start));
    return offset + line_start;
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
        if (holds_nul(std::string_view(text).substr(0, kTextProbe))) return std::unexpected(not_text_error(file));
        collector.read_lines(text);
        return collector.figures();
    }

    const std::unique_ptr<char[]> storage(new char[span]);
    const std::span<char> buffer(storage.get(), span);
    // Slicers write their summaries in the first few kilobytes or at the end:
    // the start of the head and the tail come first, the rest of the head only
    // when they leave something out. Lines later in the file win, so what each
    // part read is put together in the file's order.
    const std::size_t head_first = std::clamp<std::size_t>(limits.head_first_bytes, 1, window);
    GcodeCommentCollector head;
    const auto head_lines_end = read_window(read_at, 0, buffer.first(head_first + 1), WindowEdge::head, head);
    if (!head_lines_end) return std::unexpected(read_error(file));
    if (holds_nul(std::string_view(buffer.data(), std::min(kTextProbe, head_first)))) {
        return std::unexpected(not_text_error(file));
    }
    GcodeCommentCollector tail;
    if (!read_window(read_at, size - span, buffer, WindowEdge::tail, tail)) return std::unexpected(read_error(file));
    collector = head;
    collector.add_later(tail);
    if (!collector.complete() && head_first < window) {
        GcodeCommentCollector rest_of_head;
        const auto rest = buffer.first(static_cast<std::size_t>(span - *head_lines_end));
        if (!read_window(read_at, *head_lines_end, rest, WindowEdge::head, rest_of_head)) {
            return std::unexpected(read_error(file));
        }
        collector = head;
        collector.add_later(rest_of_head);
        collector.add_later(tail);
    }
    if (collector.has_usage()) return collector.figures();

    // No summary where slicers put it: look at every line once.
    collector = GcodeCommentCollector();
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

/*
 * Inflates gzip data on demand: a call to the returned reader pulls in packed bytes when zlib has
 * none left and hands back what inflate yields. The zlib stream, the input buffer and the running
 * counts live in one object that copies of the reader share, so the data is taken once, from front
 * to back. A result of 0 for a non-empty buffer means the end.
 */
#include "core/print_files/gzip_stream.h"

#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "core/print_files/print_file_errors.h"

namespace trolvin {

namespace {

constexpr std::size_t kInputChunk = 256 * 1024;

class GzipInflater {
public:
    GzipInflater(ChunkReader compressed, std::string_view file, InflationBounds bounds)
        : compressed_(std::move(compressed)), file_(file), bounds_(bounds), input_(kInputChunk) {
        // Adding 16 to the window bits makes zlib expect a gzip header and trailer. The zeroed
        // stream_ selects zlib's default allocators.
        initialised_ = inflateInit2(&stream_, 16 + MAX_WBITS) == Z_OK;
    }
    ~GzipInflater() {
        if (initialised_) inflateEnd(&stream_);
    }
    // zlib's inflate state points back to its z_stream, so the object must stay at one address; a
    // copy would also end the same stream twice.
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;

    std::expected<std::size_t, std::string> read(std::span<char> out) {
        if (!initialised_) return std::unexpected(damaged_file_error(file_, "gzip lässt sich nicht entpacken"));
        if (finished_ || out.empty()) return 0;
        stream_.next_out = reinterpret_cast<Bytef*>(out.data());
        stream_.avail_out = static_cast<uInt>(out.size());
        // Goes round until at least one byte comes out, since 0 would read as the end: a header or
        // an empty member takes input without giving output.
        while (stream_.avail_out == out.size()) {
            if (stream_.avail_in == 0 && !input_ended_) {
                auto got = compressed_(input_);
                if (!got) return std::unexpected(got.error());
                input_ended_ = *got == 0;
                fed_ += *got;
                stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
                stream_.avail_in = static_cast<uInt>(*got);
            }
            if (stream_.avail_in == 0 && input_ended_) {
                // Input may end only between members; ending inside one, or before the first,
                // means cut-off data.
                if (in_member_ || members_ == 0) {
                    return std::unexpected(damaged_file_error(file_, "die gzip-Daten sind unvollständig"));
                }
                finished_ = true;
                break;
            }
            if (!in_member_) {
                in_member_ = true;
                ++members_;
            }
            const int result = inflate(&stream_, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                in_member_ = false;
                // The reset leaves next_in and avail_in alone, so a further member starts at the
                // very next byte, even in mid-chunk.
                inflateReset(&stream_);
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                return std::unexpected(damaged_file_error(file_, "die gzip-Daten sind fehlerhaft"));
            }
        }
        const std::size_t produced = out.size() - stream_.avail_out;
        produced_ += produced;
        const std::uint64_t consumed = fed_ - stream_.avail_in;
        // Past free_bytes, with a ratio of 100 and 10 bytes consumed, 1099 bytes still pass (1099
        // / 100 = 10) and 1100 do not. Dividing avoids the overflow a product could have.
        if (produced_ > bounds_.free_bytes && produced_ / bounds_.max_ratio > consumed) {
            return std::unexpected(inflation_ratio_refused_error(file_, bounds_.max_ratio));
        }
        return produced;
    }

private:
    ChunkReader compressed_;
    std::string file_;
    InflationBounds bounds_;
    std::vector<char> input_;
    z_stream stream_{};
    bool initialised_ = false;
    bool input_ended_ = false;
    bool in_member_ = false;
    bool finished_ = false;
    std::uint64_t members_ = 0;
    std::uint64_t produced_ = 0;
    std::uint64_t fed_ = 0;
};

}  // namespace

ChunkReader gunzip_reader(ChunkReader compressed, std::string_view file, InflationBounds bounds) {
    // A ratio of 0 would make read() divide by zero.
    if (bounds.max_ratio == 0) bounds.max_ratio = 1;
    auto inflater = std::make_shared<GzipInflater>(std::move(compressed), file, bounds);
    return [inflater](std::span<char> out) { return inflater->read(out); };
}

}  // namespace trolvin

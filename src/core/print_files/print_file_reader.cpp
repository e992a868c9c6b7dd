/*
 * Turns a print file, on disk or in memory, into a summary of what it uses. For a file on disk the
 * extension picks the route, though gzip content under a plain G-code name is still inflated; for
 * bytes in memory the caller picks 3MF or G-code. Each route ends in PrintFigures or an error
 * text, and summary_of turns either into the result, with the file name supplying a fallback for
 * the print's name. The routes share their parsers and differ in how bytes are supplied: callbacks
 * over an open file or over a view.
 */
#include "core/print_files/print_file_reader.h"

#include <array>
#include <cstring>
#include <optional>

#include "core/print_files/gcode_reader.h"
#include "core/print_files/gzip_stream.h"
#include "core/print_files/libzip.h"
#include "core/print_files/print_file_errors.h"
#include "core/print_files/print_file_formats.h"
#include "platform/regular_file.h"
#include "core/print_files/three_mf_reader.h"
#include "core/print_files/zip_file_source.h"

namespace trolvin {

namespace {

// The lambda keeps its own shrinking view, so each call hands out the next bytes and then 0 at the
// end: 10 bytes through a 4-byte buffer come as 4, 4, 2, 0. The bytes are not copied beforehand,
// so they must outlive the reader.
ChunkReader bytes_reader(std::string_view bytes) {
    return [bytes](std::span<char> buffer) mutable -> std::expected<std::size_t, std::string> {
        const std::size_t count = std::min(buffer.size(), bytes.size());
        std::memcpy(buffer.data(), bytes.data(), count);
        bytes.remove_prefix(count);
        return count;
    };
}

std::expected<PrintFigures, std::string> read_gzip(ChunkReader compressed, std::string_view file,
                                                   const PrintFileLimits& limits) {
    return read_gcode_stream(gunzip_reader(std::move(compressed), file, {limits.gzip_ratio_free_bytes, limits.max_gzip_ratio}),
                             file);
}

std::expected<PrintFigures, std::string> read_gcode_file(platform::RegularFile& file, std::string_view file_name,
                                                         bool gzip_named, const PrintFileLimits& limits) {
    // A gzip name settles the matter; otherwise the first two bytes decide. A file shorter than
    // two bytes, or one whose start cannot be read, goes on as plain G-code. The peek uses read_at
    // with an offset because the sequential reads below have to begin at byte 0.
    std::array<char, 2> magic{};
    const bool gzip = gzip_named || (file.size() >= magic.size() && file.read_at(0, magic) &&
                                     starts_with_gzip_magic(std::string_view(magic.data(), magic.size())));
    if (gzip) {
        // The reader borrows the file, which must stay open until parsing ends. The cause of a
        // failed read is replaced by the text that names the file.
        const ChunkReader compressed = [&file, file_name](std::span<char> buffer) -> std::expected<std::size_t, std::string> {
            auto got = file.read_some(buffer);
            if (!got) return std::unexpected(read_error(file_name));
            return *got;
        };
        return read_gzip(compressed, file_name, limits);
    }
    // Plain G-code is given its size and access by offset instead of a stream, so that the tail
    // can be read without going through the middle.
    return read_plain_gcode(
        file.size(), [&file](std::uint64_t offset, std::span<char> buffer) { return file.read_at(offset, buffer); },
        file_name, limits);
}

std::expected<PrintFigures, std::string> read_three_mf_file(const platform::RegularFile& file,
                                                            std::string_view file_name, const PrintFileLimits& limits) {
    auto zip = libzip();
    if (!zip) return std::unexpected(zip.error());
    zip_source_t* source = zip_source_for(**zip, file);
    if (source == nullptr) return std::unexpected(read_error(file_name));
    return read_three_mf(**zip, source, file_name, limits);
}

std::expected<PrintFileSummary, std::string> summary_of(std::expected<PrintFigures, std::string> figures,
                                                        std::string_view file_name) {
    if (!figures) return std::unexpected(figures.error());
    return summarise(*figures, print_name_from_file_name(file_name));
}

}  // namespace

std::string print_name_from_file_name(std::string_view file_name) {
    // The folder goes first because a bare extension counts as a name: "jobs/.gcode" becomes
    // ".gcode", which has no extension to cut and stays whole.
    if (const std::size_t slash = file_name.find_last_of('/'); slash != std::string_view::npos) {
        file_name.remove_prefix(slash + 1);
    }
    if (const PrintFileExtension* extension = print_file_extension_of(file_name)) {
        file_name.remove_suffix(extension->text.size());
    }
    return std::string(file_name);
}

std::expected<PrintFileSummary, std::string> summarise_print_file(const std::filesystem::path& path,
                                                                  const PrintFileLimits& limits) {
    const std::string file_name = path.filename().string();
    const PrintFileExtension* extension = print_file_extension_of(file_name);
    // The name is checked before opening, so an unsupported extension fails without touching the
    // file.
    if (extension == nullptr) return std::unexpected(unsupported_format_error(file_name));
    auto file = platform::RegularFile::open(path);
    if (!file) return std::unexpected(open_error(file_name, file.error()));

    switch (extension->format) {
        case PrintFileFormat::three_mf: return summary_of(read_three_mf_file(*file, file_name, limits), file_name);
        case PrintFileFormat::gzip_gcode: return summary_of(read_gcode_file(*file, file_name, true, limits), file_name);
        case PrintFileFormat::gcode: break;
    }
    return summary_of(read_gcode_file(*file, file_name, false, limits), file_name);
}

std::expected<PrintFileSummary, std::string> summarise_gcode_bytes(std::string_view bytes,
                                                                   std::string_view file_name,
                                                                   const PrintFileLimits& limits) {
    // Here the content alone decides about gzip; the extension is not consulted, and the name
    // serves for error texts and the fallback name.
    if (starts_with_gzip_magic(bytes)) return summary_of(read_gzip(bytes_reader(bytes), file_name, limits), file_name);
    const RangeReader read_at = [bytes](std::uint64_t offset, std::span<char> buffer) {
        // Comparing with the bytes left avoids a sum that could wrap, and the first test keeps the
        // subtraction from going below zero. With 100 bytes, offset 90 and a 20-byte buffer fail
        // because 20 is more than the 10 left.
        if (offset > bytes.size() || buffer.size() > bytes.size() - offset) return false;
        std::memcpy(buffer.data(), bytes.data() + offset, buffer.size());
        return true;
    };
    return summary_of(read_plain_gcode(bytes.size(), read_at, file_name, limits), file_name);
}

std::expected<PrintFileSummary, std::string> summarise_three_mf_bytes(std::string_view bytes,
                                                                      std::string_view file_name,
                                                                      const PrintFileLimits& limits,
                                                                      std::optional<std::uint32_t> plate) {
    auto zip = libzip();
    if (!zip) return std::unexpected(zip.error());
    // libzip wants the error object initialised before use and released afterwards, whether or not
    // the source was created. Its detail is not passed on.
    zip_error_t error;
    (*zip)->zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It stays the caller's and has to live until
    // read_three_mf returns.
    zip_source_t* source = (*zip)->zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    (*zip)->zip_error_fini(&error);
    if (source == nullptr) return std::unexpected(read_error(file_name));
    return summary_of(read_three_mf(**zip, source, file_name, limits, plate), file_name);
}

}  // namespace trolvin

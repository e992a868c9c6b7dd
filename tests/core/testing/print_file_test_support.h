/*
 * Builds input for print file readers in memory and makes their results readable in failed
 * assertions. Text can be wrapped by gzip_bytes, while zip_bytes packs named entries into an
 * archive; slice_info_plate and slice_info produce XML that can serve as such an entry. The
 * PrintTo overloads stand in the namespace of the types they print because GoogleTest finds them
 * by argument-dependent lookup.
 */
#pragma once

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/print_files/print_file_summary.h"
#include "testing/test_support.h"

namespace trolvin {

// Readable failure messages for summaries and reader results.
inline void PrintTo(const PrintFilament& f, std::ostream* os) {
    // Turns an optional value into text, with "null" for an absent one. A filament in slot 1 with
    // PLA, no colour, 12.5 estimated grams and no length prints as {slot 1, PLA, null, 12.5 g
    // (estimated), null mm}.
    const auto text = [](const auto& value) {
        ::std::ostringstream out;
        if (value) out << *value; else out << "null";
        return out.str();
    };
    *os << "{slot " << f.slot << ", " << text(f.material) << ", " << text(f.color) << ", " << text(f.grams) << " g"
        << (f.grams_estimated ? " (estimated)" : "") << ", " << text(f.length_mm) << " mm}";
}
inline void PrintTo(const PrintFileSummary& s, std::ostream* os) {
    *os << "{\"" << s.name << "\", ";
    if (s.duration_s) *os << *s.duration_s << " s"; else *os << "no time";
    for (const PrintFilament& f : s.filaments) {
        *os << ", ";
        PrintTo(f, os);
    }
    *os << "}";
}
inline void PrintTo(const std::expected<PrintFileSummary, std::string>& result, std::ostream* os) {
    if (result) PrintTo(*result, os); else *os << "error \"" << result.error() << "\"";
}

}  // namespace trolvin

namespace trolvin::testing {

// The hand-written G-code files in tests/fixtures/print_files.
inline std::filesystem::path print_fixture(std::string_view name) {
    return std::filesystem::path(TROLVIN_PRINT_FIXTURES) / name;
}

inline std::string gzip_bytes(std::string_view text) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Room for the worst case, because the single deflate call below must finish the whole stream
    // at once.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts off the unused rest of the buffer, which would otherwise follow the gzip stream as zero
    // bytes.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct ZipEntry {
    std::string name;
    std::string content;
};

// A ZIP archive built in memory, each entry deflated.
inline std::string zip_bytes(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // The archive takes over one reference to the buffer and drops it on closing. This extra one
    // keeps the finished bytes readable afterwards and is given back by zip_source_free at the
    // end.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const ZipEntry& entry : entries) {
        // The content is not copied, and libzip reads it only in zip_close, so entries must stay
        // unchanged until then.
        zip_source_t* content = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), content, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    // Compresses the entries and writes the archive into the buffer; before this there is nothing
    // to read back.
    EXPECT_EQ(zip_close(archive), 0);

    std::string bytes;
    EXPECT_EQ(zip_source_open(buffer), 0);
    char chunk[8192];
    zip_int64_t got = 0;
    while ((got = zip_source_read(buffer, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<std::size_t>(got));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// slice_info.config of one plate: {id, type, color, used_m, used_g} per filament.
struct SliceFilament {
    int id;
    std::string type;
    std::string color;
    // Kept as text, so a malformed number can be written as it stands; an empty string leaves the
    // attribute out.
    std::string used_m;
    std::string used_g;
};
// Values go into the XML unescaped, so the caller must pass text that is valid inside an
// attribute. With used_m empty and used_g "12.5", the filament carries only used_g="12.5".
inline std::string slice_info_plate(int index, std::string_view prediction, const std::vector<SliceFilament>& filaments) {
    std::string xml = "  <plate>\n    <metadata key=\"index\" value=\"" + std::to_string(index) + "\"/>\n";
    if (!prediction.empty()) xml += "    <metadata key=\"prediction\" value=\"" + std::string(prediction) + "\"/>\n";
    for (const SliceFilament& f : filaments) {
        xml += "    <filament id=\"" + std::to_string(f.id) + "\" type=\"" + f.type + "\" color=\"" + f.color + "\"";
        if (!f.used_m.empty()) xml += " used_m=\"" + f.used_m + "\"";
        if (!f.used_g.empty()) xml += " used_g=\"" + f.used_g + "\"";
        xml += "/>\n";
    }
    return xml + "  </plate>\n";
}
// Expects elements already built by slice_info_plate and keeps their order.
inline std::string slice_info(const std::vector<std::string>& plates) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n";
    for (const std::string& plate : plates) xml += plate;
    return xml + "</config>\n";
}

}  // namespace trolvin::testing

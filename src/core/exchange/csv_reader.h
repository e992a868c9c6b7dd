#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/csv_dialect.h"
#include "core/exchange/csv_error.h"

namespace trolvin {

struct CsvRow {
    std::size_t line = 0;  // the physical line the row starts on, from 1
    std::vector<std::string> fields;  // one per header column, formula guards taken away
};

struct CsvReadLimits {
    std::size_t chunk_bytes = 64 * 1024;  // read from the stream at a time
    // A longer record, or one with more fields, is refused: it is almost
    // always a quote left open, or no table at all.
    std::size_t max_record_bytes = 16 * 1024 * 1024;
    std::size_t max_fields = 10'000;
};

// Reads a table written in either dialect, one row at a time from chunks of
// the stream: memory stays at a chunk plus the longest row, however long the
// file. Strict: every field must be UTF-8, a quoted field must be quoted as a
// whole, every row must have as many fields as the header row, which is
// required and whose names must be distinct. LF and CRLF both end a record,
// CR alone is refused; blank lines are skipped; quoted fields may span lines,
// their line ends kept as written. A leading byte-order mark is accepted in
// both dialects. Every field loses its formula guard (csv_formula_guard.h),
// so the fields are the texts the writer was given.
class CsvReader {
public:
    // Without a dialect the file decides: whichever of ";" and "," occurs
    // more often outside quotes on the header line; when neither does, a
    // byte-order mark means csv-de.
    static std::expected<CsvReader, CsvError> open(const std::filesystem::path& file,
                                                   std::optional<CsvDialect> dialect, CsvReadLimits limits = {});
    // The stream must outlive the reader.
    static std::expected<CsvReader, CsvError> from_stream(std::istream& in, std::optional<CsvDialect> dialect,
                                                          CsvReadLimits limits = {});

    const CsvDialect& dialect() const { return dialect_; }
    const std::vector<std::string>& header() const { return header_; }
    std::optional<std::size_t> column_index(std::string_view name) const;

    // The next row, or false at the end of the file. After an error that is
    // not fatal the reader stands at the following row; a fatal one comes
    // back on every later call.
    std::expected<bool, CsvError> next(CsvRow& row);

    // The most memory the reader held at once for the file's bytes and the
    // current row.
    std::size_t peak_buffered_bytes() const { return peak_buffered_bytes_; }

private:
    CsvReader(std::unique_ptr<std::istream> owned, std::istream& in, CsvReadLimits limits);
    std::expected<void, CsvError> start(std::optional<CsvDialect> dialect);
    std::expected<void, CsvError> skip_byte_order_mark();
    CsvDialect detect_dialect();
    std::expected<void, CsvError> read_header();
    std::expected<bool, CsvError> read_record(std::vector<std::string>& fields, std::size_t& record_line);
    std::optional<CsvError> finish_field(std::vector<std::string>& fields);
    bool read_more();
    void note_memory(std::size_t record_bytes);
    CsvError error_at(std::size_t line, std::size_t column_index, std::string reason) const;

    std::unique_ptr<std::istream> owned_;
    std::istream* in_;
    CsvReadLimits limits_;
    CsvDialect dialect_ = kCsvRfc4180;
    std::array<bool, 256> ends_unquoted_run_{};
    std::vector<std::string> header_;
    std::map<std::string, std::size_t, std::less<>> columns_;

    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::string field_;
    std::size_t field_line_ = 1;
    bool field_quoted_ = false;
    std::optional<CsvError> fatal_;
    std::size_t peak_buffered_bytes_ = 0;
};

}  // namespace trolvin

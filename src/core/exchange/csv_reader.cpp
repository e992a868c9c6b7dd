/*
 * Turns a byte stream into rows of checked texts through a character-driven state machine that
 * refills its buffer chunk by chunk. Both factories run start(), which settles the dialect, steps
 * over a byte-order mark and reads the header, so a reader handed out knows its columns. Then
 * next() calls read_record(), which collects one field in field_ and hands it to finish_field() at
 * a separator or record end. The buffer position and the line count live in the reader, so each
 * call continues where the one before stopped. Row faults leave the reader usable; fatal ones are
 * stored and repeated.
 */
#include "core/exchange/csv_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "core/exchange/csv_formula_guard.h"
#include "core/support/utf8_check.h"

namespace trolvin {

namespace {

// after_quote means a quote was met inside a quoted field and the next character decides whether
// it closed the field or was the first of a doubled pair. after_carriage_return waits for the LF
// that must follow a CR outside quotes.
enum class State { field_start, unquoted, quoted, after_quote, after_carriage_return };

// A fault of the row (or, with line 0, of the file) as a whole.
CsvError row_error(std::size_t line, std::string reason, bool fatal) {
    CsvError error;
    error.line = line;
    error.reason = std::move(reason);
    error.fatal = fatal;
    return error;
}

CsvError file_error(std::string reason) { return row_error(0, std::move(reason), true); }

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

CsvReader::CsvReader(std::unique_ptr<std::istream> owned, std::istream& in, CsvReadLimits limits)
    : owned_(std::move(owned)), in_(&in), limits_(limits) {
    // With a chunk of 0 bytes read_more() would add nothing, which its callers take for the end of
    // the stream.
    limits_.chunk_bytes = std::max<std::size_t>(limits_.chunk_bytes, 1);
}

std::expected<CsvReader, CsvError> CsvReader::open(const std::filesystem::path& file,
                                                   std::optional<CsvDialect> dialect, CsvReadLimits limits) {
    // Cleared so that the message below does not report an error left over from an earlier call.
    errno = 0;
    auto stream = std::make_unique<std::ifstream>(file, std::ios::binary);
    if (!stream->is_open()) {
        return std::unexpected(
            file_error(fmt::format("Die Datei „{}“ kann nicht geöffnet werden: {}", file.string(), errno_text(errno))));
    }
    // Taken before the pointer is moved away. The stream itself stays where it is on the heap, so
    // in_ remains valid when the reader is moved too.
    std::istream& in = *stream;
    CsvReader reader(std::move(stream), in, limits);
    if (auto started = reader.start(dialect); !started) return std::unexpected(started.error());
    return reader;
}

std::expected<CsvReader, CsvError> CsvReader::from_stream(std::istream& in, std::optional<CsvDialect> dialect,
                                                          CsvReadLimits limits) {
    CsvReader reader(nullptr, in, limits);
    if (auto started = reader.start(dialect); !started) return std::unexpected(started.error());
    return reader;
}

std::optional<std::size_t> CsvReader::column_index(std::string_view name) const {
    const auto found = columns_.find(name);
    if (found == columns_.end()) return std::nullopt;
    return found->second;
}

std::expected<void, CsvError> CsvReader::start(std::optional<CsvDialect> dialect) {
    // The dialect comes first: the table below needs its separator, and detection must see the
    // buffer from its first byte, before the byte-order mark is stepped over.
    dialect_ = dialect ? *dialect : detect_dialect();
    // The cast to unsigned char matters here and at the lookup: where char is signed, bytes of
    // UTF-8 sequences are negative and would index outside the table.
    for (const char c : {dialect_.separator, '"', '\r', '\n'}) ends_unquoted_run_[static_cast<unsigned char>(c)] = true;
    if (auto skipped = skip_byte_order_mark(); !skipped) return skipped;
    return read_header();
}

// Appends the next chunk of the stream to what is not yet consumed; false at
// the end of the stream or on a read failure.
bool CsvReader::read_more() {
    // Drops the consumed bytes, so earlier offsets into buffer_ are void unless pos_ was 0.
    buffer_.erase(0, pos_);
    pos_ = 0;
    const std::size_t kept = buffer_.size();
    buffer_.resize(kept + limits_.chunk_bytes);
    in_->read(buffer_.data() + kept, static_cast<std::streamsize>(limits_.chunk_bytes));
    // The last chunk is usually short: read() then sets the fail state, but gcount() still tells
    // how many bytes arrived, and these count as success. Only the call after that returns false.
    buffer_.resize(kept + static_cast<std::size_t>(in_->gcount()));
    return buffer_.size() > kept;
}

void CsvReader::note_memory(std::size_t record_bytes) {
    peak_buffered_bytes_ = std::max(peak_buffered_bytes_, buffer_.capacity() + record_bytes);
}

CsvDialect CsvReader::detect_dialect() {
    // Looks ahead without consuming: the whole header line may be buffered.
    std::size_t scanned = 0;
    // A doubled quote flips this twice and so leaves it unchanged; separators and line ends inside
    // quotes are not counted.
    bool in_quotes = false;
    bool line_has_content = false;
    std::size_t german_separators = 0;
    std::size_t rfc_separators = 0;
    while (scanned < limits_.max_record_bytes) {
        // pos_ is still 0 here, so read_more() only appends and `scanned` keeps its meaning.
        if (scanned == buffer_.size() && !read_more()) break;
        const char c = buffer_[scanned++];
        if (c == '"') {
            in_quotes = !in_quotes;
        } else if (!in_quotes && c == kCsvGerman.separator) {
            ++german_separators;
        } else if (!in_quotes && c == kCsvRfc4180.separator) {
            ++rfc_separators;
        } else if (!in_quotes && c == '\n' && line_has_content) {
            break;
        }
        line_has_content = line_has_content || (c != '\r' && c != '\n');
    }
    // A header "a;b,c;d" has two semicolons and one comma, hence csv-de. Equal counts, as in a
    // file with a single column, leave the choice to the byte-order mark.
    if (german_separators != rfc_separators) return german_separators > rfc_separators ? kCsvGerman : kCsvRfc4180;
    return std::string_view(buffer_).starts_with(kUtf8ByteOrderMark) ? kCsvGerman : kCsvRfc4180;
}

std::expected<void, CsvError> CsvReader::skip_byte_order_mark() {
    // Needed when the caller named the dialect, as nothing is buffered yet, and when chunks are
    // smaller than the mark. A file shorter than three bytes ends the loop through read_more().
    while (buffer_.size() < kUtf8ByteOrderMark.size() && read_more()) {
    }
    const std::string_view start(buffer_);
    if (start.starts_with(kUtf8ByteOrderMark)) {
        pos_ = kUtf8ByteOrderMark.size();
    } else if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
        return std::unexpected(file_error("Die Datei ist in UTF-16 gespeichert; erwartet wird UTF-8."));
    }
    return {};
}

// Takes the index from 0 and reports it from 1. While the header itself is read, header_ is the
// list being filled and the index equals its size, so such faults carry a number but no name.
CsvError CsvReader::error_at(std::size_t line, std::size_t column_index, std::string reason) const {
    CsvError error = row_error(line, std::move(reason), false);
    error.column_number = column_index + 1;
    if (column_index < header_.size()) error.column = header_[column_index];
    return error;
}

std::expected<void, CsvError> CsvReader::read_header() {
    std::size_t line = 0;
    auto read = read_record(header_, line);
    if (!read) {
        // Without a header no row can be checked, so even a fault that would cost only one row
        // later on ends the reading here.
        read.error().fatal = true;
        return std::unexpected(read.error());
    }
    if (!*read) {
        return std::unexpected(file_error("Die Datei ist leer; in der ersten Zeile werden die Spaltennamen erwartet."));
    }
    std::vector<std::string> duplicates;
    for (std::size_t index = 0; index < header_.size(); ++index) {
        const std::string& name = header_[index];
        if (name.empty()) {
            // The name is what is missing, so the column goes by its number.
            CsvError error = row_error(line, "Spaltenname fehlt", true);
            error.column_number = index + 1;
            return std::unexpected(std::move(error));
        }
        // emplace() leaves an existing entry alone, so a repeated name shows up as not added. The
        // search keeps the message short: "a,b,a,a" names a once.
        const bool added = columns_.emplace(name, index).second;
        if (!added && std::find(duplicates.begin(), duplicates.end(), name) == duplicates.end()) {
            duplicates.push_back(name);
        }
    }
    if (!duplicates.empty()) {
        const std::string names = fmt::format("„{}“", fmt::join(duplicates, "“, „"));
        return std::unexpected(
            row_error(line, fmt::format("Spaltennamen doppelt: {}", names), true));
    }
    return {};
}

std::expected<bool, CsvError> CsvReader::next(CsvRow& row) {
    if (fatal_) return std::unexpected(*fatal_);
    auto read = read_record(row.fields, row.line);
    if (!read) {
        // Kept for the check at the top, so that no later call resumes in the middle of a broken
        // record.
        if (read.error().fatal) fatal_ = read.error();
        return read;
    }
    // The record has been read to its end by now, so a wrong count costs this row alone: two
    // fields under three columns give "2 Felder statt 3", and the next call reads the following
    // row.
    if (*read && row.fields.size() != header_.size()) {
        return std::unexpected(row_error(
            row.line, fmt::format("{} {} statt {} wie in der Kopfzeile", row.fields.size(),
                                   row.fields.size() == 1 ? "Feld" : "Felder", header_.size()), false));
    }
    return read;
}

// Ends the field being read: checks its encoding and takes its guard away.
// Returns the encoding fault, if any.
std::optional<CsvError> CsvReader::finish_field(std::vector<std::string>& fields) {
    std::optional<CsvError> fault;
    if (const auto offset = invalid_utf8_offset(field_)) {
        const auto line_ends = std::count(field_.begin(), field_.begin() + static_cast<std::ptrdiff_t>(*offset), '\n');
        fault = error_at(field_line_ + static_cast<std::size_t>(line_ends), fields.size(),
                         fmt::format("ungültiges UTF-8 (Byte 0x{:02X}); die Datei muss in UTF-8 gespeichert sein",
                                     static_cast<unsigned char>(field_[*offset])));
    }
    // A shorter result means there was a guard. This applies to quoted, unquoted and header fields
    // alike.
    if (without_formula_guard(field_).size() < field_.size()) field_.erase(0, 1);
    // Moved, not copied: the next field starts small even after a long one.
    fields.push_back(std::move(field_));
    field_.clear();
    field_quoted_ = false;
    field_line_ = line_;
    return fault;
}

// Answers true for a record, false when the stream ends before another one starts, and an error
// otherwise. `fields` and `record_line` are overwritten in each case.
std::expected<bool, CsvError> CsvReader::read_record(std::vector<std::string>& fields, std::size_t& record_line) {
    fields.clear();
    field_.clear();
    field_quoted_ = false;
    field_line_ = line_;
    record_line = line_;
    std::size_t record_bytes = 0;
    // The first fault of the row; the rest of the row is still read, so that
    // the next call starts at the next row.
    std::optional<CsvError> fault;
    auto keep_first = [&](std::optional<CsvError> found) {
        if (found && !fault) fault = std::move(found);
    };
    auto note_record_memory = [&] {
        std::size_t held = field_.capacity() + fields.capacity() * sizeof(std::string);
        for (const std::string& field : fields) held += field.capacity();
        note_memory(held);
    };
    auto finish_record = [&]() -> std::expected<bool, CsvError> {
        note_record_memory();
        if (fault) return std::unexpected(*fault);
        return true;
    };
    auto too_long = [&] {
        return row_error(record_line,
                         fmt::format("Datensatz länger als {} Bytes – fehlt ein schließendes Anführungszeichen?",
                                     limits_.max_record_bytes),
                         true);
    };
    // A separator ends the field; one field too many ends the reading, as a
    // file of separators alone would otherwise fill memory with empty fields.
    auto separator_ends_field = [&]() -> std::optional<CsvError> {
        // Finishing the field first makes the size below include it. With a limit of 3, "a,b,c"
        // passes, but a third separator is refused because it announces a fourth field.
        keep_first(finish_field(fields));
        ++record_bytes;
        if (record_bytes > limits_.max_record_bytes) return too_long();
        if (fields.size() < limits_.max_fields) return std::nullopt;
        return row_error(record_line, fmt::format("mehr als {} Felder", limits_.max_fields), true);
    };

    State state = State::field_start;
    for (;;) {
        // The buffer is refilled only once used up. As `state` and field_ outlast the refill, a
        // doubled quote or a CRLF may be split between two chunks.
        if (pos_ == buffer_.size()) {
            const bool more = read_more();
            note_record_memory();
            if (!more) {
                // read_more() returns false for a read failure as well as for the end, so a
                // failure must be ruled out before the rest is taken for a complete record.
                if (in_->bad()) {
                    return std::unexpected(file_error(
                        fmt::format("Die Datei kann nicht gelesen werden: {}", errno_text(errno ? errno : EIO))));
                }
                switch (state) {
                    case State::field_start:
                        // No field yet means the file ended after a line end. With fields present
                        // it ended right after a separator: "a,b," has an empty third field.
                        if (fields.empty()) return false;
                        break;
                    case State::quoted: {
                        // Reported at the line where the field began, as line_ may have run on to
                        // the end of the file by now.
                        CsvError open_quote = error_at(field_line_, fields.size(),
                                                       "Anführungszeichen wird bis zum Dateiende nicht geschlossen");
                        open_quote.fatal = true;
                        return std::unexpected(std::move(open_quote));
                    }
                    case State::after_carriage_return:
                        keep_first(error_at(line_, fields.size(), "Wagenrücklauf (CR) ohne Zeilenvorschub (LF)"));
                        break;
                    case State::unquoted:
                    case State::after_quote:
                        break;
                }
                // The last record needs no line end.
                keep_first(finish_field(fields));
                return finish_record();
            }
        }

        const char c = buffer_[pos_];
        bool line_ended = false;
        switch (state) {
            case State::field_start:
                field_line_ = line_;
                if (c == '"') {
                    ++pos_;
                    field_quoted_ = true;
                    state = State::quoted;
                } else {
                    // The character is not consumed, so a separator or line end standing here is
                    // handled by the unquoted state and yields an empty field.
                    state = State::unquoted;
                }
                break;
            case State::unquoted: {
                std::size_t stop = pos_;
                while (stop < buffer_.size() && !ends_unquoted_run_[static_cast<unsigned char>(buffer_[stop])]) ++stop;
                field_.append(buffer_, pos_, stop - pos_);
                record_bytes += stop - pos_;
                pos_ = stop;
                if (record_bytes > limits_.max_record_bytes) return std::unexpected(too_long());
                // The run reached the end of the chunk, not of the field; the state stays and the
                // next chunk continues it.
                if (pos_ == buffer_.size()) break;
                const char end = buffer_[pos_++];
                if (end == dialect_.separator) {
                    if (auto fatal = separator_ends_field()) return std::unexpected(std::move(*fatal));
                    state = State::field_start;
                } else if (end == '\n') {
                    line_ended = true;
                } else if (end == '\r') {
                    state = State::after_carriage_return;
                } else {
                    // Only a quote is left of the characters that end a run. It is kept as text
                    // and the field goes on unquoted.
                    keep_first(error_at(line_, fields.size(),
                                        "Anführungszeichen mitten im Feld; ein Feld mit Anführungszeichen muss ganz "
                                        "in Anführungszeichen stehen, darin verdoppelt"));
                    field_.push_back(end);
                }
                break;
            }
            case State::quoted: {
                const std::size_t quote = buffer_.find('"', pos_);
                const std::size_t stop = quote == std::string::npos ? buffer_.size() : quote;
                // Line ends inside quotes are counted here, because the count at the bottom of the
                // loop covers only those outside.
                line_ += static_cast<std::size_t>(std::count(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                                             buffer_.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
                field_.append(buffer_, pos_, stop - pos_);
                record_bytes += stop - pos_;
                pos_ = stop;
                if (record_bytes > limits_.max_record_bytes) return std::unexpected(too_long());
                if (quote != std::string::npos) {
                    ++pos_;
                    state = State::after_quote;
                }
                break;
            }
            case State::after_quote:
                // A doubled quote stands for one: "a""b" in quotes is read as a"b, and the field
                // is still open after it.
                if (c == '"') {
                    ++pos_;
                    field_.push_back('"');
                    state = State::quoted;
                } else if (c == dialect_.separator) {
                    ++pos_;
                    if (auto fatal = separator_ends_field()) return std::unexpected(std::move(*fatal));
                    state = State::field_start;
                } else if (c == '\n') {
                    ++pos_;
                    line_ended = true;
                } else if (c == '\r') {
                    ++pos_;
                    state = State::after_carriage_return;
                } else {
                    // The character is read as part of the field, so the row still ends where it should.
                    keep_first(error_at(line_, fields.size(),
                                        "nach dem schließenden Anführungszeichen folgt weder Trennzeichen noch "
                                        "Zeilenende"));
                    state = State::unquoted;
                }
                break;
            case State::after_carriage_return:
                if (c == '\n') {
                    ++pos_;
                    line_ended = true;
                } else {
                    keep_first(error_at(line_, fields.size(), "Wagenrücklauf (CR) ohne Zeilenvorschub (LF)"));
                    // The CR was consumed before its successor was known, so it is added now; c
                    // stays unread for the unquoted state.
                    field_.push_back('\r');
                    state = State::unquoted;
                }
                break;
        }
        if (!line_ended) continue;

        // Counted before returning, so that the next record starts with the right line.
        ++line_;
        // field_quoted_ tells a line holding just "" from a blank one: the former is a record with
        // one empty field, which is how the writer puts a lone empty cell.
        if (fields.empty() && field_.empty() && !field_quoted_) {
            // A blank line: the record starts on the next one.
            record_line = line_;
            state = State::field_start;
            continue;
        }
        keep_first(finish_field(fields));
        return finish_record();
    }
}

}  // namespace trolvin

#include "core/transfer/spool_file_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "core/exchange/csv_reader.h"
#include "core/exchange/record_csv.h"
#include "core/transfer/listed_record_reader.h"
#include "core/transfer/spreadsheet_date.h"
#include "platform/regular_file.h"
#include "platform/regular_file_stream.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

std::string cannot_open(const fs::path& file, const std::error_code& error) {
    return fmt::format("Die Datei „{}“ kann nicht geöffnet werden: {}", file.string(), error.message());
}

Result<platform::RegularFile> open_regular(const fs::path& file) {
    auto opened = platform::RegularFile::open(file);
    if (!opened) return std::unexpected(cannot_open(file, opened.error()));
    return std::move(*opened);
}

// JSON when the first character after a byte-order mark and white space opens
// an object or an array: no CSV header of ours starts that way.
bool looks_like_json(const platform::RegularFile& file) {
    // Only the first 256 bytes count, a byte-order mark included. An empty file, or one with
    // nothing but white space in that stretch, gives false and goes on as CSV.
    std::array<char, 256> start{};
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), start.size()));
    if (!file.read_at(0, std::span<char>(start.data(), size))) return false;
    std::string_view text(start.data(), size);
    if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
}

// Keeps the names in order of first appearance. The search is linear, so its cost grows with the
// number of different unknown names.
void note_unknown(std::vector<std::string>& unknown, const std::string& name) {
    if (std::find(unknown.begin(), unknown.end(), name) == unknown.end()) unknown.push_back(name);
}

bool is_document_key(std::string_view key) {
    // A list added to kDocumentLists counts as known here without a change to this function.
    return key == "format" || key == "version" || key == kSpoolDocumentList ||
           std::find(kDocumentLists.begin(), kDocumentLists.end(), key) != kDocumentLists.end();
}

// The list of records in a JSON file: the document's "spools", or the bare
// array of spools.json. Keys besides the document's own are noted as unknown.
Result<const Json*> json_records(const Json& document, std::vector<std::string>& unknown) {
    // The answer points into `document`, which must outlive it. A bare array carries neither
    // format nor version, so those checks do not apply to it.
    if (document.is_array()) return &document;
    if (!document.is_object()) {
        return std::unexpected(std::string("Die Datei enthält weder eine Liste von Spulen noch ein Objekt mit „spools“"));
    }
    const auto format = document.find("format");
    // The order matters: the iterator may be read only when the key exists, and get<std::string>()
    // throws on a value that is no string. The message shows the value as JSON text, so "format":
    // 7 is reported as 7.
    if (format == document.end() || !format->is_string() || format->get<std::string>() != kSpoolDocumentFormat) {
        return std::unexpected(fmt::format("Keine Spulendatei von Trolvin: „format“ ist {} statt „{}“",
                                           format == document.end() ? "nicht angegeben" : format->dump(),
                                           kSpoolDocumentFormat));
    }
    const auto version = document.find("version");
    // A version written as a string, such as "1", is refused here, before its value is asked for
    // as an integer.
    if (version == document.end() || !version->is_number_integer()) {
        return std::unexpected(std::string("Die Formatversion („version“) fehlt oder ist keine ganze Zahl"));
    }
    if (version->get<std::int64_t>() != kSpoolDocumentVersion) {
        return std::unexpected(fmt::format("Die Datei hat die Formatversion {}; diese Trolvin-Version liest Version {}",
                                           version->dump(), kSpoolDocumentVersion));
    }
    const auto list = document.find(kSpoolDocumentList);
    if (list == document.end() || !list->is_array()) {
        return std::unexpected(fmt::format("Die Datei enthält keine Liste „{}“", kSpoolDocumentList));
    }
    for (const auto& [key, value] : document.items()) {
        if (!is_document_key(key)) note_unknown(unknown, key);
    }
    return &*list;
}

// Reads past a byte-order mark at the file's start, if there is one.
std::expected<void, std::error_code> skip_byte_order_mark(platform::RegularFile& file) {
    std::array<char, kUtf8ByteOrderMark.size()> start{};
    if (file.size() < start.size() || !file.read_at(0, start)) return {};
    if (std::string_view(start.data(), start.size()) != kUtf8ByteOrderMark) return {};
    auto skipped = file.read_some(start);
    if (!skipped) return std::unexpected(skipped.error());
    return {};
}

// The journal's details are stored as they stand in the file, their keys in
// its order, which the parsed tree keeps only in its ordered form. That costs
// a second parse of the journal's own text, so only a document with events
// pays for it.
std::optional<OrderedJson> ordered_if_journal(const Json& document, const std::string& journal_text) {
    if (!document.is_object()) return std::nullopt;
    const auto journal = document.find(kJournalList);
    if (journal == document.end() || !journal->is_array() || journal->empty()) return std::nullopt;
    auto ordered = parse_json_strict_ordered(journal_text);
    if (!ordered) return std::nullopt;
    return std::move(*ordered);
}

struct DateColumn {
    std::string_view key;
    std::optional<std::string> Spool::*member;
};

// The spool's columns that hold a date: a spreadsheet may have turned them
// into its own date form, which is read back as ISO.
constexpr DateColumn kSpoolDateColumns[] = {{"purchase_date", &Spool::purchase_date}};

void read_date_columns(Spool& spool, std::vector<CsvFieldFault>& faults) {
    for (const DateColumn& column : kSpoolDateColumns) {
        std::optional<std::string>& date = spool.*(column.member);
        if (!date) continue;
        auto iso = read_spreadsheet_date(*date);
        if (iso) {
            *date = std::move(*iso);
        } else {
            faults.push_back({std::string(column.key), std::move(iso.error())});
        }
    }
}

}  // namespace

Result<SpoolFile> SpoolFile::open(const fs::path& file, std::optional<std::string_view> format_name) {
    std::optional<ExchangeFormat> format;
    if (format_name) {
        auto named = exchange_format_named(*format_name);
        if (!named) return std::unexpected(named.error());
        format = *named;
    }
    auto opened = open_regular(file);
    if (!opened) return std::unexpected(opened.error());
    if (!format && looks_like_json(*opened)) format = ExchangeFormat{};

    SpoolFile spools;
    spools.file_ = file;
    if (format && !format->csv) {
        spools.format_name_ = "json";
        return spools;
    }

    platform::RegularFileStream stream(std::move(*opened));
    auto reader = CsvReader::from_stream(stream, format ? format->csv : std::nullopt);
    if (!reader) return std::unexpected(reader.error().message());
    // The dialect found now holds for every later reading.
    spools.csv_dialect_ = reader->dialect();
    spools.format_name_ = std::string(reader->dialect().name);
    spools.unknown_columns_ = csv_layout<kSpoolFields>(*reader).unknown_columns;
    return spools;
}

Result<void> SpoolFile::read(const RecordVisitor& record, const RefusalVisitor& refused) {
    return csv_dialect_ ? read_csv(record, refused) : read_json(record, refused);
}

Result<void> SpoolFile::read_csv(const RecordVisitor& record, const RefusalVisitor& refused) const {
    auto opened = open_regular(file_);
    if (!opened) return std::unexpected(opened.error());
    platform::RegularFileStream stream(std::move(*opened));
    auto reader = CsvReader::from_stream(stream, csv_dialect_);
    if (!reader) return std::unexpected(reader.error().message());
    const CsvLayout layout = csv_layout<kSpoolFields>(*reader);
    if (!layout.missing_required.empty()) {
        // No row can be read without them; the header line says what is missing.
        for (const std::string& key : layout.missing_required) refused({1, key, "Pflichtspalte fehlt"});
        return {};
    }
    CsvRow row;
    Spool spool;
    for (;;) {
        auto read = reader->next(row);
        if (!read) {
            const CsvError& fault = read.error();
            if (fault.fatal && fault.line == 0) return std::unexpected(fault.message());
            refused({fault.line, fault.column.empty() && fault.column_number != 0 ? fmt::format("{}", fault.column_number)
                                                                                   : fault.column,
                     fault.reason});
            if (fault.fatal) return {};
            continue;
        }
        if (!*read) return {};
        auto faults = read_csv_record<kSpoolFields>(reader->dialect(), layout, row, spool);
        read_date_columns(spool, faults);
        for (const CsvFieldFault& fault : faults) refused({row.line, fault.column, fault.reason});
        if (faults.empty()) record(row.line, spool);
    }
}

// One pass over the file as it is read: each spool is decoded as soon as the
// parser has read it (an object from its members as they come, without a
// tree; anything else is refused whole) and handed on; neither the list nor
// the text is ever held. The document's own checks come at its end, so a
// file that fails them has had its records handed over all the same.
Result<void> SpoolFile::read_json(const RecordVisitor& record, const RefusalVisitor& refused) {
    auto opened = open_regular(file_);
    if (!opened) return std::unexpected(opened.error());
    if (auto skipped = skip_byte_order_mark(*opened); !skipped) return std::unexpected(cannot_open(file_, skipped.error()));
    platform::RegularFileStream stream(std::move(*opened));

    std::vector<std::string> record_keys;
    std::size_t number = 0;
    std::vector<ImportRefusal> refusals;
    const auto hand_over = [&](std::optional<Spool> spool) {
        for (ImportRefusal& refusal : refusals) refused(std::move(refusal));
        refusals.clear();
        if (spool) record(number, *spool);
    };
    ListedRecordReader<kSpoolFields> members([&](const ListedRecordReader<kSpoolFields>& element) {
        for (const std::string& key : element.unknown_keys()) note_unknown(record_keys, key);
        ++number;
        hand_over(element.decode(number, "", refusals));
    });
    std::string journal_text;
    bool lists_too_large = false;
    const StreamedList list{kSpoolDocumentList,
                            [&](Json&& element) {
                                ++number;
                                hand_over(decode_listed_record<kSpoolFields>(number, element, "", refusals));
                            },
                            &members,
                            kJournalList,
                            &journal_text,
                            kMaxJsonListsBytes,
                            &lists_too_large};
    auto document = parse_json_strict_streaming(*stream.rdbuf(), list);
    if (stream.error()) return std::unexpected(cannot_open(file_, stream.error()));
    if (lists_too_large) {
        return std::unexpected(fmt::format("Die JSON-Datei enthält neben den Spulen mehr als {} MB; "
                                           "größere Bestände bitte als CSV importieren",
                                           kMaxJsonListsBytes / (1024 * 1024)));
    }
    if (!document) return std::unexpected(fmt::format("Die Datei ist kein gültiges JSON: {}", document.error()));
    unknown_columns_.clear();
    auto records = json_records(*document, unknown_columns_);
    if (!records) return std::unexpected(records.error());
    for (const std::string& key : record_keys) note_unknown(unknown_columns_, key);
    if (document->is_object()) {
        const std::optional<OrderedJson> ordered = ordered_if_journal(*document, journal_text);
        auto lists = DocumentLists::decode(*document, ordered ? &*ordered : nullptr, unknown_columns_);
        if (!lists) return std::unexpected(lists.error());
        lists_ = std::move(*lists);
    }
    return {};
}

}  // namespace trolvin

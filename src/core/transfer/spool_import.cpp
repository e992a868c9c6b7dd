/*
 * Imports an exchange file into the spools table by reading it twice within one write transaction.
 * The first reading feeds ImportPlanner, which counts what each record would do and collects the
 * refusals; the second feeds ImportWriter, which stores the records. The writer relies on the
 * planner for the largest id in the file and for the ids that no stored row has. The commit is the
 * last step, so a preview, a refusal, an exception or a file that changed in between ends without
 * it. to_answer then puts the counts and refusals into JSON.
 */
#include "core/transfer/spool_import.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "core/storage/data_dir.h"
#include "core/storage/sqlite_binding.h"
#include "core/storage/write_transaction.h"
#include "core/transfer/replace_row.h"

namespace trolvin {

namespace {

// The ids the file has named so far, with the line that named each: a second
// record with the same id is refused. A temporary table, so that a file of
// millions of rows costs disk, not memory.
constexpr char kCreateSeenIds[] =
    "CREATE TEMP TABLE import_seen_ids (id INTEGER PRIMARY KEY, line INTEGER NOT NULL)";
// For an id already noted the insert does nothing and exec() answers 0 changed rows instead of 1;
// plan() recognises duplicates by that.
constexpr char kNoteSeenId[] = "INSERT INTO import_seen_ids (id, line) VALUES (?1, ?2) ON CONFLICT(id) DO NOTHING";
constexpr char kSeenIdLine[] = "SELECT line FROM import_seen_ids WHERE id = ?1";
constexpr char kSpoolExists[] = "SELECT 1 FROM spools WHERE id = ?1";
// max(id) of an empty table is NULL; coalesce makes it 0, so numbering can start at 1.
constexpr char kLargestSpoolId[] = "SELECT coalesce(max(id), 0) FROM spools";

// Imported records keep their ids, so the insert names the id column too.
using InsertSpoolWithId = InsertRow<kSpoolTable, AllColumns>;

constexpr char kFileChanged[] = "Die Datei hat sich während des Imports geändert; nichts wurde übernommen";

// Id 0 means "no id", as in save_spool.
void normalise_id(Spool& spool) {
    // Both passes call this, so a record counted as new in the first is also given an id in the
    // second.
    if (spool.id && *spool.id == 0) spool.id.reset();
}

std::string refusal_text(const ImportRefusal& refusal, bool json) {
    // A refusal of the field "id" in place 3 begins "Datensatz 3, Feld „id“" for JSON and "Zeile
    // 3, Spalte „id“" for CSV.
    const std::string_view place = json ? "Datensatz" : "Zeile";
    const std::string_view column = json ? "Feld" : "Spalte";
    if (refusal.column.empty()) return fmt::format("{} {}: {}", place, refusal.line, refusal.reason);
    return fmt::format("{} {}, {} „{}“: {}", place, refusal.line, column, refusal.column, refusal.reason);
}

// The first pass: what each record would do, and every fault; nothing stored changes.
class ImportPlanner {
public:
    // The statements are prepared here, so import_seen_ids must already exist. `preview` is held
    // by reference and must outlive the planner.
    ImportPlanner(SQLite::Database& db, ImportPreview& preview)
        : note_seen_(db, kNoteSeenId), seen_line_(db, kSeenIdLine), exists_(db, kSpoolExists), preview_(preview) {}

    void refuse(ImportRefusal refusal) {
        // Counted before the limit applies: of 1200 refusals, 1000 are listed and the total says
        // 1200.
        ++preview_.refused_total;
        if (preview_.refused.size() < kRefusalsListed) preview_.refused.push_back(std::move(refusal));
    }

    void plan(std::size_t line, Spool& spool) {
        normalise_id(spool);
        if (!spool.id) {
            ++preview_.new_spools;
            return;
        }
        // Spool ids are unsigned, while SQLite's row ids are signed 64-bit integers, so not every
        // id in a file can be stored.
        const auto row_id = to_row_id(*spool.id);
        if (!row_id) {
            refuse({line, "id", fmt::format("{} liegt außerhalb der möglichen IDs", *spool.id)});
            return;
        }
        note_seen_.bind(1, *row_id);
        note_seen_.bind(2, static_cast<std::int64_t>(line));
        const bool first_time = note_seen_.exec() > 0;
        // SQLite accepts new values for a statement that has been stepped only after a reset, so
        // each use here ends with one.
        note_seen_.reset();
        if (!first_time) {
            seen_line_.bind(1, *row_id);
            const std::int64_t earlier = seen_line_.executeStep() ? seen_line_.getColumn(0).getInt64() : 0;
            seen_line_.reset();
            refuse({line, "id", fmt::format("ID {} steht schon bei {} {}", *spool.id,
                                            preview_.format == "json" ? "Datensatz" : "Zeile", earlier)});
            return;
        }
        largest_id_ = std::max(largest_id_, *row_id);
        exists_.bind(1, *row_id);
        // Planning writes nothing to spools, so this answers for the inventory as it was before
        // the import.
        const bool stored = exists_.executeStep();
        exists_.reset();
        ++(stored ? preview_.updated_spools : preview_.new_spools);
        if (!stored) new_ids_.insert(*row_id);
    }

    std::int64_t largest_id() const { return largest_id_; }
    // The ids of the file that no stored row has.
    const std::unordered_set<std::int64_t>& new_ids() const { return new_ids_; }

private:
    SQLite::Statement note_seen_;
    SQLite::Statement seen_line_;
    SQLite::Statement exists_;
    ImportPreview& preview_;
    std::int64_t largest_id_ = 0;
    std::unordered_set<std::int64_t> new_ids_;
};

// The second pass, once nothing was refused: every record stored.
class ImportWriter {
public:
    // `new_ids`: ids the planning found in no stored row; the transaction
    // holds the write lock since, so they are inserted without a try to update.
    ImportWriter(SQLite::Database& db, std::int64_t next_id, const std::unordered_set<std::int64_t>& new_ids)
        : update_(db, UpdateSpool::sql.c_str()),
          insert_(db, InsertSpoolWithId::sql.c_str()),
          next_id_(next_id),
          new_ids_(new_ids) {}

    void write(Spool& spool) {
        normalise_id(spool);
        ++written_;
        if (!spool.id) {
            // An id after every other: no stored row has it.
            spool.id = static_cast<std::uint64_t>(next_id_++);
            insert(spool);
            return;
        }
        const auto row_id = to_row_id(*spool.id);
        if (row_id && new_ids_.contains(*row_id)) return insert(spool);
        // Planning has refused nothing by now, so an id outside new_ids_ is expected to have a
        // stored row, and the update inside replace_row finds it.
        replace_row<UpdateSpool, InsertSpoolWithId>(update_, insert_, spool);
    }

    std::uint64_t written() const { return written_; }

private:
    void insert(const Spool& spool) {
        InsertSpoolWithId::bind(insert_, spool);
        insert_.exec();
        insert_.reset();
    }

    SQLite::Statement update_;
    SQLite::Statement insert_;
    std::int64_t next_id_;
    // Refers to the planner's own set, so the planner must outlive the writer.
    const std::unordered_set<std::int64_t>& new_ids_;
    std::uint64_t written_ = 0;
};

}  // namespace

Result<ImportPreview> import_spools(const AppContext& app, const std::filesystem::path& file,
                                    std::optional<std::string_view> format, bool dry_run) {
    // Opened before the database, so a file refused at this stage never takes the write lock.
    auto spools = SpoolFile::open(file, format);
    if (!spools) return std::unexpected(spools.error());
    ImportPreview preview;
    preview.format = std::string(spools->format_name());
    preview.unknown_columns = spools->unknown_columns();
    const bool json = preview.format == "json";

    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        // Planned and written in one transaction: the counts hold for what is
        // written. A preview ends by rolling back.
        WriteTransaction transaction(*db);
        // Must run before the planner is built, whose statements name this table.
        db->exec(kCreateSeenIds);
        ImportPlanner planner(*db, preview);
        auto planned = spools->read([&](std::size_t line, Spool& spool) { planner.plan(line, spool); },
                                    [&](ImportRefusal refusal) { planner.refuse(std::move(refusal)); });
        if (!planned) return std::unexpected(planned.error());
        // Refusals from the further lists go through the same planner, so they count in
        // refused_total and stop the import just as a bad spool does.
        preview.lists = spools->lists().plan(*db, [&](ImportRefusal refusal) { planner.refuse(std::move(refusal)); });
        // Returned before the refusals are judged: a preview with refusals is still an answer,
        // while a real import turns them into an error.
        if (dry_run) return preview;
        if (preview.refused_total > 0) {
            // front() has an entry here, since refuse() lists the first refusal it counts.
            return std::unexpected(fmt::format("Import abgebrochen, nichts wurde übernommen: {} {} nicht lesbar; "
                                               "{}",
                                               preview.refused_total,
                                               preview.refused_total == 1 ? "Eintrag ist" : "Einträge sind",
                                               refusal_text(preview.refused.front(), json)));
        }

        const std::int64_t largest_stored = db->execAndGet(kLargestSpoolId).getInt64();
        // Above both maxima, so a new id meets neither a stored row nor a record later in the
        // file. With 12 as the largest stored and 40 in the file, records without an id get 41, 42
        // and so on.
        ImportWriter writer(*db, std::max(largest_stored, planner.largest_id()) + 1, planner.new_ids());
        bool changed = false;
        auto written = spools->read([&](std::size_t, Spool& spool) { writer.write(spool); },
                                    [&](ImportRefusal) { changed = true; });
        if (!written) return std::unexpected(written.error());
        // The second reading must match the plan: with 3 new and 2 updated spools planned,
        // anything but 5 written records, or any refusal, gives up before the commit.
        if (changed || writer.written() != preview.new_spools + preview.updated_spools) {
            return std::unexpected(std::string(kFileChanged));
        }
        spools->lists().write(*db);
        transaction.commit();
    } catch (const std::exception& e) {
        // SQLiteCpp reports database faults by throwing. By the time they are caught here, the
        // transaction has gone out of scope without a commit.
        return std::unexpected(std::string(e.what()));
    }
    return preview;
}

OrderedJson to_answer(const ImportPreview& preview) {
    OrderedJson refused = OrderedJson::array();
    for (const ImportRefusal& refusal : preview.refused) {
        refused.push_back({{"line", refusal.line},
                           {"column", refusal.column.empty() ? OrderedJson(nullptr) : OrderedJson(refusal.column)},
                           {"reason", refusal.reason}});
    }
    OrderedJson answer = OrderedJson::object();
    answer["new"] = preview.new_spools;
    answer["updated"] = preview.updated_spools;
    answer["refused"] = std::move(refused);
    answer["refused_total"] = preview.refused_total;
    answer["unknown_columns"] = preview.unknown_columns;
    answer["format"] = preview.format;
    for (auto [key, counts] : {std::pair{kProjectsList, &preview.lists.projects}, std::pair{kPrintsList, &preview.lists.prints},
                               std::pair{kJournalList, &preview.lists.journal}}) {
        // `*counts` tests the counts themselves, not the pointer: a list without counts gets no
        // key at all, rather than zeros.
        if (*counts) answer[std::string(key)] = {{"new", (*counts)->new_records}, {"updated", (*counts)->updated}};
    }
    return answer;
}

}  // namespace trolvin

#include "core/transfer/spool_import.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "core/inventory/journal.h"
#include "core/inventory/spool_rows.h"
#include "core/records/row_walk.h"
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
constexpr char kNoteSeenId[] = "INSERT INTO import_seen_ids (id, line) VALUES (?1, ?2) ON CONFLICT(id) DO NOTHING";
constexpr char kSeenIdLine[] = "SELECT line FROM import_seen_ids WHERE id = ?1";
// The stored ids, copied in one statement: the planning then reads only the
// connection's temporary tables and holds no lock on the database, so a
// writer beside a long import's reading commits at once.
constexpr char kCreateStoredIds[] = "CREATE TEMP TABLE import_stored_ids (id INTEGER PRIMARY KEY)";
constexpr char kCopyStoredIds[] = "INSERT INTO temp.import_stored_ids (id) SELECT id FROM main.spools";
constexpr char kCountStoredIds[] = "SELECT count(*) FROM temp.import_stored_ids";
constexpr char kSpoolExists[] = "SELECT 1 FROM temp.import_stored_ids WHERE id = ?1";
constexpr char kLargestSpoolId[] = "SELECT coalesce(max(id), 0) FROM spools";

// The file's records, checked, in file order, waiting for the write: the file
// is read (and a long one parsed) before the write lock is taken, so the
// transaction that writes them is short. A temporary table, as above.
constexpr auto kStagedSpoolTable = table("import_staged", kSpoolFields, {.order_by = "seq", .stamped_on_update = ""});
constexpr auto kCreateStagedSpools = sql_text([](SqlBuilder& sql) {
    sql << "CREATE TEMP TABLE import_staged (seq INTEGER PRIMARY KEY, ";
    write_columns<AllColumns>(sql, kSpoolFields, false);
    sql << ")";
});
using StageSpool = InsertRow<kStagedSpoolTable, AllColumns>;
using SelectStagedSpools = SelectRows<kStagedSpoolTable>;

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

// The first pass: what each record would do, and every fault; each readable
// record is staged. Nothing stored changes.
class ImportPlanner {
public:
    ImportPlanner(SQLite::Database& db, ImportPreview& preview)
        : note_seen_(db, kNoteSeenId),
          seen_line_(db, kSeenIdLine),
          exists_(db, kSpoolExists),
          stage_(db, StageSpool::sql.c_str()),
          preview_(preview) {}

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
            stage(spool);
            return;
        }
        const auto row_id = to_row_id(*spool.id);
        if (!row_id) {
            refuse({line, "id", fmt::format("{} liegt außerhalb der möglichen IDs", *spool.id)});
            return;
        }
        note_seen_.bind(1, *row_id);
        note_seen_.bind(2, static_cast<std::int64_t>(line));
        const bool first_time = note_seen_.exec() > 0;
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
        const bool stored = exists_.executeStep();
        exists_.reset();
        ++(stored ? preview_.updated_spools : preview_.new_spools);
        stage(spool);
    }

    std::int64_t largest_id() const { return largest_id_; }

private:
    void stage(const Spool& spool) {
        StageSpool::bind(stage_, spool);
        stage_.exec();
        stage_.reset();
    }

    SQLite::Statement note_seen_;
    SQLite::Statement seen_line_;
    SQLite::Statement exists_;
    SQLite::Statement stage_;
    ImportPreview& preview_;
    std::int64_t largest_id_ = 0;
};

// The second pass, under the write lock: every staged record stored, and
// journalled as a save would be, unless the file's own journal tells the
// spool's story.
class ImportWriter {
public:
    ImportWriter(SQLite::Database& db, std::int64_t next_id, std::unordered_set<std::uint64_t> journalled)
        : update_(update_spool_statement(db)),
          insert_(insert_spool_with_id_statement(db)),
          stored_(stored_spool_statement(db)),
          journal_(db),
          next_id_(next_id),
          journalled_(std::move(journalled)) {}

    void write(Spool& spool) {
        std::optional<Spool> before;
        if (!spool.id) {
            // An id after every other: no stored row has it.
            spool.id = static_cast<std::uint64_t>(next_id_++);
        } else {
            // Checked while planning; the row may have come or gone since.
            before = spool_of_row(stored_.get(), *to_row_id(*spool.id));
        }
        if (before) {
            UpdateSpool::bind(update_, spool);
            update_.exec();
            update_.reset();
            ++updated_;
        } else {
            InsertSpoolWithId::bind(insert_, spool);
            insert_.exec();
            insert_.reset();
            ++inserted_;
        }
        if (!journalled_.contains(*spool.id)) journal_.saved(before, spool);
    }

    std::uint64_t inserted() const { return inserted_; }
    std::uint64_t updated() const { return updated_; }

private:
    static RawStatement stored_spool_statement(SQLite::Database& db) {
        auto statement = spool_by_id_statement(db);
        if (!statement) throw SQLite::Exception(statement.error());
        return std::move(*statement);
    }

    SQLite::Statement update_;
    SQLite::Statement insert_;
    RawStatement stored_;
    JournalWriter journal_;
    std::int64_t next_id_;
    std::unordered_set<std::uint64_t> journalled_;
    std::uint64_t inserted_ = 0;
    std::uint64_t updated_ = 0;
};

std::uint64_t stored_spool_count(SQLite::Database& db) {
    return static_cast<std::uint64_t>(db.execAndGet(CountSpools::sql.c_str()).getInt64());
}

}  // namespace

Result<ImportPreview> import_spools(const AppContext& app, const std::filesystem::path& file,
                                    std::optional<std::string_view> format, bool dry_run) {
    auto spools = SpoolFile::open(file, format);
    if (!spools) return std::unexpected(spools.error());
    ImportPreview preview;
    preview.format = std::string(spools->format_name());
    const bool json = preview.format == "json";

    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        // Read, checked and staged without the write lock, in a transaction of
        // the temporary tables alone: it holds no lock on the database, and
        // another writer goes on meanwhile.
        db->exec(kCreateSeenIds);
        db->exec(kCreateStagedSpools.c_str());
        db->exec(kCreateStoredIds);
        db->exec(kCopyStoredIds);
        ImportPlanner planner(*db, preview);
        {
            SQLite::Transaction staging(*db);
            auto planned = spools->read([&](std::size_t line, Spool& spool) { planner.plan(line, spool); },
                                        [&](ImportRefusal refusal) { planner.refuse(std::move(refusal)); });
            if (!planned) return std::unexpected(planned.error());
            staging.commit();
        }
        // A JSON file's keys are known once it has been read.
        preview.unknown_columns = spools->unknown_columns();
        preview.lists = spools->lists().plan(*db, [&](ImportRefusal refusal) { planner.refuse(std::move(refusal)); });
        preview.not_in_file =
            static_cast<std::uint64_t>(db->execAndGet(kCountStoredIds).getInt64()) - preview.updated_spools;
        if (dry_run) return preview;
        if (preview.refused_total > 0) {
            return std::unexpected(fmt::format("Import abgebrochen, nichts wurde übernommen: {} {} nicht lesbar; "
                                               "{}",
                                               preview.refused_total,
                                               preview.refused_total == 1 ? "Eintrag ist" : "Einträge sind",
                                               refusal_text(preview.refused.front(), json)));
        }

        // The one short write: the staged records, their events and the
        // document's lists. The file's own events come first, with their ids;
        // the import's events follow them.
        WriteTransaction transaction(*db, LockWait::beside_long_writes);
        spools->lists().write(*db);
        const std::uint64_t stored_before = stored_spool_count(*db);
        const std::int64_t largest_stored = db->execAndGet(kLargestSpoolId).getInt64();
        ImportWriter writer(*db, std::max(largest_stored, planner.largest_id()) + 1,
                            spools->lists().journalled_spools());
        auto written = for_each_row<SelectStagedSpools, Spool>(*db, [&](Spool& spool) { writer.write(spool); });
        if (!written) return std::unexpected(written.error());
        transaction.commit();
        // What was done, should another writer have added or removed a spool since the reading.
        preview.new_spools = writer.inserted();
        preview.updated_spools = writer.updated();
        preview.not_in_file = stored_before - writer.updated();
    } catch (const std::exception& e) {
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
        if (*counts) answer[std::string(key)] = {{"new", (*counts)->new_records}, {"updated", (*counts)->updated}};
    }
    answer["not_in_file"] = preview.not_in_file;
    return answer;
}

}  // namespace trolvin

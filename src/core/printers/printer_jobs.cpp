/*
 * Keeps the printers' jobs in the database from the moment they are seen running until each is
 * stored as a print. A row is pending while its `print_id` is NULL; `note_job_started` creates or
 * updates it, and `record_with` turns it into a print and sets the mark. A job must therefore be
 * noted before it can be recorded, and a second recording finds nothing pending. The lookups let a
 * restarted link find its job again. Database exceptions are caught in the public functions or in
 * `record_with` and returned as error text.
 */
#include "core/printers/printer_jobs.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include "core/inventory/journal.h"
#include "core/printers/job_usage.h"
#include "core/storage/data_dir.h"
#include "core/storage/write_transaction.h"
#include "core/usage/print_store.h"
#include "platform/local_time.h"

namespace trolvin {

namespace {

// The WHERE belongs to the update: noting a job again replaces the context of a pending row, but
// leaves a recorded one untouched without an error.
constexpr char kInsertJob[] =
    "INSERT INTO printer_jobs (printer_id, task, started, context) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (printer_id, task, started) DO UPDATE SET context = ?4 WHERE print_id IS NULL";
constexpr char kPendingJob[] =
    "SELECT context FROM printer_jobs WHERE printer_id = ?1 AND task = ?2 AND started = ?3 AND print_id IS NULL";
constexpr char kMarkRecorded[] =
    "UPDATE printer_jobs SET print_id = ?4 WHERE printer_id = ?1 AND task = ?2 AND started = ?3 AND print_id IS NULL";
// `started` is text, and as text "1000" sorts before "999", hence the cast. The id settles equal
// starts.
constexpr char kPendingJobs[] =
    "SELECT task, CAST(started AS INTEGER) FROM printer_jobs WHERE printer_id = ?1 AND print_id IS NULL "
    "ORDER BY CAST(started AS INTEGER), id";
// MAX over no rows is NULL, so COALESCE goes on to the printer's creation time. Without a printer
// row that is NULL as well.
constexpr char kHistorySince[] =
    "SELECT COALESCE((SELECT MAX(CAST(started AS INTEGER)) FROM printer_jobs WHERE printer_id = ?1 AND print_id IS NOT NULL), "
    "(SELECT CAST(strftime('%s', created_at) AS INTEGER) FROM printers WHERE id = ?1))";
// Recorded jobs are included, and the tolerance is inclusive. For 1000 with a tolerance of 60,
// starts of 970 and 1045 both match, and 970 wins with a distance of 30 against 45.
constexpr char kJobNear[] =
    "SELECT started, print_id IS NOT NULL FROM printer_jobs WHERE printer_id = ?1 AND task = ?2 "
    "AND ABS(CAST(started AS INTEGER) - ?3) <= ?4 ORDER BY ABS(CAST(started AS INTEGER) - ?3) LIMIT 1";
constexpr char kLoadedSpools[] = "SELECT slot, spool_id FROM printer_slots WHERE printer_id = ?1 ORDER BY slot";

// Fills parameters 1 to 3, so each statement used with it must number printer, task and start in
// this order; further values begin at 4.
void bind_key(SQLite::Statement& statement, std::uint64_t printer_id, const JobKey& key) {
    statement.bind(1, static_cast<std::int64_t>(printer_id));
    statement.bind(2, key.task);
    // Stored as text: the key's column holds the printer's start as written.
    statement.bind(3, std::to_string(key.started));
}

// Takes an open database so that callers can run it inside their own transaction. nullopt means
// there is no such row or it is already recorded.
std::optional<JobContext> pending_in(SQLite::Database& db, std::uint64_t printer_id, const JobKey& key) {
    SQLite::Statement query(db, kPendingJob);
    bind_key(query, printer_id, key);
    if (!query.executeStep()) return std::nullopt;
    // Parsing is told not to throw: damaged text gives a value that is no object, and so a default
    // context. The job remains pending and can still be recorded.
    return job_context_from(Json::parse(query.getColumn(0).getString(), nullptr, false));
}

// A link started again in the middle of a job sees it only from then on:
// what was noted at the job's real start (its name, the trays' remain) stays,
// what the printer announced since (plate, slots, file, a stop) is added.
JobContext joined_with_stored(const std::optional<JobContext>& stored, const JobContext& seen) {
    if (!stored) return seen;
    JobContext joined = *stored;
    // An empty name or empty remain counts as not noted yet, so a later sighting may still fill it
    // in.
    if (joined.name.empty()) joined.name = seen.name;
    if (!seen.file.empty()) joined.file = seen.file;
    if (seen.plate) joined.plate = seen.plate;
    if (!seen.slot_of_filament.empty()) joined.slot_of_filament = seen.slot_of_filament;
    if (joined.remain_at_start.empty()) joined.remain_at_start = seen.remain_at_start;
    // A stop once noted stays: a later sighting without it must not turn a cancelled job back into
    // a failed one.
    joined.stopped = joined.stopped || seen.stopped;
    return joined;
}

std::vector<LoadedSpool> loaded_spools(SQLite::Database& db, std::uint64_t printer_id) {
    std::vector<LoadedSpool> loaded;
    SQLite::Statement query(db, kLoadedSpools);
    query.bind(1, static_cast<std::int64_t>(printer_id));
    while (query.executeStep()) {
        // A slot whose spool can't be found is left out, so the list may have gaps and must be
        // matched by slot, not by position.
        if (auto spool = find_spool(db, query.getColumn(1).getInt64())) {
            loaded.push_back({static_cast<std::uint32_t>(query.getColumn(0).getInt64()), std::move(*spool)});
        }
    }
    return loaded;
}

std::string local_minute(std::int64_t moment) {
    const std::tm parts = platform::local_time(static_cast<std::time_t>(moment));
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M", &parts);
    return text;
}

using UsagesOf = std::function<std::vector<PrintUsage>(const JobContext&, const std::vector<LoadedSpool>&)>;

// Shared course of both ways to record; they differ in `usages_of`, which is called once the job
// is known to be pending. An empty result is no error: it tells the caller that there was nothing
// to record. The commit is reached after both the print is inserted and the key is marked, so
// neither is committed without the other.
Result<std::optional<Print>> record_with(const AppContext& app, std::uint64_t printer_id, const JobEnd& end,
                                         const UsagesOf& usages_of) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        // The check, the print and the key's mark commit together: of two
        // processes ending the same job, the second finds it recorded.
        WriteTransaction transaction(*db);
        auto context = pending_in(*db, printer_id, end.key);
        if (!context) return std::optional<Print>();
        Print print;
        // A job noted without a name is listed under its task.
        print.name = context->name.empty() ? end.key.task : context->name;
        // The print's time is the end of the job, in local time and without seconds.
        print.printed_at = local_minute(end.ended);
        // A start the printer did not give leaves the duration unknown.
        if (end.ended > end.key.started) print.duration_s = static_cast<std::uint32_t>(end.ended - end.key.started);
        // Only "failed" is reinterpreted: a job that was stopped but still reports "done" stays
        // done.
        print.status = end.status == "failed" && context->stopped ? "cancelled" : end.status;
        print.printer_id = printer_id;
        // The spools are read now, at the end of the job, so a spool changed during the print gets
        // the whole usage of its slot.
        print.usages = usages_of(*context, loaded_spools(*db, printer_id));
        auto stored = insert_print(*db, print);
        if (!stored) return std::unexpected(stored.error());
        SQLite::Statement mark(*db, kMarkRecorded);
        bind_key(mark, printer_id, end.key);
        mark.bind(4, static_cast<std::int64_t>(*stored->id));
        mark.exec();
        transaction.commit();
        return std::optional<Print>(std::move(*stored));
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

}  // namespace

Result<void> note_job_started(const AppContext& app, std::uint64_t printer_id, const JobKey& key,
                              const JobContext& context) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db);
        SQLite::Statement insert(*db, kInsertJob);
        bind_key(insert, printer_id, key);
        // Reading the stored context and writing the joined one happen in one write transaction,
        // so a sighting from another process can't slip in between and be overwritten. For a
        // recorded job nothing pending is found, and the insert's condition then leaves the row as
        // it is.
        insert.bind(4, dump_json(to_stored(joined_with_stored(pending_in(*db, printer_id, key), context))));
        insert.exec();
        transaction.commit();
        return {};
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<std::optional<KnownJob>> job_started_near(const AppContext& app, std::uint64_t printer_id,
                                                 const std::string& task, std::int64_t started,
                                                 std::int64_t tolerance_s) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        SQLite::Statement query(*db, kJobNear);
        query.bind(1, static_cast<std::int64_t>(printer_id));
        query.bind(2, task);
        query.bind(3, started);
        query.bind(4, tolerance_s);
        if (!query.executeStep()) return std::optional<KnownJob>();
        // The key carries the stored start, not the one asked for. Callers need it for later
        // calls, which match the start exactly: asking for 1000 may return 970.
        return std::optional<KnownJob>(
            KnownJob{{task, query.getColumn(0).getInt64()}, query.getColumn(1).getInt() != 0});
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<std::optional<JobContext>> pending_job(const AppContext& app, std::uint64_t printer_id, const JobKey& key) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        return pending_in(*db, printer_id, key);
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<std::vector<JobKey>> pending_jobs(const AppContext& app, std::uint64_t printer_id) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        std::vector<JobKey> keys;
        SQLite::Statement query(*db, kPendingJobs);
        query.bind(1, static_cast<std::int64_t>(printer_id));
        while (query.executeStep()) keys.push_back({query.getColumn(0).getString(), query.getColumn(1).getInt64()});
        return keys;
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<std::int64_t> history_since(const AppContext& app, std::uint64_t printer_id) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        SQLite::Statement query(*db, kHistorySince);
        query.bind(1, static_cast<std::int64_t>(printer_id));
        // The query gives one row even for an unknown printer, so the NULL has to be tested as
        // well.
        if (!query.executeStep() || query.getColumn(0).isNull()) return std::unexpected(printer_not_found(printer_id));
        return query.getColumn(0).getInt64();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<std::optional<JobKey>> pending_job_key(const AppContext& app, std::uint64_t printer_id, std::string_view task) {
    auto pending = pending_jobs(app, printer_id);
    if (!pending) return std::unexpected(pending.error());
    std::optional<JobKey> latest;
    // Oldest first: the last of the task is its latest start.
    for (JobKey& key : *pending) {
        // Later matches overwrite earlier ones; this relies on the order of `pending_jobs`.
        if (key.task == task) latest = std::move(key);
    }
    return latest;
}

Result<std::optional<Print>> record_job(const AppContext& app, std::uint64_t printer_id, const JobEnd& end,
                                        const std::optional<PrintFileSummary>& file) {
    return record_with(app, printer_id, end, [&](const JobContext& context, const std::vector<LoadedSpool>& loaded) {
        std::vector<PrintUsage> usages;
        // `printed_share` scales the file's planned amounts to what was printed, such as a quarter
        // for layer 50 of 200.
        if (file) usages = usages_from_file(*file, context, loaded, printed_share(end));
        // Also reached when a file was given but led to no usages, for instance because none could
        // be assigned.
        if (usages.empty()) usages = usages_from_remain(context, end, loaded);
        return usages;
    });
}

Result<std::optional<Print>> record_job_by_tool(const AppContext& app, std::uint64_t printer_id, const JobEnd& end,
                                                const ToolGramsOf& grams_of) {
    return record_with(app, printer_id, end, [&](const JobContext&, const std::vector<LoadedSpool>& loaded) {
        // `grams_of` runs while the write transaction is open, so it should be quick and must not
        // write to the database through another connection. It isn't called for a job that is not
        // pending.
        return usages_from_tools(grams_of(tool_filaments(loaded)), loaded);
    });
}

}  // namespace trolvin

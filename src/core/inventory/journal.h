#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/inventory/journal_record.h"
#include "core/inventory/spool_record.h"
#include "core/json/json_fields.h"
#include "core/records/record_fields.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// Writing the journal happens inside the transaction of the change it
// records; these throw SQLite::Exception like the statements around them.

// The events of one command, its insert prepared once: for a command that
// journals many spools (an import). Writes nothing on a file without the journal.
class JournalWriter {
public:
    explicit JournalWriter(SQLite::Database& db);
    // As append_event and append_saved_events below.
    void append(JournalEvent event);
    void saved(const std::optional<Spool>& before, const Spool& after);

private:
    std::optional<SQLite::Statement> insert_;
};

// Appends `event`, stamped with the current UTC time.
void append_event(SQLite::Database& db, JournalEvent event);
// The events of a save: "created" for a new spool; for a changed one "edited"
// (the changed fields, old → new, and any change of the remaining weight),
// "stock" (the stock counts) and "moved" (the location), each only when it
// has something to say.
void append_saved_events(SQLite::Database& db, const std::optional<Spool>& before, const Spool& after);
void append_deleted_event(SQLite::Database& db, const Spool& before);
// A change of the remaining weight alone (weighed, corrected), from `before`
// to `weight_after`.
void append_weight_event(SQLite::Database& db, const Spool& before, std::string_view kind, double weight_after);

// The spool of id `id` in an open connection, or none.
std::optional<Spool> find_spool(SQLite::Database& db, std::int64_t id);
// The same through a prepared spool_by_id_statement (spool_rows.h), reused from call to call.
std::optional<Spool> spool_of_row(sqlite3_stmt* by_id, std::int64_t id);
// "Spule 17 nicht gefunden"
std::string spool_not_found(std::uint64_t id);

struct JournalFilter {
    std::optional<std::uint64_t> spool_id;
    // Empty: every kind.
    std::vector<std::string> kinds;
    std::optional<std::uint64_t> limit;
    // Only events older than this one.
    std::optional<std::uint64_t> before_id;
};

// Refuses kinds that are not event kinds.
Result<std::vector<std::string>> event_kinds(const Json& object, std::string_view key);

// The arguments of get_journal, one field per key.
inline constexpr auto kJournalFilterFields = record_fields<JournalFilter>(
    "get_journal arguments",
    field(&JournalFilter::spool_id, "spool_id", optional_u64),
    field(&JournalFilter::kinds, "kinds", event_kinds),
    field(&JournalFilter::limit, "limit", optional_u64),
    field(&JournalFilter::before_id, "before_id", optional_u64));

// The events, newest first, as answer text.
Result<std::string> get_journal_answer(const AppContext& app, const JournalFilter& filter);

}  // namespace trolvin

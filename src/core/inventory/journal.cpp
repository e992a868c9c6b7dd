/*
 * Turns changes to spools into journal events and answers the page's journal queries as JSON text.
 * A change arrives as the spool before it together with the new state or weight, becomes events
 * whose gram deltas are taken in whole micrograms, and goes through JournalWriter::append, which
 * stamps the time and runs the insert. For reading, get_journal_answer binds the filter to a raw
 * statement and writes row after row into one text, adding what it looks up about the event's
 * print.
 */
#include "core/inventory/journal.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <ctime>
#include <limits>

#include "core/inventory/grams.h"
#include "core/inventory/journal_printers.h"
#include "core/inventory/spool_rows.h"
#include "core/json/json_text_writer.h"
#include "core/storage/data_dir.h"
#include "core/storage/sqlite_helpers.h"

namespace trolvin {

namespace {

// Only an estimate for the first reservation: with at most 1000 events counted in, that is 240,000
// bytes at the start.
constexpr std::size_t kAnswerBytesPerEvent = 240;
// Up to this many events the text grows as it goes; a longer list is counted
// first, so that its text makes room from the bytes per event seen.
constexpr std::int64_t kUncountedEvents = 1000;

// After the event's own keys: the printer that recorded its print, by name.
void write_printer_name(JsonTextWriter& out, const std::optional<std::string>& name) {
    out.plain_key("printer_name");
    if (name) {
        out.string(*name);
    } else {
        out.null();
    }
}

// The page's filter without its order and limit: `SELECT count(*)` of what the
// page would list.
std::string count_sql(std::string_view page_tail) {
    // Cutting at ORDER BY also drops the limit's parameter 4, so the count takes only parameters 1
    // to 3, numbered as in the page's query. A tail without ORDER BY would be kept whole.
    return "SELECT count(*) FROM journal_events " + std::string(page_tail.substr(0, page_tail.find(" ORDER BY ")));
}

// Whole seconds, so the events of one save can carry the same time.
std::string utc_now() { return fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", fmt::gmtime(std::time(nullptr))); }

bool is_stock_field(std::string_view key) { return key == "in_stock_spools" || key == "in_stock_refills"; }

// Leaves the time to append and the details to the caller. A spool without an id is entered as 0.
JournalEvent event_of(const Spool& spool, std::string_view kind, double grams_delta, double weight_after) {
    JournalEvent event;
    event.spool_id = spool.id.value_or(0);
    event.spool_label = spool.name_en;
    event.kind = std::string(kind);
    event.grams_delta = grams_delta;
    event.weight_after = weight_after;
    return event;
}

JsonObjectText details_text(const OrderedJson& details) { return JsonObjectText{dump_json(details)}; }

// A print's own time (local, "2026-11-28T14:30"), for the "used" events that
// name it: prints are often entered days after they ran. Empty once the print
// is gone, or in a file without prints.
class PrintTimes {
public:
    explicit PrintTimes(SQLite::Database& db)
        : by_id_(statement_if_table_exists(db, "SELECT printed_at FROM prints WHERE id = ?1")) {}

    std::optional<std::string> of(std::uint64_t print_id) {
        if (!by_id_) return std::nullopt;
        // SQLite refuses to bind to a statement that was stepped and not reset, and this one still
        // stands on the row of the previous lookup.
        by_id_->reset();
        by_id_->bind(1, static_cast<std::int64_t>(print_id));
        if (!by_id_->executeStep()) return std::nullopt;
        return by_id_->getColumn(0).getString();
    }

private:
    std::optional<SQLite::Statement> by_id_;
};

// The key after the event's own that tells when its print ran.
void write_print_time(JsonTextWriter& out, const JournalEvent& event, PrintTimes& print_times) {
    // Other events get no printed_at key at all, unlike printer_name, which is written as null
    // when there is none.
    if (event.kind != event_kind::kUsed || !event.print_id) return;
    const auto printed_at = print_times.of(*event.print_id);
    if (!printed_at) return;
    out.plain_key("printed_at");
    out.string(*printed_at);
}

}  // namespace

// A file left in a layout from before the journal (a start-up stopped by a
// failed migration) has nowhere to write it; the change goes on.
JournalWriter::JournalWriter(SQLite::Database& db)
    : insert_(statement_if_table_exists(db, InsertJournalEvent::sql.c_str())) {}

void JournalWriter::append(JournalEvent event) {
    if (!insert_) return;
    // Replaces whatever time the caller set.
    event.at = utc_now();
    InsertJournalEvent::bind(*insert_, event);
    insert_->exec();
    // Makes the statement ready for the next event, as one save can append up to three.
    insert_->reset();
}

// Compares the two states in their JSON form, key by key, and sorts the differences into edited,
// stock and moved. A new spool gets a single event whose delta is its whole starting weight.
void JournalWriter::saved(const std::optional<Spool>& before, const Spool& after) {
    if (!before) {
        append(event_of(after, event_kind::kCreated, after.weight_remaining, after.weight_remaining));
        return;
    }
    const OrderedJson old_values = to_answer(*before);
    const OrderedJson new_values = to_answer(after);
    OrderedJson edited = OrderedJson::object();
    OrderedJson stock = OrderedJson::object();
    OrderedJson moved = OrderedJson::object();
    for (const auto& [key, value] : new_values.items()) {
        if (key == "id" || old_values[key] == value) continue;
        OrderedJson change = {{"old", old_values[key]}, {"new", value}};
        if (key == "location") {
            moved[key] = std::move(change);
        } else if (is_stock_field(key)) {
            stock[key] = std::move(change);
        } else {
            edited[key] = std::move(change);
        }
    }
    // The weight changes with the first event, so each event's weight after
    // is the one before plus its change.
    const double delta =
        to_grams(to_micrograms(after.weight_remaining) - to_micrograms(before->weight_remaining));
    // Only the edited event carries the weight delta; the others get 0, so that summing the deltas
    // counts the change once. Going from 1000 g to 750 g while also changing the location gives
    // edited with -250 and moved with 0, both with 750 as the weight after.
    for (auto [kind, details] : {std::pair{event_kind::kEdited, &edited}, std::pair{event_kind::kStock, &stock},
                                 std::pair{event_kind::kMoved, &moved}}) {
        // A save that changes nothing therefore leaves no event.
        if (details->empty()) continue;
        JournalEvent event = event_of(after, kind, kind == event_kind::kEdited ? delta : 0.0, after.weight_remaining);
        event.details = details_text(*details);
        append(std::move(event));
    }
}

// Prepares the insert for this one event; for a run of events, one JournalWriter kept by the
// caller prepares it once.
void append_event(SQLite::Database& db, JournalEvent event) { JournalWriter(db).append(std::move(event)); }

void append_saved_events(SQLite::Database& db, const std::optional<Spool>& before, const Spool& after) {
    JournalWriter(db).saved(before, after);
}

void append_deleted_event(SQLite::Database& db, const Spool& before) {
    append_event(db, event_of(before, event_kind::kDeleted, 0.0, before.weight_remaining));
}

// `before` must still hold the old weight, as the delta is taken from it: 750 g before and 712.5 g
// after give -37.5.
void append_weight_event(SQLite::Database& db, const Spool& before, std::string_view kind, double weight_after) {
    const double delta = to_grams(to_micrograms(weight_after) - to_micrograms(before.weight_remaining));
    append_event(db, event_of(before, kind, delta, weight_after));
}

std::optional<Spool> find_spool(SQLite::Database& db, std::int64_t id) {
    auto query = spool_by_id_statement(db);
    if (!query) throw SQLite::Exception(query.error());
    return spool_of_row(query->get(), id);
}

// The caller keeps the statement and can pass it again for the next id, since each call resets it
// first. It must take the id as parameter 1 and select the columns SelectSpools reads.
std::optional<Spool> spool_of_row(sqlite3_stmt* by_id, std::int64_t id) {
    sqlite3_reset(by_id);
    check_bound(sqlite3_bind_int64(by_id, 1, id));
    if (sqlite3_step(by_id) != SQLITE_ROW) return std::nullopt;
    Spool spool;
    if (auto read = SelectSpools::read(by_id, spool); !read) throw SQLite::Exception(read.error());
    return spool;
}

std::string spool_not_found(std::uint64_t id) { return fmt::format("Spule {} nicht gefunden", id); }

Result<std::vector<std::string>> event_kinds(const Json& object, std::string_view key) {
    auto kinds = string_array_or_empty(object, key);
    if (!kinds) return kinds;
    for (const std::string& kind : *kinds) {
        // One unknown kind refuses the whole list, and the message names the first one found. An
        // empty list passes and later means no filter by kind.
        if (std::find(kEventKinds.begin(), kEventKinds.end(), kind) == kEventKinds.end()) {
            return std::unexpected(fmt::format("invalid value: string {}, expected one of created, edited, weighed, "
                                               "used, corrected, stock, moved, deleted at field `{}`",
                                               dump_json(OrderedJson(kind)), key));
        }
    }
    return kinds;
}

Result<std::string> get_journal_answer(const AppContext& app, const JournalFilter& filter) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    const auto spool_id = filter.spool_id ? to_row_id(*filter.spool_id) : std::nullopt;
    // An id that cannot be a row id belongs to no spool, so it gets the same answer as one that is
    // not there.
    if (filter.spool_id && !spool_id) return std::unexpected(spool_not_found(*filter.spool_id));
    // A before_id that is absent or cannot be a row id becomes the largest possible id.
    const std::int64_t before = filter.before_id ? to_row_id(*filter.before_id).value_or(
                                                       std::numeric_limits<std::int64_t>::max())
                                                 : std::numeric_limits<std::int64_t>::max();
    // SQLite takes a negative LIMIT as no limit, hence -1. The cap at 2^30 comes before the cast,
    // so that a huge unsigned value cannot turn negative and lift the limit.
    const std::int64_t limit =
        filter.limit ? static_cast<std::int64_t>(std::min<std::uint64_t>(*filter.limit, 1u << 30)) : -1;
    try {
        auto query = prepare_raw(*db, spool_id ? SelectSpoolJournalPage::sql.c_str() : SelectJournalPage::sql.c_str());
        // A database without the journal's table has no events to list, which is an empty answer
        // and no error.
        if (!query && names_a_missing_table(query.error())) return std::string("[]");
        if (!query) return std::unexpected(query.error());
        sqlite3_stmt* statement = query->get();
        if (spool_id) bind_integer(statement, 1, *spool_id);
        // The kinds travel as one JSON array in a single parameter; when there are none it stays
        // unbound, which SQLite reads as NULL.
        if (!filter.kinds.empty()) bind_text(statement, 2, dump_json(OrderedJson(filter.kinds)));
        bind_integer(statement, 3, before);
        bind_integer(statement, 4, limit);
        // A page's room at once; a long list is counted, and makes room as it goes.
        std::int64_t expected_rows = limit < 0 ? kUncountedEvents + 1 : limit;
        // A limit of 50 skips the count. No limit starts at 1001 and so always counts; a limit of
        // 5000 with 1200 matching events ends up expecting 1200.
        if (expected_rows > kUncountedEvents) {
            static const std::string all_sql = count_sql(JournalPageTail::text);
            static const std::string spool_sql = count_sql(SpoolJournalPageTail::text);
            auto count = prepare_raw(*db, spool_id ? spool_sql.c_str() : all_sql.c_str());
            if (!count) return std::unexpected(count.error());
            if (spool_id) bind_integer(count->get(), 1, *spool_id);
            if (!filter.kinds.empty()) bind_text(count->get(), 2, dump_json(OrderedJson(filter.kinds)));
            bind_integer(count->get(), 3, before);
            if (sqlite3_step(count->get()) != SQLITE_ROW) {
                return std::unexpected(std::string(sqlite3_errmsg(db->getHandle())));
            }
            const std::int64_t counted = sqlite3_column_int64(count->get(), 0);
            expected_rows = limit < 0 ? counted : std::min(limit, counted);
        }
        const auto total = static_cast<std::size_t>(expected_rows);
        // Even after a large count only the room for 1000 events is taken here; the rest follows
        // from make_room_for_rows as rows are written.
        JsonTextWriter out(std::min<std::size_t>(total, kUncountedEvents) * kAnswerBytesPerEvent);
        out.begin_array();
        PrintTimes print_times(*db);
        JournalEvent event;
        JournalPrinters printers(*db);
        std::size_t written = 0;
        int step = SQLITE_OK;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            if (auto read = SelectJournalEvents::read(statement, event); !read) return std::unexpected(read.error());
            write_record<kJournalFields>(out, event, [&](JsonTextWriter& tail) {
                write_print_time(tail, event, print_times);
                write_printer_name(tail, printers.name_of_print(event.print_id));
            });
            out.make_room_for_rows(++written, total);
        }
        // The loop also ends on an error, and without this check a list cut off halfway would pass
        // for a complete one.
        if (step != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db->getHandle())));
        out.end_array();
        return out.take();
    } catch (const std::exception& e) {
        // SQLiteCpp reports by throwing, for instance from the print time lookup; callers get it
        // as the Result's error like the failures of the raw statements.
        return std::unexpected(std::string(e.what()));
    }
}

}  // namespace trolvin

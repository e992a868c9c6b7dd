/*
 * Keeps prints and their filament usages in SQLite together with the weight left on the spools
 * they draw from. A write first checks the project, printer and spools, then sums the usages per
 * spool, writes the rows, books each spool's change with a journal event and commits at the end.
 * The sums are integers in micrograms, so an unchanged amount compares as exactly equal. Reading
 * goes the other way: a print row is loaded and its usages, grams and cost are rebuilt from the
 * stored usage rows. Helpers throw on database errors, and the functions that open their own
 * connection turn these into error results.
 */
#include "core/usage/print_store.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "core/inventory/grams.h"
#include "core/inventory/journal.h"
#include "core/inventory/remaining_weight.h"
#include "core/storage/data_dir.h"
#include "core/storage/sqlite_helpers.h"
#include "core/storage/write_transaction.h"
#include "core/usage/project_store.h"

namespace trolvin {

namespace {

constexpr char kDeleteUsagesOfPrint[] = "DELETE FROM print_usages WHERE print_id = ?1";
constexpr char kProjectExists[] = "SELECT 1 FROM projects WHERE id = ?1";
constexpr char kPrinterExists[] = "SELECT 1 FROM printers WHERE id = ?1";

// Every filter is optional; the page continues after the print ?5 in the
// order of the list.
struct PrintPageTail {
    // A parameter left NULL switches its condition off. The row comparison on (printed_at, id)
    // follows the sort order, so prints of the same moment are neither skipped nor repeated: if
    // prints 7 and 9 share a time and ?5 is 9, the page starts with 7.
    static constexpr std::string_view text =
        "WHERE (?1 IS NULL OR printed_at >= ?1) AND (?2 IS NULL OR printed_at <= ?2) "
        "AND (?3 IS NULL OR id IN (SELECT print_id FROM print_usages WHERE spool_id = ?3)) "
        "AND (?4 IS NULL OR project_id = ?4) "
        "AND (?5 IS NULL OR (printed_at, id) < (SELECT printed_at, id FROM prints WHERE id = ?5)) "
        "ORDER BY printed_at DESC, id DESC LIMIT ?6";
};
using SelectPrintPage = SelectRowsWhere<kPrintTable, PrintPageTail>;

// The grams a print draws from each spool, in micrograms, in the order the
// spools first appear.
using SpoolTotals = std::vector<std::pair<std::uint64_t, std::int64_t>>;

// Keeps one entry per spool, which the callers rely on to book each spool once. Adding 0 for an
// unknown spool still creates its entry, and update_print uses that to merge two lists.
void add_to(SpoolTotals& totals, std::uint64_t spool_id, std::int64_t micrograms) {
    auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& total) { return total.first == spool_id; });
    if (it == totals.end()) {
        totals.emplace_back(spool_id, micrograms);
    } else {
        it->second += micrograms;
    }
}

// Works for the usages of a Print and for stored rows alike. Each usage is converted before it is
// summed, so two usages of spool 3 with 10 g and 5 g become one entry of 15,000,000.
template <typename Usages>
SpoolTotals totals_of(const Usages& usages) {
    SpoolTotals totals;
    for (const auto& usage : usages) add_to(totals, usage.spool_id, to_micrograms(usage.grams));
    return totals;
}

// A spool that is not listed counts as 0, so "not used" and "used with 0 g" are the same to
// update_print.
std::int64_t total_of(const SpoolTotals& totals, std::uint64_t spool_id) {
    for (const auto& [id, micrograms] : totals) {
        if (id == spool_id) return micrograms;
    }
    return 0;
}

// The negated comparison also turns away a weight that is not a number, so the division never sees
// zero, a negative weight or NaN. A price of 20 for 1000 g gives 0.02 per gram.
std::optional<double> price_per_gram(const Spool& spool) {
    if (!spool.price || !(spool.weight_total > 0)) return std::nullopt;
    return *spool.price / spool.weight_total;
}

// Errors from preparing or decoding are thrown with their text kept, because the callers' catch
// blocks return that text and get_prints looks in it for a missing table.
std::vector<StoredUsage> stored_usages(SQLite::Database& db, std::int64_t print_id) {
    auto query = prepare_raw(db, SelectUsagesOfPrint::sql.c_str());
    if (!query) throw SQLite::Exception(query.error());
    bind_integer(query->get(), 1, print_id);
    std::vector<StoredUsage> usages;
    while (sqlite3_step(query->get()) == SQLITE_ROW) {
        StoredUsage usage;
        if (auto read = SelectUsagesOfPrint::read(query->get(), usage); !read) throw SQLite::Exception(read.error());
        usages.push_back(std::move(usage));
    }
    return usages;
}

// The print's usages, grams and cost from its stored usages.
void complete(SQLite::Database& db, Print& print) {
    // The print must already carry its id, since it is dereferenced unchecked.
    complete_from(print, stored_usages(db, static_cast<std::int64_t>(*print.id)));
}

// An empty result means there is no such row; database errors are thrown instead. The row alone
// does not make a whole print, so complete() fills in the usages, grams and cost before it is
// returned.
std::optional<Print> find_print(SQLite::Database& db, std::int64_t id) {
    auto query = prepare_raw(db, SelectPrint::sql_by_id.c_str());
    if (!query) throw SQLite::Exception(query.error());
    bind_integer(query->get(), 1, id);
    if (sqlite3_step(query->get()) != SQLITE_ROW) return std::nullopt;
    Print print;
    if (auto read = SelectPrint::read(query->get(), print); !read) throw SQLite::Exception(read.error());
    complete(db, print);
    return print;
}

// No project at all is fine. An id outside the row id range is refused with the same text as one
// without a row, and no query is run for it.
Result<void> check_project(SQLite::Database& db, const std::optional<std::uint64_t>& project_id) {
    if (!project_id) return {};
    const auto row_id = to_row_id(*project_id);
    if (row_id) {
        SQLite::Statement query(db, kProjectExists);
        query.bind(1, *row_id);
        if (query.executeStep()) return {};
    }
    return std::unexpected(project_not_found(*project_id));
}

// Follows the same rules as check_project: absent passes, out of range or unknown is refused.
Result<void> check_printer(SQLite::Database& db, const std::optional<std::uint64_t>& printer_id) {
    if (!printer_id) return {};
    if (const auto row_id = to_row_id(*printer_id)) {
        SQLite::Statement query(db, kPrinterExists);
        query.bind(1, *row_id);
        if (query.executeStep()) return {};
    }
    return std::unexpected(printer_not_found(*printer_id));
}

// The spools of `totals` that exist; one that does not is refused unless
// `may_be_gone` says its usage does not change.
template <typename MayBeGone>
Result<std::map<std::uint64_t, Spool>> spools_of(SQLite::Database& db, const SpoolTotals& totals,
                                                 MayBeGone may_be_gone) {
    // The spools are read once, before any weight changes, and change_remaining calculates from
    // these copies. A second booking on the same spool would start from the old weight and
    // overwrite the first, so callers book one total per spool.
    std::map<std::uint64_t, Spool> spools;
    for (const auto& [spool_id, micrograms] : totals) {
        const auto row_id = to_row_id(spool_id);
        auto spool = row_id ? find_spool(db, *row_id) : std::nullopt;
        if (spool) {
            spools.emplace(spool_id, std::move(*spool));
        } else if (!may_be_gone(spool_id, micrograms)) {
            return std::unexpected(spool_not_found(spool_id));
        }
    }
    return spools;
}

// Stores the print's usages; a usage of a spool that is gone keeps the
// material and price of its earlier row.
void insert_usages(SQLite::Database& db, std::uint64_t print_id, const Print& print,
                   const std::map<std::uint64_t, Spool>& spools, const std::vector<StoredUsage>& earlier) {
    SQLite::Statement insert(db, InsertStoredUsage::sql.c_str());
    for (const PrintUsage& usage : print.usages) {
        // The print's id comes as its own argument because a new print has none in the record yet.
        // The time of the print is copied into each usage row, which lets the usage statistics
        // filter by day without a join.
        StoredUsage stored{std::nullopt, print_id, usage.spool_id, usage.grams, print.printed_at, "", std::nullopt};
        if (auto spool = spools.find(usage.spool_id); spool != spools.end()) {
            stored.material = spool->second.type;
            // The price is fixed in the row at this moment. Saving the print again takes the price
            // the spool has by then.
            stored.price_per_gram = price_per_gram(spool->second);
        } else {
            // The first earlier row of the spool supplies the values, even if the print now splits
            // that spool over several usages.
            auto old = std::find_if(earlier.begin(), earlier.end(),
                                    [&](const StoredUsage& row) { return row.spool_id == usage.spool_id; });
            if (old != earlier.end()) {
                stored.material = old->material;
                stored.price_per_gram = old->price_per_gram;
            }
        }
        // A statement that has run to its end must be reset before it can be bound and run again.
        insert.reset();
        InsertStoredUsage::bind(insert, stored);
        insert.exec();
    }
}

// Adds `micrograms` to the spool's remaining weight (a use is negative) and
// journals it as used by the print.
void change_remaining(SQLite::Database& db, const Spool& spool, std::int64_t micrograms, std::uint64_t print_id,
                      const std::string& print_name) {
    // Added as integers and converted once: 250.5 g left and a use of 12.25 g give 250,500,000 -
    // 12,250,000 = 238,250,000, which is 238.25 g.
    const double after = to_grams(to_micrograms(spool.weight_remaining) + micrograms);
    store_remaining(db, static_cast<std::int64_t>(*spool.id), after);
    JournalEvent event;
    event.spool_id = *spool.id;
    event.spool_label = spool.name_en;
    event.kind = std::string(event_kind::kUsed);
    // The sign tells the direction, since grams given back are journalled under the same kind as
    // grams used: negative leaves the spool, positive returns to it.
    event.grams_delta = to_grams(micrograms);
    event.weight_after = after;
    event.print_id = print_id;
    event.details = JsonObjectText{dump_json(OrderedJson{{"print_name", print_name}})};
    append_event(db, std::move(event));
}

// Lets update_print and delete_print refuse an impossible id before they open the database.
Result<std::int64_t> print_row_id(std::uint64_t id) {
    const auto row_id = to_row_id(id);
    if (!row_id) return std::unexpected(print_not_found(id));
    return *row_id;
}

}  // namespace

// Replaces whatever usages the print held. 10 g at 0.02 and 5 g at 0.03 give 15 g and a cost of
// 0.35; if the second price is unknown, the grams stay 15 but there is no cost, as a partial sum
// would look like the full one.
void complete_from(Print& print, const std::vector<StoredUsage>& usages) {
    print.usages.clear();
    std::int64_t micrograms = 0;
    double cost = 0;
    bool priced = true;
    for (const StoredUsage& usage : usages) {
        print.usages.push_back({usage.spool_id, usage.grams});
        micrograms += to_micrograms(usage.grams);
        if (usage.price_per_gram) {
            cost += usage.grams * *usage.price_per_gram;
        } else {
            priced = false;
        }
    }
    print.grams = to_grams(micrograms);
    // A print without usages has no cost rather than a cost of 0, the same rule the project query
    // applies.
    print.cost = priced && !usages.empty() ? std::optional<double>(cost) : std::nullopt;
}

std::string print_not_found(std::uint64_t id) { return fmt::format("Druck {} nicht gefunden", id); }

std::string printer_not_found(std::uint64_t id) { return fmt::format("Drucker {} nicht gefunden", id); }

// All checks come before the first write, so a returned error has changed nothing. An exception
// can come between the writes, which is why the caller has to hold a transaction.
Result<Print> insert_print(SQLite::Database& db, const Print& print) {
    if (auto project = check_project(db, print.project_id); !project) return std::unexpected(project.error());
    if (auto printer = check_printer(db, print.printer_id); !printer) return std::unexpected(printer.error());
    const SpoolTotals totals = totals_of(print.usages);
    // A new print has no earlier usage to keep, so every spool must exist. That is also what makes
    // the at() lookup below certain to find its spool.
    auto spools = spools_of(db, totals, [](std::uint64_t, std::int64_t) { return false; });
    if (!spools) return std::unexpected(spools.error());

    SQLite::Statement insert(db, InsertPrint::sql.c_str());
    InsertPrint::bind(insert, print);
    insert.exec();
    // Has to be read before the usages are inserted, because each of those inserts replaces the
    // connection's last row id.
    const auto id = static_cast<std::uint64_t>(db.getLastInsertRowid());
    insert_usages(db, id, print, *spools, {});
    for (const auto& [spool_id, micrograms] : totals) {
        change_remaining(db, spools->at(spool_id), -micrograms, id, print.name);
    }
    // Read back so that the answer carries the grams and cost calculated from the stored rows, not
    // those the caller sent.
    return *find_print(db, static_cast<std::int64_t>(id));
}

Result<Print> record_print(const AppContext& app, const Print& print) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db, LockWait::beside_long_writes);
        auto stored = insert_print(*db, print);
        // A refused print leaves the function without a commit.
        if (stored) transaction.commit();
        return stored;
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<Print> update_print(const AppContext& app, const Print& print) {
    const auto row_id = print_row_id(print.id.value_or(0));
    if (!row_id) return std::unexpected(row_id.error());
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db, LockWait::beside_long_writes);
        if (!find_print(*db, *row_id)) return std::unexpected(print_not_found(*print.id));
        if (auto project = check_project(*db, print.project_id); !project) return std::unexpected(project.error());
        if (auto printer = check_printer(*db, print.printer_id); !printer) return std::unexpected(printer.error());
        // Must be read before the rows are deleted below: it supplies the old totals and also the
        // material and price for usages of spools that are gone.
        const auto earlier = stored_usages(*db, *row_id);
        const SpoolTotals old_totals = totals_of(earlier);
        const SpoolTotals new_totals = totals_of(print.usages);
        // Becomes the union of both lists, so that spools dropped from the print are booked too.
        // With 10 g of spool 3 before, and 4 g of spool 3 plus 6 g of spool 5 now, it holds 3 and
        // 5.
        SpoolTotals touched = old_totals;
        for (const auto& [spool_id, micrograms] : new_totals) add_to(touched, spool_id, 0);
        // A spool that is gone may keep its usage as it was, or lose it.
        auto spools = spools_of(*db, touched, [&](std::uint64_t spool_id, std::int64_t) {
            const std::int64_t now = total_of(new_totals, spool_id);
            // Totals are compared, not single usages, so splitting an unchanged amount over two
            // usages of a gone spool is accepted.
            return now == 0 || now == total_of(old_totals, spool_id);
        });
        if (!spools) return std::unexpected(spools.error());

        SQLite::Statement update(*db, UpdatePrint::sql.c_str());
        UpdatePrint::bind(update, print);
        update.exec();
        // The usages are replaced as a whole instead of being matched row by row.
        SQLite::Statement remove(*db, kDeleteUsagesOfPrint);
        remove.bind(1, *row_id);
        remove.exec();
        insert_usages(*db, *print.id, print, *spools, earlier);
        for (const auto& [spool_id, unused] : touched) {
            // Positive returns grams, negative takes more. Going from 10 g of spool 3 to 4 g of it
            // and 6 g of spool 5 gives +6 for spool 3 and -6 for spool 5.
            const std::int64_t given_back = total_of(old_totals, spool_id) - total_of(new_totals, spool_id);
            auto spool = spools->find(spool_id);
            // An unchanged spool gets no journal event, and a usage removed from a gone spool has
            // nothing to be booked on.
            if (given_back != 0 && spool != spools->end()) {
                change_remaining(*db, spool->second, given_back, *print.id, print.name);
            }
        }
        // Read before the commit, so a failure here throws while the change is still uncommitted.
        auto stored = find_print(*db, *row_id);
        transaction.commit();
        return *stored;
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<void> delete_print(const AppContext& app, std::uint64_t id) {
    const auto row_id = print_row_id(id);
    if (!row_id) return std::unexpected(row_id.error());
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db, LockWait::beside_long_writes);
        // Loaded in full because the journal events still need the print's name after its row is
        // deleted.
        const auto print = find_print(*db, *row_id);
        if (!print) return std::unexpected(print_not_found(id));
        // Taken before the deletion, after which the amounts could no longer be read.
        const SpoolTotals totals = totals_of(stored_usages(*db, *row_id));
        // The grams of a spool that is gone have nowhere to go back to.
        auto spools = spools_of(*db, totals, [](std::uint64_t, std::int64_t) { return true; });
        if (!spools) return std::unexpected(spools.error());
        SQLite::Statement remove_usages(*db, kDeleteUsagesOfPrint);
        remove_usages.bind(1, *row_id);
        remove_usages.exec();
        SQLite::Statement remove(*db, DeletePrint::sql.c_str());
        remove.bind(1, *row_id);
        remove.exec();
        for (const auto& [spool_id, micrograms] : totals) {
            if (auto spool = spools->find(spool_id); spool != spools->end()) {
                change_remaining(*db, spool->second, micrograms, id, print->name);
            }
        }
        transaction.commit();
        return {};
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<std::vector<Print>> get_prints(const AppContext& app, const PrintFilter& filter) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        if (filter.before_id) {
            const auto before = to_row_id(*filter.before_id);
            // An unknown print to continue after is an error, while an unknown spool or project
            // just matches nothing. Without this check the comparison with a missing row would
            // give an empty page, which looks like the end of the list.
            if (!before || !find_print(*db, *before)) return std::unexpected(print_not_found(*filter.before_id));
        }
        auto query = prepare_raw(*db, SelectPrintPage::sql.c_str());
        // A database without the table yet is answered as one without prints.
        if (!query && names_a_missing_table(query.error())) return std::vector<Print>{};
        if (!query) return std::unexpected(query.error());
        sqlite3_stmt* statement = query->get();
        // Filters that are not set stay unbound, which SQLite treats as NULL.
        if (filter.from) bind_text(statement, 1, *filter.from);
        // The whole last day: a moment of it sorts before the day's last minute.
        if (filter.to) bind_text(statement, 2, *filter.to + "T23:59");
        // The numbers are the parameter positions in PrintPageTail and must change along with it.
        for (auto [index, id] : {std::pair{3, filter.spool_id}, std::pair{4, filter.project_id},
                                 std::pair{5, filter.before_id}}) {
            if (!id) continue;
            // An id beyond SQLite's range names no row: nothing matches it.
            bind_integer(statement, index, to_row_id(*id).value_or(-1));
        }
        // SQLite takes a negative LIMIT as no limit, hence -1 when none is given. Larger values
        // are capped before the cast, which could otherwise make them negative; 0 gives an empty
        // page.
        const std::int64_t limit =
            filter.limit ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                               *filter.limit, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
                         : -1;
        bind_integer(statement, 6, limit);
        std::vector<Print> prints;
        int step = SQLITE_OK;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            Print print;
            if (auto read = SelectPrintPage::read(statement, print); !read) return std::unexpected(read.error());
            prints.push_back(std::move(print));
        }
        // The loop also ends on an error, which must not pass for a shorter page.
        if (step != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db->getHandle())));
        // Runs one further query per print, after the page itself has been read to its end.
        for (Print& print : prints) complete(*db, print);
        return prints;
    } catch (const std::exception& e) {
        if (names_a_missing_table(e.what())) return std::vector<Print>{};
        return std::unexpected(std::string(e.what()));
    }
}

}  // namespace trolvin

/*
 * Stores printers, their slots and their pinned certificates in the database and builds the JSON
 * answers about them. Except for save_printer, which runs its own transaction, changes go through
 * write_to_printer, which checks the id, opens the transaction and commits only if the given body
 * succeeds. An answer joins three sources: the printer row, the spools recorded in printer_slots
 * and the state last stored by store_link_state. Secrets are kept outside the database through the
 * printer_secrets functions, and the row holds only a flag for them. create_spool_from_tray goes
 * one step further and makes a new spool out of a reported tray and the nearest catalogue variant.
 */
#include "core/printers/printer_store.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "core/storage/sqlite_helpers.h"
#include "core/catalogue/template_list_item.h"
#include "core/inventory/journal.h"
#include "core/inventory/spool_store.h"
#include "core/print_files/color_difference.h"
#include "core/printers/printer_secrets.h"
#include "core/printers/printer_state.h"
#include "core/storage/data_dir.h"
#include "core/storage/write_transaction.h"
#include "core/usage/print_store.h"

namespace trolvin {

namespace {

// read_printer fetches these by position, 0 to 9. A column added in the middle shifts all the ones
// after it.
constexpr char kPrinterColumns[] =
    "id, name, kind, host, port, file_port, serial, username, has_secret, certificate_sha256";
const std::string kSelectPrinters = fmt::format("SELECT {} FROM printers ORDER BY id", kPrinterColumns);
const std::string kSelectPrinter = fmt::format("SELECT {} FROM printers WHERE id = ?1", kPrinterColumns);
constexpr char kInsertPrinter[] =
    "INSERT INTO printers (name, kind, host, port, file_port, serial, username) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
// A changed address or kind is another device: its pinned certificate goes.
constexpr char kUpdatePrinter[] =
    "UPDATE printers SET name = ?1, kind = ?2, host = ?3, port = ?4, file_port = ?5, serial = ?6, username = ?7, "
    "certificate_sha256 = CASE WHEN host = ?3 AND port = ?4 AND kind = ?2 AND serial IS ?6 "
    "THEN certificate_sha256 END, updated_at = CURRENT_TIMESTAMP WHERE id = ?8";
// Set only after store_printer_secret has succeeded. Nothing here sets the flag back to 0; it goes
// with the row when the printer is deleted.
constexpr char kMarkSecret[] = "UPDATE printers SET has_secret = 1 WHERE id = ?1";
// Serves both ways: pin_printer_certificate binds a fingerprint to ?2, accept_printer_certificate
// binds NULL.
constexpr char kSetCertificate[] =
    "UPDATE printers SET certificate_sha256 = ?2, updated_at = CURRENT_TIMESTAMP WHERE id = ?1";
constexpr char kDeletePrinter[] = "DELETE FROM printers WHERE id = ?1";
constexpr char kDeleteSlots[] = "DELETE FROM printer_slots WHERE printer_id = ?1";
constexpr char kDeleteState[] = "DELETE FROM printer_state WHERE printer_id = ?1";
constexpr char kDeleteJobs[] = "DELETE FROM printer_jobs WHERE printer_id = ?1";
// Prints outlive their printer: they lose the reference but stay in the history.
constexpr char kForgetPrinterOfPrints[] = "UPDATE prints SET printer_id = NULL WHERE printer_id = ?1";
constexpr char kSelectSlots[] = "SELECT slot, spool_id FROM printer_slots WHERE printer_id = ?1 ORDER BY slot";
constexpr char kUnloadSlot[] = "DELETE FROM printer_slots WHERE printer_id = ?1 AND slot = ?2";
constexpr char kUnloadSpool[] = "DELETE FROM printer_slots WHERE spool_id = ?1";
// A plain INSERT, unlike the one in printer_state.cpp: it does not push out what the slot holds,
// so callers run empty_slot first.
constexpr char kLoadSlot[] = "INSERT INTO printer_slots (printer_id, slot, spool_id) VALUES (?1, ?2, ?3)";
constexpr char kSpoolOfTag[] = "SELECT spool_id FROM spool_tags WHERE tag = ?1";
constexpr char kInsertTag[] = "INSERT OR REPLACE INTO spool_tags (tag, spool_id) VALUES (?1, ?2)";
// Bambu's own variants of the product the tray names, the family as the fallback.
const std::string kVariantsOfMaterial = fmt::format(
    "SELECT {} FROM filament_variants v JOIN filament_products p ON p.id = v.product_id "
    "WHERE p.manufacturer = 'Bambu Lab' AND p.material = ?1 AND COALESCE(v.deprecated, 0) = 0 "
    "AND COALESCE(p.deprecated, 0) = 0 ORDER BY v.id",
    kTemplateRowColumns);

// "Drucker 2 nicht gefunden" for any id that names no row.
Result<std::int64_t> printer_row_id(std::uint64_t id) {
    // This converts the number and does not look into the database. Whether the row exists still
    // has to be found out with find_printer or from the count of changed rows.
    const auto row_id = to_row_id(id);
    if (!row_id) return std::unexpected(printer_not_found(id));
    return *row_id;
}

template <typename Number>
std::optional<Number> optional_column(const SQLite::Column& column) {
    // SQLite reads a NULL as 0 when asked for an integer, so without this test a missing file port
    // would come back as port 0.
    if (column.isNull()) return std::nullopt;
    return static_cast<Number>(column.getInt64());
}

std::optional<std::string> optional_text_column(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return column.getString();
}

// The query must stand on a row, that is, executeStep has just returned true, and must select
// kPrinterColumns.
StoredPrinter read_printer(SQLite::Statement& query) {
    StoredPrinter printer;
    printer.id = static_cast<std::uint64_t>(query.getColumn(0).getInt64());
    printer.name = query.getColumn(1).getString();
    printer.kind = query.getColumn(2).getString();
    printer.host = query.getColumn(3).getString();
    printer.port = static_cast<std::uint32_t>(query.getColumn(4).getInt64());
    printer.file_port = optional_column<std::uint32_t>(query.getColumn(5));
    printer.serial = optional_text_column(query.getColumn(6));
    printer.username = optional_text_column(query.getColumn(7));
    printer.has_secret = query.getColumn(8).getInt() != 0;
    printer.certificate_sha256 = optional_text_column(query.getColumn(9));
    return printer;
}

std::optional<StoredPrinter> find_printer(SQLite::Database& db, std::int64_t id) {
    SQLite::Statement query(db, kSelectPrinter);
    query.bind(1, id);
    if (!query.executeStep()) return std::nullopt;
    return read_printer(query);
}

OrderedJson slots_answer(SQLite::Database& db, const StoredPrinter& printer) {
    const auto row_id = static_cast<std::int64_t>(printer.id);
    const std::vector<ReportedTray> trays = reported_trays(db, row_id);
    std::vector<std::pair<std::uint32_t, std::int64_t>> loaded;
    SQLite::Statement query(db, kSelectSlots);
    query.bind(1, row_id);
    while (query.executeStep()) {
        loaded.emplace_back(static_cast<std::uint32_t>(query.getColumn(0).getInt64()), query.getColumn(1).getInt64());
    }
    // The set merges the three sources, drops duplicates and sorts. A Bambu printer with defaults
    // 0 to 3 and 254, a reported tray 4 and a spool recorded in 6 yields 0, 1, 2, 3, 4, 6, 254.
    std::set<std::uint32_t> slots;
    for (std::uint32_t slot : default_slots(printer.kind)) slots.insert(slot);
    for (const ReportedTray& tray : trays) slots.insert(tray.slot);
    for (const auto& [slot, spool] : loaded) slots.insert(slot);

    OrderedJson out = OrderedJson::array();
    for (std::uint32_t slot : slots) {
        OrderedJson entry = OrderedJson::object();
        entry["slot"] = slot;
        entry["label"] = slot_label(printer.kind, slot);
        const auto spool = std::find_if(loaded.begin(), loaded.end(), [&](const auto& row) { return row.first == slot; });
        // spool_id is what the database records for the slot, `reported` is what the printer says.
        // They are independent: either can be null, and they may disagree.
        entry["spool_id"] = spool != loaded.end() ? OrderedJson(spool->second) : OrderedJson(nullptr);
        const auto tray = std::find_if(trays.begin(), trays.end(), [&](const ReportedTray& t) { return t.slot == slot; });
        entry["reported"] = tray != trays.end() ? reported_answer(*tray) : OrderedJson(nullptr);
        out.push_back(std::move(entry));
    }
    return out;
}

// The secret shows up only as has_secret, and the pinned certificate is left out of the answer.
OrderedJson printer_answer(SQLite::Database& db, const StoredPrinter& printer) {
    OrderedJson out = OrderedJson::object();
    out["id"] = printer.id;
    out["name"] = printer.name;
    out["kind"] = printer.kind;
    out["host"] = printer.host;
    out["port"] = printer.port;
    out["file_port"] = printer.file_port ? OrderedJson(*printer.file_port) : OrderedJson(nullptr);
    out["serial"] = printer.serial ? OrderedJson(*printer.serial) : OrderedJson(nullptr);
    out["username"] = printer.username ? OrderedJson(*printer.username) : OrderedJson(nullptr);
    out["has_secret"] = printer.has_secret;
    out["slots"] = slots_answer(db, printer);
    out["state"] = state_answer(db, static_cast<std::int64_t>(printer.id));
    return out;
}

void bind_optional(SQLite::Statement& statement, int index, const std::optional<std::string>& value) {
    // Leaving the parameter unbound stores NULL. This holds for a freshly prepared statement; one
    // that is reset and used again would keep the earlier value.
    if (value) statement.bind(index, *value);
}

// The answer of one printer after a change, read back on the same connection.
Result<OrderedJson> answer_of(SQLite::Database& db, std::uint64_t id) {
    auto printer = find_printer(db, static_cast<std::int64_t>(id));
    if (!printer) return std::unexpected(printer_not_found(id));
    return printer_answer(db, *printer);
}

// The catalogue variant nearest in colour among `candidates`.
std::optional<TemplateListItem> nearest_variant(const std::vector<TemplateListItem>& candidates,
                                                std::string_view color) {
    const auto wanted = parse_hex_color(color);
    std::optional<TemplateListItem> best;
    double best_distance = std::numeric_limits<double>::infinity();
    for (const TemplateListItem& candidate : candidates) {
        const auto rgb = parse_hex_color(candidate.color);
        // A pair that cannot be compared gets the largest finite distance, so any candidate with a
        // readable colour beats it. If the wanted colour itself cannot be read, all candidates
        // tie.
        const double distance = wanted && rgb ? ciede2000(to_lab(*wanted), to_lab(*rgb))
                                              : std::numeric_limits<double>::max();
        // The strict comparison keeps the earlier candidate on a tie, which is the lower variant
        // id in the order of the query. The result is empty only when there are no candidates.
        if (!best || distance < best_distance) {
            best = candidate;
            best_distance = distance;
        }
    }
    return best;
}

std::vector<TemplateListItem> variants_of(SQLite::Database& db, const std::string& material) {
    std::vector<TemplateListItem> variants;
    SQLite::Statement query(db, kVariantsOfMaterial);
    query.bind(1, material);
    while (query.executeStep()) {
        // Rows that read_template_row cannot turn into an item are passed over, so the list may be
        // shorter than the query result.
        if (auto item = read_template_row(query)) variants.push_back(std::move(*item));
    }
    return variants;
}

Spool spool_from_variant(const TemplateListItem& variant, const ReportedTray& tray, const StoredPrinter& printer) {
    Spool spool;
    spool.manufacturer = variant.manufacturer;
    spool.type = variant.material;
    spool.name_en = fmt::format("{} {}", variant.material, variant.color_name_en);
    spool.color = variant.color;
    spool.color_name_en = variant.color_name_en;
    spool.color_name_de = variant.color_name_de;
    if (!variant.color_code.empty()) spool.color_code = variant.color_code;
    spool.colors = variant.colors;
    spool.diameter = variant.diameter;
    spool.weight_total = static_cast<double>(variant.initial_weight);
    spool.weight_empty = static_cast<double>(variant.empty_weight);
    // The tag's own count of what is left, where the printer gives one.
    spool.weight_remaining = tray.remain_percent
                                 ? std::round(spool.weight_total * std::min<std::uint32_t>(*tray.remain_percent, 100)) / 100
                                 : spool.weight_total;
    spool.location = printer.name;
    spool.in_stock_spools = 1;
    spool.price = variant.price;
    return spool;
}

}  // namespace

Result<OrderedJson> save_printer(const AppContext& app, const PrinterDraft& draft) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    std::uint64_t id = 0;
    try {
        WriteTransaction transaction(*db, LockWait::beside_long_writes);
        const bool update = draft.id.has_value();
        // The update needs an existing row: an UPDATE that matches nothing is not an error in
        // SQLite, so an unknown id has to be caught here. Returning early leaves the transaction
        // uncommitted.
        if (update) {
            auto row_id = printer_row_id(*draft.id);
            if (!row_id) return std::unexpected(row_id.error());
            if (!find_printer(*db, *row_id)) return std::unexpected(printer_not_found(*draft.id));
        }
        // Both statements take ?1 to ?7 in the same order; only the update has ?8. In the update's
        // CASE the column names mean the old values, and without an ELSE a mismatch gives NULL. A
        // new name, user name or file port therefore keeps the pinned certificate, a new host,
        // port, kind or serial drops it.
        SQLite::Statement statement(*db, update ? kUpdatePrinter : kInsertPrinter);
        statement.bind(1, draft.name);
        statement.bind(2, draft.kind);
        statement.bind(3, draft.host);
        statement.bind(4, static_cast<std::int64_t>(draft.port));
        // An update replaces the whole row: a file port, serial or user name missing from the
        // draft is cleared. A missing secret is different and leaves the stored one and its flag
        // as they are.
        if (draft.file_port) statement.bind(5, static_cast<std::int64_t>(*draft.file_port));
        bind_optional(statement, 6, draft.serial);
        bind_optional(statement, 7, draft.username);
        if (update) statement.bind(8, static_cast<std::int64_t>(*draft.id));
        statement.exec();
        // The row has to be written before the secret, since a new printer gets the id under which
        // its secret is filed only from this insert.
        id = update ? *draft.id : static_cast<std::uint64_t>(db->getLastInsertRowid());
        // The secret is stored before the commit: a printer never claims one
        // it does not have.
        if (draft.secret) {
            if (auto stored = store_printer_secret(app, id, *draft.secret); !stored) {
                // Leaving before the commit also gives up the inserted or changed row.
                return std::unexpected(stored.error());
            }
            SQLite::Statement mark(*db, kMarkSecret);
            mark.bind(1, static_cast<std::int64_t>(id));
            mark.exec();
        }
        // Read before the commit: the connection sees its own uncommitted writes, so the answer
        // already shows the new row and the secret flag.
        auto answer = answer_of(*db, id);
        transaction.commit();
        return answer;
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<OrderedJson> get_printers(const AppContext& app) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        OrderedJson out = OrderedJson::array();
        SQLite::Statement query(*db, kSelectPrinters);
        std::vector<StoredPrinter> printers;
        while (query.executeStep()) printers.push_back(read_printer(query));
        // The rows are collected first, so the query has run to its end before each printer starts
        // further queries on the same connection.
        for (const StoredPrinter& printer : printers) out.push_back(printer_answer(*db, printer));
        return out;
    } catch (const std::exception& e) {
        // A database in which the table does not exist counts as one without printers; other
        // faults are reported.
        if (names_a_missing_table(e.what())) return OrderedJson::array();
        return std::unexpected(std::string(e.what()));
    }
}

Result<std::vector<StoredPrinter>> stored_printers(const AppContext& app) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        SQLite::Statement query(*db, kSelectPrinters);
        std::vector<StoredPrinter> printers;
        while (query.executeStep()) printers.push_back(read_printer(query));
        return printers;
    } catch (const std::exception& e) {
        // Same rule as in get_printers: a missing table means an empty list.
        if (names_a_missing_table(e.what())) return std::vector<StoredPrinter>{};
        return std::unexpected(std::string(e.what()));
    }
}

namespace {

// A write to one stored printer: its id checked, one write transaction that
// waits beside long writes, committed only when the body succeeds; SQLite's
// faults come back as their text.
template <typename T, typename Body>
Result<T> write_to_printer(const AppContext& app, std::uint64_t id, Body&& body) {
    auto row_id = printer_row_id(id);
    if (!row_id) return std::unexpected(row_id.error());
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db, LockWait::beside_long_writes);
        // The body reports failure through its Result or by throwing. Either way the commit is
        // skipped, so a body may write first and check later, as set_slot_spool does.
        Result<T> result = body(*db, *row_id);
        if (result) transaction.commit();
        return result;
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

// The spool goes into the slot, out of any other it was in: a spool is in one
// slot at a time.
void put_in_slot(SQLite::Database& db, std::int64_t printer_row, std::uint32_t slot, std::int64_t spool_row) {
    // Looks for the spool by its id alone, so it is also taken out of a slot of another printer.
    SQLite::Statement elsewhere(db, kUnloadSpool);
    elsewhere.bind(1, spool_row);
    elsewhere.exec();
    SQLite::Statement load(db, kLoadSlot);
    load.bind(1, printer_row);
    load.bind(2, static_cast<std::int64_t>(slot));
    load.bind(3, spool_row);
    load.exec();
}

// Deleting from a slot that is already empty changes nothing and is no error.
void empty_slot(SQLite::Database& db, std::int64_t printer_row, std::uint32_t slot) {
    SQLite::Statement unload(db, kUnloadSlot);
    unload.bind(1, printer_row);
    unload.bind(2, static_cast<std::int64_t>(slot));
    unload.exec();
}

}  // namespace

Result<void> delete_printer(const AppContext& app, std::uint64_t id) {
    return write_to_printer<void>(app, id, [&](SQLite::Database& db, std::int64_t row_id) -> Result<void> {
        const auto printer = find_printer(db, row_id);
        if (!printer) return std::unexpected(printer_not_found(id));
        // Rows that refer to the printer go before the printer itself, so the order also holds
        // where foreign keys are enforced. The spools stay in stock; only their places in the
        // slots are removed.
        for (const char* sql : {kForgetPrinterOfPrints, kDeleteSlots, kDeleteState, kDeleteJobs, kDeletePrinter}) {
            SQLite::Statement statement(db, sql);
            statement.bind(1, row_id);
            statement.exec();
        }
        // The flag comes from the copy read before the deletes. If forgetting the secret fails,
        // the error keeps the transaction from being committed and the printer remains.
        if (printer->has_secret) return forget_printer_secret(app, id);
        return {};
    });
}

Result<OrderedJson> set_slot_spool(const AppContext& app, std::uint64_t printer_id, std::uint32_t slot,
                                   std::optional<std::uint64_t> spool_id) {
    return write_to_printer<OrderedJson>(app, printer_id, [&](SQLite::Database& db, std::int64_t row_id) -> Result<OrderedJson> {
        const auto printer = find_printer(db, row_id);
        if (!printer) return std::unexpected(printer_not_found(printer_id));
        // Checked against the kind, not against what the printer reported: a Bambu printer takes 0
        // to 15 and 254, the others 0 to 7.
        if (!is_known_slot(printer->kind, slot)) {
            return std::unexpected(fmt::format("Fach {} gibt es an diesem Drucker nicht", slot));
        }
        // Done in both cases: without a spool_id this is the whole change, with one it makes room
        // for the insert. If the spool then turns out not to exist, the missing commit brings the
        // old one back.
        empty_slot(db, row_id, slot);
        if (spool_id) {
            const auto spool_row = to_row_id(*spool_id);
            if (!spool_row || !find_spool(db, *spool_row)) return std::unexpected(spool_not_found(*spool_id));
            put_in_slot(db, row_id, slot, *spool_row);
        }
        return answer_of(db, printer_id);
    });
}

Result<void> pin_printer_certificate(const AppContext& app, std::uint64_t id, const std::string& sha256) {
    return write_to_printer<void>(app, id, [&](SQLite::Database& db, std::int64_t row_id) -> Result<void> {
        SQLite::Statement pin(db, kSetCertificate);
        pin.bind(1, row_id);
        pin.bind(2, sha256);
        // exec returns the number of matched rows, so 0 means that the printer is gone. Pinning
        // the same fingerprint again still counts as 1.
        if (pin.exec() == 0) return std::unexpected(printer_not_found(id));
        return {};
    });
}

Result<OrderedJson> accept_printer_certificate(const AppContext& app, std::uint64_t id) {
    return write_to_printer<OrderedJson>(app, id, [&](SQLite::Database& db, std::int64_t row_id) -> Result<OrderedJson> {
        SQLite::Statement forget(db, kSetCertificate);
        forget.bind(1, row_id);
        // Binding an index without a value binds NULL. The old pin is removed and no new one is
        // set here; the column stays empty until pin_printer_certificate writes to it.
        forget.bind(2);
        if (forget.exec() == 0) return std::unexpected(printer_not_found(id));
        return answer_of(db, id);
    });
}

Result<OrderedJson> create_spool_from_tray(const AppContext& app, std::uint64_t printer_id, std::uint32_t slot) {
    return write_to_printer<OrderedJson>(app, printer_id, [&](SQLite::Database& db, std::int64_t row_id) -> Result<OrderedJson> {
        const auto printer = find_printer(db, row_id);
        if (!printer) return std::unexpected(printer_not_found(printer_id));
        const std::vector<ReportedTray> trays = reported_trays(db, row_id);
        const auto tray = std::find_if(trays.begin(), trays.end(), [&](const ReportedTray& t) { return t.slot == slot; });
        // The tag is required because it ties the new spool to the tray; without it later reports
        // could not find the spool again.
        if (tray == trays.end() || !tray->tag) {
            return std::unexpected(fmt::format("Im Fach {} meldet der Drucker keine Spule mit Kennung",
                                               slot_label(printer->kind, slot)));
        }
        SQLite::Statement tagged(db, kSpoolOfTag);
        tagged.bind(1, *tray->tag);
        // A tag that already has a spool is refused. Otherwise the OR REPLACE of kInsertTag could
        // hand the tag to the new spool and leave the old one without it.
        if (tagged.executeStep()) {
            return std::unexpected(
                fmt::format("Diese Spule ist schon angelegt (Spule {})", tagged.getColumn(0).getInt64()));
        }
        // The product is the closer match: "PLA Basic" is tried first, and only if it has no
        // variants does the search widen to the family "PLA".
        std::vector<TemplateListItem> candidates = variants_of(db, tray->product);
        if (candidates.empty()) candidates = variants_of(db, tray->material);
        const auto variant = nearest_variant(candidates, tray->color);
        if (!variant) {
            return std::unexpected(fmt::format("Kein Katalogeintrag für {} gefunden",
                                               tray->product.empty() ? tray->material : tray->product));
        }
        // Uses the same connection and so the same transaction: if the tag or the slot cannot be
        // written afterwards, the spool is not kept either.
        auto spool = store_spool(db, spool_from_variant(*variant, *tray, *printer));
        if (!spool) return std::unexpected(spool.error());
        const auto spool_row = static_cast<std::int64_t>(*spool->id);
        // From here on store_link_state finds the spool by its tag and moves it along when the
        // printer reports it in another slot.
        SQLite::Statement tag(db, kInsertTag);
        tag.bind(1, *tray->tag);
        tag.bind(2, spool_row);
        tag.exec();
        // The slot may still hold a spool set by hand, which has to make way before the plain
        // INSERT in put_in_slot.
        empty_slot(db, row_id, slot);
        put_in_slot(db, row_id, slot, spool_row);
        // Answers with the new spool, not with the printer as set_slot_spool does.
        return to_answer(*spool);
    });
}

}  // namespace trolvin

/*
 * Keeps the last known state of each printer in one printer_state row and reads it back for
 * answers. store_link_state writes link, message, job and trays in one transaction and, in the
 * same transaction, moves spools with a known tag into the slots where the printer reports them.
 * The job and the trays are stored as JSON text: state_answer passes the job on as it stands,
 * while reported_trays rebuilds ReportedTray values. The keys written by stored_tray and those
 * read by reported_trays therefore have to stay the same.
 */
#include "core/printers/printer_state.h"

#include <SQLiteCpp/Statement.h>

#include <ctime>

#include "core/storage/data_dir.h"
#include "core/storage/write_transaction.h"

namespace trolvin {

namespace {

// Both readers fetch these columns by position, 0 for link to 4 for reported, so a change of order
// has to be made in them too.
constexpr char kSelectState[] = "SELECT link, message, since, job, reported FROM printer_state WHERE printer_id = ?1";
// In the CASE, link and message still mean the old row, so `since` survives a report that changes
// only job or trays. Message is compared with IS because two NULLs are not equal under =, and a
// link without a message would otherwise get a new `since` on each store.
constexpr char kUpsertState[] =
    "INSERT INTO printer_state (printer_id, link, message, since, job, reported) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
    "ON CONFLICT (printer_id) DO UPDATE SET link = ?2, message = ?3, job = ?5, reported = ?6, "
    "since = CASE WHEN link = ?2 AND message IS ?3 THEN since ELSE ?4 END";
constexpr char kSpoolOfTag[] = "SELECT spool_id FROM spool_tags WHERE tag = ?1";
// A spool sits in one slot at a time: where the tag says it is now.
constexpr char kUnloadSpool[] = "DELETE FROM printer_slots WHERE spool_id = ?1";
// OR REPLACE lets the reported spool push out a row that holds the same unique key, so no separate
// emptying of the slot is needed here.
constexpr char kLoadSlot[] = "INSERT OR REPLACE INTO printer_slots (printer_id, slot, spool_id) VALUES (?1, ?2, ?3)";

std::string utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    // The text takes 20 characters and a terminator, well within the buffer.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Slot and product are added for storage only. Answers use reported_answer without them, as the
// slot is already given by the entry around it.
OrderedJson stored_tray(const ReportedTray& tray) {
    OrderedJson out = reported_answer(tray);
    out["slot"] = tray.slot;
    out["product"] = tray.product;
    return out;
}

OrderedJson job_answer(const LiveJob& job) {
    OrderedJson out = OrderedJson::object();
    out["name"] = job.name;
    out["progress"] = job.progress;
    out["remaining_s"] = job.remaining_s ? OrderedJson(*job.remaining_s) : OrderedJson(nullptr);
    out["status"] = job.status;
    return out;
}

template <typename T>
std::optional<T> optional_member(const Json& object, const char* key) {
    // A missing key and a null both mean "not reported". A value of another type makes get throw.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return it->get<T>();
}

}  // namespace

// Serves both the stored form and the answer, so a key renamed here changes what reported_trays
// finds in rows written earlier.
OrderedJson reported_answer(const ReportedTray& tray) {
    OrderedJson out = OrderedJson::object();
    out["material"] = tray.material;
    out["color"] = tray.color;
    out["remain_percent"] = tray.remain_percent ? OrderedJson(*tray.remain_percent) : OrderedJson(nullptr);
    out["tag"] = tray.tag ? OrderedJson(*tray.tag) : OrderedJson(nullptr);
    return out;
}

Result<void> store_link_state(const AppContext& app, std::uint64_t printer_id, const LinkState& state) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db, LockWait::beside_long_writes);
        OrderedJson trays = OrderedJson::array();
        for (const ReportedTray& tray : state.trays) trays.push_back(stored_tray(tray));
        SQLite::Statement upsert(*db, kUpsertState);
        upsert.bind(1, static_cast<std::int64_t>(printer_id));
        upsert.bind(2, state.link);
        // A parameter left unbound is NULL in SQLite; that is how a missing message or job is
        // stored.
        if (state.message) upsert.bind(3, *state.message);
        upsert.bind(4, utc_now());
        if (state.job) upsert.bind(5, dump_json(job_answer(*state.job)));
        upsert.bind(6, dump_json(trays));
        upsert.exec();

        SQLite::Statement spool_of_tag(*db, kSpoolOfTag);
        SQLite::Statement unload(*db, kUnloadSpool);
        SQLite::Statement load(*db, kLoadSlot);
        for (const ReportedTray& tray : state.trays) {
            // Trays without a tag, or with a tag no spool has, leave printer_slots alone, so a
            // spool set by hand stays where it is.
            if (!tray.tag) continue;
            // SQLite takes new bindings only after a reset, and the statements are used again for
            // each tray.
            spool_of_tag.reset();
            spool_of_tag.bind(1, *tray.tag);
            if (!spool_of_tag.executeStep()) continue;
            const std::int64_t spool_id = spool_of_tag.getColumn(0).getInt64();
            // If spool 7 was in slot 0 and its tag now shows up in slot 2, the old row goes first
            // and slot 2 is filled after. This also takes it out of another printer.
            unload.reset();
            unload.bind(1, spool_id);
            unload.exec();
            load.reset();
            load.bind(1, static_cast<std::int64_t>(printer_id));
            load.bind(2, static_cast<std::int64_t>(tray.slot));
            load.bind(3, spool_id);
            load.exec();
        }
        transaction.commit();
        return {};
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

OrderedJson state_answer(SQLite::Database& db, std::int64_t printer_id) {
    OrderedJson out = OrderedJson::object();
    SQLite::Statement query(db, kSelectState);
    query.bind(1, printer_id);
    if (!query.executeStep()) {
        // The same four keys as for a stored row, so readers need no special case for a printer
        // that never had a link.
        out["link"] = link_status::kOff;
        out["message"] = nullptr;
        out["since"] = nullptr;
        out["job"] = nullptr;
        return out;
    }
    out["link"] = query.getColumn(0).getString();
    out["message"] = query.getColumn(1).isNull() ? OrderedJson(nullptr) : OrderedJson(query.getColumn(1).getString());
    out["since"] = query.getColumn(2).getString();
    // Written by this program from its own records; read back in the same order.
    out["job"] = query.getColumn(3).isNull() ? OrderedJson(nullptr)
                                             : OrderedJson::parse(query.getColumn(3).getString());
    return out;
}

std::vector<ReportedTray> reported_trays(SQLite::Database& db, std::int64_t printer_id) {
    std::vector<ReportedTray> trays;
    SQLite::Statement query(db, kSelectState);
    query.bind(1, printer_id);
    if (!query.executeStep()) return trays;
    // With exceptions switched off, broken text gives a discarded value, which is not an array and
    // so ends as an empty list.
    const Json stored = Json::parse(query.getColumn(4).getString(), nullptr, false);
    if (!stored.is_array()) return trays;
    for (const Json& item : stored) {
        ReportedTray tray;
        // The defaults cover missing keys only; a member of the wrong type still throws.
        tray.slot = item.value("slot", 0u);
        tray.material = item.value("material", "");
        tray.color = item.value("color", "");
        tray.remain_percent = optional_member<std::uint32_t>(item, "remain_percent");
        tray.tag = optional_member<std::string>(item, "tag");
        tray.product = item.value("product", "");
        trays.push_back(std::move(tray));
    }
    return trays;
}

}  // namespace trolvin

/*
 * Carries projects, prints and journal events between the database and the JSON of an inventory
 * document. For an export, write_document_lists() reads the tables and appends the three lists to
 * an open object. An import goes through decode(), which turns JSON into records and collects
 * faults, then plan(), which reports them and counts new and updated ids by queries alone, and
 * then write(), which stores the records. Each record keeps its position in its list, counted from
 * 1, so that a refusal can point at it.
 */
#include "core/transfer/document_lists.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "core/inventory/journal.h"
#include "core/exchange/record_csv.h"
#include "core/records/row_walk.h"
#include "core/storage/sqlite_binding.h"
#include "core/transfer/replace_row.h"
#include "core/usage/print_store.h"
#include "core/usage/project_store.h"

namespace trolvin {

namespace {

// A usage as the document carries it.
inline constexpr auto kListedUsageFields = record_fields<StoredUsage>(
    "a print's usage", field(&StoredUsage::spool_id, "spool_id", required_u64),
    field(&StoredUsage::grams, "grams", required_f64), field(&StoredUsage::material, "material", required_string),
    field(&StoredUsage::price_per_gram, "price_per_gram", optional_f64));

inline constexpr auto kPrintsById = table("prints", kPrintFields, {.order_by = "id", .stamped_on_update = {}});
// The second sort column keeps the usages of one print in the order of their ids, which becomes
// the order of its `usages` array.
inline constexpr auto kUsagesByPrint =
    table("print_usages", kStoredUsageFields, {.order_by = "print_id, id", .stamped_on_update = {}});
constexpr char kProjectExists[] = "SELECT 1 FROM projects WHERE id = ?1";
constexpr char kPrintExists[] = "SELECT 1 FROM prints WHERE id = ?1";
// Printers are not part of a document: a print from another file's printer
// keeps no id that could name another printer here.
constexpr char kForgetForeignPrinters[] =
    "UPDATE prints SET printer_id = NULL WHERE printer_id IS NOT NULL AND printer_id NOT IN (SELECT id FROM printers)";
constexpr char kEventExists[] = "SELECT 1 FROM journal_events WHERE id = ?1";
// A usage has no id in the document, so it cannot be matched with a stored one; write() clears a
// print's usages and inserts the document's.
constexpr char kDeleteUsagesOfPrint[] = "DELETE FROM print_usages WHERE print_id = ?1";

template <typename Keys>
bool is_known(const Keys& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Adds each key that is no column of `Fields` as "prefix.key", once however many records carry it:
// `colour` in fifty projects gives a single "projects.colour". A record that is not an object adds
// nothing.
template <const auto& Fields>
void note_unknown_keys(const Json& record, std::string_view prefix, std::vector<std::string>& unknown) {
    if (!record.is_object()) return;
    static constexpr auto kKeys = csv_columns<Fields>();
    for (const auto& [key, value] : record.items()) {
        if (is_known(kKeys, key)) continue;
        std::string named = fmt::format("{}.{}", prefix, key);
        if (!is_known(unknown, named)) unknown.push_back(std::move(named));
    }
}

// The record's id, which a document's list requires: a stored row id.
template <typename Record>
std::optional<std::int64_t> listed_id(std::size_t number, std::string_view list, const Record& record,
                                      std::vector<ImportRefusal>& refusals) {
    // An id of 0 is treated like a missing one.
    if (!record.id || *record.id == 0) {
        refusals.push_back({number, listed_key(list, "id"), "Pflichtfeld fehlt"});
        return std::nullopt;
    }
    // Records that get past this check have an id that to_row_id() accepts; plan() and write()
    // rely on it when they dereference its result unchecked.
    const auto row_id = to_row_id(*record.id);
    if (!row_id) refusals.push_back({number, listed_key(list, "id"), fmt::format("{} liegt außerhalb der möglichen IDs", *record.id)});
    return row_id;
}

void refuse_fault(std::size_t number, std::string_view list, const std::optional<RecordFault>& fault,
                  std::vector<ImportRefusal>& refusals) {
    if (fault) refusals.push_back({number, listed_key(list, fault->key), fmt::format("ungültiger Wert: {}", fault->reason)});
}

bool row_exists(SQLite::Statement& query, std::int64_t id) {
    query.bind(1, id);
    const bool found = query.executeStep();
    // SQLite refuses to bind a statement that is still in the middle of a run, so it is reset
    // before the next id.
    query.reset();
    return found;
}

// Ids of one list, each allowed once, with the record number that named it.
class IdsOfList {
public:
    IdsOfList(SQLite::Database& db, const char* exists_sql, std::string_view list) : exists_(db, exists_sql), list_(list) {}

    // Counts the record as new or updated, unless its id came earlier in the list.
    bool note(std::size_t number, std::int64_t id, ListCounts& counts, const DocumentLists::RefusalVisitor& refuse) {
        // emplace() leaves an existing entry alone, so a refusal names the first record with the
        // id. With id 7 at records 2, 5 and 9, both 5 and 9 are refused with a pointer to 2.
        const auto [earlier, first_time] = seen_.emplace(id, number);
        if (!first_time) {
            refuse({number, listed_key(list_, "id"), fmt::format("ID {} steht schon bei Datensatz {}", id, earlier->second)});
            return false;
        }
        // Only the database decides between new and updated; the conditional picks the counter
        // that is then raised.
        ++(row_exists(exists_, id) ? counts.updated : counts.new_records);
        return true;
    }

    // Whether the list itself brings this id, stored or not. plan() asks it for the projects that
    // prints refer to.
    bool named(std::int64_t id) const { return seen_.contains(id); }

private:
    SQLite::Statement exists_;
    std::string_view list_;
    std::map<std::int64_t, std::size_t> seen_;
};

// Every record of a list, each in place of the stored row of its id.
template <typename Update, typename Insert, typename Record>
void replace_rows(SQLite::Database& db, const std::vector<std::pair<std::size_t, Record>>& records) {
    // Both statements are prepared once and used again for each record of the list.
    SQLite::Statement update(db, Update::sql.c_str());
    SQLite::Statement insert(db, Insert::sql.c_str());
    for (const auto& [number, record] : records) replace_row<Update, Insert>(update, insert, record);
}

}  // namespace

// Streams the lists in a fixed order. Exceptions become an error result, and an early return can
// leave the writer inside an open array, so after an error its text is no whole document.
Result<void> write_document_lists(SQLite::Database& db, JsonTextWriter& out) {
    try {
        out.plain_key(kProjectsList);
        out.begin_array();
        for (const Project& project : stored_projects(db)) out.json_text(dump_json(to_answer(project)));
        out.end_array();

        // All usages are read in one pass and grouped by print, which spares a query for each
        // print.
        std::unordered_map<std::uint64_t, std::vector<StoredUsage>> usages;
        auto walked = for_each_row<SelectRows<kUsagesByPrint>, StoredUsage>(
            db, [&](const StoredUsage& usage) { usages[usage.print_id].push_back(usage); });
        if (!walked) return walked;
        out.plain_key(kPrintsList);
        out.begin_array();
        walked = for_each_row<SelectRows<kPrintsById>, Print>(db, [&](Print& print) {
            // The index operator creates an empty vector for a print without usages, so such a
            // print is written with an empty `usages` array.
            const std::vector<StoredUsage>& its = usages[*print.id];
            complete_from(print, its);
            OrderedJson answer = to_answer(print);
            OrderedJson listed = OrderedJson::array();
            for (const StoredUsage& usage : its) listed.push_back(record_answer<kListedUsageFields>(usage));
            // Sets the key whether or not the answer already has it: this form includes the
            // material and price per gram needed to restore the usage.
            answer["usages"] = std::move(listed);
            out.json_text(dump_json(answer));
        });
        if (!walked) return walked;
        out.end_array();

        out.plain_key(kJournalList);
        out.begin_array();
        walked = for_each_row<SelectJournalInOrder, JournalEvent>(
            db, [&](const JournalEvent& event) { write_record<kJournalFields>(out, event); });
        if (!walked) return walked;
        out.end_array();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

// Only a key that holds something other than a list fails the whole call. A faulty record is left
// out of its list and its refusal kept, so that one run can report faults from many records.
Result<DocumentLists> DocumentLists::decode(const Json& document, const OrderedJson* ordered_journal,
                                           std::vector<std::string>& unknown) {
    DocumentLists lists;
    auto& refusals = lists.refusals_;
    const auto walk = [&](std::string_view name, auto& into, auto decode_one) -> Result<void> {
        const auto found = document.find(name);
        // A missing list is no error: `present` stays false, and plan() gives no counts for it.
        if (found == document.end()) return {};
        if (!found->is_array()) return std::unexpected(fmt::format("Die Datei enthält unter „{}“ keine Liste", name));
        into.present = true;
        std::size_t number = 0;
        for (const Json& element : *found) {
            // Counted before decoding, so refused records keep their place: when record 2 is
            // refused, the next one is still number 3.
            ++number;
            if (auto record = decode_one(number, element)) into.records.emplace_back(number, std::move(*record));
        }
        return {};
    };

    auto projects = walk(kProjectsList, lists.projects_, [&](std::size_t number, const Json& sent) {
        note_unknown_keys<kProjectFields>(sent, kProjectsList, unknown);
        auto project = decode_listed_record<kProjectFields>(number, sent, kProjectsList, refusals);
        // The empty optional is spelled out with its type because all returns of a lambda must
        // deduce to the same one; std::nullopt would not.
        if (!project || !listed_id(number, kProjectsList, *project, refusals)) return std::optional<Project>();
        if (auto fault = project_fault(sent, *project)) {
            refuse_fault(number, kProjectsList, fault, refusals);
            return std::optional<Project>();
        }
        return project;
    });
    if (!projects) return std::unexpected(projects.error());

    auto prints = walk(kPrintsList, lists.prints_, [&](std::size_t number, const Json& sent) {
        note_unknown_keys<kPrintFields>(sent, kPrintsList, unknown);
        auto print = decode_listed_record<kPrintFields>(number, sent, kPrintsList, refusals);
        if (!print || !listed_id(number, kPrintsList, *print, refusals)) return std::optional<ListedPrint>();
        if (auto fault = print_fault(sent, *print)) {
            refuse_fault(number, kPrintsList, fault, refusals);
            return std::optional<ListedPrint>();
        }
        // Decoded as a print's, the usages are objects with spool and grams;
        // here they also give what they were recorded with.
        ListedPrint listed{std::move(*print), {}};
        for (const Json& item : sent.at("usages")) {
            // The longer prefix tells a usage's unknown key from a print's: "prints.usages.key"
            // against "prints.key".
            note_unknown_keys<kListedUsageFields>(item, "prints.usages", unknown);
            auto usage = decode_record<kListedUsageFields>(item);
            // One bad usage refuses the whole print, so a print is not stored with only part of
            // its consumption.
            if (!usage) {
                refusals.push_back({number, listed_key(kPrintsList, "usages"),
                                    fmt::format("ungültiger Wert: {} in `usages`", usage.error())});
                return std::optional<ListedPrint>();
            }
            // The document's usage names neither its print nor a time. Both are taken from the
            // enclosing print, so they agree with it when write() inserts the row.
            usage->print_id = *listed.print.id;
            usage->printed_at = listed.print.printed_at;
            listed.usages.push_back(std::move(*usage));
        }
        return std::optional<ListedPrint>(std::move(listed));
    });
    if (!prints) return std::unexpected(prints.error());

    auto journal = walk(kJournalList, lists.journal_, [&](std::size_t number, const Json& sent) {
        note_unknown_keys<kJournalFields>(sent, kJournalList, unknown);
        auto event = decode_listed_record<kJournalFields>(number, sent, kJournalList, refusals);
        if (!event || !listed_id(number, kJournalList, *event, refusals)) return std::optional<JournalEvent>();
        if (!is_known(kEventKinds, event->kind)) {
            refusals.push_back({number, listed_key(kJournalList, "kind"),
                                fmt::format("ungültiger Wert: „{}“ ist keine Art von Ereignis", event->kind)});
            return std::optional<JournalEvent>();
        }
        // Numbers start at 1 and array positions at 0, so record 1 reads element 0. This holds
        // only while `ordered_journal` is the same list as the one being walked.
        if (ordered_journal && sent.contains("details")) {
            event->details.text = dump_json(ordered_journal->at(number - 1).at("details"));
        }
        return event;
    });
    if (!journal) return std::unexpected(journal.error());
    return lists;
}

ListPlans DocumentLists::plan(SQLite::Database& db, const RefusalVisitor& refuse) const {
    // Faults found while decoding are reported first, before those that need the database.
    for (const ImportRefusal& refusal : refusals_) refuse(refusal);
    ListPlans plans;

    IdsOfList projects(db, kProjectExists, kProjectsList);
    // Created before the loop, which dereferences it; records exist only when the list is present.
    // An empty list in the file thus gives counts of 0, a missing list gives none.
    if (projects_.present) plans.projects.emplace();
    for (const auto& [number, project] : projects_.records) projects.note(number, *to_row_id(*project.id), *plans.projects, refuse);

    IdsOfList prints(db, kPrintExists, kPrintsList);
    SQLite::Statement project_stored(db, kProjectExists);
    if (prints_.present) plans.prints.emplace();
    for (const auto& [number, listed] : prints_.records) {
        bool sound = true;
        // A print may belong to no project. If it names one, the id has to come from the file or
        // the database: a new project 12 in the same file counts, although it is not stored yet. A
        // project refused at decoding is not among the named ids, so its prints are refused too
        // unless that id is stored. This is why the projects are noted before the prints.
        if (const auto& project_id = listed.print.project_id) {
            const auto row_id = to_row_id(*project_id);
            if (!row_id || !(projects.named(*row_id) || row_exists(project_stored, *row_id))) {
                refuse({number, listed_key(kPrintsList, "project_id"), project_not_found(*project_id)});
                sound = false;
            }
        }
        // A usage may name a spool that is nowhere: the database keeps the
        // prints of a deleted spool, with the material and price the usage
        // carries, and so does its document.
        if (sound) prints.note(number, *to_row_id(*listed.print.id), *plans.prints, refuse);
    }

    IdsOfList events(db, kEventExists, kJournalList);
    if (journal_.present) plans.journal.emplace();
    for (const auto& [number, event] : journal_.records) events.note(number, *to_row_id(*event.id), *plans.journal, refuse);
    return plans;
}

// Projects are stored before prints, so a print's project has its row by the time the print refers
// to it.
void DocumentLists::write(SQLite::Database& db) const {
    replace_rows<UpdateProject, InsertRow<kProjectTable, AllColumns>>(db, projects_.records);
    SQLite::Statement update(db, UpdatePrint::sql.c_str());
    SQLite::Statement insert(db, InsertRow<kPrintTable, AllColumns>::sql.c_str());
    SQLite::Statement remove_usages(db, kDeleteUsagesOfPrint);
    SQLite::Statement insert_usage(db, InsertStoredUsage::sql.c_str());
    for (const auto& [number, listed] : prints_.records) {
        replace_row<UpdatePrint, InsertRow<kPrintTable, AllColumns>>(update, insert, listed.print);
        // For a print that is new here the deletion simply matches no row.
        remove_usages.bind(1, *to_row_id(*listed.print.id));
        remove_usages.exec();
        remove_usages.reset();
        for (const StoredUsage& usage : listed.usages) {
            InsertStoredUsage::bind(insert_usage, usage);
            insert_usage.exec();
            insert_usage.reset();
        }
    }
    // The statement covers the whole table, so running it once after the last print is enough.
    if (!prints_.records.empty()) db.exec(kForgetForeignPrinters);
    replace_rows<UpdateRow<kJournalTable>, InsertRow<kJournalTable, AllColumns>>(db, journal_.records);
}

// The set holds a spool once, however many events the file has for it.
std::unordered_set<std::uint64_t> DocumentLists::journalled_spools() const {
    std::unordered_set<std::uint64_t> spools;
    for (const auto& [number, event] : journal_.records) spools.insert(event.spool_id);
    return spools;
}

}  // namespace trolvin

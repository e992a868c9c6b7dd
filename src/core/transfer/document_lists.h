#pragma once

#include <SQLiteCpp/Database.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/inventory/journal_record.h"
#include "core/json/json_strict.h"
#include "core/json/json_text_writer.h"
#include "core/support/result.h"
#include "core/transfer/import_refusal.h"
#include "core/usage/print_record.h"
#include "core/usage/project_record.h"

namespace trolvin {

// The inventory document's lists besides "spools" (spool_exchange_format.h),
// in this order: "projects" (by name, as get_projects answers them), "prints"
// (by id) and "journal" (by id), each record in its answer shape. A print's
// usages carry, besides spool and grams, the material and price per gram they
// were recorded with, so costs and statistics come back as they were.
inline constexpr std::string_view kProjectsList = "projects";
inline constexpr std::string_view kPrintsList = "prints";
inline constexpr std::string_view kJournalList = "journal";
inline constexpr std::array<std::string_view, 3> kDocumentLists = {kProjectsList, kPrintsList, kJournalList};

// Writes the three lists as keys of the open document object.
Result<void> write_document_lists(SQLite::Database& db, JsonTextWriter& out);

// What importing one list would do.
struct ListCounts {
    std::uint64_t new_records = 0;  // an id not stored
    std::uint64_t updated = 0;      // an id that is stored
};

struct ListPlans {
    std::optional<ListCounts> projects;  // none when the file lacks the list
    std::optional<ListCounts> prints;
    std::optional<ListCounts> journal;
};

// A print as the document carries it: the usages with what they were recorded with.
struct ListedPrint {
    Print print;
    std::vector<StoredUsage> usages;
};

// The lists of a document, decoded at opening. Every record needs its id and
// is stored with it, replacing a stored row of the same id; storing them
// changes no spool's weight and writes no journal event beyond the file's.
class DocumentLists {
public:
    using RefusalVisitor = std::function<void(ImportRefusal refusal)>;

    // Decodes the lists `document` holds; faults of records are kept for
    // plan(), keys no field claims are added to `unknown` ("prints.key").
    // `ordered_journal` is the document's journal with its keys in the file's
    // order, for the events' details, which are kept as they stand; without it
    // their keys come sorted.
    static Result<DocumentLists> decode(const Json& document, const OrderedJson* ordered_journal,
                                        std::vector<std::string>& unknown);

    // Every fault: those of decoding, an id given twice in a list, a print
    // whose project is neither in the file nor stored. (A usage's spool may be
    // nowhere: the prints of a deleted spool stay, and so do their usages.)
    ListPlans plan(SQLite::Database& db, const RefusalVisitor& refuse) const;

    // Stores every record; throws SQLite::Exception. Runs inside the import's transaction.
    void write(SQLite::Database& db) const;

    // The spools whose events the file's journal holds: their journal is the file's.
    std::unordered_set<std::uint64_t> journalled_spools() const;

private:
    template <typename Record>
    struct List {
        bool present = false;
        std::vector<std::pair<std::size_t, Record>> records;  // with their numbers in the list
    };
    List<Project> projects_;
    List<ListedPrint> prints_;
    List<JournalEvent> journal_;
    std::vector<ImportRefusal> refusals_;
};

}  // namespace trolvin

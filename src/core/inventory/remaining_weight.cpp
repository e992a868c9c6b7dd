/*
 * Changes the remaining weight of a spool, by weigh-in or by correction. Both paths check the
 * given number first, then hand change_remaining a function that works out the new weight from the
 * stored spool. Reading, storing and journaling share one transaction.
 */
#include "core/inventory/remaining_weight.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>

#include "core/inventory/grams.h"
#include "core/inventory/journal.h"
#include "core/storage/data_dir.h"
#include "core/storage/write_transaction.h"

namespace trolvin {

namespace {

// Sets the remaining weight of spool `id` to what `remaining` makes of the
// stored spool, and journals it as `kind`; all or nothing.
template <typename Remaining>
Result<Spool> change_remaining(const AppContext& app, std::uint64_t id, std::string_view kind, Remaining remaining) {
    // An id that does not fit a row id cannot belong to a stored spool, so it gets the same answer
    // as a missing one.
    const auto row_id = to_row_id(id);
    if (!row_id) return std::unexpected(spool_not_found(id));
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db, LockWait::beside_long_writes);
        auto spool = find_spool(*db, *row_id);
        if (!spool) return std::unexpected(spool_not_found(id));
        Result<double> weight = remaining(*spool);
        if (!weight) return std::unexpected(weight.error());
        store_remaining(*db, *row_id, *weight);
        // `spool` must still hold the old weight here, since the journal entry describes the step
        // from it: 500 g before and 320 g after is a change of -180 g. The new weight goes into
        // the answer only after the commit.
        append_weight_event(*db, *spool, kind, *weight);
        transaction.commit();
        spool->weight_remaining = *weight;
        return *spool;
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<void> check_range(double grams) {
    if (is_weight_in_range(grams)) return {};
    return std::unexpected(fmt::format("Gewicht {} liegt außerhalb des möglichen Bereichs", grams_text(grams)));
}

}  // namespace

void store_remaining(SQLite::Database& db, std::int64_t id, double grams) {
    SQLite::Statement update(db, kSetRemainingSql);
    update.bind(1, grams);
    update.bind(2, id);
    update.exec();
}

std::string grams_text(double grams) {
    std::string text = fmt::format("{}", grams);
    std::replace(text.begin(), text.end(), '.', ',');
    return text + " g";
}

Result<Spool> weigh_spool(const AppContext& app, std::uint64_t id, double gross) {
    if (auto in_range = check_range(gross); !in_range) return std::unexpected(in_range.error());
    return change_remaining(app, id, event_kind::kWeighed, [gross](const Spool& spool) -> Result<double> {
        // Equal weights pass and leave a remaining weight of 0.
        if (gross < spool.weight_empty) {
            return std::unexpected(fmt::format("Bruttogewicht {} liegt unter dem Leergewicht {}", grams_text(gross),
                                               grams_text(spool.weight_empty)));
        }
        if (auto in_range = check_range(spool.weight_empty); !in_range) return std::unexpected(in_range.error());
        // Worked out in micrograms: 1200.5 g gross on a 250 g empty spool gives 950,500,000 µg,
        // stored as 950.5 g.
        return to_grams(to_micrograms(gross) - to_micrograms(spool.weight_empty));
    });
}

Result<Spool> set_remaining(const AppContext& app, std::uint64_t id, double grams) {
    if (auto in_range = check_range(grams); !in_range) return std::unexpected(in_range.error());
    if (grams < 0) return std::unexpected(fmt::format("Der Rest {} darf nicht negativ sein", grams_text(grams)));
    return change_remaining(app, id, event_kind::kCorrected, [grams](const Spool&) -> Result<double> { return grams; });
}

}  // namespace trolvin

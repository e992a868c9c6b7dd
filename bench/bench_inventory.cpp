/*
 * Keeps one seeded data directory per spool count in a static map, so callers asking for the same
 * count share one database.
 */
#include "bench_inventory.h"

#include <map>
#include <memory>

#include "spool_seeding.h"

namespace trolvin::bench {

BenchAppContext& inventory_of(int spools) {
    static std::map<int, std::unique_ptr<BenchAppContext>> inventories;
    auto& slot = inventories[spools];
    if (!slot) {
        slot = std::make_unique<BenchAppContext>();
        initialise_database(*slot);
        seed_spools(slot->db_path(), spools);
    }
    return *slot;
}

}  // namespace trolvin::bench

#include "core/inventory/spool_groups_cache.h"

#include <mutex>
#include <utility>

namespace trolvin {

namespace {

// One entry: the page asks about one table at a time, and a second entry
// would only hold memory until the next change.
struct Kept {
    std::mutex mutex;
    SpoolGroupsQuestion question;
    std::shared_ptr<const SpoolGroups> groups;
};

Kept& kept() {
    static Kept instance;
    return instance;
}

}  // namespace

std::shared_ptr<const SpoolGroups> kept_spool_groups(const SpoolGroupsQuestion& question) {
    Kept& entry = kept();
    const std::lock_guard lock(entry.mutex);
    return entry.groups != nullptr && entry.question == question ? entry.groups : nullptr;
}

void keep_spool_groups(SpoolGroupsQuestion question, std::shared_ptr<const SpoolGroups> groups) {
    Kept& entry = kept();
    const std::lock_guard lock(entry.mutex);
    entry.question = std::move(question);
    entry.groups = std::move(groups);
}

void forget_spool_groups() {
    Kept& entry = kept();
    const std::lock_guard lock(entry.mutex);
    entry.groups.reset();
}

}  // namespace trolvin

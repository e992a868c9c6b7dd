#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace trolvin {

// The groups of the material table, one row per filament (or per place) in
// the table's order, as one question found them. Sorting and grouping every spool takes
// half a second at 100,000 spools, while the page asks again at every scroll
// and opened group; the window's process keeps the last groups until the
// database changes or the sort or filter does.
struct SpoolGroup {
    std::string key;
    std::uint64_t members = 0;
    std::string text;  // the "group" object of its row, as JSON text
};

struct SpoolGroups {
    std::int64_t members = 0;  // the spools the filter keeps
    std::vector<SpoolGroup> groups;
};

// What the groups were found for: the database file, its change token (read
// while the reading transaction held its lock), the sort, the filter with its
// place, and what the groups gather.
struct SpoolGroupsQuestion {
    std::string database;
    std::string change_token;
    std::string sort_key;
    bool descending = false;
    std::string filter;
    std::string place;
    bool by_place = false;

    bool operator==(const SpoolGroupsQuestion&) const = default;
};

// The groups kept for exactly this question, or null.
std::shared_ptr<const SpoolGroups> kept_spool_groups(const SpoolGroupsQuestion& question);
void keep_spool_groups(SpoolGroupsQuestion question, std::shared_ptr<const SpoolGroups> groups);
// Drops what is kept, so the next question reads the database again.
void forget_spool_groups();

}  // namespace trolvin

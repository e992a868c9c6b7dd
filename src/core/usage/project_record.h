/*
 * Describes a project by a single field list, from which the JSON decoding, the JSON answers and
 * the table's insert, update and delete statements are built. The prints, grams and cost of a
 * project are filled by subqueries over its prints when it is read from the database.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_fields.h"
#include "core/records/record_fields.h"
#include "core/records/record_table.h"
#include "core/support/result.h"

namespace trolvin {

// A project groups prints; its prints, grams and cost are worked out from
// them (`cost` null unless every usage's price per gram was known).
struct Project {
    // Empty or 0 marks a project that is not stored yet: save_project inserts it, while another id
    // updates that row.
    std::optional<std::uint64_t> id;
    std::string name;
    std::string notes;
    std::int64_t prints = 0;
    double grams = 0;
    std::optional<double> cost;

    bool operator==(const Project&) const = default;
};

inline constexpr auto kProjectFields = record_fields<Project>(
    "struct Project",
    row_id(&Project::id, "id"),
    field(&Project::name, "name", required_string),
    field(&Project::notes, "notes", string_or_empty),
    field(&Project::prints, "prints", required_i64).computed(),
    field(&Project::grams, "grams", required_f64).computed(),
    field(&Project::cost, "cost", optional_f64).computed());

inline constexpr auto kProjectTable = table("projects", kProjectFields, {.order_by = "", .stamped_on_update = "updated_at"});

using InsertProject = InsertRow<kProjectTable>;
using UpdateProject = UpdateRow<kProjectTable>;
using DeleteProject = DeleteRow<kProjectTable>;

Result<Project> required_project(const Json& object, std::string_view key);
OrderedJson to_answer(const Project& project);
OrderedJson to_answer(const std::vector<Project>& projects);

}  // namespace trolvin

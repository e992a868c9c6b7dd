#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/support/app_context.h"
#include "core/support/result.h"
#include "core/usage/project_record.h"

namespace trolvin {

// Every project with its prints, grams and cost, by name.
Result<std::vector<Project>> get_projects(const AppContext& app);
// Creates or renames: the stored project.
Result<Project> save_project(const AppContext& app, const Project& project);
// Its prints stay, without a project.
Result<void> delete_project(const AppContext& app, std::uint64_t id);

// Every project in an open connection, as get_projects answers them; throws
// SQLite::Exception like the statements around it.
std::vector<Project> stored_projects(SQLite::Database& db);
// A project decoded from `sent` whose name is blank.
std::optional<RecordFault> project_fault(const Json& sent, const Project& project);

// "Projekt 2 nicht gefunden"
std::string project_not_found(std::uint64_t id);

}  // namespace trolvin

#pragma once

#include <cstdint>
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

// "Projekt 2 nicht gefunden"
std::string project_not_found(std::uint64_t id);

}  // namespace trolvin

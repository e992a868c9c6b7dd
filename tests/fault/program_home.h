#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/fault_test_support.h"
#include "core/json/json_strict.h"
#include "testing/test_support.h"

namespace trolvin::testing {

// Where an earlier version's database lies for a run of the program.
enum class RoamingLayout {
    none,         // no roaming database at all
    older_copy,   // an older copy of the database in a roaming folder of its own
    same_folder,  // XDG_CONFIG_HOME = XDG_DATA_HOME: the roaming database is the local one
};

std::string layout_name(RoamingLayout layout);

// A home of its own for the program, with the local and roaming folders inside.
class ProgramHome {
public:
    explicit ProgramHome(RoamingLayout layout = RoamingLayout::none) : layout_(layout) {}

    std::filesystem::path data_dir() const { return root_.path() / "local" / "Trolvin"; }
    std::filesystem::path db_path() const { return data_dir() / "trolvin.db"; }
    std::filesystem::path error_log() const { return root_.path() / "stderr.txt"; }

    // With `older_copy`, puts `database` into the roaming folder as an earlier
    // version would have left it; the other layouts have no place for one.
    void leave_roaming_copy(const std::filesystem::path& database) const;

    // With `diagnostics_into_output` the start-up's lines can be followed as they come.
    std::expected<ChildProcess, std::string> start(const std::string& command, const std::string& args,
                                                   bool diagnostics_into_output = false,
                                                   const std::filesystem::path& error_file = {}) const;

    // HOME and the XDG folders that point the program at this home.
    std::vector<std::string> environment() const;

    // Runs to the end; the answer on success.
    std::expected<Json, std::string> run(const std::string& command, const std::string& args = "{}") const;

private:
    std::filesystem::path roaming_home() const;

    RoamingLayout layout_;
    TempDir root_;
};

// Reads the program's lines until `line`; false when the output ends first.
bool wait_for_line(ChildProcess& child, std::string_view line);

// A single value read on a connection of its own.
std::int64_t query_int(const std::filesystem::path& db_file, const std::string& sql);

}  // namespace trolvin::testing

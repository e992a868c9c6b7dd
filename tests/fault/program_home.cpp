/*
 * Runs the real program as a child process inside a temporary home, with its data and config
 * folders placed below one root through the environment. start() hands over the running child,
 * while run() goes on to collect the output, check the exit and parse the JSON. The free functions
 * follow a child's lines and read one number from a database.
 */
#include "program_home.h"

#include <SQLiteCpp/Database.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace trolvin::testing {

std::string layout_name(RoamingLayout layout) {
    switch (layout) {
        case RoamingLayout::none: return "NoRoamingDatabase";
        case RoamingLayout::older_copy: return "OlderRoamingCopy";
        case RoamingLayout::same_folder: return "RoamingIsLocal";
    }
    return "";
}

fs::path ProgramHome::roaming_home() const {
    return layout_ == RoamingLayout::same_folder ? root_.path() / "local" : root_.path() / "roaming";
}

void ProgramHome::leave_roaming_copy(const fs::path& database) const {
    if (layout_ != RoamingLayout::older_copy) return;
    const fs::path roaming = roaming_home() / "Trolvin" / "trolvin.db";
    fs::create_directories(roaming.parent_path());
    fs::copy_file(database, roaming, fs::copy_options::overwrite_existing);
}

std::expected<ChildProcess, std::string> ProgramHome::start(const std::string& command, const std::string& args,
                                                            bool diagnostics_into_output,
                                                            const fs::path& error_file) const {
    return ChildProcess::spawn({TROLVIN_BINARY, "call", command, args}, environment(),
                               error_file.empty() ? error_log() : error_file, diagnostics_into_output);
}

std::vector<std::string> ProgramHome::environment() const {
    return {"HOME=" + root_.path().string(), "XDG_DATA_HOME=" + (root_.path() / "local").string(),
            "XDG_CONFIG_HOME=" + roaming_home().string()};
}

std::expected<Json, std::string> ProgramHome::run(const std::string& command, const std::string& args) const {
    auto child = start(command, args);
    if (!child) return std::unexpected(child.error());
    // The output is drained before the wait: a child with a long answer could otherwise block on a
    // full pipe while this side waits for its end.
    const std::string out = child->read_output();
    const int status = child->wait();
    // The message carries the raw wait status, so on Linux exit code 1 reads 256 and a SIGKILL
    // reads 9.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::unexpected("status " + std::to_string(status) + ": " + read_file(error_log()));
    }
    auto answer = parse_json_strict(out);
    if (!answer) return std::unexpected("answer is no JSON: " + out);
    return *answer;
}

// An empty string means the end of the output; a blank line still carries its newline, and so must
// `line`. Lines read on the way are used up, the rest stays for read_output().
bool wait_for_line(ChildProcess& child, std::string_view line) {
    for (std::string got = child.read_line(); !got.empty(); got = child.read_line()) {
        if (got == line) return true;
    }
    return false;
}

std::int64_t query_int(const fs::path& db_file, const std::string& sql) {
    SQLite::Database db(db_file.string(), SQLite::OPEN_READONLY);
    return db.execAndGet(sql).getInt64();
}

}  // namespace trolvin::testing

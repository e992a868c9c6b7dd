// dispatch with arbitrary command names and argument JSON on a data directory
// of the fuzzer's own. One input is a short session: one call per line,
// "COMMAND<TAB>ARGS_JSON" (no tab: no arguments). Each input starts from the
// database as the start-up left it, so a fault found reproduces on its own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "core/bridge/command_table.h"
#include "core/json/json_strict.h"
#include "core/storage/init_database.h"
#include "core/support/app_context.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxCallsPerInput = 8;

class FuzzAppContext : public trolvin::AppContext {
public:
    explicit FuzzAppContext(fs::path root) : root_(std::move(root)) {}
    std::expected<fs::path, std::string> local_app_data_dir() const override { return root_ / "local"; }
    std::expected<fs::path, std::string> roaming_app_data_dir() const override { return root_ / "roaming"; }
    void show_message_blocking(std::string_view, std::string_view, trolvin::DialogKind) override {}

    fs::path data_dir() const { return root_ / "local" / "Trolvin"; }

private:
    fs::path root_;
};

FuzzAppContext* app = nullptr;
fs::path pristine_db;

[[noreturn]] void fail(std::string_view what) {
    std::fprintf(stderr, "dispatch fuzzer: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

void remove_tree(const fs::path& dir) {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

void cleanup_root() {
    if (app != nullptr) remove_tree(app->data_dir().parent_path().parent_path());
}

// Back to the freshly initialised database; everything else the commands wrote goes.
// SQLite's file change counter (header offset 24), bumped by every commit that
// changes the file.
std::string change_counter() {
    std::ifstream db(app->data_dir() / "trolvin.db", std::ios::binary);
    std::string header(28, '\0');
    db.read(header.data(), static_cast<std::streamsize>(header.size()));
    return header.substr(24);
}

void restore_data_dir() {
    const fs::path data_dir = app->data_dir();
    for (const auto& entry : fs::directory_iterator(data_dir)) {
        if (entry.path().filename() != "trolvin.db") remove_tree(entry.path());
    }
    fs::copy_file(pristine_db, data_dir / "trolvin.db", fs::copy_options::overwrite_existing);
}

// The exports write wherever their path points, and the fuzzer may run with
// rights over the whole machine: a relative path without ".." is put below
// the data directory, which is emptied after every input; any other is not
// run. The import is confined the same way, so that it reads what an export
// of the same input wrote. Answers the arguments to run with, or none.
bool takes_a_file(std::string_view command) {
    return command == "export_spools" || command == "export_prints" || command == "export_journal" ||
           command == "import_spools";
}

std::optional<std::string> confined_file_args(std::string_view command, std::string_view args) {
    if (!takes_a_file(command)) return std::string(args);
    auto parsed = trolvin::parse_json_strict(args);
    if (!parsed || !parsed->is_object()) return std::string(args);
    const auto path = parsed->find("path");
    if (path == parsed->end() || !path->is_string()) return std::string(args);
    const fs::path target(path->get<std::string>());
    if (target.is_absolute()) return std::nullopt;
    for (const fs::path& part : target) {
        if (part == "..") return std::nullopt;
    }
    *path = (app->data_dir() / target).string();
    return parsed->dump();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string root_template = (fs::temp_directory_path() / "trolvin-fuzz-XXXXXX").string();
    if (::mkdtemp(root_template.data()) == nullptr) fail("no temporary folder");
    app = new FuzzAppContext(root_template);
    std::atexit(cleanup_root);
    // The printer commands reach no desktop service from here: secrets go to
    // the data directory's file, and no user unit is ever switched.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/trolvin-fuzz-bus", 1);
    ::setenv("TROLVIN_SYSTEMCTL", "false", 1);

    // The diagnostic lines would drown the fuzzer's own report on stderr.
    std::fflush(stdout);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) fail("stdout cannot be silenced");

    if (auto initialised = trolvin::init_database(*app); !initialised) fail(initialised.error());
    pristine_db = app->data_dir().parent_path().parent_path() / "pristine.db";
    fs::copy_file(app->data_dir() / "trolvin.db", pristine_db);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    restore_data_dir();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int call = 0; call < kMaxCallsPerInput && !input.empty(); ++call) {
        const std::size_t line_end = input.find('\n');
        std::string_view line = input.substr(0, line_end);
        input = line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);

        const std::size_t tab = line.find('\t');
        const std::string_view command = line.substr(0, tab);
        const std::string_view args = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);

        const auto confined = confined_file_args(command, args);
        if (!confined) continue;
        const std::string counter_before = change_counter();
        auto answer = trolvin::dispatch(command, *confined, *app);
        if (answer) {
            // An answer is always one JSON document.
            if (!trolvin::parse_json_strict(*answer)) fail("answer is not JSON: " + *answer);
        } else if (answer.error().empty()) {
            fail("failure without an error text");
        } else if ((answer.error().starts_with("invalid args") || answer.error().starts_with("command `")) &&
                   change_counter() != counter_before) {
            // An unknown command or arguments that do not decode write nothing.
            fail("the database changed on refused arguments: " + answer.error());
        }
    }
    return 0;
}

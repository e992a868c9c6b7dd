/*
 * Gives tests throwaway folders, an application context that lives in one of them, whole-file
 * reading and writing, peak-memory readings and a SQLite database whose content sits in its
 * write-ahead log. The context owns its folder, so what is stored below it goes when the context
 * object does. The memory helpers work as a pair: reset the peak, run the code to be measured,
 * then read the peak again and subtract.
 */
#include "testing/test_support.h"

#include <sqlite3.h>

#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace trolvin::testing {

TempDir::TempDir() {
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    // create_directory answers false for a folder that already exists, so a clash with a parallel
    // test draws another number. Other errors throw and end the loop.
    for (;;) {
        fs::path candidate = base / ("trolvin-test-" + std::to_string(random()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    // With an error_code neither call throws on a file system error, which would end the process
    // from inside a destructor.
    std::error_code ignored;
    // Tests may have taken permissions away to provoke failures.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::expected<fs::path, std::string> TestAppContext::local_app_data_dir() const {
    if (!local_error.empty()) return std::unexpected(local_error);
    return local_dir();
}

std::expected<fs::path, std::string> TestAppContext::roaming_app_data_dir() const {
    if (!roaming_error.empty()) return std::unexpected(roaming_error);
    return roaming_dir();
}

void TestAppContext::show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) {
    dialogs.push_back(RecordedDialog{std::string(title), std::string(text), kind});
}

std::size_t peak_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // VmHWM is the kernel's high-water mark in kB. substr(6) drops the label, and stoul skips
        // the blanks and stops before the unit.
        if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6));
    }
    // Reached where /proc is not there or has no such line.
    return 0;
}

std::size_t reset_peak_kib() {
    // The temporary stream is flushed and closed at the end of this statement, so the reset has
    // happened before the peak is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    return peak_kib();
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const fs::path& file, std::string_view content) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

void write_wal_only_database(const fs::path& file, const std::string& sql) {
    fs::create_directories(file.parent_path());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &raw), SQLITE_OK);
    // Without automatic checkpoints a large `sql` cannot push its pages into the main file while
    // it runs.
    EXPECT_EQ(sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    // The last connection to close normally checkpoints and removes the -wal file, so this has to
    // be set before sqlite3_close.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(raw);
}

}  // namespace trolvin::testing

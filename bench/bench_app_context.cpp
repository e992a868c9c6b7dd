/*
 * Gives a benchmark throwaway data folders and runs the program's start-up on them. The
 * constructor makes the folder tree, initialise_database works inside it, and the destructor
 * deletes it with everything in it, ignoring errors.
 */
#include "bench_app_context.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/storage/init_database.h"

namespace fs = std::filesystem;

namespace trolvin::bench {

BenchAppContext::BenchAppContext() {
    // mkdtemp replaces the six X characters in place, so it needs this writable string, which
    // afterwards holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "trolvin-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    root_ = pattern;
    fs::create_directories(root_ / "local");
    fs::create_directories(root_ / "roaming");
}

BenchAppContext::~BenchAppContext() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::expected<fs::path, std::string> BenchAppContext::local_app_data_dir() const { return root_ / "local"; }

std::expected<fs::path, std::string> BenchAppContext::roaming_app_data_dir() const { return root_ / "roaming"; }

void BenchAppContext::show_message_blocking(std::string_view, std::string_view, DialogKind) { ++dialogs_shown_; }

void initialise_database(BenchAppContext& app) {
    // Flushed before the switch, or text already buffered would end up in /dev/null.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    if (saved >= 0 && null_fd >= 0) ::dup2(null_fd, STDOUT_FILENO);
    auto initialised = init_database(app);
    // Flushed while standard output still points at /dev/null; otherwise buffered progress lines
    // would appear after it is restored.
    std::fflush(stdout);
    if (saved >= 0) {
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
    }
    if (null_fd >= 0) ::close(null_fd);
    if (!initialised) {
        std::fprintf(stderr, "start-up failed: %s\n", initialised.error().c_str());
        std::exit(1);
    }
}

}  // namespace trolvin::bench

#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "core/support/app_context.h"

namespace trolvin::testing {

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct RecordedDialog {
    std::string title;
    std::string text;
    DialogKind kind;
};

// The application handle for tests: its local and roaming folders live in a
// temporary folder, and dialogs are recorded instead of shown.
class TestAppContext : public AppContext {
public:
    std::expected<std::filesystem::path, std::string> local_app_data_dir() const override;
    std::expected<std::filesystem::path, std::string> roaming_app_data_dir() const override;
    void show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) override;

    std::filesystem::path local_dir() const { return root_.path() / "local"; }
    std::filesystem::path roaming_dir() const { return root_.path() / "roaming"; }
    std::filesystem::path data_dir() const { return local_dir() / "Trolvin"; }
    std::filesystem::path db_path() const { return data_dir() / "trolvin.db"; }

    std::vector<RecordedDialog> dialogs;
    // Set to make the platform fail to report a folder.
    std::string local_error;
    std::string roaming_error;

private:
    TempDir root_;
};

// Runs fn and returns what it wrote to standard output and standard error.
struct CapturedOutput {
    std::string out;
    std::string err;
};
template <typename Fn>
CapturedOutput capture_output(Fn&& fn) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    fn();
    CapturedOutput captured;
    captured.out = ::testing::internal::GetCapturedStdout();
    captured.err = ::testing::internal::GetCapturedStderr();
    return captured;
}

// Peak resident memory of this process in KiB: reset to the present first
// (Linux: clear_refs 5), then read.
std::size_t reset_peak_kib();
std::size_t peak_kib();

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, std::string_view content);

// A database in WAL mode made by `sql`, closed without a checkpoint: what `sql`
// wrote lives only in the -wal file beside it.
void write_wal_only_database(const std::filesystem::path& file, const std::string& sql);

}  // namespace trolvin::testing

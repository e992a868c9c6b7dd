#pragma once

#include <filesystem>
#include <string>

#include "core/support/app_context.h"

namespace trolvin::bench {

// The application handle of a benchmark: its local and roaming folders live in
// a fresh temporary folder that is removed with the handle; dialogs are only
// counted, since nobody is there to close them.
class BenchAppContext : public AppContext {
public:
    BenchAppContext();
    ~BenchAppContext() override;
    BenchAppContext(const BenchAppContext&) = delete;
    BenchAppContext& operator=(const BenchAppContext&) = delete;

    std::expected<std::filesystem::path, std::string> local_app_data_dir() const override;
    std::expected<std::filesystem::path, std::string> roaming_app_data_dir() const override;
    void show_message_blocking(std::string_view title, std::string_view text, DialogKind kind) override;

    std::filesystem::path db_path() const { return root_ / "local" / "Trolvin" / "trolvin.db"; }
    int dialogs_shown() const { return dialogs_shown_; }

private:
    std::filesystem::path root_;
    int dialogs_shown_ = 0;
};

// Runs the start-up initialisation on the handle's data directory, with its
// progress lines kept off standard output (the benchmark's report goes there).
// Aborts the benchmark run when the start-up fails.
void initialise_database(BenchAppContext& app);

}  // namespace trolvin::bench

// Another process swaps a folder of the data directory for a link that points
// outside while the page writes: not one write may land outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "core/bridge/page_files.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

// Exchanges `sub` (a real folder) and `swap` (a link to `outside`) again and again.
class FolderSwapper {
public:
    FolderSwapper(const fs::path& data_dir, const fs::path& outside) {
        fs::create_directories(data_dir / "sub");
        fs::create_directory_symlink(outside, data_dir / "swap");
        thread_ = std::thread([this, data_dir] {
            const std::string a = (data_dir / "sub").string();
            const std::string b = (data_dir / "swap").string();
            while (!stop_) {
                if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++swaps_;
            }
        });
        while (swaps_ == 0) std::this_thread::yield();
    }
    ~FolderSwapper() {
        stop_ = true;
        thread_.join();
    }
    int swaps() const { return swaps_; }

private:
    std::atomic<bool> stop_ = false;
    std::atomic<int> swaps_ = 0;
    std::thread thread_;
};

TEST(FaultPageRaceTest, PageWritesNeverLandOutsideWhileAFolderIsSwappedForALink) {
    TestAppContext app;
    TempDir outside;
    fs::create_directories(app.data_dir());
    {
        FolderSwapper swapper(app.data_dir(), outside.path());
        for (int i = 0; i < 20000; ++i) {
            (void)page_write_text(app, kPageBaseDirectory, "sub/notiz.txt", "x");
        }
        EXPECT_GT(swapper.swaps(), 1) << "the folder was not swapped while the page wrote";
    }
    EXPECT_TRUE(fs::is_empty(outside.path())) << "a page write landed outside the data directory";
}

}  // namespace
}  // namespace trolvin::testing

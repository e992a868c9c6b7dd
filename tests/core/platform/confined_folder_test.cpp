/*
 * Checks that ConfinedFolder reads, writes and looks up files below one folder and refuses paths
 * that lead out of it, pass through a symbolic link or end at something other than a regular file.
 * The fixture makes two separate temporary folders: the confined one and an outside one with a
 * single known file. Tests that try to get out finish by checking that the outside folder still
 * holds just that file with its old text. Both ways of resolving a path must give the same results
 * and the same error codes.
 */
#include "platform/confined_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "platform/regular_file.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;

namespace trolvin::platform {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;
using Resolution = ConfinedFolder::Resolution;

// Every test runs with the kernel's one-step resolution and with the walk
// that stands in for it where the kernel lacks it.
class ConfinedFolderTest : public ::testing::TestWithParam<Resolution> {
protected:
    void SetUp() override {
        fs::create_directories(inside.path() / "sub");
        write_file(outside.path() / "secret.txt", "geheim");
    }

    ConfinedFolder open() {
        auto folder = ConfinedFolder::open(inside.path(), GetParam());
        EXPECT_TRUE(folder) << folder.error().message();
        return std::move(*folder);
    }

    // The count finds a file created outside, such as neu.txt through the dangling link; the text
    // finds an overwritten one.
    void expect_outside_untouched() {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::recursive_directory_iterator(outside.path())) entries.push_back(entry.path());
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(read_file(outside.path() / "secret.txt"), "geheim");
    }

    TempDir inside;
    TempDir outside;
};

INSTANTIATE_TEST_SUITE_P(Resolutions, ConfinedFolderTest,
                         ::testing::Values(Resolution::kernel_when_available, Resolution::component_walk),
                         [](const auto& info) {
                             // GoogleTest puts this into the test's name, which may hold only
                             // letters, digits and underscores.
                             return info.param == Resolution::component_walk ? "ComponentWalk" : "Kernel";
                         });

TEST_P(ConfinedFolderTest, WritesReplaceWholeFilesAndLeaveNoTemporaryFile) {
    ConfinedFolder folder = open();
    // Longer than the second text, so an overwrite in place that did not shorten the file would
    // leave a visible rest.
    ASSERT_TRUE(folder.write_text("sub/a.json", "erste Fassung, etwas länger"));
    ASSERT_TRUE(folder.write_text("sub/a.json", "zweite"));
    auto text = folder.read_text("sub/a.json");
    ASSERT_TRUE(text) << text.error().message();
    EXPECT_EQ(*text, "zweite");
    // Each fallback is the opposite of the expected value, so an error fails the check and does
    // not pass for an answer. A missing parent folder is a plain "no" as well.
    EXPECT_EQ(folder.exists("sub/a.json").value_or(false), true);
    EXPECT_EQ(folder.exists("sub/b.json").value_or(true), false);
    EXPECT_EQ(folder.exists("fehlt/b.json").value_or(true), false);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(inside.path() / "sub")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"a.json"});
}

TEST_P(ConfinedFolderTest, RefusesWhatLeavesTheFolderOrIsNoRegularFile) {
    fs::create_directory_symlink(outside.path(), inside.path() / "raus");
    fs::create_symlink(outside.path() / "secret.txt", inside.path() / "link.txt");
    // Its target does not exist, so a write that followed the link would create the file outside.
    fs::create_symlink(outside.path() / "neu.txt", inside.path() / "dangling.txt");
    fs::create_directory_symlink(inside.path() / "sub", inside.path() / "verweis");
    // Opening a FIFO for reading normally waits for a writer, so the refusal has to come without
    // such a wait or the test would hang.
    ASSERT_EQ(::mkfifo((inside.path() / "pipe").c_str(), 0600), 0);
    ConfinedFolder folder = open();

    // The codes of Linux's openat2 for a forbidden link and for leaving the starting folder; the
    // walk has to report the same ones.
    const auto link = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    const auto leaves = std::make_error_code(std::errc::cross_device_link);
    struct Case {
        const char* path;
        std::error_code read, write;
    };
    const Case cases[] = {
        {"raus/secret.txt", link, link},
        {"raus/neu.txt", link, link},
        {"link.txt", link, link},
        {"dangling.txt", link, link},
        {"verweis/a.json", link, link},  // a link that stays inside is not followed either
        {"../secret.txt", leaves, leaves},
        {"sub/../../secret.txt", leaves, leaves},
        {"/etc/hostname", leaves, leaves},
        {"pipe", not_a_regular_file(), not_a_regular_file()},
        {"sub", std::make_error_code(std::errc::is_a_directory), std::make_error_code(std::errc::is_a_directory)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto read = folder.read_text(c.path);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.read) << read.error().message();
        auto written = folder.write_text(c.path, "x");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error(), c.write) << written.error().message();
    }
    // A link is an error here, not a "does not exist", so a caller cannot take the name for free.
    auto linked = folder.exists("link.txt");
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error(), link);
    expect_outside_untouched();
    // Replacing the name by a rename would have turned the pipe into a regular file.
    EXPECT_TRUE(fs::is_fifo(inside.path() / "pipe"));
    // Neither the write through "verweis" nor a temporary file of a refused write may remain here.
    EXPECT_TRUE(fs::is_empty(inside.path() / "sub"));
}

TEST_P(ConfinedFolderTest, AFolderSwappedForALinkNeverLeadsOutside) {
    // Opened before the swapping starts; the calls below resolve their paths anew while the names
    // change.
    ConfinedFolder folder = open();
    fs::create_directory_symlink(outside.path(), inside.path() / "swap");
    std::atomic<bool> stop = false;
    // RENAME_EXCHANGE swaps the two names in one step, so both exist at all times and "sub" is in
    // turn the real folder and the link to the outside.
    std::thread swapper([&] {
        const std::string a = (inside.path() / "sub").string();
        const std::string b = (inside.path() / "swap").string();
        while (!stop) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
    });
    int written = 0;
    for (int i = 0; i < 20000; ++i) {
        // A refusal while "sub" is the link is expected, so failures are not counted as errors.
        if (folder.write_text("sub/notiz.txt", "x")) ++written;
        // The real folder holds no secret.txt, so a successful read can only have come through the
        // link.
        if (auto text = folder.read_text("swap/secret.txt")) ADD_FAILURE() << "read outside: " << *text;
    }
    // Set before the join, since the thread's loop ends only on this flag, and joined before the
    // checks so that they look at folders at rest.
    stop = true;
    swapper.join();
    // Without this the test would also pass if each write were refused.
    EXPECT_GT(written, 0) << "no write went through while the folder was in place";
    expect_outside_untouched();
}

}  // namespace
}  // namespace trolvin::platform

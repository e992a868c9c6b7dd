/*
 * Checks the file operations offered to the page: exists, read, write and mkdir, each given a base
 * name and a path. The page may reach the data directory itself, named by the empty path, and its
 * own files such as settings.json. Other names, absolute paths, `..` components and symlinks are
 * refused. The fixture sets up a second folder outside the data directory, and the escape tests
 * check both the refusal and that this folder has not changed.
 */
#include "core/bridge/page_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/test_support.h"

namespace fs = std::filesystem;

namespace trolvin {
namespace {

using testing::TempDir;
using testing::TestAppContext;
using testing::read_file;
using testing::write_file;

// The error text of a refused operation; empty when it went through.
template <typename T>
std::string error_of(const std::expected<T, std::string>& result) {
    return result ? std::string() : result.error();
}

// Provides an existing data directory and, apart from it, a folder with one known file that serves
// as the target of the escape attempts.
class PageFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(app.data_dir());
        write_file(outside.path() / "secret.txt", "geheim");
    }

    // The folder outside the data directory must look exactly as before.
    void expect_outside_untouched() {
        std::vector<fs::path> entries;
        for (const auto& entry : fs::recursive_directory_iterator(outside.path())) entries.push_back(entry.path());
        // The entry count reveals a file or folder created outside; the content check below
        // reveals an overwritten one.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(read_file(outside.path() / "secret.txt"), "geheim");
    }

    // Runs all four operations on one path; each must be refused.
    void expect_every_operation_refused(std::string_view path) {
        SCOPED_TRACE(std::string(path));
        // The question itself must fail. An answer of false would also be wrong, since it would
        // tell the page something about a path it may not ask about.
        auto exists = page_exists(app, kPageBaseDirectory, path);
        ASSERT_FALSE(exists.has_value());
        EXPECT_NE(exists.error().find("Datenverzeichnis"), std::string::npos) << exists.error();
        EXPECT_FALSE(page_read_text(app, kPageBaseDirectory, path).has_value());
        EXPECT_FALSE(page_write_text(app, kPageBaseDirectory, path, "überschrieben").has_value());
        // Both forms of mkdir are tried, as the recursive one could otherwise create missing
        // parents on the way.
        EXPECT_FALSE(page_mkdir(app, kPageBaseDirectory, path, true).has_value());
        EXPECT_FALSE(page_mkdir(app, kPageBaseDirectory, path, false).has_value());
    }

    TestAppContext app;
    TempDir outside;
};

TEST_F(PageFilesTest, WritesReadsAndReplacesTextInTheDataDirectory) {
    ASSERT_TRUE(page_write_text(app, kPageBaseDirectory, "settings.json", "{\"spalten\": [\"ä\"]}").has_value());
    EXPECT_EQ(read_file(app.data_dir() / "settings.json"), "{\"spalten\": [\"ä\"]}");

    // The second text is shorter than the first, so leftovers of the old content would show up in
    // the read below.
    ASSERT_TRUE(page_write_text(app, kPageBaseDirectory, "settings.json", "{}").has_value());
    auto text = page_read_text(app, kPageBaseDirectory, "settings.json");
    ASSERT_TRUE(text.has_value()) << text.error();
    EXPECT_EQ(*text, "{}");

    auto found = page_exists(app, kPageBaseDirectory, "settings.json");
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(*found);
    fs::remove(app.data_dir() / "settings.json");
    auto missing = page_exists(app, kPageBaseDirectory, "settings.json");
    // A missing file under a permitted name is a normal answer, false, and not an error.
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(*missing);
}

TEST_F(PageFilesTest, MkdirCreatesOnlyTheDataDirectoryItselfNamedByTheEmptyPath) {
    // SetUp has already created the folder; it is removed so that mkdir has something to create.
    fs::remove_all(app.data_dir());
    ASSERT_TRUE(page_mkdir(app, kPageBaseDirectory, "", true).has_value());
    EXPECT_TRUE(fs::is_directory(app.data_dir()));
    auto data_dir_exists = page_exists(app, kPageBaseDirectory, "");
    ASSERT_TRUE(data_dir_exists.has_value());
    EXPECT_TRUE(*data_dir_exists);
    // Already there is no failure, in either form.
    EXPECT_TRUE(page_mkdir(app, kPageBaseDirectory, "", true).has_value());
    EXPECT_TRUE(page_mkdir(app, kPageBaseDirectory, "", false).has_value());

    // The recursive flag does not open up subfolders: the call is refused and not even the first
    // level, `a`, appears.
    EXPECT_FALSE(page_mkdir(app, kPageBaseDirectory, "a/b/c", true).has_value());
    EXPECT_FALSE(fs::exists(app.data_dir() / "a"));
}

TEST_F(PageFilesTest, FailuresOfTheFileSystemAreErrorStrings) {
    auto missing = page_read_text(app, kPageBaseDirectory, "fehlt.json");
    ASSERT_FALSE(missing.has_value());
    EXPECT_NE(missing.error().find("fehlt.json"), std::string::npos) << missing.error();

    // Writing does not create missing parent folders.
    EXPECT_FALSE(page_write_text(app, kPageBaseDirectory, "kein/ordner.json", "x").has_value());
    EXPECT_FALSE(fs::exists(app.data_dir() / "kein"));

    // A folder under the requested name can be neither read as text nor replaced by a file.
    fs::create_directories(app.data_dir() / "ordner");
    EXPECT_FALSE(page_read_text(app, kPageBaseDirectory, "ordner").has_value());
    EXPECT_FALSE(page_write_text(app, kPageBaseDirectory, "ordner", "x").has_value());
    EXPECT_TRUE(fs::is_directory(app.data_dir() / "ordner"));
}

TEST_F(PageFilesTest, AbsolutePathsAreRefused) {
    expect_every_operation_refused((outside.path() / "secret.txt").string());
    expect_every_operation_refused((outside.path() / "neu").string());
    // This path lies inside the data directory and ends in a permitted name; it is refused for
    // being absolute.
    expect_every_operation_refused((app.data_dir() / "settings.json").string());
    expect_outside_untouched();
    EXPECT_FALSE(fs::exists(app.data_dir() / "settings.json"));
}

TEST_F(PageFilesTest, DotDotComponentsAreRefusedEvenWhenTheyStayInside) {
    const std::string escape = "../../" + fs::relative(outside.path() / "secret.txt", app.data_dir() / "..").string();
    // Normalising `a/../settings.json` would give the permitted settings.json, yet it is refused
    // as written. The checks at the end make sure that `a` and `x` were not created on the way.
    for (const std::string& path : {escape, std::string(".."), std::string("a/../settings.json"),
                                    std::string("a/.."), std::string("x/../../neu")}) {
        expect_every_operation_refused(path);
    }
    expect_outside_untouched();
    EXPECT_FALSE(fs::exists(app.data_dir() / "a"));
    EXPECT_FALSE(fs::exists(app.data_dir() / "x"));
}

TEST_F(PageFilesTest, SymlinksLeadingOutOfTheDataDirectoryAreRefused) {
    fs::create_directory_symlink(outside.path(), app.data_dir() / "raus");
    fs::create_symlink(outside.path() / "secret.txt", app.data_dir() / "link.txt");
    // A dangling link: writing through it would create a file outside.
    fs::create_symlink(outside.path() / "neu.txt", app.data_dir() / "dangling.txt");
    // The same for a folder: mkdir through this link would create one outside.
    fs::create_symlink(outside.path() / "neuer_ordner", app.data_dir() / "dangling_dir");

    // The links are tried as the last component and as a folder in the middle, with targets that
    // exist and targets that do not.
    for (const char* path : {"raus", "raus/secret.txt", "raus/neu/tief", "link.txt", "dangling.txt",
                             "dangling_dir", "dangling_dir/x"}) {
        expect_every_operation_refused(path);
    }
    // The page's own file as a link to a file outside, or to nowhere yet.
    fs::create_symlink(outside.path() / "secret.txt", app.data_dir() / "settings.json");
    // Here the name is one the page may use, so the link itself must be the reason for the
    // refusal.
    expect_every_operation_refused("settings.json");
    // Removes the link, not its target, so that the dangling variant can take the same name.
    fs::remove(app.data_dir() / "settings.json");
    fs::create_symlink(outside.path() / "neu.txt", app.data_dir() / "settings.json");
    expect_every_operation_refused("settings.json");
    expect_outside_untouched();
}

// The target lies in the data directory and still the link is not followed. The last check also
// rules out a write that would replace the link with a regular file.
TEST_F(PageFilesTest, SymlinksAreNotFollowedEvenWhenTheyStayInside) {
    write_file(app.data_dir() / "echt.json", "drin");
    fs::create_symlink(app.data_dir() / "echt.json", app.data_dir() / "settings.json");
    expect_every_operation_refused("settings.json");
    EXPECT_EQ(read_file(app.data_dir() / "echt.json"), "drin");
    EXPECT_TRUE(fs::is_symlink(app.data_dir() / "settings.json"));
}

// Being inside the data directory is not enough. The list mixes files that exist, such as the
// database, a backup and spools.json, with names that do not, and with `./settings.json`, which is
// another spelling of a permitted file.
TEST_F(PageFilesTest, OnlyThePagesOwnFilesAreReachable) {
    write_file(app.db_path(), "die Datenbank");
    write_file(app.data_dir() / "backups" / "trolvin_2025-01-01_000000.db", "ein Backup");
    write_file(app.data_dir() / "spools.json", "[]");
    for (const char* path : {"trolvin.db", "trolvin.db-journal", "backups/trolvin_2025-01-01_000000.db", "backups",
                             "spools.json", "WebView2", "settings.json.bak", "./settings.json", "neu.txt"}) {
        SCOPED_TRACE(path);
        // The whole text is compared, not a part of it. As it is the same for present and absent
        // files, the page cannot learn from the error which of them exist.
        const std::string refusal = std::string("Zugriff verweigert: „") + path + "“ liegt nicht im Datenverzeichnis";
        EXPECT_EQ(error_of(page_write_text(app, kPageBaseDirectory, path, "überschrieben")), refusal);
        EXPECT_EQ(error_of(page_read_text(app, kPageBaseDirectory, path)), refusal);
        EXPECT_EQ(error_of(page_exists(app, kPageBaseDirectory, path)), refusal);
        EXPECT_EQ(error_of(page_mkdir(app, kPageBaseDirectory, path, true)), refusal);
    }
    // The existing files must keep their content, and the absent names must not have been created
    // by the write or mkdir attempts.
    EXPECT_EQ(read_file(app.db_path()), "die Datenbank");
    EXPECT_EQ(read_file(app.data_dir() / "backups" / "trolvin_2025-01-01_000000.db"), "ein Backup");
    EXPECT_EQ(read_file(app.data_dir() / "spools.json"), "[]");
    EXPECT_FALSE(fs::exists(app.data_dir() / "neu.txt"));
    EXPECT_FALSE(fs::exists(app.data_dir() / "trolvin.db-journal"));
    EXPECT_FALSE(fs::exists(app.data_dir() / "WebView2"));
}

TEST_F(PageFilesTest, OnlyTheDataDirectoryIsAKnownBase) {
    // The path is a permitted one, so only the base can cause the failure. The empty string and a
    // lower-case spelling are refused too: the base has to match exactly.
    for (const char* base : {"AppData", "Home", "", "applocaldata"}) {
        SCOPED_TRACE(base);
        auto written = page_write_text(app, base, "settings.json", "x");
        ASSERT_FALSE(written.has_value());
        EXPECT_NE(written.error().find("Basisverzeichnis"), std::string::npos);
        EXPECT_FALSE(page_exists(app, base, "settings.json").has_value());
    }
    EXPECT_FALSE(fs::exists(app.data_dir() / "settings.json"));
}

}  // namespace
}  // namespace trolvin

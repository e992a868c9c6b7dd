// A backup that runs out of space: the database stays as it was and no broken
// copy is left among the backups.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/storage/backup.h"
#include "testing/fault_test_support.h"
#include "testing/spool_test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

class FaultFullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        init_schema(app);
        for (int i = 0; i < 20; ++i) {
            Json spool = sample_spool();
            spool["location"] = "Fach " + std::to_string(i);
            auto saved = call(app, "save_spool", {{"spool", spool}});
            ASSERT_TRUE(saved) << saved.error();
        }
        content = read_file(app.db_path());
    }

    // Nothing acknowledged is lost, the file is sound, and no partial copy counts as a backup.
    void expect_intact() {
        EXPECT_EQ(read_file(app.db_path()), content);
        EXPECT_EQ(integrity_check(app.db_path()), "ok");
        auto listed = call(app, "get_spools");
        ASSERT_TRUE(listed) << listed.error();
        EXPECT_EQ(listed->size(), 20u);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(app.data_dir() / "backups", ec)) {
            ADD_FAILURE() << "left behind: " << entry.path();
        }
    }

    TestAppContext app;
    std::string content;
};

TEST_F(FaultFullDiskTest, FullFileSystemFailsTheBackup) {
    if (auto entered = enter_private_mount_namespace(); !entered) {
        GTEST_SKIP() << "a small file system needs root in a mount namespace of its own: " << entered.error();
    }
    // The data directory moves onto a file system with room for the database and little more.
    fs::remove(app.db_path());
    auto small = ScopedMount::tmpfs(app.data_dir(), content.size() + 64 * 1024);
    ASSERT_TRUE(small) << small.error();
    write_file(app.db_path(), content);

    std::expected<std::string, std::string> backup;
    capture_output([&] { backup = create_manual_backup(app); });
    ASSERT_FALSE(backup);
    EXPECT_EQ(backup.error(), "Backup fehlgeschlagen: No space left on device");
    expect_intact();

    // The space the broken copy took is free again for the next change.
    auto saved = call(app, "save_spool", {{"spool", sample_spool()}});
    EXPECT_TRUE(saved) << (saved ? "" : saved.error());
    EXPECT_EQ(integrity_check(app.db_path()), "ok");
}

TEST_F(FaultFullDiskTest, FileSizeLimitFailsTheBackup) {
    // Works without root: a child process may write no file larger than half the database.
    int answer_pipe[2];
    ASSERT_EQ(::pipe(answer_pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(answer_pipe[0]);
        ::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of killing the process
        const rlimit limit{content.size() / 2, content.size() / 2};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::fflush(stdout);
        ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
        auto backup = create_manual_backup(app);
        const std::string text = backup ? "ok: " + *backup : backup.error();
        (void)!::write(answer_pipe[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(answer_pipe[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = ::read(answer_pipe[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, got);
    ::close(answer_pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;

    EXPECT_EQ(answer, "Backup fehlgeschlagen: File too large");
    expect_intact();
}

}  // namespace
}  // namespace trolvin::testing

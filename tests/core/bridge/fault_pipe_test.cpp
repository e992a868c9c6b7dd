// Named pipes (and other files that are not regular files) where the program
// expects a file: a clear error at once, never a wait for a writer or reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "core/bridge/page_files.h"
#include "testing/spool_test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

// One way into the program that opens a file by a fixed name. That name serves twice: the pipe is
// created under it, and the error must contain it.
struct PipeCase {
    const char* name;
    const char* fifo;  // in the data directory
    std::function<std::expected<std::string, std::string>(TestAppContext&)> run;
};

// A call that would block forever on a pipe is let go by opening the other end.
void unblock(const fs::path& fifo) {
    // The write end comes first: opening it frees a blocked reader, which sees the end of the data
    // after the close. With no reader this open fails at once, and the loop goes on to the read
    // end, which frees a blocked writer.
    for (int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
        const int fd = ::open(fifo.c_str(), flags);
        if (fd < 0) continue;
        char buffer[4096];
        if ((flags & O_ACCMODE) == O_RDONLY) {
            // Gives the freed writer time to write; an immediate read could find the pipe still
            // empty and stop.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        }
        ::close(fd);
    }
}

// SIGPIPE is ignored because unblock may close the read end while the tested call is still
// writing, and the signal would end the whole test program.
TEST(FaultPipeTest, NamedPipesAreRefusedAtOnce) {
    ::signal(SIGPIPE, SIG_IGN);
    const PipeCase cases[] = {
        {"legacy import of spools.json", "spools.json",
         [](TestAppContext& app) -> std::expected<std::string, std::string> {
             auto answer = call(app, "manual_migrate_json");
             if (!answer) return std::unexpected(answer.error());
             return answer->dump();
         }},
        {"page reads settings.json", "settings.json",
         [](TestAppContext& app) { return page_read_text(app, kPageBaseDirectory, "settings.json"); }},
        {"page writes settings.json", "settings.json",
         [](TestAppContext& app) -> std::expected<std::string, std::string> {
             auto written = page_write_text(app, kPageBaseDirectory, "settings.json", "{}");
             if (!written) return std::unexpected(written.error());
             return std::string("written");
         }},
    };
    for (const PipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestAppContext app;
        init_schema(app);
        const fs::path fifo = app.data_dir() / c.fifo;
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

        // Runs on its own thread, so that a blocked call shows up as a timeout and does not hang
        // the test.
        auto result = std::async(std::launch::async, [&] { return c.run(app); });
        if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "still waiting on the pipe after 5 s";
            while (result.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) unblock(fifo);
            // Leaving the scope is possible only now: the destructor of a future from std::async
            // waits for its thread.
            continue;
        }
        const auto answer = result.get();
        ASSERT_FALSE(answer) << *answer;
        EXPECT_NE(answer.error().find(c.fifo), std::string::npos) << "the error names the file: " << answer.error();
        EXPECT_TRUE(fs::is_fifo(fifo)) << "the pipe is left as it was";
    }
}

}  // namespace
}  // namespace trolvin::testing

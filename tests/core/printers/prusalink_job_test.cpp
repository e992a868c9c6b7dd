/*
 * Checks how PrusaLink states and jobs are translated into the live job, the polling interval, the
 * job's end, its key and its print name. The inputs are built by hand and the current time is
 * passed in, so neither a printer nor a clock is involved. The key made from a job's number, file
 * and start time is what its end later carries.
 */
#include "core/printers/prusalink_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trolvin::testing {
namespace {

// Fixed so that start and end times can be compared exactly; the tests only use differences from
// it.
constexpr std::int64_t kNow = 1767229200;

// The 1200.4 seconds of printing are not whole, so a key's start at kNow - 1200 also covers the
// rounding.
PrusaLinkJob job_in(std::string state, double progress, std::string file = "boat_0.2mm_PLA.bgcode") {
    return {.id = 297, .state = std::move(state), .progress = progress, .time_printing_s = 1200.4,
            .file_name = std::move(file)};
}

TEST(PrusaLinkJob, TheStatusTellsWhetherAJobIsUnderWayAndHowOftenToAsk) {
    struct Case {
        PrusaLinkStatus status;
        std::optional<LiveJob> live;
        unsigned poll_seconds;
    };
    // Remaining time is rounded, 599.6 to 600, and stays empty when not reported, while a missing
    // progress counts as 0. FINISHED and STOPPED still carry a job id but are no longer under way,
    // so they are polled at the slow rate.
    const std::vector<Case> cases = {
        {{.state = "PRINTING", .job_id = 297, .progress = 42.5, .time_remaining_s = 599.6},
         LiveJob{"boat", 42.5, 600, "running"}, 5},
        {{.state = "PAUSED", .job_id = 297, .progress = 50}, LiveJob{"boat", 50, std::nullopt, "paused"}, 5},
        {{.state = "ATTENTION", .job_id = 297}, LiveJob{"boat", 0, std::nullopt, "paused"}, 5},
        {{.state = "BUSY", .job_id = 297}, LiveJob{"boat", 0, std::nullopt, "preparing"}, 5},
        // Without a job nothing is under way, whatever the state says.
        {{.state = "PRINTING"}, std::nullopt, 60},
        {{.state = "BUSY"}, std::nullopt, 60},
        {{.state = "FINISHED", .job_id = 297, .progress = 100}, std::nullopt, 60},
        {{.state = "STOPPED", .job_id = 297, .progress = 30}, std::nullopt, 60},
        {{.state = "IDLE"}, std::nullopt, 60},
        {{.state = "READY"}, std::nullopt, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.state);
        EXPECT_EQ(prusalink_live_job(c.status, "boat"), c.live);
        EXPECT_EQ(prusalink_poll_seconds(c.status), c.poll_seconds);
    }
}

TEST(PrusaLinkJob, OnlyAJobInAnEndStateEndsWithItsProgress) {
    struct Case {
        std::string state;
        double progress;
        std::optional<std::string> status;
        std::uint32_t percent;
    };
    // Percent is rounded to the nearest whole number: 37.6 gives 38 and 12.2 gives 12. The 0 in
    // the rows without a status is never compared.
    const std::vector<Case> cases = {
        {"FINISHED", 100, "done", 100},  {"STOPPED", 37.6, "cancelled", 38}, {"ERROR", 12.2, "failed", 12},
        {"PRINTING", 50, std::nullopt, 0}, {"PAUSED", 50, std::nullopt, 0},
    };
    // Handed in by the caller and expected back unchanged, not rebuilt from the job.
    const JobKey key{"297 boat_0.2mm_PLA.bgcode", kNow - 1200};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const auto end = prusalink_job_end(job_in(c.state, c.progress), key, kNow);
        // Must be fatal: once both agree, passing the next line means that the end and the
        // expected status can be dereferenced.
        ASSERT_EQ(end.has_value(), c.status.has_value());
        if (!end) continue;
        EXPECT_EQ(end->status, *c.status);
        EXPECT_EQ(end->key, key);
        EXPECT_EQ(end->ended, kNow);
        EXPECT_EQ(end->percent, c.percent);
    }
}

TEST(PrusaLinkJob, TheKeyIsTheJobAndItsFileStartedWhenItsPrintingBegan) {
    EXPECT_EQ(prusalink_job_key(job_in("PRINTING", 10), kNow), (JobKey{"297 boat_0.2mm_PLA.bgcode", kNow - 1200}));
    PrusaLinkJob unknown_time = job_in("PRINTING", 0);
    // Without a printing time the start cannot be counted back, so the job starts now.
    unknown_time.time_printing_s.reset();
    EXPECT_EQ(prusalink_job_key(unknown_time, kNow).started, kNow);
    // The same number for another file is another job.
    EXPECT_NE(prusalink_task(job_in("PRINTING", 0, "a.gcode")), prusalink_task(job_in("PRINTING", 0, "b.gcode")));
}

TEST(PrusaLinkJob, ThePrintIsNamedByItsFileWithoutTheGcodeExtension) {
    // Letter case does not matter and the short forms .GCO and .G count too. Other extensions
    // stay, and so does a name that is nothing but the extension, as removing it would leave an
    // empty name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"boat_0.2mm_PLA.bgcode", "boat_0.2mm_PLA"}, {"Halter.gcode", "Halter"}, {"BOAT~1.GCO", "BOAT~1"},
        {"part.G", "part"},     {"notes.txt", "notes.txt"},  {".gcode", ".gcode"},
        {"model.3mf", "model.3mf"},
    };
    for (const auto& [file, name] : cases) {
        SCOPED_TRACE(file);
        const JobContext context = prusalink_job_context(job_in("PRINTING", 0, file));
        EXPECT_EQ(context.name, name);
        EXPECT_EQ(context.file, file);
    }
}

}  // namespace
}  // namespace trolvin::testing

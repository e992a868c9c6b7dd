/*
 * Checks how a tracker turns job states and end events from an OctoPrint host into one start and
 * one end per job. `play` feeds timed steps into a tracker and `lines` writes the resulting events
 * as text, which the tests compare. States arrive either pushed, where a separate event is
 * expected to end the job, or polled, where the state alone has to. A job is known by its file
 * path and its start, estimated as the current time minus the time printed.
 */
#include "core/printers/octoprint_jobs.h"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <string>
#include <variant>
#include <vector>

namespace trolvin::testing {
namespace {

// Each tool leaves one of its two amounts unset; the tests look only at how many tools reach the
// end.
const std::vector<OctoPrintToolFilament> kFilament = {{0, 810.0, std::nullopt}, {1, std::nullopt, 2.5}};

OctoPrintJob state(std::string text, std::optional<double> completion = std::nullopt,
                   std::optional<double> printed_s = std::nullopt, std::string path = "parts/a.gcode") {
    OctoPrintJob job;
    job.state = std::move(text);
    // An empty path stands for a host that shows no file, so the filament stays empty too.
    if (!path.empty()) {
        job.file_path = path;
        // Without a slash `rfind` gives `npos`, and adding 1 wraps it to 0, so `b.gcode` is taken
        // whole.
        job.file_name = path.substr(path.rfind('/') + 1);
        job.filament = kFilament;
    }
    job.completion = completion;
    job.print_time_s = printed_s;
    return job;
}

OctoPrintJobEnd event(std::string status, std::string path = "parts/a.gcode") {
    return {std::move(status), path.substr(path.rfind('/') + 1), path, std::nullopt};
}

struct Step {
    std::int64_t now;
    std::variant<OctoPrintJob, OctoPrintJobEnd> seen;
    // True for polled states: an idle printer then ends the job at once. When false, the tracker
    // first waits some seconds for the end event. Steps that hold an event do not use it.
    bool ends_from_state = false;
};

// Each event as a line: "start parts/a.gcode@900", "end parts/a.gcode@900 done 50 (2 tools)".
std::vector<std::string> lines(const std::vector<OctoPrintJobEvent>& events) {
    std::vector<std::string> out;
    for (const OctoPrintJobEvent& event : events) {
        if (const auto* started = std::get_if<JobStarted>(&event)) {
            out.push_back(fmt::format("start {}@{} {}", started->key.task, started->key.started, started->context.name));
        } else {
            const auto& ended = std::get<OctoPrintJobEnded>(event);
            out.push_back(fmt::format("end {}@{} {} {} at {} ({} tools)", ended.end.key.task, ended.end.key.started,
                                      ended.end.status, ended.completion ? fmt::format("{}", *ended.completion) : "-",
                                      ended.end.ended, ended.filament.size()));
        }
    }
    return out;
}

// Takes the tracker by reference so that a test can play more steps on the same one later.
std::vector<std::string> play(OctoPrintJobTracker& tracker, const std::vector<Step>& steps) {
    std::vector<std::string> seen;
    for (const Step& step : steps) {
        const auto events = std::holds_alternative<OctoPrintJob>(step.seen)
                                ? tracker.feed(std::get<OctoPrintJob>(step.seen), step.now, step.ends_from_state)
                                : tracker.feed(std::get<OctoPrintJobEnd>(step.seen), step.now);
        for (std::string& line : lines(events)) seen.push_back(std::move(line));
    }
    return seen;
}

TEST(OctoPrintJobs, EachJobStartsOnceAndEndsOnce) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // In the first case 1000 - 100 and 1050 - 150 both give 900, and the end takes completion 50
    // from the last state before the event. Pushed without an event, the job is still open at
    // 1005, four seconds after Operational, and ends at 1011; the late event adds nothing.
    // Finishing at 1501 with 601 printed leads back to 900 and so to the job just ended, while
    // 1600 - 2 = 1598 is a new one.
    const std::vector<Case> cases = {
        {"pushed: the event ends it, the start from the time printed",
         {{1000, state("Printing", 10, 100)}, {1050, state("Printing", 50, 150)}, {1100, event("done")},
          {1101, state("Operational", 100, 200)}},
         {"start parts/a.gcode@900 a.gcode", "end parts/a.gcode@900 done 50 at 1100 (2 tools)"}},
        {"a cancel sends two events: one end",
         {{1000, state("Printing", 40, 0)}, {1010, state("Cancelling", 41, 10)}, {1011, event("cancelled")},
          {1012, event("cancelled")}, {1013, state("Operational")}},
         {"start parts/a.gcode@1000 a.gcode", "end parts/a.gcode@1000 cancelled 41 at 1011 (2 tools)"}},
        {"polled: complete is done",
         {{1000, state("Printing", 90, 500), true}, {1005, state("Operational", 100, 505), true}},
         {"start parts/a.gcode@500 a.gcode", "end parts/a.gcode@500 done 100 at 1005 (2 tools)"}},
        {"polled: Cancelling seen is cancelled at the last completion",
         {{1000, state("Printing", 30), true}, {1005, state("Cancelling", 31), true}, {1010, state("Operational"), true}},
         {"start parts/a.gcode@1000 a.gcode", "end parts/a.gcode@1000 cancelled 31 at 1010 (2 tools)"}},
        {"polled: an error is failed",
         {{1000, state("Printing", 30), true}, {1005, state("Offline after error", std::nullopt, std::nullopt, ""), true}},
         {"start parts/a.gcode@1000 a.gcode", "end parts/a.gcode@1000 failed 30 at 1005 (2 tools)"}},
        {"polled: back to Operational part-way is cancelled",
         {{1000, state("Printing", 30), true}, {1005, state("Operational", 35), true}},
         {"start parts/a.gcode@1000 a.gcode", "end parts/a.gcode@1000 cancelled 35 at 1005 (2 tools)"}},
        {"polled: gone offline part-way is failed",
         {{1000, state("Paused", 30), true}, {1005, state("Offline", std::nullopt, std::nullopt, ""), true}},
         {"start parts/a.gcode@1000 a.gcode", "end parts/a.gcode@1000 failed 30 at 1005 (2 tools)"}},
        {"pushed without its event: ended after the grace",
         {{1000, state("Printing", 60)}, {1001, state("Operational", 100)}, {1005, state("Operational", 100)},
          {1011, state("Operational", 100)}, {1012, event("done")}},
         {"start parts/a.gcode@1000 a.gcode", "end parts/a.gcode@1000 done 100 at 1011 (2 tools)"}},
        {"printing again before the grace: still the one job",
         {{1000, state("Printing", 60)}, {1001, state("Operational", 60)}, {1003, state("Printing", 61, 3)},
          {1020, state("Printing", 70, 20)}},
         {"start parts/a.gcode@1000 a.gcode"}},
        {"the ended job still shown printing is no second job",
         {{1000, state("Printing", 10, 100)}, {1500, event("done")}, {1501, state("Finishing", 100, 601)},
          {1502, state("Operational", 100, 602)}},
         {"start parts/a.gcode@900 a.gcode", "end parts/a.gcode@900 done 10 at 1500 (2 tools)"}},
        {"the same file printed again is a new job",
         {{1000, state("Printing", 10, 0)}, {1500, event("done")}, {1600, state("Printing", 1, 2)}},
         {"start parts/a.gcode@1000 a.gcode", "end parts/a.gcode@1000 done 10 at 1500 (2 tools)",
          "start parts/a.gcode@1598 a.gcode"}},
        {"another file printing: the job before ended unseen",
         {{1000, state("Printing", 10, 0)}, {1500, state("Printing", 5, 5, "b.gcode")}},
         {"start parts/a.gcode@1000 a.gcode", "end parts/a.gcode@1000 cancelled 10 at 1500 (2 tools)",
          "start b.gcode@1495 b.gcode"}},
        {"an end of a job never seen, and a state without a file, start nothing",
         {{1000, event("done")}, {1001, state("Printing", 10, 0, "")}, {1002, state("Operational", std::nullopt,
                                                                                    std::nullopt, ""), true}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, as a tracker remembers the job that ended last.
        OctoPrintJobTracker tracker;
        EXPECT_EQ(play(tracker, c.steps), c.expected);
    }
}

TEST(OctoPrintJobs, TheStoreNamesTheJobSeenBefore) {
    // Another process saw the job start first, at a slightly other estimate.
    OctoPrintJobTracker tracker;
    EXPECT_EQ(play(tracker, {{1000, state("Printing", 10, 100)}}), std::vector<std::string>{"start parts/a.gcode@900 a.gcode"});
    // The stored start 898 replaces the estimate 900, and the end must carry it; otherwise the two
    // processes would name one job by two keys.
    tracker.known_as({"parts/a.gcode", 898}, false);
    EXPECT_EQ(play(tracker, {{1100, event("done")}}),
              std::vector<std::string>{"end parts/a.gcode@898 done 10 at 1100 (2 tools)"});

    // Recorded already: the job is left alone while the host still shows it.
    OctoPrintJobTracker late;
    play(late, {{1000, state("Printing", 100, 100)}});
    // True marks the job as recorded. No live job is left, and neither the Printing state nor the
    // end event nor the polled Operational may bring a line.
    late.known_as({"parts/a.gcode", 901}, true);
    EXPECT_EQ(late.live_job(), std::nullopt);
    EXPECT_EQ(play(late, {{1001, state("Printing", 100, 101)}, {1002, event("done")}, {1003, state("Operational"), true}}),
              std::vector<std::string>{});
}

TEST(OctoPrintJobs, TheLiveJobAsThePageShowsIt) {
    OctoPrintJobTracker tracker;
    EXPECT_EQ(tracker.live_job(), std::nullopt);
    // Whole percents and minutes: a push twice a second changes the stored state only when the page would show it.
    OctoPrintJob printing = state("Printing", 42.4, 60);
    // Rounds to the nearest minute: 149.5 s is about 2.49 minutes and becomes 120, while 150 s is
    // 2.5 and becomes 180. The percent goes the same way, 42.4 to 42 and 42.6 to 43.
    printing.print_time_left_s = 149.5;
    play(tracker, {{1000, printing}});
    EXPECT_EQ(tracker.live_job(), (LiveJob{"a.gcode", 42, 120, "running"}));
    printing.completion = 42.6;
    printing.print_time_left_s = 150;
    play(tracker, {{1000, printing}});
    EXPECT_EQ(tracker.live_job(), (LiveJob{"a.gcode", 43, 180, "running"}));
    play(tracker, {{1001, state("Paused", 43, 61)}});
    // The file's analysis stays when a later state leaves it out.
    OctoPrintJob bare = state("Pausing", 43, 62);
    bare.filament.clear();
    play(tracker, {{1002, bare}});
    // Pausing already shows as paused, and the time left is gone because this state has none.
    EXPECT_EQ(tracker.live_job(), (LiveJob{"a.gcode", 43, std::nullopt, "paused"}));
    // The start 940 is 1000 - 60 from the first state, and the two tools come from an earlier
    // state, since the last one had its filament cleared.
    EXPECT_EQ(lines(tracker.feed(event("failed"), 1003)),
              std::vector<std::string>{"end parts/a.gcode@940 failed 43 at 1003 (2 tools)"});
    EXPECT_EQ(tracker.live_job(), std::nullopt);
}

}  // namespace
}  // namespace trolvin::testing

#include "core/printers/printer_jobs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "testing/usage_test_support.h"

namespace trolvin::testing {
namespace {

constexpr std::int64_t kStart = 1767225600;

// A printer with a black PLA spool in slot 0, a white PETG spool in slot 1
// and a red PLA spool in slot 2.
class PrinterJobsTest : public UsageTest {
protected:
    void SetUp() override {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/trolvin-test-bus", 1);
        UsageTest::SetUp();
        printer = ok("save_printer", {{"printer", {{"name", "X1C"}, {"kind", "bambu"}, {"host", "192.0.2.7"},
                                                   {"serial", "01S00A000000001"}}}})["id"];
        black = coloured_spool("PLA", "#000000");
        white = coloured_spool("PETG", "#FFFFFF");
        red = coloured_spool("PLA", "#FF0000");
        for (auto [slot, spool_id] : {std::pair{0, black}, std::pair{1, white}, std::pair{2, red}}) {
            ok("set_slot_spool", {{"printer_id", printer}, {"slot", slot}, {"spool_id", spool_id}});
        }
    }

    std::uint64_t coloured_spool(const char* material, const char* color) {
        Json sent = sample_spool();
        sent["type"] = material;
        sent["color"] = color;
        sent["weight_total"] = 1000;
        sent["weight_remaining"] = 1000;
        return ok("save_spool", {{"spool", sent}})["id"];
    }

    JobEnd end_of(std::string status, std::optional<std::uint32_t> layer = std::nullopt) const {
        JobEnd end;
        end.key = {"Halter", kStart};
        end.status = std::move(status);
        end.ended = kStart + 3600;
        end.layer_num = layer;
        end.total_layer_num = 40;
        return end;
    }

    void start(const JobContext& context) { ASSERT_TRUE(note_job_started(app, printer, {"Halter", kStart}, context)); }

    std::uint64_t printer = 0, black = 0, white = 0, red = 0;
};

// Filament 1 black PLA 10 g, filament 2 white PETG 4 g.
const PrintFileSummary kFile{"Halter", 3600,
                             {PrintFilament{1, "PLA", "#000000", 10.0, std::nullopt, false},
                              PrintFilament{2, "PETG", "#FFFFFF", 4.0, std::nullopt, false}}};

TEST_F(PrinterJobsTest, TheFileGramsGoToTheMappedOrTheMatchingSpools) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> mapping;
        std::string status;
        std::optional<std::uint32_t> layer;
        std::vector<PrintUsage> expected;
    };
    const std::vector<Case> cases = {
        {"no mapping: family and colour", {}, "done", std::nullopt, {{0, 10.0}, {1, 4.0}}},
        {"the mapping wins over the colour", {2, 1}, "done", std::nullopt, {{2, 10.0}, {1, 4.0}}},
        {"-1 falls back to family and colour", {-1, 1}, "done", std::nullopt, {{0, 10.0}, {1, 4.0}}},
        {"failed at half the layers", {0, 1}, "failed", 20, {{0, 5.0}, {1, 2.0}}},
        {"cancelled at a quarter", {0, 1}, "cancelled", 10, {{0, 2.5}, {1, 1.0}}},
    };
    const std::vector<std::uint64_t> ids = {black, white, red};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobContext context;
        context.name = "Halter";
        context.slot_of_filament = c.mapping;
        start(context);
        auto recorded = record_job(app, printer, end_of(c.status, c.layer), kFile);
        ASSERT_TRUE(recorded) << recorded.error();
        ASSERT_TRUE(*recorded);
        std::vector<PrintUsage> expected;
        for (const PrintUsage& usage : c.expected) expected.push_back({ids[usage.spool_id], usage.grams});
        EXPECT_EQ((*recorded)->usages, expected);
        EXPECT_EQ((*recorded)->status, c.status);
        EXPECT_EQ((*recorded)->printer_id, printer);
        EXPECT_EQ((*recorded)->duration_s, 3600u);
        EXPECT_EQ((*recorded)->name, "Halter");
        // Each case is its own job; the key's row goes so the next may start.
        ok("delete_print", {{"id", *(*recorded)->id}});
        SQLite::Database db = open_db(app);
        db.exec("DELETE FROM printer_jobs");
    }
    SQLite::Database db = open_db(app);
    EXPECT_EQ(journal_mismatch(db), "");
}

TEST_F(PrinterJobsTest, AJobIsRecordedOnceAndOnlyWhenSeenRunning) {
    // Never seen running: nothing to record (an old job on the printer's screen).
    auto unseen = record_job(app, printer, end_of("done"), kFile);
    ASSERT_TRUE(unseen) << unseen.error();
    EXPECT_FALSE(*unseen);
    EXPECT_EQ(count("prints"), 0);

    JobContext context;
    context.name = "Halter";
    start(context);
    // Seen again (another process, a restart): still one job.
    start(context);
    auto first = record_job(app, printer, end_of("done"), kFile);
    ASSERT_TRUE(first && *first);
    auto again = record_job(app, printer, end_of("done"), kFile);
    ASSERT_TRUE(again) << again.error();
    EXPECT_FALSE(*again);
    // A start seen after the end does not reopen the job.
    start(context);
    auto late = record_job(app, printer, end_of("done"), kFile);
    ASSERT_TRUE(late);
    EXPECT_FALSE(*late);

    EXPECT_EQ(count("prints"), 1);
    EXPECT_EQ(count("journal_events WHERE kind = 'used'"), 2);
    EXPECT_DOUBLE_EQ(remaining(black), 990.0);
    EXPECT_DOUBLE_EQ(remaining(white), 996.0);
    SQLite::Database db = open_db(app);
    EXPECT_EQ(journal_mismatch(db), "");
}

TEST_F(PrinterJobsTest, WithoutTheFileTheTaggedTraysRemainDropCounts) {
    JobContext context;
    context.name = "Halter";
    context.remain_at_start = {{0, 80}, {1, 50}, {5, 90}};
    context.stopped = true;
    start(context);
    JobEnd end = end_of("failed", 10);
    // Slot 1 did not change, slot 5 holds no spool.
    end.remain_at_end = {{0, 77}, {1, 50}, {5, 10}};
    auto recorded = record_job(app, printer, end, std::nullopt);
    ASSERT_TRUE(recorded && *recorded);
    EXPECT_EQ((*recorded)->status, "cancelled");
    EXPECT_EQ((*recorded)->usages, (std::vector<PrintUsage>{{black, 30.0}}));
}

// A link started again mid-job sees the trays as they are then: the start
// noted first stays, what the printer announced since is added.
TEST_F(PrinterJobsTest, AJobSeenAgainAfterARestartKeepsWhatItsStartNoted) {
    JobContext at_start;
    at_start.name = "Halter";
    at_start.remain_at_start = {{0, 80}};
    start(at_start);
    JobContext after_restart;
    after_restart.name = "Halter";
    after_restart.remain_at_start = {{0, 76}};
    after_restart.slot_of_filament = {0};
    after_restart.stopped = true;
    start(after_restart);
    auto pending = pending_job(app, printer, {"Halter", kStart});
    ASSERT_TRUE(pending && *pending);
    EXPECT_EQ((*pending)->remain_at_start, (std::map<std::uint32_t, std::uint32_t>{{0, 80}}));
    EXPECT_EQ((*pending)->slot_of_filament, std::vector<std::int32_t>{0});
    EXPECT_TRUE((*pending)->stopped);
    JobEnd end = end_of("done");
    end.remain_at_end = {{0, 75}};
    auto recorded = record_job(app, printer, end, std::nullopt);
    ASSERT_TRUE(recorded && *recorded);
    EXPECT_EQ((*recorded)->usages, (std::vector<PrintUsage>{{black, 50.0}}));
}

TEST_F(PrinterJobsTest, WithNothingToTellThePrintIsRecordedWithoutUsages) {
    JobContext context;
    context.name = "Karte";
    start(context);
    auto recorded = record_job(app, printer, end_of("done"), std::nullopt);
    ASSERT_TRUE(recorded && *recorded);
    EXPECT_TRUE((*recorded)->usages.empty());
    EXPECT_EQ((*recorded)->grams, 0.0);
    const Json listed = ok("get_prints")[0];
    EXPECT_EQ(listed["name"], "Karte");
    EXPECT_EQ(listed["printer_id"], printer);
    EXPECT_EQ(listed["usages"], Json::array());
    EXPECT_DOUBLE_EQ(remaining(black), 1000.0);
}

// The journal names the printer of each event's print by its name of now;
// a print entered by hand, or one whose printer is gone, names none.
TEST_F(PrinterJobsTest, TheJournalNamesThePrinterOfItsPrints) {
    JobContext context;
    context.name = "Halter";
    context.slot_of_filament = {0, 1};
    start(context);
    auto recorded = record_job(app, printer, end_of("done"), kFile);
    ASSERT_TRUE(recorded && *recorded) << (recorded ? "" : recorded.error());
    const auto by_printer = *(*recorded)->id;
    ok("record_print", {{"print", print_of({{{"spool_id", red}, {"grams", 3.5}}}, "Von Hand")}});
    const auto printer_names = [&] {
        std::map<std::string, std::vector<Json>> names;  // print name → each event's printer_name
        for (const Json& event : ok("get_journal")) {
            if (event["kind"] == "used") names[event["details"]["print_name"]].push_back(event["printer_name"]);
        }
        return names;
    };
    using Names = std::map<std::string, std::vector<Json>>;
    EXPECT_EQ(printer_names(), (Names{{"Halter", {"X1C", "X1C"}}, {"Von Hand", {nullptr}}}));
    // The key comes last, after the event's own keys.
    const auto answer = dispatch("get_journal", Json{{"limit", 1}, {"kinds", {"used"}}, {"spool_id", white}}.dump(), app);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_TRUE(answer->ends_with(R"(,"printer_name":"X1C"}])")) << *answer;

    ok("save_printer", {{"printer", {{"id", printer}, {"name", "Werkstatt"}, {"kind", "bambu"}, {"host", "192.0.2.7"},
                                     {"serial", "01S00A000000001"}}}});
    EXPECT_EQ(printer_names()["Halter"], (std::vector<Json>{"Werkstatt", "Werkstatt"}));
    ok("delete_printer", {{"id", printer}});
    EXPECT_EQ(printer_names()["Halter"], (std::vector<Json>{nullptr, nullptr}));
    const Json prints = ok("get_prints");
    ASSERT_EQ(prints.size(), 2u);
    for (const Json& print : prints) EXPECT_EQ(print["printer_id"], nullptr) << print;
    EXPECT_EQ(ok("get_prints")[1]["id"], by_printer);
}

// A host that reports grams or a length per tool: each tool's share goes to
// the spool in its slot, worked out with that spool's diameter and family.
TEST_F(PrinterJobsTest, GramsPerToolGoToTheSpoolsInTheirSlots) {
    JobContext context;
    context.name = "Halter";
    start(context);
    const MoonrakerMetadata metadata{.filament_total_mm = 2000, .filament_weights_g = {10, 4, 0, 6}};
    auto recorded = record_job_by_tool(app, printer, end_of("cancelled"), [&](const ToolFilaments& tools) {
        // Slot 3 holds no spool: its grams stay unattributed.
        EXPECT_EQ(tools.size(), 3u);
        return moonraker_job_grams(metadata, 1000, "cancelled", tools);
    });
    ASSERT_TRUE(recorded) << recorded.error();
    ASSERT_TRUE(*recorded);
    EXPECT_EQ((*recorded)->status, "cancelled");
    EXPECT_EQ((*recorded)->usages, (std::vector<PrintUsage>{{black, 5.0}, {white, 2.0}}));
    EXPECT_DOUBLE_EQ(remaining(black), 995.0);
    EXPECT_DOUBLE_EQ(remaining(white), 998.0);

    auto again = record_job_by_tool(app, printer, end_of("cancelled"), [](const ToolFilaments&) {
        ADD_FAILURE() << "a recorded job is not worked out again";
        return std::vector<ToolGrams>{};
    });
    ASSERT_TRUE(again) << again.error();
    EXPECT_FALSE(*again);
    SQLite::Database db = open_db(app);
    EXPECT_EQ(journal_mismatch(db), "");
}

TEST_F(PrinterJobsTest, APendingJobIsFoundAgainByItsTaskAlone) {
    const auto key_of = [&](std::string_view task) {
        auto key = pending_job_key(app, printer, task);
        EXPECT_TRUE(key) << key.error();
        return key ? *key : std::nullopt;
    };
    EXPECT_EQ(key_of("7 boat.bgcode"), std::nullopt);
    ASSERT_TRUE(note_job_started(app, printer, {"7 boat.bgcode", kStart}, {}));
    // A later start of the same task (the host counted its jobs anew) is the one followed.
    ASSERT_TRUE(note_job_started(app, printer, {"7 boat.bgcode", kStart + 90000}, {}));
    ASSERT_TRUE(note_job_started(app, printer, {"8 boat.bgcode", kStart + 99000}, {}));
    EXPECT_EQ(key_of("7 boat.bgcode"), (JobKey{"7 boat.bgcode", kStart + 90000}));
    // Recorded, the job is no longer pending: the earlier one of the task is.
    JobEnd end;
    end.key = {"7 boat.bgcode", kStart + 90000};
    end.status = "done";
    end.ended = kStart + 93600;
    auto recorded = record_job_by_tool(app, printer, end, [](const ToolFilaments&) { return std::vector<ToolGrams>{}; });
    ASSERT_TRUE(recorded && *recorded);
    EXPECT_EQ(key_of("7 boat.bgcode"), (JobKey{"7 boat.bgcode", kStart}));
    EXPECT_EQ(key_of("7"), std::nullopt);
}

TEST_F(PrinterJobsTest, ALengthPerToolIsWeighedWithTheLoadedSpool) {
    JobContext context;
    context.name = "Halter";
    start(context);
    // The white PETG spool in slot 1 at 1.75 mm: a metre is 2.40528 cm³ × 1.27 g/cm³.
    auto recorded = record_job_by_tool(app, printer, end_of("done"), [](const ToolFilaments& tools) {
        return octoprint_job_grams({{1, 1000.0, std::nullopt}}, 100, "done", tools);
    });
    ASSERT_TRUE(recorded && *recorded);
    ASSERT_EQ((*recorded)->usages.size(), 1u);
    EXPECT_EQ((*recorded)->usages[0].spool_id, white);
    EXPECT_NEAR((*recorded)->usages[0].grams, 2.40528 * 1.27, 1e-3);
}

// A host's history is read from the last recorded job's start on; jobs seen
// running and not recorded are what a reconnect must still resolve.
TEST_F(PrinterJobsTest, TheHistoryIsNewFromTheLastRecordedStart) {
    auto added = history_since(app, printer);
    ASSERT_TRUE(added) << added.error();
    // Before any job: the moment the printer was added, not the epoch.
    EXPECT_NEAR(static_cast<double>(*added), static_cast<double>(std::time(nullptr)), 120.0);

    const JobKey older{"000007", kStart}, newer{"000008", kStart + 7200};
    for (const JobKey& key : {newer, older}) ASSERT_TRUE(note_job_started(app, printer, key, JobContext{.name = key.task}));
    auto pending = pending_jobs(app, printer);
    ASSERT_TRUE(pending) << pending.error();
    EXPECT_EQ(*pending, (std::vector<JobKey>{older, newer}));

    JobEnd end;
    end.key = older;
    end.status = "done";
    end.ended = kStart + 3600;
    auto recorded = record_job_by_tool(app, printer, end, [](const ToolFilaments&) { return std::vector<ToolGrams>{}; });
    ASSERT_TRUE(recorded && *recorded);
    EXPECT_EQ(history_since(app, printer), kStart);
    EXPECT_EQ(pending_jobs(app, printer), (std::vector<JobKey>{newer}));
    // Of another printer nothing is pending; one that is gone has no history.
    EXPECT_EQ(pending_jobs(app, printer + 1), std::vector<JobKey>{});
    EXPECT_FALSE(history_since(app, printer + 1));
}

// A host that gives a job's start only as the time printed: each process
// estimates it a little otherwise and finds the job stored by the nearest start.
TEST_F(PrinterJobsTest, AJobIsFoundByItsStartWithinTheTolerance) {
    ASSERT_TRUE(note_job_started(app, printer, {"a.gcode", kStart}, {}));
    ASSERT_TRUE(note_job_started(app, printer, {"a.gcode", kStart + 100}, {}));
    ASSERT_TRUE(note_job_started(app, printer, {"b.gcode", kStart + 5}, {}));
    JobEnd first;
    first.key = {"a.gcode", kStart};
    first.status = "done";
    first.ended = kStart + 50;
    ASSERT_TRUE(record_job_by_tool(app, printer, first, [](const ToolFilaments&) { return std::vector<ToolGrams>{}; }));
    struct Case {
        const char* what;
        std::string task;
        std::int64_t started;
        std::optional<KnownJob> expected;
    };
    const std::vector<Case> cases = {
        {"a little later: the recorded one", "a.gcode", kStart + 3, KnownJob{{"a.gcode", kStart}, true}},
        {"a little earlier: the pending one", "a.gcode", kStart + 98, KnownJob{{"a.gcode", kStart + 100}, false}},
        {"the nearer of two", "a.gcode", kStart + 70, KnownJob{{"a.gcode", kStart + 100}, false}},
        {"at the edge", "a.gcode", kStart - 30, KnownJob{{"a.gcode", kStart}, true}},
        {"beyond it", "a.gcode", kStart + 40, std::nullopt},
        {"another file", "c.gcode", kStart, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto found = job_started_near(app, printer, c.task, c.started, 30);
        ASSERT_TRUE(found) << found.error();
        EXPECT_EQ(*found, c.expected);
    }
    auto other_printer = job_started_near(app, printer + 1, "a.gcode", kStart, 30);
    ASSERT_TRUE(other_printer);
    EXPECT_EQ(*other_printer, std::nullopt);
}

}  // namespace
}  // namespace trolvin::testing

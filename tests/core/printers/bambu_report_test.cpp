/*
 * Checks how a printer message is decoded, how reports are merged into a running view, and how a
 * tracker turns a row of them into job start and end events. JSON text goes through
 * `decode_bambu_report`, which answers an error, a success without a report, or a report;
 * `report_of` unwraps the last for the later tests. Since a report may carry only what changed,
 * the order of feeding matters: an end event draws its layers, progress and spool levels from
 * reports before it.
 */
#include "core/printers/bambu_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/printers/bambu_state.h"

namespace trolvin::testing {
namespace {

// A full report as the printer sends it after pushall (shortened to what is read).
const std::string kFullReport = R"({"print": {"command": "push_status", "gcode_state": "IDLE", "gcode_file": "",
  "subtask_name": "", "task_id": "", "gcode_start_time": "0", "mc_percent": 0, "mc_remaining_time": 0,
  "layer_num": 0, "total_layer_num": 0, "sequence_id": "2021", "wifi_signal": "-45dBm",
  "ams": {"ams": [{"id": "0", "humidity": "4", "tray": [
      {"id": "0"},
      {"id": "1", "tray_type": "PLA", "tray_sub_brands": "PLA Basic", "tray_color": "000000FF", "remain": 80,
       "tray_uuid": "A1B2C3D4E5F60718293A4B5C6D7E8F90", "tray_info_idx": "GFA00"},
      {"id": "2", "tray_type": "PETG", "tray_sub_brands": "", "tray_color": "DFE2E3FF", "remain": -1,
       "tray_uuid": "00000000000000000000000000000000"}]}],
    "tray_now": "255"},
  "vt_tray": {"id": "254", "tray_type": "", "tray_color": "00000000", "remain": 0,
              "tray_uuid": "00000000000000000000000000000000"}}})";

TEST(BambuReport, AFullReportGivesItsStateAndTrays) {
    auto decoded = decode_bambu_report(kFullReport);
    // Two layers must be opened: the outer one fails on an error, the inner one is empty for a
    // message that is no report. Both are asserted, not just expected, because the double
    // dereference below needs them.
    ASSERT_TRUE(decoded) << decoded.error();
    ASSERT_TRUE(*decoded);
    const BambuReport& report = **decoded;
    EXPECT_EQ(report.gcode_state, "IDLE");
    EXPECT_EQ(report.gcode_start_time, 0);
    EXPECT_EQ(report.mc_percent, 0u);
    // Slot 0 has only an id and 254 an empty type, so both carry the flag true. Colours lose their
    // last two digits, as in DFE2E3FF to #DFE2E3. A `remain` of -1 becomes no value, whereas the 0
    // in slot 254 stays a real 0.
    const std::vector<BambuTray> expected = {
        BambuTray{0, true, "", "", "", std::nullopt, ""},
        BambuTray{1, false, "PLA", "PLA Basic", "#000000", 80, "A1B2C3D4E5F60718293A4B5C6D7E8F90"},
        BambuTray{2, false, "PETG", "", "#DFE2E3", std::nullopt, ""},
        BambuTray{254, true, "", "", "#000000", 0, ""},
    };
    EXPECT_EQ(report.trays, expected);
}

TEST(BambuReport, OtherMessagesAreNoReport) {
    for (const char* message : {R"({"info": {"command": "get_version", "module": []}})", R"({})",
                                R"({"system": {"command": "ledctrl"}})"}) {
        auto decoded = decode_bambu_report(message);
        ASSERT_TRUE(decoded) << message << ": " << decoded.error();
        EXPECT_FALSE(*decoded) << message;
    }
}

TEST(BambuReport, MalformedReportsAreRefusedNamingTheKey) {
    // Forty arrays inside two objects make a depth of 42. The brackets are balanced, so the
    // nesting is what gets the payload refused.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    struct Case {
        std::string payload;
        std::string error;
    };
    // A key given twice counts as no JSON, 101 is no percentage, and 18446744073709551615, the
    // largest unsigned 64-bit number, must not wrap into a layer. The last payload is one byte
    // over the limit and all blanks; it expects the size error, not the JSON one, so the length
    // has to be judged first.
    const std::vector<Case> cases = {
        {"not json", "kein JSON"},
        {R"({"print": {"a": 1, "a": 2}})", "kein JSON"},
        {R"([1, 2])", "kein Objekt"},
        {R"({"print": []})", "bei `print`, erwartet ein Objekt"},
        {R"({"print": {"gcode_state": 3}})", "bei `gcode_state`, erwartet ein Text"},
        {R"({"print": {"mc_percent": "12.5"}})", "bei `mc_percent`, erwartet eine ganze Zahl"},
        {R"({"print": {"mc_percent": 101}})", "bei `mc_percent`, erwartet ein Prozentwert"},
        {R"({"print": {"layer_num": -1}})", "bei `layer_num`, erwartet eine Zahl im erlaubten Bereich"},
        {R"({"print": {"layer_num": 18446744073709551615}})", "bei `layer_num`, erwartet eine Zahl im erlaubten Bereich"},
        {R"({"print": {"gcode_start_time": 1.5}})", "bei `gcode_start_time`, erwartet eine ganze Zahl"},
        {R"({"print": {"ams": {"ams": [{"id": "7", "tray": []}]}}})", "bei `id`, erwartet eine Zahl im erlaubten Bereich"},
        {R"({"print": {"ams": {"ams": [{"id": "0", "tray": [{"id": "4"}]}]}}})", "bei `id`, erwartet eine Zahl im erlaubten Bereich"},
        {R"({"print": {"ams": {"ams": [{"id": "0", "tray": [{"id": "1", "tray_color": "nope"}]}]}}})",
         "bei `tray_color`, erwartet eine Farbe"},
        {R"({"print": {"ams": {"ams": [{"id": "0", "tray": [{"id": "1", "remain": 250}]}]}}})",
         "bei `remain`, erwartet eine Zahl im erlaubten Bereich"},
        {R"({"print": {"vt_tray": {"id": "3"}}})", "bei `vt_tray.id`, erwartet Fach 254"},
        {R"({"print": {"ams_mapping": [0, "1"]}})", "bei `ams_mapping`, erwartet eine Liste von Fächern"},
        {R"({"print": {"ams_mapping": [0, -2]}})", "bei `ams_mapping`, erwartet eine Liste von Fächern"},
        {R"({"print": {"subtask_name": ")" + std::string(2000, 'x') + R"("}})", "bei `subtask_name`, erwartet ein Text"},
        {R"({"print": {"x": )" + deep + "}}", "zu tief verschachtelt"},
        {std::string(kMaxBambuReportBytes + 1, ' '), "zu groß"},
    };
    for (const Case& c : cases) {
        // Cut to 120 characters, since the oversized payload would flood the output.
        SCOPED_TRACE(c.payload.substr(0, 120));
        auto decoded = decode_bambu_report(c.payload);
        ASSERT_FALSE(decoded);
        EXPECT_NE(decoded.error().find(c.error), std::string::npos) << decoded.error();
    }
}

// Uses EXPECT because the ASSERT macros return without a value and so don't compile here. On a
// failed decode it hands back an empty report: the test is marked failed but runs on.
BambuReport report_of(const std::string& payload) {
    auto decoded = decode_bambu_report(payload);
    EXPECT_TRUE(decoded && *decoded) << payload << ": " << (decoded ? "no report" : decoded.error());
    return decoded && *decoded ? **decoded : BambuReport{};
}

TEST(BambuReport, IncrementalReportsChangeOnlyWhatTheyCarry) {
    BambuPrinterView view;
    merge_report(view, report_of(kFullReport));
    merge_report(view, report_of(R"({"print": {"mc_percent": 42, "layer_num": 7}})"));
    // Names one tray of the four. Slots 0, 2 and 254 must stay in the view, so merging goes by
    // tray id and does not replace the list.
    merge_report(view, report_of(
        R"({"print": {"ams": {"ams": [{"id": "0", "tray": [{"id": "1", "tray_type": "PLA", "tray_color": "FF0000FF", "remain": 60}]}]}}})"));
    EXPECT_EQ(view.gcode_state, "IDLE");
    EXPECT_EQ(view.mc_percent, 42u);
    EXPECT_EQ(view.layer_num, 7u);
    EXPECT_EQ(view.total_layer_num, 0u);
    ASSERT_EQ(view.trays.size(), 4u);
    EXPECT_EQ(view.trays.at(1).color, "#FF0000");
    EXPECT_EQ(view.trays.at(1).remain, 60u);
    EXPECT_EQ(view.trays.at(2).type, "PETG");
}

// A job as the printer plays it: the start command's echo, running with
// rising progress, then its end.
std::vector<std::string> job_reports(const std::string& end_state, bool stopped) {
    // The order carries meaning: plate and slot mapping come only in the echoed `project_file`
    // command, the real start time in the PREPARE report after it, and the last layer and spool
    // level in the 50 percent report.
    std::vector<std::string> reports = {
        kFullReport,
        R"({"print": {"command": "project_file", "param": "Metadata/plate_2.gcode", "subtask_name": "Halter",
            "url": "ftp:///Halter.gcode.3mf", "ams_mapping": [1, 2], "sequence_id": "5", "result": "success"}})",
        R"({"print": {"gcode_state": "PREPARE", "subtask_name": "Halter", "gcode_file": "Halter.gcode.3mf",
            "task_id": "0", "gcode_start_time": "1767225600", "total_layer_num": 40}})",
        R"({"print": {"gcode_state": "RUNNING", "mc_percent": 10, "layer_num": 4, "mc_remaining_time": 30}})",
        R"({"print": {"mc_percent": 50, "layer_num": 20, "mc_remaining_time": 15,
            "ams": {"ams": [{"id": "0", "tray": [{"id": "1", "tray_type": "PLA", "tray_color": "000000FF", "remain": 75,
                            "tray_uuid": "A1B2C3D4E5F60718293A4B5C6D7E8F90"}]}]}}})",
    };
    // The echoed stop is all that tells a cancelled job from a failed one, as both end in FAILED.
    if (stopped) reports.push_back(R"({"print": {"command": "stop", "param": "", "sequence_id": "9", "result": "success"}})");
    reports.push_back(R"({"print": {"gcode_state": ")" + end_state + R"("}})");
    // Repeats the end state with an unrelated change; it must not bring a second end event.
    reports.push_back(R"({"print": {"gcode_state": ")" + end_state + R"(", "wifi_signal": "-40dBm"}})");
    return reports;
}

TEST(BambuJobTracker, AJobStartsOnceAndEndsOnceWithItsContext) {
    struct Case {
        std::string end_state;
        bool stopped;
        std::string status;
    };
    for (const Case& c : std::vector<Case>{{"FINISH", false, "done"}, {"FAILED", false, "failed"}, {"FAILED", true, "cancelled"}}) {
        SCOPED_TRACE(c.status);
        BambuJobTracker tracker;
        std::vector<JobStarted> starts;
        std::vector<JobEnd> ends;
        // The clock starts at the job's own start time but moves 60 seconds before each feed, so
        // PREPARE arrives at 1767225780. A key built from the clock instead of `gcode_start_time`
        // would not match.
        std::int64_t now = 1767225600;
        for (const std::string& payload : job_reports(c.end_state, c.stopped)) {
            for (JobEvent& event : tracker.feed(report_of(payload), now += 60)) {
                if (auto* start = std::get_if<JobStarted>(&event)) starts.push_back(*start);
                if (auto* end = std::get_if<JobEnd>(&event)) ends.push_back(*end);
            }
            if (tracker.view().gcode_state == "RUNNING") {
                ASSERT_TRUE(tracker.live_job());
                EXPECT_EQ(tracker.live_job()->name, "Halter");
            }
        }
        // A stopped job gets a second JobStarted, whose context has `stopped` set. The checks
        // below therefore read the context from the last start and the key from the first.
        ASSERT_EQ(starts.size(), c.stopped ? 2u : 1u);
        const JobKey key{"Halter", 1767225600};
        EXPECT_EQ(starts.front().key, key);
        const JobContext& context = starts.back().context;
        EXPECT_EQ(context.name, "Halter");
        EXPECT_EQ(context.plate, 2u);
        EXPECT_EQ(context.slot_of_filament, (std::vector<std::int32_t>{1, 2}));
        EXPECT_EQ(context.file, "Halter.gcode.3mf");
        // Slots 1 and 2 are mapped, but slot 2 reports -1 and has no known level, so only slot 1
        // with 80 is kept.
        EXPECT_EQ(context.remain_at_start, (std::map<std::uint32_t, std::uint32_t>{{1, 80}}));
        EXPECT_EQ(context.stopped, c.stopped);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].key, key);
        EXPECT_EQ(ends[0].status, c.status);
        EXPECT_EQ(ends[0].layer_num, 20u);
        EXPECT_EQ(ends[0].total_layer_num, 40u);
        EXPECT_EQ(ends[0].remain_at_end, (std::map<std::uint32_t, std::uint32_t>{{1, 75}}));
        // A finished job counts as whole even though 50 percent was the last progress reported.
        // Otherwise the share is one half; 50 percent and layer 20 of 40 agree here.
        EXPECT_DOUBLE_EQ(printed_share(ends[0]), c.status == "done" ? 1.0 : 0.5);
        EXPECT_FALSE(tracker.live_job());
    }
}

TEST(BambuJobTracker, AnEndSeenFirstIsStillAnnouncedOnce) {
    // A process started after the job ended sees only the end.
    BambuJobTracker tracker;
    auto events = tracker.feed(report_of(R"({"print": {"gcode_state": "FINISH", "subtask_name": "Halter",
        "task_id": "0", "gcode_start_time": "1767225600", "mc_percent": 100}})"), 1767229200);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<JobEnd>(events[0]).key, (JobKey{"Halter", 1767225600}));
    // Repeats the end without name or start time. Those stay in the view from the feed before, and
    // no second end may follow.
    EXPECT_TRUE(tracker.feed(report_of(R"({"print": {"gcode_state": "FINISH"}})"), 1767229300).empty());
    // Idle printers without a start time announce nothing.
    BambuJobTracker idle;
    EXPECT_TRUE(idle.feed(report_of(kFullReport), 1).empty());
}

}  // namespace
}  // namespace trolvin::testing

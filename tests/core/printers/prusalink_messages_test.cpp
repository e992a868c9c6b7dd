/*
 * Checks how PrusaLink's status and job replies are decoded from JSON, which faults the decoders
 * report, and which printer states count as the end of a job. The two success tests compare the
 * decoded struct with an expected one, so members absent from the JSON are checked at their
 * defaults too. The fault test sends both decoders through expect_answer_fault, giving it the
 * request and the key that the message has to name. SCOPED_TRACE marks the loop rounds, so a
 * failure shows which input caused it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/printers/prusalink_messages.h"
#include "testing/printer_answer_test_support.h"

namespace trolvin::testing {
namespace {

// A reply without a `job` object is still a valid status: the idle case expects the state and
// leaves the job members at their defaults. Keys such as storage, temperatures and speed have no
// counterpart in the expected structs and must not fail the decoding.
TEST(PrusaLinkMessages, StatusGivesTheStateAndTheJob) {
    struct Case {
        std::string label;
        std::string text;
        PrusaLinkStatus expected;
    };
    // The job members are optional one by one: the finished case has an id and a progress but no
    // times. Its progress of 100 is still accepted, while the fault test refuses 100.5.
    const std::vector<Case> cases = {
        {"idle", R"({"storage": {"path": "/usb/", "name": "usb", "read_only": false},
             "printer": {"state": "IDLE", "temp_bed": 23.8, "target_bed": 0.0, "temp_nozzle": 24.0, "axis_z": 0.0}})",
         {.state = "IDLE"}},
        {"printing", R"({"job": {"id": 297, "progress": 91.00, "time_remaining": 240, "time_printing": 4330},
             "storage": {"path": "/usb/"}, "printer": {"state": "PRINTING", "temp_nozzle": 215.1, "speed": 100}})",
         {.state = "PRINTING", .job_id = 297, .progress = 91.0, .time_remaining_s = 240, .time_printing_s = 4330}},
        {"finished", R"({"job": {"id": 297, "progress": 100}, "printer": {"state": "FINISHED"}})",
         {.state = "FINISHED", .job_id = 297, .progress = 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto status = decode_prusalink_status(c.text);
        // A failed decoding has to leave the test here, because the next line dereferences the
        // result.
        ASSERT_TRUE(status.has_value()) << status.error();
        EXPECT_EQ(*status, c.expected);
    }
}

// Grams and filament types are read from `file.meta` independently, so either may be filled while
// the other stays empty. A per tool list takes precedence over the total: 14.0 with [10.0, 4.0]
// gives the two entries 10 and 4. A per tool key holding null counts as absent, so the 7.5 of the
// plain key is used.
TEST(PrusaLinkMessages, JobGivesTheFileAndItsGramsPerTool) {
    struct Case {
        std::string label;
        std::string meta;
        std::vector<double> grams;
        std::vector<std::string> types;
    };
    // Grams may come as one number, as text split at commas or as an array, and types as text
    // split at semicolons. In "10.5, 0.00, 2.25" the zero keeps its place, so entry i of the grams
    // still belongs to entry i of the types.
    const std::vector<Case> cases = {
        {"one tool", R"({"filament used [g]": 12.34, "filament used [mm]": 4100.2, "filament_type": "PETG"})", {12.34}, {"PETG"}},
        {"tools as text", R"({"filament used [g]": "10.5, 0.00, 2.25", "filament_type": "PLA;PLA;PETG"})",
         {10.5, 0.0, 2.25}, {"PLA", "PLA", "PETG"}},
        {"tools as numbers", R"({"filament used [g]": [1.5, 2]})", {1.5, 2.0}, {}},
        {"no summary", R"({"layer_height": 0.2})", {}, {}},
        {"per tool lists before the totals", R"({"filament used [g]": 14.0, "filament used [g] per tool": [10.0, 4.0],
             "filament_type": "PLA", "filament_type per tool": ["PLA", "PETG"]})", {10.0, 4.0}, {"PLA", "PETG"}},
        {"per tool lists left null", R"({"filament used [g]": 7.5, "filament used [g] per tool": null,
             "filament_type": "ASA", "filament_type per tool": null})", {7.5}, {"ASA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The meta text is spliced in as raw JSON, and the trailing braces close `file` and then
        // the reply. The two names differ, so the expected file_name shows that display_name wins
        // over name.
        auto job = decode_prusalink_job(R"({"id": 297, "state": "PRINTING", "progress": 42.5, "time_remaining": 600,
            "time_printing": 1200, "inaccurate_estimates": false, "file": {"refs": {"download": "/usb/BOAT~1.BGC"},
            "name": "BOAT~1.BGC", "display_name": "boat_0.4n_0.2mm_PLA.bgcode", "path": "/usb", "size": 1000,
            "m_timestamp": 1700000000, "meta": )" + c.meta + "}}");
        ASSERT_TRUE(job.has_value()) << job.error();
        EXPECT_EQ(*job, (PrusaLinkJob{.id = 297,
                                      .state = "PRINTING",
                                      .progress = 42.5,
                                      .time_printing_s = 1200,
                                      .file_name = "boat_0.4n_0.2mm_PLA.bgcode",
                                      .grams = c.grams,
                                      .filament_types = c.types}));
    }
    // Without display_name the file name falls back on `name`. Progress, times and meta are
    // missing as well, and the reply still decodes.
    auto short_name = decode_prusalink_job(R"({"id": 1, "state": "FINISHED", "file": {"name": "BOAT.GCO"}})");
    ASSERT_TRUE(short_name.has_value()) << short_name.error();
    EXPECT_EQ(short_name->file_name, "BOAT.GCO");
}

// The key in the message is the bare JSON key, except for the missing file name, which is reported
// with its path as `file.name`.
TEST(PrusaLinkMessages, FaultsNameTheKeyAndTheAnswer) {
    struct Case {
        std::string answer;  // "status" or "job"
        std::string text;
        std::string key;
    };
    // This prefix ends where the value of `meta` begins, with the reply and `file` still open. A
    // case therefore appends a meta value and two closing braces.
    const std::string job = R"({"id": 3, "state": "PRINTING", "file": {"name": "a.gcode", "meta": )";
    // "nan" and "inf" are accepted by the usual number parsers, so they need a check beyond
    // parsing. The text "10, 4" is refused under the per tool key although the plain key takes
    // comma separated text. The long lists hold entries that are valid by themselves, so it is
    // their length that is refused.
    const std::vector<Case> cases = {
        {"status", R"({"printer": {"state": "MELTING"}})", "state"},
        {"status", R"({"printer": {}})", "state"},
        {"status", R"({"storage": {}})", "printer"},
        {"status", R"({"printer": {"state": "PRINTING"}, "job": {"progress": 100.5}})", "progress"},
        {"status", R"({"printer": {"state": "PRINTING"}, "job": {"id": -1}})", "id"},
        {"status", R"({"printer": {"state": "PRINTING"}, "job": {"id": 2.5}})", "id"},
        {"status", R"({"printer": {"state": "PRINTING"}, "job": {"time_remaining": -60}})", "time_remaining"},
        {"job", R"({"state": "PRINTING", "file": {"name": "a"}})", "id"},
        {"job", R"({"id": 3, "file": {"name": "a"}})", "state"},
        {"job", R"({"id": 3, "state": "PRINTING"})", "file"},
        {"job", R"({"id": 3, "state": "PRINTING", "file": {"size": 4}})", "file.name"},
        {"job", R"({"id": 3, "state": "PRINTING", "progress": -2, "file": {"name": "a"}})", "progress"},
        {"job", job + R"({"filament used [g]": -1}}})", "filament used [g]"},
        {"job", job + R"({"filament used [g]": 1e7}}})", "filament used [g]"},
        {"job", job + R"({"filament used [g]": "12.5, x"}}})", "filament used [g]"},
        {"job", job + R"({"filament used [g]": "12.5; 3"}}})", "filament used [g]"},
        {"job", job + R"({"filament used [g]": "-4"}}})", "filament used [g]"},
        {"job", job + R"({"filament used [g]": "nan"}}})", "filament used [g]"},
        {"job", job + R"({"filament used [g]": "inf"}}})", "filament used [g]"},
        {"job", job + R"({"filament used [g]": [1, "2"]}}})", "filament used [g]"},
        {"job", job + R"({"filament used [g]": {"t0": 1}}}})", "filament used [g]"},
        {"job", job + R"({"filament_type": 4}}})", "filament_type"},
        {"job", job + R"({"filament used [g] per tool": "10, 4"}}})", "filament used [g] per tool"},
        {"job", job + R"({"filament used [g] per tool": [10, -4]}}})", "filament used [g] per tool"},
        {"job", job + R"({"filament used [g] per tool": [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]}}})", "filament used [g] per tool"},
        {"job", job + R"({"filament_type per tool": "PLA"}}})", "filament_type per tool"},
        {"job", job + R"({"filament_type per tool": ["PLA", 2]}}})", "filament_type per tool"},
        {"job", job + R"({"filament_type per tool": ["a","a","a","a","a","a","a","a","a","a","a","a","a","a","a","a","a"]}}})", "filament_type per tool"},
        {"job", job + R"({"filament_type": "a;a;a;a;a;a;a;a;a;a;a;a;a;a;a;a;a"}}})", "filament_type"},
        {"job", job + R"("none"}})", "meta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // For a status case this gives "PrusaLink auf `GET /api/v1/status`", the wording the fault
        // must carry besides the key.
        const std::string answer = "PrusaLink auf `GET /api/v1/" + c.answer + "`";
        if (c.answer == "status") {
            expect_answer_fault(decode_prusalink_status(c.text), answer, c.key);
        } else {
            expect_answer_fault(decode_prusalink_job(c.text), answer, c.key);
        }
    }
}

// An idle or ready printer says nothing about how its last job ended, so IDLE and READY give
// nullopt just like PRINTING or PAUSED.
TEST(PrusaLinkMessages, OnlyFinishedStoppedAndErrorEndAJob) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"FINISHED", "done"},       {"STOPPED", "cancelled"},   {"ERROR", "failed"},
        {"PRINTING", std::nullopt}, {"PAUSED", std::nullopt},   {"IDLE", std::nullopt},
        {"BUSY", std::nullopt},     {"ATTENTION", std::nullopt}, {"READY", std::nullopt},
    };
    for (const auto& [state, status] : cases) {
        SCOPED_TRACE(state);
        EXPECT_EQ(prusalink_end_status(state), status);
    }
}

}  // namespace
}  // namespace trolvin::testing

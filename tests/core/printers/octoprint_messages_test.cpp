/*
 * Feeds literal OctoPrint texts to three decoders and compares the results with values written by
 * hand: the job answer, the websocket's push messages and the login answer. Each decoder returns a
 * value or an error text, so the tests on good input first assert that there is a value, printing
 * the error if not, before they read it. A push message decodes to a variant, whose alternative
 * tells the end of a print, the current state, a demand to log in again and everything else apart.
 * Bad job and push texts sit in tables that pair them with the key the fault must name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/printers/octoprint_messages.h"
#include "testing/printer_answer_test_support.h"

namespace trolvin::testing {
namespace {

// The answer of `GET /api/job` as OctoPrint's documentation shows it, while printing.
constexpr char kPrinting[] = R"({
  "job": {"file": {"name": "whistle_v2.gcode", "origin": "local", "size": 1468987, "date": 1378847754,
                   "path": "models/whistle_v2.gcode"},
          "estimatedPrintTime": 8811,
          "filament": {"tool0": {"length": 810, "volume": 5.36}, "tool1": {"length": null, "volume": 2.5}}},
  "progress": {"completion": 22.98468264184775, "filepos": 337942, "printTime": 276, "printTimeLeft": 912},
  "state": "Printing"})";

// The second tool of the fixture has a null length and must still appear with its volume alone, so
// null means unknown here, neither zero nor a fault. Origin, size and estimatedPrintTime have no
// counterpart in the expected value.
TEST(OctoPrintMessages, JobAnswerGivesFileFilamentAndCompletion) {
    auto job = decode_octoprint_job(kPrinting);
    ASSERT_TRUE(job.has_value()) << job.error();
    EXPECT_EQ(*job, (OctoPrintJob{.file_name = "whistle_v2.gcode",
                                  .file_path = "models/whistle_v2.gcode",
                                  .filament = {{0, 810.0, 5.36}, {1, std::nullopt, 2.5}},
                                  .completion = 22.98468264184775,
                                  .print_time_s = 276,
                                  .print_time_left_s = 912,
                                  .state = "Printing"}));

    // Idle: no file selected, every figure null.
    auto idle = decode_octoprint_job(R"({"job": {"file": {"name": null, "size": null}, "estimatedPrintTime": null,
        "filament": null}, "progress": {"completion": null, "printTime": null}, "state": "Operational"})");
    ASSERT_TRUE(idle.has_value()) << idle.error();
    // Fields left out of the initialiser keep their defaults, so this one equality demands that
    // the nulls leave the job as if nothing had been set. A null filament counts as no tools, not
    // as a wrong type.
    EXPECT_EQ(*idle, OctoPrintJob{.state = "Operational"});
}

// Apart from the two rows about the state itself, each text carries a valid state, so the fault
// reported is the one meant and not a missing state.
TEST(OctoPrintMessages, JobFaultsNameTheKey) {
    struct Case {
        std::string text;
        std::string key;
    };
    // A completion outside 0 to 100 is refused, as 101 and -0.5 show, and so is a negative time or
    // length. Tool numbers have a range too: 16 and -1 fall outside it. How the place is named
    // depends on what fails: a bad figure gives its own key such as length, a bad tool key gives
    // the enclosing job.filament, and a tool that is no object gives its path job.filament.tool0.
    const std::vector<Case> cases = {
        {R"({"job": {}})", "state"},
        {R"({"state": 3})", "state"},
        {R"({"state": "Printing", "progress": {"completion": 101}})", "completion"},
        {R"({"state": "Printing", "progress": {"completion": -0.5}})", "completion"},
        {R"({"state": "Printing", "progress": {"printTime": -1}})", "printTime"},
        {R"({"state": "Printing", "progress": []})", "progress"},
        {R"({"state": "Printing", "job": {"filament": {"tool0": {"length": -810}}}})", "length"},
        {R"({"state": "Printing", "job": {"filament": {"tool0": {"length": 1e30}}}})", "length"},
        {R"({"state": "Printing", "job": {"filament": {"tool0": {"volume": "5"}}}})", "volume"},
        {R"({"state": "Printing", "job": {"filament": {"extruder": {"length": 1}}}})", "job.filament"},
        {R"({"state": "Printing", "job": {"filament": {"tool16": {"length": 1}}}})", "job.filament"},
        {R"({"state": "Printing", "job": {"filament": {"tool-1": {"length": 1}}}})", "job.filament"},
        {R"({"state": "Printing", "job": {"filament": {"tool0": 810}}})", "job.filament.tool0"},
        {R"({"state": "Printing", "job": {"file": {"name": 7}}})", "name"},
        {R"({"state": "Printing", "job": "whistle"})", "job"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        expect_answer_fault(decode_octoprint_job(c.text), "OctoPrint auf `GET /api/job`", c.key);
    }
}

// Push messages of the raw websocket: the three ends of a print, the current
// state, and everything else left alone.
TEST(OctoPrintMessages, PushMessagesTellTheEndOfAPrint) {
    struct Case {
        std::string label;
        std::string text;
        OctoPrintJobEnd expected;
    };
    // The status follows from the event type and, for PrintFailed, from its reason as well: the
    // reason cancelled must give the same status as a PrintCancelled event. Where the path is
    // absent the name stands in for it, as in the third case, and where the time is absent the
    // duration stays unknown instead of becoming 0.
    const std::vector<Case> ends = {
        {"done", R"({"event": {"type": "PrintDone", "payload": {"name": "a.gcode", "path": "dir/a.gcode",
             "origin": "local", "size": 1000, "owner": "maker", "time": 3600.25}}})",
         {"done", "a.gcode", "dir/a.gcode", 3600.25}},
        {"failed on an error", R"({"event": {"type": "PrintFailed", "payload": {"name": "a.gcode", "path": "a.gcode",
             "origin": "local", "time": 120, "reason": "error"}}})",
         {"failed", "a.gcode", "a.gcode", 120}},
        {"failed because cancelled", R"({"event": {"type": "PrintFailed", "payload": {"name": "a.gcode",
             "origin": "local", "time": 50, "reason": "cancelled"}}})",
         {"cancelled", "a.gcode", "a.gcode", 50}},
        {"cancelled", R"({"event": {"type": "PrintCancelled", "payload": {"name": "a.gcode", "path": "a.gcode",
             "origin": "local", "user": "maker", "position": {"x": 1}}}})",
         {"cancelled", "a.gcode", "a.gcode", std::nullopt}},
    };
    for (const Case& c : ends) {
        SCOPED_TRACE(c.label);
        auto push = decode_octoprint_push(c.text);
        ASSERT_TRUE(push.has_value()) << push.error();
        // The test has to stop here on a mismatch, because std::get on another alternative throws
        // std::bad_variant_access instead of reporting a comparison.
        ASSERT_TRUE(std::holds_alternative<OctoPrintJobEnd>(*push));
        EXPECT_EQ(std::get<OctoPrintJobEnd>(*push), c.expected);
    }

    // The state is an object here and its text member becomes the job's state, whereas the job
    // answer gives a plain string. The file has no path, and file_path keeps its default: the name
    // does not stand in for it as it does at the end of a print.
    auto current = decode_octoprint_push(R"({"current": {"state": {"text": "Printing", "flags": {"printing": true}},
        "job": {"file": {"name": "a.gcode"}, "filament": {"tool0": {"length": 100}}},
        "progress": {"completion": 40}, "currentZ": 1.2, "logs": [], "messages": []}})");
    ASSERT_TRUE(current.has_value()) << current.error();
    ASSERT_TRUE(std::holds_alternative<OctoPrintJob>(*current));
    EXPECT_EQ(std::get<OctoPrintJob>(*current),
              (OctoPrintJob{.file_name = "a.gcode", .filament = {{0, 100.0, std::nullopt}}, .completion = 40, .state = "Printing"}));

    // The state sent once after connecting reads as the current one.
    auto history = decode_octoprint_push(R"({"history": {"state": {"text": "Paused", "flags": {"paused": true}},
        "job": {"file": {"name": "a.gcode", "path": "a.gcode"}}, "progress": {"completion": 55, "printTime": 90},
        "temps": [], "logs": []}})");
    ASSERT_TRUE(history.has_value()) << history.error();
    ASSERT_TRUE(std::holds_alternative<OctoPrintJob>(*history));
    EXPECT_EQ(std::get<OctoPrintJob>(*history), (OctoPrintJob{.file_name = "a.gcode", .file_path = "a.gcode",
                                                              .completion = 55, .print_time_s = 90, .state = "Paused"}));

    auto reauth = decode_octoprint_push(R"({"reauthRequired": {"reason": "modified"}})");
    ASSERT_TRUE(reauth.has_value()) << reauth.error();
    EXPECT_TRUE(std::holds_alternative<OctoPrintReauthRequired>(*reauth));

    // PrintStarted is a well-formed event that ends nothing, so it must come out as another
    // message and not as a fault, just like top-level keys that carry no job state.
    for (const std::string text : {R"({"connected": {"version": "1.9.3", "apikey": null}})",
                                   R"({"event": {"type": "PrintStarted", "payload": {"name": "a.gcode"}}})",
                                   R"({"plugin": {"plugin": "x", "data": {}}})"}) {
        SCOPED_TRACE(text);
        auto other = decode_octoprint_push(text);
        ASSERT_TRUE(other.has_value()) << other.error();
        EXPECT_TRUE(std::holds_alternative<OctoPrintOtherMessage>(*other));
    }

    struct Fault {
        std::string text;
        std::string key;
    };
    const std::vector<Fault> faults = {
        {R"({"event": {"type": "PrintDone"}})", "payload"},
        {R"({"event": {"type": "PrintDone", "payload": {"path": "a.gcode"}}})", "payload.name"},
        {R"({"event": {"type": "PrintDone", "payload": {"name": "a", "time": -1}}})", "time"},
        {R"({"event": {"type": "PrintFailed", "payload": {"name": "a", "reason": 1}}})", "reason"},
        {R"({"event": {"payload": {}}})", "event.type"},
        {R"({"event": "PrintDone"})", "event"},
        {R"({"current": {"state": {"flags": {}}}})", "state"},
        {R"({"current": 1})", "current"},
        {R"({"history": {"state": {"text": "Printing"}, "progress": {"completion": 200}}})", "completion"},
    };
    for (const Fault& c : faults) {
        SCOPED_TRACE(c.text);
        expect_answer_fault(decode_octoprint_push(c.text), "OctoPrint auf `", c.key);
    }
}

TEST(OctoPrintMessages, PassiveLoginGivesNameAndSession) {
    auto login = decode_octoprint_login(R"({"_is_external_client": false, "active": true, "admin": true,
        "apikey": null, "name": "maker", "session": "6f1c2b", "groups": ["admins", "users"]})");
    ASSERT_TRUE(login.has_value()) << login.error();
    EXPECT_EQ(login->name, "maker");
    EXPECT_EQ(login->session, "6f1c2b");
    // Name and session are both required, and an empty session is refused like an absent one. Only
    // the refusal is checked, not the key that the error names.
    for (const std::string text : {R"({"session": "6f1c2b"})", R"({"name": "maker"})", R"({"name": "maker", "session": ""})",
                                   R"({"name": "maker", "session": 5})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decode_octoprint_login(text).has_value());
    }
}

}  // namespace
}  // namespace trolvin::testing

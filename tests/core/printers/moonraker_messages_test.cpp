/*
 * Checks the decoding of Moonraker's JSON: websocket messages first, then the answers on file
 * metadata and job history. `decode_moonraker_message` sorts a text into a status update, a reply
 * or another notification, and `decoded_as` unwraps the kind a test expects. A reply's result
 * stays undecoded until a second decoder, chosen by what was asked, is run on it. Optional values
 * that are absent keep their defaults, whereas a value of the wrong type or range refuses the
 * whole answer and names the key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/printers/moonraker_messages.h"
#include "testing/printer_answer_test_support.h"

namespace trolvin::testing {
namespace {

// The message decoded as the kind `Kind` it must be.
template <typename Kind>
Kind decoded_as(std::string_view text) {
    // Fails the test on a decoding error or another kind, and then returns an empty `Kind` so that
    // the caller's own comparisons still run. The kind must be tested before `std::get`, which
    // throws on a mismatch.
    auto message = decode_moonraker_message(text);
    EXPECT_TRUE(message.has_value()) << message.error();
    if (!message || !std::holds_alternative<Kind>(*message)) {
        ADD_FAILURE() << "another kind of message: " << text;
        return {};
    }
    return std::get<Kind>(*message);
}

MoonrakerStatus status_of(std::string_view text) { return decoded_as<MoonrakerStatus>(text); }
MoonrakerReply reply_of(std::string_view text) { return decoded_as<MoonrakerReply>(text); }

// Updates as the websocket sends them: only what changed, with the eventtime after the status.
TEST(MoonrakerMessages, StatusUpdatesCarryOnlyWhatChanged) {
    struct Case {
        std::string label;
        std::string text;
        MoonrakerStatus expected;
    };
    // Fields left out of `expected` keep their defaults and are compared as well, so a value taken
    // from the wrong place would fail. In the last case neither the `info` object nor the extruder
    // temperature may leave a trace or cause an error.
    const std::vector<Case> cases = {
        {"progress alone",
         R"({"jsonrpc": "2.0", "method": "notify_status_update", "params": [{"virtual_sdcard": {"progress": 0.25}}, 578243.57]})",
         {.progress = 0.25}},
        {"the job's end",
         R"({"jsonrpc": "2.0", "method": "notify_status_update", "params": [{"print_stats": {"state": "complete",
             "filament_used": 1523.4, "print_duration": 3600.5, "total_duration": 3700}}, 578300.1]})",
         {.state = "complete", .filament_used_mm = 1523.4, .print_duration_s = 3600.5, .total_duration_s = 3700}},
        {"a new file, other objects ignored",
         R"({"jsonrpc": "2.0", "method": "notify_status_update", "params": [{"print_stats": {"filename": "benchy.gcode",
             "info": {"current_layer": 3}}, "extruder": {"temperature": 215.2}}, 1.0]})",
         {.filename = "benchy.gcode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(status_of(c.text), c.expected);
    }
}

TEST(MoonrakerMessages, RepliesAreKeptByTheirRequestsId) {
    // The answer to a subscription puts the same objects one level deeper, under `result.status`.
    // Its id lets a caller find the request it belongs to.
    const MoonrakerReply subscribed = reply_of(R"({"jsonrpc": "2.0", "result": {"eventtime": 578243.57, "status": {
        "print_stats": {"state": "printing", "filename": "part.gcode", "filament_used": 12.5},
        "virtual_sdcard": {"progress": 0.01}}}, "id": 7})");
    EXPECT_EQ(subscribed.id, 7);
    EXPECT_FALSE(subscribed.error.has_value());
    auto status = decode_moonraker_subscribed(subscribed.result);
    ASSERT_TRUE(status.has_value()) << status.error();
    EXPECT_EQ(*status, (MoonrakerStatus{.state = "printing", .filename = "part.gcode", .filament_used_mm = 12.5, .progress = 0.01}));

    // An error reply is still a successful decode: code and text of the refusal land in the reply,
    // with the id kept.
    const MoonrakerReply refused =
        reply_of(R"({"jsonrpc": "2.0", "error": {"code": 404, "message": "Metadata not available for <gone.gcode>"}, "id": 8})");
    EXPECT_EQ(refused.id, 8);
    EXPECT_EQ(refused.error, "Metadata not available for <gone.gcode>");
    EXPECT_EQ(refused.error_code, 404);
    // A refused key is told by the code, whatever the text says.
    EXPECT_EQ(reply_of(R"({"jsonrpc": "2.0", "error": {"code": 401, "message": "Unauthorized"}, "id": 9})").error_code, 401);

    // Other notifications keep their method name, and `params` may be missing altogether, as the
    // second one shows.
    auto other = decode_moonraker_message(R"({"jsonrpc": "2.0", "method": "notify_gcode_response", "params": ["ok"]})");
    ASSERT_TRUE(other.has_value()) << other.error();
    EXPECT_EQ(std::get<MoonrakerOtherMessage>(*other).method, "notify_gcode_response");
    EXPECT_EQ(decoded_as<MoonrakerOtherMessage>(R"({"jsonrpc": "2.0", "method": "notify_klippy_ready"})").method, "notify_klippy_ready");
}

TEST(MoonrakerMessages, FaultsNameTheKeyAndTheMessage) {
    struct Case {
        std::string text;
        std::string key;
    };
    // Left open inside the `params` array; each case adds the first element and closes the text. A
    // bare `]}` therefore makes an empty list, which is a fault too.
    const std::string update = R"({"jsonrpc": "2.0", "method": "notify_status_update", "params": [)";
    // Both ends of a range are tried: `filament_used` refuses -3 as well as 1e12. Numbers written
    // as text, "12" or the code "401", are not converted. A message with an id but neither result
    // nor error is blamed on `result`, and an unknown print state is refused rather than passed
    // on.
    const std::vector<Case> cases = {
        {update + R"({"print_stats": {"state": "melting"}}]})", "print_stats.state"},
        {update + R"({"print_stats": {"filament_used": -3}}]})", "filament_used"},
        {update + R"({"print_stats": {"filament_used": 1e12}}]})", "filament_used"},
        {update + R"({"print_stats": {"filament_used": "12"}}]})", "filament_used"},
        {update + R"({"print_stats": {"print_duration": -1}}]})", "print_duration"},
        {update + R"({"virtual_sdcard": {"progress": 1.5}}]})", "progress"},
        {update + R"({"print_stats": ["printing"]}]})", "print_stats"},
        {update + R"("nothing"]})", "params"},
        {update + R"(]})", "params"},
        {R"({"jsonrpc": "2.0", "method": "notify_status_update", "params": {}})", "params"},
        {R"({"jsonrpc": "2.0", "result": {}})", "id"},
        {R"({"jsonrpc": "2.0", "result": {}, "id": -4})", "id"},
        {R"({"jsonrpc": "2.0", "id": 3})", "result"},
        {R"({"jsonrpc": "2.0", "method": 12})", "method"},
        {R"({"jsonrpc": "2.0", "error": {"code": "401", "message": "Unauthorized"}, "id": 9})", "code"},
        {R"({"jsonrpc": "2.0", "error": {"code": 1e12, "message": "Unauthorized"}, "id": 9})", "code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        expect_answer_fault(decode_moonraker_message(c.text), "Moonraker auf `", c.key);
    }
}

// The metadata of a file sliced for two extruders, and of one without weights.
TEST(MoonrakerMessages, MetadataGivesTheFilamentPerExtruder) {
    // The types come as one text split at semicolons, while weights and colours are lists.
    // Position ties them together: the first extruder has 10.0 g of PLA in #FF0000.
    auto two = decode_moonraker_metadata(Json::parse(R"({"size": 2011, "slicer": "PrusaSlicer", "filament_total": 5000.5,
        "filament_weight_total": 15.2, "filament_weights": [10.0, 5.2], "filament_type": "PLA;PETG",
        "filament_colors": ["#FF0000", "#00FF00"], "filename": "two.gcode"})"));
    ASSERT_TRUE(two.has_value()) << two.error();
    EXPECT_EQ(*two, (MoonrakerMetadata{.filament_total_mm = 5000.5,
                                       .filament_weight_total_g = 15.2,
                                       .filament_weights_g = {10.0, 5.2},
                                       .filament_types = {"PLA", "PETG"},
                                       .filament_colors = {"#FF0000", "#00FF00"}}));

    // A null total counts as absent, so the outcome equals an untouched MoonrakerMetadata.
    auto bare = decode_moonraker_metadata(Json::parse(R"({"size": 100, "filename": "bare.gcode", "filament_total": null})"));
    ASSERT_TRUE(bare.has_value()) << bare.error();
    EXPECT_EQ(*bare, MoonrakerMetadata{});

    struct Case {
        std::string text;
        std::string key;
    };
    // One bad entry refuses the whole list, as -2 does after a good 1. The types A to Q make
    // seventeen entries, more than is accepted, and the long row of ones fails the same way. An
    // array in place of the outer object is reported under `result`, as there is no key to name.
    const std::vector<Case> faults = {
        {R"({"filament_weight_total": -1})", "filament_weight_total"},
        {R"({"filament_weight_total": 1e9})", "filament_weight_total"},
        {R"({"filament_total": "lots"})", "filament_total"},
        {R"({"filament_weights": [1, -2]})", "filament_weights"},
        {R"({"filament_weights": 3})", "filament_weights"},
        {R"({"filament_weights": [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]})", "filament_weights"},
        {R"({"filament_colors": [1]})", "filament_colors"},
        {R"({"filament_type": ["PLA"]})", "filament_type"},
        {R"({"filament_type": "A;B;C;D;E;F;G;H;I;J;K;L;M;N;O;P;Q"})", "filament_type"},
        {R"([])", "result"},
    };
    for (const Case& c : faults) {
        SCOPED_TRACE(c.text);
        expect_answer_fault(decode_moonraker_metadata(Json::parse(c.text)), "Moonraker auf `server.files.metadata`", c.key);
    }
}

// A history list as the host answers `server.history.list`, and one job of `server.history.get_job`.
TEST(MoonrakerMessages, HistoryJobsComeWithTheirMetadata) {
    // The second job is still running: its null `end_time` has to become no value, since a zero
    // would read as an end in 1970. Its missing `total_duration` is no fault.
    auto jobs = decode_moonraker_history_list(Json::parse(R"({"count": 2, "jobs": [
        {"job_id": "000001", "exists": true, "end_time": 1615764496.6, "filament_used": 7.83,
         "filename": "test/history_test.gcode", "metadata": {"size": 282,"filament_total": 7.83, "filament_weight_total": 0.02},
         "print_duration": 2.43, "status": "completed", "start_time": 1615764494.1, "total_duration": 2.5},
        {"job_id": "000002", "exists": false, "end_time": null, "filament_used": 0, "filename": "cut.gcode",
         "metadata": {}, "print_duration": 0, "status": "in_progress", "start_time": 1615764600}]})"));
    ASSERT_TRUE(jobs.has_value()) << jobs.error();
    ASSERT_EQ(jobs->size(), 2u);
    EXPECT_EQ((*jobs)[0], (MoonrakerHistoryJob{.job_id = "000001",
                                               .filename = "test/history_test.gcode",
                                               .status = "completed",
                                               .start_time = 1615764494.1,
                                               .end_time = 1615764496.6,
                                               .filament_used_mm = 7.83,
                                               .print_duration_s = 2.43,
                                               .metadata = MoonrakerMetadata{.filament_total_mm = 7.83,
                                                                             .filament_weight_total_g = 0.02}}));
    EXPECT_EQ((*jobs)[1].status, "in_progress");
    EXPECT_FALSE((*jobs)[1].end_time.has_value());

    // A single job arrives wrapped in `job` instead of a list. It may lack a start time, and
    // without metadata that field stays unset.
    auto job = decode_moonraker_history_job(Json::parse(R"({"job": {"job_id": "00000A", "filename": "a.gcode",
        "status": "cancelled", "end_time": 1700000000, "filament_used": 100}})"));
    ASSERT_TRUE(job.has_value()) << job.error();
    EXPECT_EQ(job->job_id, "00000A");
    EXPECT_FALSE(job->metadata.has_value());

    struct Case {
        std::string text;
        std::string key;
    };
    // An empty `job_id` is treated like a missing one, and one bad job refuses the list. A fault
    // inside the metadata names the inner key `filament_weight_total`, but metadata of the wrong
    // type names `metadata` itself.
    const std::vector<Case> faults = {
        {R"({"count": 1})", "jobs"},
        {R"({"jobs": [{"filename": "a.gcode", "status": "completed"}]})", "job_id"},
        {R"({"jobs": [{"job_id": "", "status": "completed"}]})", "job_id"},
        {R"({"jobs": [{"job_id": "01"}]})", "status"},
        {R"({"jobs": [{"job_id": "01", "status": "completed", "end_time": -5}]})", "end_time"},
        {R"({"jobs": [{"job_id": "01", "status": "completed", "filament_used": -0.1}]})", "filament_used"},
        {R"({"jobs": [{"job_id": "01", "status": "completed", "metadata": {"filament_weight_total": -2}}]})", "filament_weight_total"},
        {R"({"jobs": [{"job_id": "01", "status": "completed", "metadata": "none"}]})", "metadata"},
        {R"({"jobs": ["01"]})", "job"},
    };
    for (const Case& c : faults) {
        SCOPED_TRACE(c.text);
        expect_answer_fault(decode_moonraker_history_list(Json::parse(c.text)), "Moonraker auf `server.history.list`", c.key);
    }
    Json many = {{"jobs", Json::array()}};
    // Counts up to and including the limit, which gives one job too many. Each entry has the id
    // and status that the cases above require, so the number of jobs is what gets the list
    // refused.
    for (std::size_t i = 0; i <= kMaxMoonrakerHistoryJobs; ++i) many["jobs"].push_back({{"job_id", "1"}, {"status", "completed"}});
    EXPECT_FALSE(decode_moonraker_history_list(many).has_value());
    // A list answer given to the single-job decoder has no `job` key and must fail.
    EXPECT_FALSE(decode_moonraker_history_job(Json::parse(R"({"jobs": []})")).has_value());
}

TEST(MoonrakerMessages, EndStatusFromLiveStatesAndHistory) {
    // Live states and history words share one mapping: both `complete` and `completed` mean done.
    // States in which a job is not over give no value, which a caller has to tell apart from an
    // end. Breakdowns such as `klippy_shutdown` and `server_exit` count as failed, not cancelled.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"complete", "done"},          {"completed", "done"},        {"cancelled", "cancelled"},
        {"error", "failed"},           {"klippy_shutdown", "failed"}, {"klippy_disconnect", "failed"},
        {"interrupted", "failed"},     {"server_exit", "failed"},     {"printing", std::nullopt},
        {"paused", std::nullopt},      {"standby", std::nullopt},     {"in_progress", std::nullopt},
    };
    for (const auto& [state, status] : cases) {
        SCOPED_TRACE(state);
        EXPECT_EQ(moonraker_end_status(state), status);
    }
}

}  // namespace
}  // namespace trolvin::testing

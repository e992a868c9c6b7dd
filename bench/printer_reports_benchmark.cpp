// A Bambu printer's report decoded and merged into its state, beside the floor
// of parsing the same bytes with the JSON library alone; and a job's end
// recorded as its print (the store's share of "job end → print").
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench_app_context.h"
#include "core/bridge/command_table.h"
#include "core/json/json_strict.h"
#include "core/printers/bambu_state.h"
#include "core/printers/printer_jobs.h"

namespace trolvin::bench {

namespace {

// A full report of an X1 with one AMS of four loaded trays, as the printer
// sends it after pushall (every member it writes, unread ones included).
std::string full_report() {
    // Builds the four tray objects first, separated by commas, and then sets them into the tray
    // array of the single AMS. The index serves as the tray's id and as the last digit of its
    // tray_uuid, so the four trays differ in both.
    std::string trays;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) trays += ",";
        trays += R"({"bed_temp":"0","bed_temp_type":"0","cols":["000000FF"],"drying_temp":"0","drying_time":"0","id":")" +
                 std::to_string(i) +
                 R"(","nozzle_temp_max":"240","nozzle_temp_min":"190","remain":80,"tag_uid":"0000000000000000",)"
                 R"("tray_color":"000000FF","tray_diameter":"1.75","tray_id_name":"A00-K0","tray_info_idx":"GFA00",)"
                 R"("tray_sub_brands":"PLA Basic","tray_type":"PLA","tray_uuid":"A1B2C3D4E5F60718293A4B5C6D7E8F9)" +
                 std::to_string(i) + R"(","tray_weight":"1000","xcam_info":"000000000000000000000000"})";
    }
    return R"({"print":{"ams":{"ams":[{"humidity":"4","id":"0","temp":"22.7","tray":[)" + trays +
           R"(]}],"ams_exist_bits":"1","insert_flag":true,"power_on_flag":false,"tray_exist_bits":"f",)"
           R"("tray_is_bbl_bits":"f","tray_now":"0","tray_pre":"0","tray_read_done_bits":"f","tray_reading_bits":"0",)"
           R"("tray_tar":"255","version":4},"ams_rfid_status":6,"ams_status":0,"aux_part_fan":true,)"
           R"("bed_target_temper":60.0,"bed_temper":59.8,"big_fan1_speed":"0","big_fan2_speed":"0","chamber_temper":24.0,)"
           R"("command":"push_status","cooling_fan_speed":"15","fail_reason":"0","fan_gear":0,"filam_bak":[],)"
           R"("force_upgrade":false,"gcode_file":"Halter.gcode.3mf","gcode_file_prepare_percent":"100",)"
           R"("gcode_start_time":"1767225600","gcode_state":"RUNNING","heatbreak_fan_speed":"15","hms":[],"home_flag":0,)"
           R"("hw_switch_state":1,"ipcam":{"ipcam_dev":"1","ipcam_record":"disable","resolution":"1080p","timelapse":"disable"},)"
           R"("layer_num":12,"lifecycle":"product","lights_report":[{"mode":"on","node":"chamber_light"}],"maintain":3,)"
           R"("mc_percent":31,"mc_print_error_code":"0","mc_print_stage":"2","mc_print_sub_stage":0,"mc_remaining_time":42,)"
           R"("mess_production_state":"active","nozzle_diameter":"0.4","nozzle_target_temper":220.0,"nozzle_temper":219.6,)"
           R"("online":{"ahb":false,"rfid":false,"version":9},"print_error":0,"print_gcode_action":0,"print_real_action":0,)"
           R"("print_type":"local","profile_id":"","project_id":"","queue_number":0,"sdcard":true,"sequence_id":"2021",)"
           R"("spd_lvl":2,"spd_mag":100,"stg":[],"stg_cur":-1,"subtask_id":"0","subtask_name":"Halter","task_id":"0",)"
           R"("total_layer_num":40,"vt_tray":{"id":"254","tray_type":"","tray_color":"00000000","remain":0,)"
           R"("tray_uuid":"00000000000000000000000000000000"},"wifi_signal":"-45dBm",)"
           R"("xcam":{"allow_skip_parts":false,"first_layer_inspector":true,"print_halt":true},"xcam_status":"0"}})";
}

// Carries only the members that moved on since the full report: percent from 31 to 32, layer from
// 12 to 13, remaining time from 42 to 41. Everything else has to come from the state the tracker
// already holds.
const std::string kIncremental = R"({"print":{"mc_percent":32,"layer_num":13,"mc_remaining_time":41,"sequence_id":"2022"}})";

// The tracker lives across all iterations, so only the first report meets an empty state; the
// later ones merge the same values into a state that already has them. The payload is built before
// the loop and costs no measured time.
void BM_BambuFullReportDecodedAndMerged(benchmark::State& state) {
    const std::string payload = full_report();
    BambuJobTracker tracker;
    std::int64_t now = 1767225600;
    for (auto _ : state) {
        auto report = decode_bambu_report(payload);
        // Two layers are checked: decoding may fail, or succeed without yielding a report. Either
        // would leave nothing to merge, so the run aborts.
        if (!report || !*report) std::abort();
        // The time is raised before it is passed, so the first report arrives at 1767225601 and
        // each later one is one higher.
        benchmark::DoNotOptimize(tracker.feed(**report, ++now));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_BambuFullReportDecodedAndMerged);

void BM_BambuIncrementalReportDecodedAndMerged(benchmark::State& state) {
    BambuJobTracker tracker;
    // Feeds one full report before the timing starts, so the small reports are merged into a
    // filled state as in a running print. The clock below starts one higher, so every timed report
    // is later than this one.
    tracker.feed(**decode_bambu_report(full_report()), 1767225600);
    std::int64_t now = 1767225601;
    for (auto _ : state) {
        auto report = decode_bambu_report(kIncremental);
        if (!report || !*report) std::abort();
        benchmark::DoNotOptimize(tracker.feed(**report, ++now));
    }
}
BENCHMARK(BM_BambuIncrementalReportDecodedAndMerged);

// Parses the same payload as the full report benchmark but neither decodes nor merges it; the gap
// between the two figures is what those steps add.
void BM_FloorFullReportParsedOnly(benchmark::State& state) {
    const std::string payload = full_report();
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(payload));
}
BENCHMARK(BM_FloorFullReportParsedOnly);

// One job end per iteration: a job noted as started and recorded with a
// two-filament file summary onto two loaded spools.
void BM_JobEndRecordedAsPrint(benchmark::State& state) {
    BenchAppContext app;
    initialise_database(app);
    // Used for the setup only: sends a command through dispatch, aborts if it fails, and hands
    // back the parsed answer so that new ids can be read from it.
    const auto ok = [&](std::string_view command, const Json& args) {
        auto answer = dispatch(command, args.dump(), app);
        if (!answer) std::abort();
        return Json::parse(*answer);
    };
    const std::uint64_t printer =
        ok("save_printer", {{"printer", {{"name", "X1C"}, {"kind", "bambu"}, {"host", "127.0.0.1"}, {"serial", "S1"}}}})["id"];
    // Slot 0 gets a black spool and slot 1 a white one, the same colours as the two filaments of
    // the file summary below.
    for (int slot = 0; slot < 2; ++slot) {
        const Json spool = ok("save_spool", {{"spool", {{"manufacturer", "Bambu Lab"}, {"name_en", ""}, {"type", "PLA"},
                                                        {"color", slot == 0 ? "#000000" : "#FFFFFF"}, {"color_name_en", ""},
                                                        {"color_name_de", ""}, {"diameter", 1.75}, {"weight_total", 1e6},
                                                        {"weight_empty", 250}, {"weight_remaining", 1e6}, {"location", ""},
                                                        {"in_stock_spools", 1}, {"in_stock_refills", 0}}}});
        ok("set_slot_spool", {{"printer_id", printer}, {"slot", slot}, {"spool_id", spool["id"]}});
    }
    const PrintFileSummary file{"Halter", 3600,
                                {PrintFilament{1, "PLA", "#000000", 10.0, std::nullopt, false},
                                 PrintFilament{2, "PLA", "#FFFFFF", 4.0, std::nullopt, false}}};
    JobContext context;
    context.name = "Halter";
    // Position is the filament, value is the slot: the first filament, black, prints from slot 0
    // and the second, white, from slot 1.
    context.slot_of_filament = {0, 1};
    std::int64_t started = 1767225600;
    for (auto _ : state) {
        JobEnd end;
        // The start time is part of the key, and raising it gives every iteration a job of its
        // own; with a fixed one, each would repeat the key of the job before.
        end.key = {"Halter", ++started};
        end.status = "done";
        end.ended = started + 3600;
        // The start has to be noted before the end is recorded: the context with the slot mapping
        // is handed over only here, while record_job gets just the key inside the job end. Both
        // calls are inside the measured time.
        if (!note_job_started(app, printer, end.key, context)) std::abort();
        auto print = record_job(app, printer, end, file);
        // An empty result counts as a failure too, because then no print was recorded and the
        // iteration would have measured less work.
        if (!print || !*print) std::abort();
    }
}
BENCHMARK(BM_JobEndRecordedAsPrint)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace trolvin::bench

/*
 * Keeps a printer's merged state and derives job starts, job ends and the live display from it.
 * Each report given to feed is first merged into the view; the job key, running state and tray
 * fill are then read from the view, since a single message may carry only a few members. A start
 * command's echo takes another path: it is set aside as context for the job to come and never
 * reaches the view. Reports must be fed in order of arrival, because later values overwrite
 * earlier ones.
 */
#include "core/printers/bambu_state.h"

#include <charconv>

#include "core/print_files/print_file_reader.h"

namespace trolvin {

namespace {

bool is_running_state(const std::string& state) {
    return state == "RUNNING" || state == "PAUSE" || state == "PREPARE" || state == "SLICING";
}

// An absent member means unchanged, so it never clears what is known.
template <typename T>
void take(std::optional<T>& into, const std::optional<T>& sent) {
    if (sent) into = sent;
}

// "Metadata/plate_3.gcode" → 3.
std::optional<std::uint32_t> plate_of(const std::string& param) {
    constexpr std::string_view kPrefix = "Metadata/plate_";
    constexpr std::string_view kSuffix = ".gcode";
    const std::string_view view(param);
    // The length check demands at least one character between prefix and suffix and keeps the
    // subtraction below from wrapping: "Metadata/plate_.gcode" has 21 characters, 15 + 6, and is
    // refused.
    if (!view.starts_with(kPrefix) || !view.ends_with(kSuffix) || view.size() <= kPrefix.size() + kSuffix.size()) {
        return std::nullopt;
    }
    const std::string_view digits = view.substr(kPrefix.size(), view.size() - kPrefix.size() - kSuffix.size());
    std::uint32_t plate = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), plate);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return plate;
}

// Never empty, so it can stand in for a task id in the job key.
std::string job_name(const BambuPrinterView& view) {
    if (view.subtask_name && !view.subtask_name->empty()) return *view.subtask_name;
    if (view.gcode_file && !view.gcode_file->empty()) return print_name_from_file_name(*view.gcode_file);
    return "Druck";
}

}  // namespace

void merge_report(BambuPrinterView& view, const BambuReport& report) {
    // A start command's echo names the job to come, not the printer's state.
    if (report.command && *report.command == "project_file") return;
    take(view.gcode_state, report.gcode_state);
    take(view.gcode_file, report.gcode_file);
    take(view.subtask_name, report.subtask_name);
    take(view.task_id, report.task_id);
    take(view.gcode_start_time, report.gcode_start_time);
    take(view.mc_percent, report.mc_percent);
    take(view.mc_remaining_time, report.mc_remaining_time);
    take(view.layer_num, report.layer_num);
    take(view.total_layer_num, report.total_layer_num);
    // A tray is replaced whole, not member by member, so one sent with its id alone becomes empty.
    // Slots the report does not list keep their last state.
    for (const BambuTray& tray : report.trays) view.trays[tray.slot] = tray;
}

// Without a positive start time there is no key, and feed then announces neither a new start nor
// an end.
std::optional<JobKey> BambuJobTracker::current_key() const {
    if (!view_.gcode_start_time || *view_.gcode_start_time <= 0) return std::nullopt;
    // Local prints carry task id "0": their name and start tell them apart.
    std::string task = view_.task_id && !view_.task_id->empty() && *view_.task_id != "0" ? *view_.task_id : "";
    if (task.empty()) task = job_name(view_);
    return JobKey{task, *view_.gcode_start_time};
}

// Only trays with a uuid and a known percentage count, as the figures are compared between a job's
// start and end.
std::map<std::uint32_t, std::uint32_t> BambuJobTracker::tagged_remain() const {
    std::map<std::uint32_t, std::uint32_t> remain;
    for (const auto& [slot, tray] : view_.trays) {
        if (!tray.empty && !tray.uuid.empty() && tray.remain) remain[slot] = *tray.remain;
    }
    return remain;
}

std::vector<JobEvent> BambuJobTracker::feed(const BambuReport& report, std::int64_t now) {
    std::vector<JobEvent> events;
    if (report.command && *report.command == "project_file") {
        JobContext announced;
        if (report.param) announced.plate = plate_of(*report.param);
        if (report.ams_mapping) announced.slot_of_filament = *report.ams_mapping;
        if (report.url) announced.file = *report.url;
        announced_ = announced;
        // With a job running, the echo fills in that job's context too, and the start is sent
        // again with it.
        if (running_) {
            context_.plate = announced.plate;
            context_.slot_of_filament = announced.slot_of_filament;
            if (!announced.file.empty()) context_.file = announced.file;
            events.push_back(JobStarted{*running_, context_});
        }
        return events;
    }
    merge_report(view_, report);
    // Must come before the end check: the mark is what turns a later FAILED, or one in this same
    // report, into "cancelled".
    if (report.command && *report.command == "stop" && running_) {
        context_.stopped = true;
        events.push_back(JobStarted{*running_, context_});
    }
    const std::string state = view_.gcode_state.value_or("");
    const auto key = current_key();
    // A key equal to `running_` is the job already announced; only a new key opens a fresh
    // context. The announced context is used up here, and a file name in the view wins over the
    // echo's url.
    if (is_running_state(state) && key && key != running_) {
        running_ = key;
        context_ = announced_.value_or(JobContext{});
        announced_.reset();
        context_.name = job_name(view_);
        if (view_.gcode_file && !view_.gcode_file->empty()) context_.file = *view_.gcode_file;
        context_.remain_at_start = tagged_remain();
        events.push_back(JobStarted{*running_, context_});
    }
    // The printer may show FINISH or FAILED over many reports; `ended_` lets only the first of
    // them through for each key.
    if ((state == "FINISH" || state == "FAILED") && key && key != ended_) {
        ended_ = key;
        JobEnd end;
        end.key = *key;
        // Reads `running_` and the stop mark, so it has to run before the reset below. A failed
        // job never seen running is "failed", since no stop can be tied to it.
        end.status = state == "FINISH" ? "done" : (running_ == key && context_.stopped ? "cancelled" : "failed");
        end.ended = now;
        end.layer_num = view_.layer_num;
        end.total_layer_num = view_.total_layer_num;
        end.percent = view_.mc_percent;
        end.remain_at_end = tagged_remain();
        events.push_back(std::move(end));
        if (running_ == key) running_.reset();
    }
    return events;
}

std::optional<LiveJob> BambuJobTracker::live_job() const {
    const std::string state = view_.gcode_state.value_or("");
    if (!is_running_state(state)) return std::nullopt;
    LiveJob job;
    job.name = job_name(view_);
    job.progress = view_.mc_percent.value_or(0);
    // Minutes to seconds: 5 becomes 300.
    if (view_.mc_remaining_time) job.remaining_s = *view_.mc_remaining_time * 60;
    // What is left after PAUSE and RUNNING is PREPARE or SLICING.
    job.status = state == "PAUSE" ? "paused" : (state == "RUNNING" ? "running" : "preparing");
    return job;
}

std::vector<ReportedTray> BambuJobTracker::reported_trays() const {
    std::vector<ReportedTray> trays;
    for (const auto& [slot, tray] : view_.trays) {
        if (tray.empty) continue;
        ReportedTray reported;
        reported.slot = slot;
        reported.material = tray.type;
        reported.color = tray.color;
        reported.remain_percent = tray.remain;
        if (!tray.uuid.empty()) reported.tag = tray.uuid;
        reported.product = tray.sub_brand;
        trays.push_back(std::move(reported));
    }
    return trays;
}

}  // namespace trolvin

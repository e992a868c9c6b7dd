/*
 * Decodes the JSON of PrusaLink's status and job answers into PrusaLinkStatus and PrusaLinkJob.
 * Each decoder parses the text, then takes the fields in turn through one PrinterAnswer, and the
 * first fault ends the decoding with its message. The job decoder hands the file's meta object to
 * decode_grams and decode_types, which prefer the per-tool keys over the plain ones.
 */
#include "core/printers/prusalink_messages.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/printers/printer_answer.h"
#include "core/printers/printer_figures.h"

namespace trolvin {

namespace {

constexpr std::string_view kHost = "PrusaLink";
constexpr std::array kStates = {"IDLE",    "BUSY",  "PRINTING",  "PAUSED", "FINISHED",
                                "STOPPED", "ERROR", "ATTENTION", "READY"};
constexpr std::int64_t kMaxJobId = std::numeric_limits<std::int32_t>::max();
constexpr std::string_view kGramsKey = "filament used [g]";
constexpr std::string_view kGramsPerToolKey = "filament used [g] per tool";
constexpr std::string_view kTypesKey = "filament_type";
constexpr std::string_view kTypesPerToolKey = "filament_type per tool";

// The state is required, unlike most fields, and a word outside kStates is refused. A state added
// to the code that compares these names must be added to kStates too, or its answers never get
// that far.
Result<std::string> decode_state(const PrinterAnswer& answer, const Json& object, std::string_view key) {
    auto state = answer.text(object, key);
    if (!state) return std::unexpected(state.error());
    if (!*state || std::ranges::find(kStates, **state) == kStates.end()) {
        return std::unexpected(answer.fault(key, "einen Zustand des Druckers"));
    }
    return std::move(**state);
}

std::optional<double> weight_from_text(std::string_view text) {
    double grams = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), grams);
    // The number must fill the whole text: "12.5" gives 12.5, while "12.5g" is refused. from_chars
    // also accepts "inf" and "nan", which isfinite turns away.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(grams) ||
        !is_weight(grams)) {
        return std::nullopt;
    }
    return grams;
}

// The summary writes one figure per tool: a number for one tool, a list for
// several, as text ("12.5, 3.1") or as numbers; a printer with several tools
// may add the list under its own key.
Result<std::vector<double>> decode_grams(const PrinterAnswer& answer, const Json& meta) {
    std::vector<double> grams;
    auto it = meta.find(kGramsPerToolKey);
    std::string_view key = kGramsPerToolKey;
    // A null under the per-tool key counts as absent. An empty list does not: it is taken as it is
    // and gives no weights, without a look at the plain key.
    if (it == meta.end() || it->is_null()) {
        it = meta.find(kGramsKey);
        key = kGramsKey;
    }
    if (it == meta.end() || it->is_null()) return grams;
    // `key` is captured by reference and settled by now, so the fault names the key the value was
    // read from.
    const auto fault = [&] { return std::unexpected(answer.fault(key, "Gramm je Werkzeug")); };
    if (key == kGramsPerToolKey && !it->is_array()) return fault();
    if (it->is_number()) {
        if (!is_weight(it->get<double>())) return fault();
        grams.push_back(it->get<double>());
    } else if (it->is_string()) {
        if (it->get_ref<const std::string&>().size() > kMaxPrinterText) return fault();
        // One unreadable part refuses the whole list: skipping it would move the later weights to
        // the wrong tools.
        for (const std::string& part : split_list(it->get_ref<const std::string&>(), ',')) {
            const auto figure = weight_from_text(part);
            if (!figure) return fault();
            grams.push_back(*figure);
        }
    } else if (it->is_array()) {
        for (const Json& entry : *it) {
            if (!entry.is_number() || !is_weight(entry.get<double>())) return fault();
            grams.push_back(entry.get<double>());
        }
    } else {
        return fault();
    }
    // Checked after the branches, as the number of weights in a text is known only once it is
    // split.
    if (grams.size() > kMaxTools) return fault();
    return grams;
}

// One material per tool: a list of texts, else one text ("PLA;PETG").
Result<std::vector<std::string>> decode_types(const PrinterAnswer& answer, const Json& meta) {
    std::vector<std::string> types;
    const auto per_tool = meta.find(kTypesPerToolKey);
    // The limit is written out in this message, so it has to change along with kMaxTools.
    const auto too_many = [&](std::string_view key) {
        return std::unexpected(answer.fault(key, "höchstens 16 Materialien"));
    };
    // As with the weights, a list that is present wins even when it is empty; only an absent or
    // null one leads to the plain key.
    if (per_tool != meta.end() && !per_tool->is_null()) {
        if (!per_tool->is_array()) return std::unexpected(answer.fault(kTypesPerToolKey, "eine Liste von Texten"));
        if (per_tool->size() > kMaxTools) return too_many(kTypesPerToolKey);
        for (const Json& entry : *per_tool) {
            if (!entry.is_string() || entry.get_ref<const std::string&>().size() > kMaxPrinterText) {
                return std::unexpected(answer.fault(kTypesPerToolKey, "eine Liste von Texten"));
            }
            types.push_back(entry.get<std::string>());
        }
        return types;
    }
    std::optional<std::string> text;
    std::string error;
    if (!take(answer.text(meta, kTypesKey), text, error)) return std::unexpected(error);
    if (text) types = split_list(*text, ';');
    if (types.size() > kMaxTools) return too_many(kTypesKey);
    return types;
}

}  // namespace

std::string prusalink_unexpected(std::string_view path, std::string_view why) {
    const std::string answer = fmt::format("GET {}", path);
    return PrinterAnswer(kHost, answer).refusal(why);
}

Result<PrusaLinkStatus> decode_prusalink_status(std::string_view text) {
    const std::string path = fmt::format("GET {}", kPrusaLinkStatusPath);
    const PrinterAnswer answer(kHost, path);
    auto parsed = answer.parse(text);
    if (!parsed) return std::unexpected(parsed.error());
    PrusaLinkStatus status;
    auto printer = answer.object(*parsed, "printer");
    if (!printer) return std::unexpected(printer.error());
    // The printer object must be there, whereas an answer without a job is valid and leaves the
    // job's fields empty.
    if (!*printer) return std::unexpected(answer.fault("printer", "ein Objekt"));
    auto state = decode_state(answer, **printer, "state");
    if (!state) return std::unexpected(state.error());
    status.state = std::move(*state);
    auto job = answer.object(*parsed, "job");
    if (!job) return std::unexpected(job.error());
    std::string error;
    // The chain stops at the first take that fails, so `error` holds that field's message. A field
    // left out stays empty: a job without an id still decodes, but prusalink_job_under_way then
    // reports none.
    if (*job && !(take(answer.whole(**job, "id", 0, kMaxJobId), status.job_id, error) &&
                  take(answer.number(**job, "progress", 0, 100), status.progress, error) &&
                  take(answer.number(**job, "time_remaining", 0, kMaxDurationS), status.time_remaining_s, error) &&
                  take(answer.number(**job, "time_printing", 0, kMaxDurationS), status.time_printing_s, error))) {
        return std::unexpected(error);
    }
    return status;
}

Result<PrusaLinkJob> decode_prusalink_job(std::string_view text) {
    const std::string path = fmt::format("GET {}", kPrusaLinkJobPath);
    const PrinterAnswer answer(kHost, path);
    auto parsed = answer.parse(text);
    if (!parsed) return std::unexpected(parsed.error());
    PrusaLinkJob job;
    std::string error;
    // Read into an optional first because 0 is a valid id: the job's own field, which starts at 0,
    // could not show that the id was missing.
    std::optional<std::int64_t> id;
    std::optional<double> progress;
    if (!(take(answer.whole(*parsed, "id", 0, kMaxJobId), id, error) &&
          take(answer.number(*parsed, "progress", 0, 100), progress, error) &&
          take(answer.number(*parsed, "time_printing", 0, kMaxDurationS), job.time_printing_s, error))) {
        return std::unexpected(error);
    }
    if (!id) return std::unexpected(answer.fault("id", "die Kennung des Auftrags"));
    job.id = *id;
    // A missing progress reads as 0, while a missing printing time stays empty in the job.
    job.progress = progress.value_or(0);
    auto state = decode_state(answer, *parsed, "state");
    if (!state) return std::unexpected(state.error());
    job.state = std::move(*state);

    auto file = answer.object(*parsed, "file");
    if (!file) return std::unexpected(file.error());
    if (!*file) return std::unexpected(answer.fault("file", "ein Objekt"));
    std::optional<std::string> name, display_name;
    if (!(take(answer.text(**file, "name"), name, error) && take(answer.text(**file, "display_name"), display_name, error))) {
        return std::unexpected(error);
    }
    // One of the two names is enough, and display_name wins when both are given. The check comes
    // first because the next line dereferences `name` when there is no display_name.
    if (!display_name && !name) return std::unexpected(answer.fault("file.name", "den Namen der Datei"));
    job.file_name = display_name ? std::move(*display_name) : std::move(*name);

    auto meta = answer.object(**file, "meta");
    if (!meta) return std::unexpected(meta.error());
    // Without a summary the weights and materials stay empty and the job still decodes; a faulty
    // summary refuses the whole job. The two lists are read separately and may differ in length.
    if (*meta) {
        auto grams = decode_grams(answer, **meta);
        if (!grams) return std::unexpected(grams.error());
        job.grams = std::move(*grams);
        auto types = decode_types(answer, **meta);
        if (!types) return std::unexpected(types.error());
        job.filament_types = std::move(*types);
    }
    return job;
}

// IDLE and READY give nullopt just as PRINTING does, so prusalink_job_end reports no end for them.
std::optional<std::string> prusalink_end_status(std::string_view state) {
    if (state == "FINISHED") return "done";
    if (state == "STOPPED") return "cancelled";
    if (state == "ERROR") return "failed";
    return std::nullopt;
}

}  // namespace trolvin

/*
 * Turns the JSON that Moonraker sends into typed values, or into an error naming the field at
 * fault. decode_moonraker_message takes a raw websocket text and sorts it by its members: a method
 * makes it a notification, otherwise an id makes it a reply. A reply's result stays raw Json,
 * because only the caller knows which request the id belongs to; the caller then picks the
 * subscribed, metadata or history decoder for it. Nothing is kept between calls, and the first bad
 * field discards the whole value.
 */
#include "core/printers/moonraker_messages.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>

#include "core/printers/printer_answer.h"
#include "core/printers/printer_figures.h"

namespace trolvin {

namespace {

constexpr std::string_view kHost = "Moonraker";

// A state outside this list makes decode_status refuse the whole message, so a further state has
// to be added here before it can be received.
constexpr std::array kPrintStates = {"standby", "printing", "paused", "complete", "cancelled", "error"};

// Serves both the pushed update and the full status after subscribing. An object or member that
// was not sent leaves its field empty, which means "not told" and not zero: an update carrying
// only virtual_sdcard with progress 0.5 yields progress 0.5 and nothing else, so the receiver has
// to merge it into what it already has.
Result<MoonrakerStatus> decode_status(const PrinterAnswer& answer, const Json& status) {
    MoonrakerStatus decoded;
    std::string error;
    auto stats = answer.object(status, "print_stats");
    if (!stats) return std::unexpected(stats.error());
    // Two questions in two steps: the Result above says whether the answer was well formed, the
    // pointer inside it whether the object was there at all.
    if (const Json* print_stats = *stats) {
        // The chain stops at the first take that fails, so error holds the text for that field.
        if (!(take(answer.text(*print_stats, "state"), decoded.state, error) &&
              take(answer.text(*print_stats, "filename"), decoded.filename, error) &&
              take(answer.number(*print_stats, "filament_used", 0, kMaxFilamentLengthMm), decoded.filament_used_mm, error) &&
              take(answer.number(*print_stats, "print_duration", 0, kMaxDurationS), decoded.print_duration_s, error) &&
              take(answer.number(*print_stats, "total_duration", 0, kMaxDurationS), decoded.total_duration_s, error))) {
            return std::unexpected(error);
        }
        if (decoded.state && std::ranges::find(kPrintStates, *decoded.state) == kPrintStates.end()) {
            return std::unexpected(answer.fault("print_stats.state", "einen Zustand des Drucks"));
        }
    }
    auto sdcard = answer.object(status, "virtual_sdcard");
    if (!sdcard) return std::unexpected(sdcard.error());
    if (const Json* virtual_sdcard = *sdcard) {
        // A fraction from 0 to 1, unlike OctoPrint's completion, which is in percent.
        if (!take(answer.number(*virtual_sdcard, "progress", 0, 1), decoded.progress, error)) return std::unexpected(error);
    }
    return decoded;
}

// A missing or null list gives an empty one, since not every file carries weights. One bad entry
// refuses the list instead of being skipped, because the position stands for the extruder and a
// gap would shift the later weights.
Result<std::vector<double>> weights(const PrinterAnswer& answer, const Json& result) {
    const auto it = result.find("filament_weights");
    std::vector<double> grams;
    if (it == result.end() || it->is_null()) return grams;
    if (!it->is_array() || it->size() > kMaxTools) return std::unexpected(answer.fault("filament_weights", "eine Liste von Gramm"));
    for (const Json& entry : *it) {
        // The type is tested first, so get<double> is reached only for a number.
        if (!entry.is_number() || !is_weight(entry.get<double>())) {
            return std::unexpected(answer.fault("filament_weights", "eine Liste von Gramm"));
        }
        grams.push_back(entry.get<double>());
    }
    return grams;
}

// Follows the same rules as weights. Only the type and length of each entry are checked; whether
// the text names a colour is left to the reader.
Result<std::vector<std::string>> colors(const PrinterAnswer& answer, const Json& result) {
    const auto it = result.find("filament_colors");
    std::vector<std::string> found;
    if (it == result.end() || it->is_null()) return found;
    if (!it->is_array() || it->size() > kMaxTools) return std::unexpected(answer.fault("filament_colors", "eine Liste von Farben"));
    for (const Json& entry : *it) {
        if (!entry.is_string() || entry.get_ref<const std::string&>().size() > kMaxPrinterText) {
            return std::unexpected(answer.fault("filament_colors", "eine Liste von Farben"));
        }
        found.push_back(entry.get<std::string>());
    }
    return found;
}

// Used for the answer about a file and for the metadata inside a history job. Weights, colours and
// types are read independently, so the three lists may differ in length and one may be empty while
// another is filled.
Result<MoonrakerMetadata> decode_metadata(const PrinterAnswer& answer, const Json& result) {
    MoonrakerMetadata metadata;
    std::string error;
    std::optional<std::string> types;
    if (!(take(answer.number(result, "filament_total", 0, kMaxFilamentLengthMm), metadata.filament_total_mm, error) &&
          take(answer.number(result, "filament_weight_total", 0, kMaxJobGrams), metadata.filament_weight_total_g, error) &&
          take(answer.text(result, "filament_type"), types, error))) {
        return std::unexpected(error);
    }
    auto grams = weights(answer, result);
    if (!grams) return std::unexpected(grams.error());
    metadata.filament_weights_g = std::move(*grams);
    auto found = colors(answer, result);
    if (!found) return std::unexpected(found.error());
    metadata.filament_colors = std::move(*found);
    // The types come as one text: "PLA;PETG" becomes two entries, while a missing text leaves the
    // list empty. The error text spells out the limit, so it has to change together with
    // kMaxTools.
    if (types) {
        metadata.filament_types = split_list(*types, ';');
        if (metadata.filament_types.size() > kMaxTools) return std::unexpected(answer.fault("filament_type", "höchstens 16 Materialien"));
    }
    return metadata;
}

// Only job_id and status are required. A missing filename becomes "" and missing filament or
// duration becomes 0, but start_time and end_time stay empty, so that an unknown time is not taken
// for the epoch.
Result<MoonrakerHistoryJob> decode_job(const PrinterAnswer& answer, const Json& sent) {
    if (!sent.is_object()) return std::unexpected(answer.fault("job", "ein Objekt"));
    MoonrakerHistoryJob job;
    std::string error;
    std::optional<std::string> id, filename, status;
    std::optional<double> used, duration;
    if (!(take(answer.text(sent, "job_id"), id, error) && take(answer.text(sent, "filename"), filename, error) &&
          take(answer.text(sent, "status"), status, error) &&
          take(answer.number(sent, "start_time", 0, kMaxEpochS), job.start_time, error) &&
          take(answer.number(sent, "end_time", 0, kMaxEpochS), job.end_time, error) &&
          take(answer.number(sent, "filament_used", 0, kMaxFilamentLengthMm), used, error) &&
          take(answer.number(sent, "print_duration", 0, kMaxDurationS), duration, error))) {
        return std::unexpected(error);
    }
    if (!id || id->empty()) return std::unexpected(answer.fault("job_id", "die Kennung des Auftrags"));
    if (!status) return std::unexpected(answer.fault("status", "einen Zustand"));
    job.job_id = std::move(*id);
    job.filename = filename.value_or("");
    job.status = std::move(*status);
    job.filament_used_mm = used.value_or(0);
    job.print_duration_s = duration.value_or(0);
    // Absent metadata leaves the field empty and the job valid; malformed metadata refuses the
    // job.
    auto metadata = answer.object(sent, "metadata");
    if (!metadata) return std::unexpected(metadata.error());
    if (*metadata) {
        auto decoded = decode_metadata(answer, **metadata);
        if (!decoded) return std::unexpected(decoded.error());
        job.metadata = std::move(*decoded);
    }
    return job;
}

}  // namespace

Result<MoonrakerMessage> decode_moonraker_message(std::string_view text) {
    const PrinterAnswer envelope(kHost, "websocket");
    auto parsed = envelope.parse(text);
    if (!parsed) return std::unexpected(parsed.error());
    const Json& message = *parsed;
    auto method = envelope.text(message, "method");
    if (!method) return std::unexpected(method.error());
    // Tested before the id, because a JSON-RPC notification carries none and would be refused
    // below.
    if (*method) {
        // Returned by name alone, with its params unread, so an unfamiliar notification is no
        // error.
        if (**method != "notify_status_update") return MoonrakerOtherMessage{.method = **method};
        const PrinterAnswer answer(kHost, "notify_status_update");
        const auto params = message.find("params");
        // The status is the first entry of the list; further entries are ignored.
        if (params == message.end() || !params->is_array() || params->empty()) {
            return std::unexpected(answer.fault("params", "eine Liste mit dem Status"));
        }
        if (!params->front().is_object()) return std::unexpected(answer.fault("params", "eine Liste mit dem Status"));
        auto status = decode_status(answer, params->front());
        if (!status) return std::unexpected(status.error());
        return *status;
    }
    // Without an id the reply could not be matched to a request, so it is refused, as is one
    // outside 0 to the largest 32-bit integer.
    auto id = envelope.whole(message, "id", 0, std::numeric_limits<std::int32_t>::max());
    if (!id) return std::unexpected(id.error());
    if (!*id) return std::unexpected(envelope.fault("id", "die Kennung einer Anfrage"));
    MoonrakerReply reply{.id = **id};
    auto error = envelope.object(message, "error");
    if (!error) return std::unexpected(error.error());
    // Looked at before the result, since an error reply need not have one; its result then keeps
    // the default value.
    if (*error) {
        auto said = envelope.text(**error, "message");
        if (!said) return std::unexpected(said.error());
        auto code = envelope.whole(**error, "code", std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
        if (!code) return std::unexpected(code.error());
        // A missing message becomes "", so error is set for every failed request. Test whether it
        // has a value, not whether its text is empty.
        reply.error = said->value_or("");
        reply.error_code = *code;
        return reply;
    }
    const auto result = message.find("result");
    // Only a missing result is an error here; its type is checked by the decoder it is handed to.
    if (result == message.end()) return std::unexpected(envelope.fault("result", "ein Ergebnis"));
    reply.result = *result;
    return reply;
}

// Unlike in an update, the status object must be present here, though the objects within it may
// still be missing.
Result<MoonrakerStatus> decode_moonraker_subscribed(const Json& result) {
    const PrinterAnswer answer(kHost, "printer.objects.subscribe");
    if (!result.is_object()) return std::unexpected(answer.fault("result", "ein Objekt"));
    auto status = answer.object(result, "status");
    if (!status) return std::unexpected(status.error());
    if (!*status) return std::unexpected(answer.fault("status", "ein Objekt"));
    return decode_status(answer, **status);
}

Result<MoonrakerMetadata> decode_moonraker_metadata(const Json& result) {
    const PrinterAnswer answer(kHost, "server.files.metadata");
    if (!result.is_object()) return std::unexpected(answer.fault("result", "ein Objekt"));
    return decode_metadata(answer, result);
}

Result<std::vector<MoonrakerHistoryJob>> decode_moonraker_history_list(const Json& result) {
    const PrinterAnswer answer(kHost, "server.history.list");
    if (!result.is_object()) return std::unexpected(answer.fault("result", "ein Objekt"));
    const auto list = result.find("jobs");
    // A list that is too long is refused, not cut short.
    if (list == result.end() || !list->is_array() || list->size() > kMaxMoonrakerHistoryJobs) {
        return std::unexpected(answer.fault("jobs", fmt::format("eine Liste von höchstens {} Aufträgen", kMaxMoonrakerHistoryJobs)));
    }
    std::vector<MoonrakerHistoryJob> jobs;
    jobs.reserve(list->size());
    for (const Json& sent : *list) {
        auto job = decode_job(answer, sent);
        // One undecodable job fails the whole list, so a caller never gets a partial history
        // without knowing it.
        if (!job) return std::unexpected(job.error());
        jobs.push_back(std::move(*job));
    }
    return jobs;
}

Result<MoonrakerHistoryJob> decode_moonraker_history_job(const Json& result) {
    const PrinterAnswer answer(kHost, "server.history.get_job");
    if (!result.is_object()) return std::unexpected(answer.fault("result", "ein Objekt"));
    const auto job = result.find("job");
    // Only presence is checked here; decode_job refuses a value that is not an object.
    if (job == result.end()) return std::unexpected(answer.fault("job", "ein Objekt"));
    return decode_job(answer, *job);
}

// The texts are compared exactly. "complete" comes from print_stats and "completed" from history,
// and both give "done". Anything unlisted, such as "in_progress" or an unfamiliar text, gives
// nullopt and so counts as not ended.
std::optional<std::string> moonraker_end_status(std::string_view state) {
    if (state == "complete" || state == "completed") return "done";
    if (state == "cancelled") return "cancelled";
    // History's reasons a job broke off: the host or Klipper went away under it.
    for (std::string_view broken : {"error", "klippy_shutdown", "klippy_disconnect", "interrupted", "server_exit"}) {
        if (state == broken) return "failed";
    }
    return std::nullopt;
}

}  // namespace trolvin

/*
 * Decodes OctoPrint's HTTP answers and push messages into typed values, or into an error naming
 * the field at fault. The polled job and the pushed states go through the same decode_job, so the
 * job tracker receives one form whichever way the state came. decode_octoprint_push sorts a
 * message by the members it finds: a state first, then a demand for a new login, then an event
 * that ends a print. What it does not recognise becomes OctoPrintOtherMessage instead of an error.
 * Nothing is kept between calls.
 */
#include "core/printers/octoprint_messages.h"

#include <charconv>

#include "core/printers/printer_answer.h"
#include "core/printers/printer_figures.h"

namespace trolvin {

namespace {

constexpr std::string_view kHost = "OctoPrint";

// "tool0" … "tool15"
std::optional<std::uint32_t> tool_number(std::string_view key) {
    // The digits must fill the rest of the key: "tool3" gives 3, while "tool", "tool3a" and
    // "tool-1" give nothing, as does a number of kMaxTools or above.
    if (!key.starts_with("tool")) return std::nullopt;
    const std::string_view digits = key.substr(4);
    std::uint32_t tool = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), tool);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || tool >= kMaxTools) {
        return std::nullopt;
    }
    return tool;
}

// The result lists only tools that have data, so its index is not the tool number; read
// entry.tool. With tool0 null and tool2 an object, there is a single entry, whose tool is 2.
Result<std::vector<OctoPrintToolFilament>> decode_filament(const PrinterAnswer& answer, const Json& job) {
    std::vector<OctoPrintToolFilament> tools;
    auto filament = answer.object(job, "filament");
    if (!filament) return std::unexpected(filament.error());
    if (!*filament) return tools;
    // Counts the null tools as well, since it comes before they are skipped.
    if ((*filament)->size() > kMaxTools) return std::unexpected(answer.fault("job.filament", "höchstens 16 Werkzeuge"));
    for (const auto& [key, value] : (*filament)->items()) {
        const auto tool = tool_number(key);
        // A key of another form refuses the whole answer, even when its value is null.
        if (!tool) return std::unexpected(answer.fault("job.filament", "Werkzeuge tool0 bis tool15"));
        if (value.is_null()) continue;
        if (!value.is_object()) return std::unexpected(answer.fault("job.filament." + key, "ein Objekt"));
        OctoPrintToolFilament entry{.tool = *tool};
        std::string error;
        if (!(take(answer.number(value, "length", 0, kMaxFilamentLengthMm), entry.length_mm, error) &&
              take(answer.number(value, "volume", 0, kMaxFilamentVolumeCm3), entry.volume_cm3, error))) {
            return std::unexpected(error);
        }
        tools.push_back(entry);
    }
    return tools;
}

// The state is a text in `GET /api/job` and {text, flags} in a push message.
Result<std::string> decode_state(const PrinterAnswer& answer, const Json& sent) {
    // The pointer ends up at the text in either form, or at nullptr when the state or its inner
    // text is missing, so one check below covers both.
    const auto it = sent.find("state");
    const Json* state = it == sent.end() ? nullptr : &*it;
    if (state && state->is_object()) {
        const auto text = state->find("text");
        state = text == state->end() ? nullptr : &*text;
    }
    // The order matters: the pointer is tested before it is used, and the type before the length
    // is read.
    if (!state || !state->is_string() || state->get_ref<const std::string&>().size() > kMaxPrinterText) {
        return std::unexpected(answer.fault("state", "einen Zustand"));
    }
    return state->get<std::string>();
}

// Only the state is required. Without a job, file or progress the matching fields stay empty, as
// they do when no file is selected.
Result<OctoPrintJob> decode_job(const PrinterAnswer& answer, const Json& sent) {
    OctoPrintJob decoded;
    auto state = decode_state(answer, sent);
    if (!state) return std::unexpected(state.error());
    decoded.state = std::move(*state);
    std::string error;
    auto job = answer.object(sent, "job");
    if (!job) return std::unexpected(job.error());
    if (*job) {
        auto file = answer.object(**job, "file");
        if (!file) return std::unexpected(file.error());
        // The pointer is tested first, because a missing file must not be dereferenced; progress
        // below is guarded in the same way.
        if (*file && !(take(answer.text(**file, "name"), decoded.file_name, error) &&
                       take(answer.text(**file, "path"), decoded.file_path, error))) {
            return std::unexpected(error);
        }
        auto filament = decode_filament(answer, **job);
        if (!filament) return std::unexpected(filament.error());
        decoded.filament = std::move(*filament);
    }
    auto progress = answer.object(sent, "progress");
    if (!progress) return std::unexpected(progress.error());
    if (*progress && !(take(answer.number(**progress, "completion", 0, 100), decoded.completion, error) &&
                       take(answer.number(**progress, "printTime", 0, kMaxDurationS), decoded.print_time_s, error) &&
                       take(answer.number(**progress, "printTimeLeft", 0, kMaxDurationS), decoded.print_time_left_s, error))) {
        return std::unexpected(error);
    }
    return decoded;
}

// The status comes from the event's name and may still be changed by the payload's reason. The
// payload and the file's name in it are required; the path, reason and time are not.
Result<OctoPrintJobEnd> decode_job_end(const PrinterAnswer& answer, std::string status, const Json& event) {
    OctoPrintJobEnd end{.status = std::move(status)};
    auto payload = answer.object(event, "payload");
    if (!payload) return std::unexpected(payload.error());
    if (!*payload) return std::unexpected(answer.fault("payload", "ein Objekt"));
    std::string error;
    std::optional<std::string> name, path, reason;
    if (!(take(answer.text(**payload, "name"), name, error) && take(answer.text(**payload, "path"), path, error) &&
          take(answer.text(**payload, "reason"), reason, error) &&
          take(answer.number(**payload, "time", 0, kMaxDurationS), end.time_s, error))) {
        return std::unexpected(error);
    }
    if (!name) return std::unexpected(answer.fault("payload.name", "den Namen der Datei"));
    end.name = std::move(*name);
    // Needs end.name to be set already. The job tracker also falls back to the name for a file
    // without a path, so the end still matches the running job.
    end.path = path.value_or(end.name);
    // A print the user cancelled fails too, with this reason, after its PrintCancelled.
    if (end.status == "failed" && reason == "cancelled") end.status = "cancelled";
    return end;
}

}  // namespace

Result<OctoPrintJob> decode_octoprint_job(std::string_view text) {
    const PrinterAnswer answer(kHost, "GET /api/job");
    auto parsed = answer.parse(text);
    if (!parsed) return std::unexpected(parsed.error());
    return decode_job(answer, *parsed);
}

Result<OctoPrintPush> decode_octoprint_push(std::string_view text) {
    const PrinterAnswer envelope(kHost, "/sockjs/websocket");
    auto parsed = envelope.parse(text);
    if (!parsed) return std::unexpected(parsed.error());
    // `history` comes once after connecting, `current` after every change: the same state.
    for (const char* kind : {"current", "history"}) {
        // A state wins over anything else in the same message, and "current" over "history".
        const auto state = parsed->find(kind);
        if (state == parsed->end()) continue;
        const PrinterAnswer answer(kHost, kind);
        if (!state->is_object()) return std::unexpected(answer.fault(kind, "ein Objekt"));
        auto job = decode_job(answer, *state);
        if (!job) return std::unexpected(job.error());
        return *job;
    }
    // Its presence is enough; the value is not read.
    if (parsed->contains("reauthRequired")) return OctoPrintReauthRequired{};
    const auto event = parsed->find("event");
    if (event == parsed->end()) return OctoPrintOtherMessage{};
    const PrinterAnswer answer(kHost, "event");
    if (!event->is_object()) return std::unexpected(answer.fault("event", "ein Objekt"));
    auto type = answer.text(*event, "type");
    if (!type) return std::unexpected(type.error());
    if (!*type) return std::unexpected(answer.fault("event.type", "den Namen des Ereignisses"));
    // Only these three events end a print. A PrintFailed may still come back as "cancelled", as
    // decode_job_end looks at its reason.
    for (auto [name, status] : {std::pair{"PrintDone", "done"}, std::pair{"PrintFailed", "failed"},
                                std::pair{"PrintCancelled", "cancelled"}}) {
        if (**type != name) continue;
        // A separate PrinterAnswer, so that an error names the event and not just "event".
        auto end = decode_job_end(PrinterAnswer(kHost, name), status, *event);
        if (!end) return std::unexpected(end.error());
        return *end;
    }
    // Other events are valid messages that say nothing about a print's end.
    return OctoPrintOtherMessage{};
}

Result<OctoPrintLogin> decode_octoprint_login(std::string_view text) {
    const PrinterAnswer answer(kHost, "POST /api/login");
    auto parsed = answer.parse(text);
    if (!parsed) return std::unexpected(parsed.error());
    std::optional<std::string> name, session;
    std::string error;
    if (!(take(answer.text(*parsed, "name"), name, error) && take(answer.text(*parsed, "session"), session, error))) {
        return std::unexpected(error);
    }
    // Both parts are needed to build the "name:session" text for the websocket, so an empty one is
    // refused like a missing one.
    if (!name || name->empty()) return std::unexpected(answer.fault("name", "den Namen des Benutzers"));
    if (!session || session->empty()) return std::unexpected(answer.fault("session", "eine Sitzung"));
    return OctoPrintLogin{std::move(*name), std::move(*session)};
}

}  // namespace trolvin

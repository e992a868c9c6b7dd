/*
 * Converts a job's context to JSON and back for storage, and works out how much of a job was
 * printed. Writing and reading use the same member names, so a renamed member must change in both
 * or stored jobs lose it. On reading, a plate, slot or remain entry of the wrong kind is skipped
 * and the rest is kept.
 */
#include "core/printers/printer_job.h"

#include <algorithm>
#include <charconv>

namespace trolvin {

OrderedJson to_stored(const JobContext& context) {
    OrderedJson out = OrderedJson::object();
    out["name"] = context.name;
    out["file"] = context.file;
    out["plate"] = context.plate ? OrderedJson(*context.plate) : OrderedJson(nullptr);
    out["slot_of_filament"] = context.slot_of_filament;
    OrderedJson remain = OrderedJson::object();
    // JSON object keys are text, so slot 3 at 80 percent is written as "3": 80 and parsed back on
    // reading.
    for (const auto& [slot, percent] : context.remain_at_start) remain[std::to_string(slot)] = percent;
    out["remain_at_start"] = std::move(remain);
    out["stopped"] = context.stopped;
    return out;
}

JobContext job_context_from(const Json& stored) {
    JobContext context;
    if (!stored.is_object()) return context;
    context.name = stored.value("name", "");
    context.file = stored.value("file", "");
    if (const auto plate = stored.find("plate"); plate != stored.end() && plate->is_number_unsigned()) {
        context.plate = plate->get<std::uint32_t>();
    }
    if (const auto slots = stored.find("slot_of_filament"); slots != stored.end() && slots->is_array()) {
        for (const Json& slot : *slots) {
            if (slot.is_number_integer()) context.slot_of_filament.push_back(slot.get<std::int32_t>());
        }
    }
    if (const auto remain = stored.find("remain_at_start"); remain != stored.end() && remain->is_object()) {
        for (const auto& [slot_text, percent] : remain->items()) {
            std::uint32_t slot = 0;
            const auto [end, error] = std::from_chars(slot_text.data(), slot_text.data() + slot_text.size(), slot);
            // The whole key must be digits: "3" is slot 3, while "3x" stops early and is skipped.
            if (error == std::errc() && end == slot_text.data() + slot_text.size() && percent.is_number_unsigned()) {
                context.remain_at_start[slot] = percent.get<std::uint32_t>();
            }
        }
    }
    context.stopped = stored.value("stopped", false);
    return context;
}

double printed_share(const JobEnd& end) {
    if (end.status == "done") return 1.0;
    // A total of 0 layers would divide by zero, so such a job falls through to the percent.
    if (end.layer_num && end.total_layer_num && *end.total_layer_num > 0) {
        // The cast avoids integer division: layer 50 of 200 gives 0.25, not 0. A layer beyond the
        // total is held at 1.
        return std::clamp(static_cast<double>(*end.layer_num) / *end.total_layer_num, 0.0, 1.0);
    }
    if (end.percent) return std::clamp(*end.percent / 100.0, 0.0, 1.0);
    return 0.0;
}

}  // namespace trolvin

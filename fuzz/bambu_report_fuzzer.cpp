// A Bambu printer's report on arbitrary bytes: decoded or refused, never a
// crash; what is decoded stays in its bounds, and merging it into a printer's
// state and following its jobs holds those bounds too.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/printers/bambu_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    static trolvin::BambuJobTracker tracker;
    auto decoded = trolvin::decode_bambu_report(payload);
    if (!decoded) {
        if (decoded.error().empty()) std::abort();
        return 0;
    }
    if (!*decoded) return 0;
    const trolvin::BambuReport& report = **decoded;
    if (report.mc_percent && *report.mc_percent > 100) std::abort();
    for (const trolvin::BambuTray& tray : report.trays) {
        if (tray.slot > 15 && tray.slot != 254) std::abort();
        if (tray.remain && *tray.remain > 100) std::abort();
    }
    for (const auto& event : tracker.feed(report, 1767225600)) {
        if (const auto* end = std::get_if<trolvin::JobEnd>(&event)) {
            const double share = trolvin::printed_share(*end);
            if (!(share >= 0.0 && share <= 1.0)) std::abort();
        }
    }
    return 0;
}

/*
 * Works out how many grams each loaded spool lost to a print, from one of three sources: the
 * file's filaments, grams per tool, or the drop in the trays' remaining percentage. All three find
 * the spool by its slot and book through add_usage, which rounds and adds up, so a spool appears
 * at most once in a result.
 */
#include "core/printers/job_usage.h"

#include <algorithm>
#include <cmath>

#include "core/inventory/grams.h"
#include "core/print_files/spool_matching.h"

namespace trolvin {

namespace {

void add_usage(std::vector<PrintUsage>& usages, std::uint64_t spool_id, double grams) {
    // Whole milligrams: what a scale could tell apart, and no float dust.
    grams = std::round(grams * 1000) / 1000;
    // Written as a negation so that NaN is dropped too. Amounts under half a milligram have been
    // rounded to 0 and end here as well.
    if (!(grams > 0) || !is_weight_in_range(grams)) return;
    auto it = std::find_if(usages.begin(), usages.end(), [&](const PrintUsage& u) { return u.spool_id == spool_id; });
    if (it == usages.end()) {
        usages.push_back({spool_id, grams});
    } else {
        it->grams += grams;
    }
}

const LoadedSpool* in_slot(const std::vector<LoadedSpool>& loaded, std::int64_t slot) {
    const auto it = std::find_if(loaded.begin(), loaded.end(), [&](const LoadedSpool& l) { return l.slot == slot; });
    return it == loaded.end() ? nullptr : &*it;
}

}  // namespace

std::vector<PrintUsage> usages_from_file(const PrintFileSummary& file, const JobContext& context,
                                         const std::vector<LoadedSpool>& loaded, double share) {
    std::vector<Spool> spools;
    for (const LoadedSpool& l : loaded) spools.push_back(l.spool);
    std::vector<PrintUsage> usages;
    for (const PrintFilament& filament : file.filaments) {
        if (!filament.grams) continue;
        const LoadedSpool* mapped = nullptr;
        // Filament slots count from 1, the mapping from 0: filament 2 reads entry 1. Slot 0 or one
        // beyond the mapping has no entry.
        if (filament.slot >= 1 && filament.slot <= context.slot_of_filament.size()) {
            const std::int32_t slot = context.slot_of_filament[filament.slot - 1];
            if (slot >= 0) mapped = in_slot(loaded, slot);
        }
        // Reached without a mapped spool when the entry is missing or negative, or when its slot
        // holds no loaded spool.
        std::optional<std::uint64_t> spool_id = mapped ? mapped->spool.id : propose_spool(filament, spools);
        if (spool_id) add_usage(usages, *spool_id, *filament.grams * share);
    }
    return usages;
}

ToolFilaments tool_filaments(const std::vector<LoadedSpool>& loaded) {
    ToolFilaments tools;
    for (const LoadedSpool& l : loaded) tools[l.slot] = {l.spool.diameter, l.spool.type};
    return tools;
}

std::vector<PrintUsage> usages_from_tools(const std::vector<ToolGrams>& grams, const std::vector<LoadedSpool>& loaded) {
    std::vector<PrintUsage> usages;
    for (const ToolGrams& used : grams) {
        if (const LoadedSpool* spool = in_slot(loaded, used.tool)) add_usage(usages, *spool->spool.id, used.grams);
    }
    return usages;
}

std::vector<PrintUsage> usages_from_remain(const JobContext& context, const JobEnd& end,
                                           const std::vector<LoadedSpool>& loaded) {
    std::vector<PrintUsage> usages;
    for (const auto& [slot, before] : context.remain_at_start) {
        const auto after = end.remain_at_end.find(slot);
        const LoadedSpool* spool = in_slot(loaded, slot);
        // A tray that is gone, has no spool or did not drop is skipped; this also keeps the
        // unsigned subtraction below from wrapping.
        if (after == end.remain_at_end.end() || spool == nullptr || after->second >= before) continue;
        // From 80 to 65 percent on a 1000 g spool gives 15 / 100.0 * 1000 = 150 g.
        add_usage(usages, *spool->spool.id, (before - after->second) / 100.0 * spool->spool.weight_total);
    }
    return usages;
}

}  // namespace trolvin

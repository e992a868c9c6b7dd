#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/inventory/spool_record.h"
#include "core/print_files/print_file_summary.h"
#include "core/printers/printer_job.h"
#include "core/printers/printer_job_grams.h"
#include "core/usage/print_record.h"

namespace trolvin {

// A spool set into one slot of the printer.
struct LoadedSpool {
    std::uint32_t slot = 0;
    Spool spool;
};

// The grams of the job's file per spool: each filament goes to the spool in
// the slot the job's mapping names, else to the loaded spool of the same
// material family and nearest colour; × `share` for a job that did not finish.
// A filament no loaded spool fits stays unattributed.
std::vector<PrintUsage> usages_from_file(const PrintFileSummary& file, const JobContext& context,
                                         const std::vector<LoadedSpool>& loaded, double share);

// Without the file: the drop of each tagged tray's remain percent between the
// job's start and end × its spool's total weight.
std::vector<PrintUsage> usages_from_remain(const JobContext& context, const JobEnd& end,
                                           const std::vector<LoadedSpool>& loaded);

// What the loaded spools tell of each tool: its diameter and material.
ToolFilaments tool_filaments(const std::vector<LoadedSpool>& loaded);

// Each tool's grams to the spool in its slot; a tool with no spool stays unattributed.
std::vector<PrintUsage> usages_from_tools(const std::vector<ToolGrams>& grams, const std::vector<LoadedSpool>& loaded);

}  // namespace trolvin

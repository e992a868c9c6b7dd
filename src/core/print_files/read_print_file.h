#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/support/app_context.h"
#include "core/json/json_strict.h"
#include "core/print_files/print_file_summary.h"

namespace trolvin {

// A print file's summary with the spool proposed for each of its filaments.
struct PrintFileProposal {
    PrintFileSummary summary;
    std::vector<std::optional<std::uint64_t>> proposed_spool_ids;  // one per filament
};

// The command `read_print_file`: reads the file, then matches its filaments
// against the spools in the inventory (see propose_spool).
std::expected<PrintFileProposal, std::string> read_print_file(const AppContext& app,
                                                              const std::filesystem::path& path);

// {name, duration_s, filaments: [{slot, material, color, grams, length_mm,
// proposed_spool_id, grams_estimated}]}; what is unknown is null.
OrderedJson to_answer(const PrintFileProposal& proposal);

}  // namespace trolvin

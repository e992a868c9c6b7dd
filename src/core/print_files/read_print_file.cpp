/*
 * Carries out the command that reads a print file and shapes its answer. The file is summarised,
 * the spools are loaded, each filament gets a proposal, and to_answer turns the whole into JSON.
 * Filaments and proposed ids are parallel lists joined by index, so they must keep the same order.
 * An error from the file or the inventory ends the command without a partial proposal.
 */
#include "core/print_files/read_print_file.h"

#include "core/print_files/print_file_reader.h"
#include "core/print_files/spool_matching.h"
#include "core/inventory/spool_store.h"

namespace trolvin {

namespace {

template <typename T>
OrderedJson or_null(const std::optional<T>& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

}  // namespace

std::expected<PrintFileProposal, std::string> read_print_file(const AppContext& app,
                                                              const std::filesystem::path& path) {
    // The file comes first, so its error wins and the spools are not loaded for a file that cannot
    // be read.
    auto summary = summarise_print_file(path);
    if (!summary) return std::unexpected(summary.error());
    auto spools = get_spools(app);
    if (!spools) return std::unexpected(spools.error());

    PrintFileProposal proposal;
    for (const PrintFilament& filament : summary->filaments) {
        // Filaments are matched independently, so two may get the same spool. An empty result is
        // stored too, which keeps the indices aligned.
        proposal.proposed_spool_ids.push_back(propose_spool(filament, *spools));
    }
    // Moved only now because the loop above still reads the filaments.
    proposal.summary = std::move(*summary);
    return proposal;
}

OrderedJson to_answer(const PrintFileProposal& proposal) {
    OrderedJson filaments = OrderedJson::array();
    const auto& listed = proposal.summary.filaments;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const PrintFilament& filament = listed[i];
        filaments.push_back(OrderedJson{
            {"slot", filament.slot},
            {"material", or_null(filament.material)},
            {"color", or_null(filament.color)},
            {"grams", or_null(filament.grams)},
            {"length_mm", or_null(filament.length_mm)},
            {"proposed_spool_id", i < proposal.proposed_spool_ids.size() ? or_null(proposal.proposed_spool_ids[i])
                                                                         : OrderedJson(nullptr)},
            {"grams_estimated", filament.grams_estimated},
        });
    }
    return OrderedJson{
        {"name", proposal.summary.name},
        {"duration_s", or_null(proposal.summary.duration_s)},
        {"filaments", std::move(filaments)},
    };
}

}  // namespace trolvin

/*
 * Picks the spool that suits one filament best. Spools are filtered by material family, each
 * remaining one gets its colour distance once, and that distance serves both to drop the far ones
 * and to rank the rest. The spool with the smallest rank supplies the id.
 */
#include "core/print_files/spool_matching.h"

#include <algorithm>
#include <limits>
#include <string>
#include <tuple>

#include "core/print_files/color_difference.h"
#include "core/print_files/material_family.h"
#include "core/print_files/material_names.h"

namespace trolvin {

namespace {

constexpr double kUnknownColourDistance = std::numeric_limits<double>::infinity();

// Points into the caller's list, so a candidate is good only while that list stays unchanged.
struct Candidate {
    const Spool* spool;
    double distance;
};

double colour_distance(const std::optional<Lab>& wanted, const Spool& spool) {
    // Without a wanted colour every spool ties at 0, so colour neither removes nor ranks any.
    if (!wanted) return 0;
    double nearest = kUnknownColourDistance;
    const auto consider = [&](const std::string& text) {
        if (auto rgb = parse_hex_color(text)) nearest = std::min(nearest, ciede2000(*wanted, to_lab(*rgb)));
    };
    consider(spool.color);
    for (const std::string& colour : spool.colors) consider(colour);
    return nearest;
}

bool has_enough(const Spool& spool, const std::optional<double>& grams) {
    return grams ? spool.weight_remaining >= *grams : spool.weight_remaining > 0;
}

bool is_open(const Spool& spool) { return spool.weight_remaining < spool.weight_total; }

}  // namespace

std::optional<std::uint64_t> propose_spool(const PrintFilament& filament, const std::vector<Spool>& spools) {
    if (!filament.material) return std::nullopt;
    const std::string family = material_family(*filament.material);
    if (family.empty()) return std::nullopt;

    std::optional<Lab> wanted;
    if (filament.color) {
        if (auto rgb = parse_hex_color(*filament.color)) wanted = to_lab(*rgb);
    }
    std::vector<Candidate> candidates;
    for (const Spool& spool : spools) {
        // The id is both the answer and the last tie-break, and it is dereferenced below without
        // another check.
        if (!spool.id || material_family(spool.type) != family) continue;
        candidates.push_back(Candidate{&spool, colour_distance(wanted, spool)});
    }
    if (candidates.empty()) return std::nullopt;

    double nearest = kUnknownColourDistance;
    for (const Candidate& candidate : candidates) nearest = std::min(nearest, candidate.distance);
    // Distances 2, 6 and 9 give a limit of 7, so 9 goes. If no spool has a readable colour,
    // nearest is infinite; infinity still meets the test, so all stay.
    std::erase_if(candidates, [&](const Candidate& candidate) {
        return !(candidate.distance <= nearest + kSameColourTolerance);
    });

    const std::string material = normalised_material(*filament.material);
    const auto rank = [&](const Candidate& candidate) {
        const Spool& spool = *candidate.spool;
        // Tuples compare from left to right and false sorts before true, hence the negated
        // conditions. Given enough filament on both, an open spool at distance 4 beats an unopened
        // one at distance 0.
        return std::make_tuple(!has_enough(spool, filament.grams), !is_open(spool), candidate.distance,
                               normalised_material(spool.type) != material, *spool.id);
    };
    const auto best = std::min_element(candidates.begin(), candidates.end(),
                                       [&](const Candidate& a, const Candidate& b) { return rank(a) < rank(b); });
    return *best->spool->id;
}

}  // namespace trolvin

// What every decoded answer of a printer's host must hold, whatever it sent.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/printers/printer_figures.h"
#include "core/printers/printer_job_grams.h"

namespace trolvin::fuzz {

[[noreturn]] inline void fail_answer(std::string_view what) {
    std::fprintf(stderr, "printer answer fuzzer: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

// A fault is always the host's "Unerwartete Antwort", never a bare text.
inline void check_fault(std::string_view error, std::string_view host) {
    if (!error.starts_with("Unerwartete Antwort von ") || error.substr(24, host.size()) != host) fail_answer(error);
}

inline void check_figure(std::optional<double> figure, double high) {
    if (figure && !(std::isfinite(*figure) && *figure >= 0 && *figure <= high)) fail_answer("a figure out of its bounds");
}

// No grams worked out from decoded figures are negative, infinite or beyond
// the bound: the largest a spool could be.
inline void check_grams(const std::vector<ToolGrams>& grams) {
    for (const ToolGrams& used : grams) {
        if (!(std::isfinite(used.grams) && used.grams > 0 && used.grams <= kMaxJobGrams)) fail_answer("grams out of bounds");
        if (used.tool >= kMaxTools) fail_answer("a tool out of range");
    }
}

// Thick and dense spools in every tool, so the products are as large as they can be.
inline const ToolFilaments& thick_spools() {
    static const ToolFilaments tools = [] {
        ToolFilaments loaded;
        for (std::uint32_t tool = 0; tool < kMaxTools; ++tool) loaded[tool] = {2.85, "PEEK"};
        return loaded;
    }();
    return tools;
}

}  // namespace trolvin::fuzz

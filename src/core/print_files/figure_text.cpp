/*
 * Turns the text of a figure into a number, or into nothing when any part of it does not fit.
 */
#include "core/print_files/figure_text.h"

#include <charconv>
#include <cmath>

namespace trolvin {

namespace {

// Larger figures are not a print.
constexpr double kLargestFigure = 1e9;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<double> parse_figure(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text fails in from_chars; "12.3g" stops before the "g" and is refused here.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // from_chars also accepts "inf" and "nan".
    if (!std::isfinite(value) || value < 0 || value > kLargestFigure) return std::nullopt;
    return value;
}

}  // namespace trolvin

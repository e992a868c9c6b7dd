#include "core/exchange/csv_formula_guard.h"

#include <algorithm>

namespace trolvin {

namespace {

constexpr std::string_view kGuardedFirstCharacters = "=+-@\t\r'";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool looks_like_a_number(std::string_view text) {
    // Digits with either separator (as decimal point or thousands), an
    // exponent, a percent sign at the end. A sign in front is guarded anyway.
    if (text.ends_with('%')) text.remove_suffix(1);
    const std::size_t exponent = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, exponent);
    if (mantissa.empty() || mantissa.find_first_not_of("0123456789.,") != std::string_view::npos) return false;
    if (mantissa.find_first_of("0123456789") == std::string_view::npos) return false;
    if (exponent == std::string_view::npos) return true;
    std::string_view power = text.substr(exponent + 1);
    if (power.starts_with('+') || power.starts_with('-')) power.remove_prefix(1);
    return !power.empty() && std::all_of(power.begin(), power.end(), is_digit);
}

bool needs_formula_guard(std::string_view text) {
    return !text.empty() && kGuardedFirstCharacters.find(text.front()) != std::string_view::npos;
}

std::string_view without_formula_guard(std::string_view cell) {
    if (cell.starts_with(kFormulaGuard)) cell.remove_prefix(1);
    return cell;
}

}  // namespace trolvin

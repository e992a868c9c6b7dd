/*
 * Tests and strips the guard by first character alone; as the apostrophe is listed too, "'x" is
 * written as "''x" and read back as "'x".
 */
#include "core/exchange/csv_formula_guard.h"

namespace trolvin {

namespace {

constexpr std::string_view kGuardedFirstCharacters = "=+-@\t\r'";

}  // namespace

bool needs_formula_guard(std::string_view text) {
    return !text.empty() && kGuardedFirstCharacters.find(text.front()) != std::string_view::npos;
}

std::string_view without_formula_guard(std::string_view cell) {
    if (cell.starts_with(kFormulaGuard)) cell.remove_prefix(1);
    return cell;
}

}  // namespace trolvin

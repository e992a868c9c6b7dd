#pragma once

#include <string_view>

namespace trolvin {

// Spreadsheet programs run a cell that starts with "=", "+", "-" or "@" (and,
// in some, a tab or CR) as a formula. A text cell of that kind is written with
// a leading apostrophe, which they show as text and never run. So that the
// reader can drop the apostrophe again without guessing, a text that itself
// starts with an apostrophe gets one too: reading takes exactly one away.
// Number cells are never guarded: "-5" in a number column is a number.

inline constexpr char kFormulaGuard = '\'';

bool needs_formula_guard(std::string_view text);

// A text a spreadsheet would take for a number on opening the file, and so
// lose its leading zeros or its shape ("00815", "007", "1e5", "1,5", "12%").
// The German dialect writes such texts guarded too: the apostrophe survives a
// trip through the spreadsheet and is taken away on reading.
bool looks_like_a_number(std::string_view text);

// The cell's text with its guard, if it has one, taken away.
std::string_view without_formula_guard(std::string_view cell);

}  // namespace trolvin

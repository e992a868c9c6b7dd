#pragma once

#include <string>
#include <string_view>

namespace trolvin {

// A material name in one form for comparing: upper case, "_" as a blank, runs
// of blanks as one, no blanks at either end ("pla_basic " -> "PLA BASIC").
std::string normalised_material(std::string_view material);

}  // namespace trolvin

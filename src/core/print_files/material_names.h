#pragma once

#include <string>
#include <string_view>

namespace trolvin {

// A material name in one form for comparing: upper case, "_" as a blank, runs
// of blanks as one, no blanks at either end ("pla_basic " -> "PLA BASIC").
std::string normalised_material(std::string_view material);

// The material family that decides whether a spool can stand in for what a
// slicer names: the first word of the normalised name without a trailing "+".
// "PLA Basic", "PLA Matte", "pla+" -> "PLA"; "PETG HF" -> "PETG";
// "TPU 95A" -> "TPU". Fillers stay part of it: "PLA-CF" is not "PLA".
std::string material_family(std::string_view material);

}  // namespace trolvin

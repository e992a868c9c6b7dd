#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trolvin {

// What a printer's host may say of a job, bounded far beyond any real one, so
// that no figure it sends can make a weight absurd.
inline constexpr double kMaxFilamentLengthMm = 1e7;   // 10 km
inline constexpr double kMaxFilamentVolumeCm3 = 5e4;
inline constexpr double kMaxJobGrams = 1e5;           // 100 kg
inline constexpr double kMaxDurationS = 1e8;
inline constexpr double kMaxEpochS = 1e11;
inline constexpr std::size_t kMaxTools = 16;

inline bool is_weight(double grams) { return grams >= 0 && grams <= kMaxJobGrams; }

// The parts of a list written as text ("PLA;PETG", "12.5, 3.1"), trimmed.
std::vector<std::string> split_list(std::string_view text, char separator);

}  // namespace trolvin

#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace trolvin {

// Weights change by adding and taking back amounts many times over. Done in
// doubles, taking back what was added need not give the value from before;
// done in whole micrograms it does, so every undo is exact.
inline constexpr double kMicrogramsPerGram = 1e6;
// Beyond this a weight is no weight of a spool: a value is refused, not wrapped.
inline constexpr double kMaxGrams = 1e9;

inline bool is_weight_in_range(double grams) { return std::isfinite(grams) && std::fabs(grams) <= kMaxGrams; }

// Clamped to keep the conversion defined for any stored value.
inline std::int64_t to_micrograms(double grams) {
    if (!std::isfinite(grams)) return 0;
    return std::llround(std::clamp(grams, -1e12, 1e12) * kMicrogramsPerGram);
}

inline double to_grams(std::int64_t micrograms) { return static_cast<double>(micrograms) / kMicrogramsPerGram; }

// A sum of weights as people read it: to the tenth of a gram, halves away from
// zero, taken from whole micrograms so that the noise of adding doubles
// (0.01 + 0.06 + 0.48 = 0.5499999999999999) does not decide. The page rounds a
// group's sums the same way (roundedToTenthGram in ui/src/material/spoolTable.js).
inline double rounded_to_tenth_gram(double grams) {
    const std::int64_t micrograms = to_micrograms(grams);
    const std::int64_t tenths = (std::abs(micrograms) + 50'000) / 100'000;
    return static_cast<double>(micrograms < 0 ? -tenths : tenths) / 10.0;
}

}  // namespace trolvin

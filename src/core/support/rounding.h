#pragma once

#include <cmath>

namespace trolvin {

// Grams, lengths and money as people read them: to 0.01 (a cent). Adding 0
// turns the -0 of a tiny negative value into 0, which is how it reads.
inline double round_to_hundredths(double value) { return std::round(value * 100.0) / 100.0 + 0.0; }

}  // namespace trolvin

#pragma once

#include <optional>
#include <string_view>

namespace trolvin {

// A figure as a print file writes it ("12.34", surrounding blanks allowed):
// finite, not negative and at most 1e9; anything else counts as missing.
std::optional<double> parse_figure(std::string_view text);

}  // namespace trolvin

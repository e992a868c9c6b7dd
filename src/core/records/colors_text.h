#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trolvin {

// The stored form of a colour list (the `colors` column of `spools` and of
// `filament_variants`): a compact JSON array of colour strings, or the empty
// string when there are none. Bytes that are not UTF-8 are replaced, as in
// every answer, so the other colours are kept.
std::string colors_to_text(const std::vector<std::string>& colors);

// Reads the column back; empty text, or text that is not a JSON array of
// strings, gives no colours.
std::vector<std::string> colors_from_text(std::string_view text);

}  // namespace trolvin

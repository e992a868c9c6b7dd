#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trolvin {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const Rgb&) const = default;
};

// CIE L*a*b* under D65.
struct Lab {
    double l = 0;
    double a = 0;
    double b = 0;
};

// An sRGB colour as slicers and the inventory write it: "#RRGGBB", "RRGGBB",
// "#RGB", or "#RRGGBBAA" (the alpha is dropped); surrounding blanks allowed.
std::optional<Rgb> parse_hex_color(std::string_view text);

// "#RRGGBB" in capitals.
std::string hex_text(Rgb color);

Lab to_lab(Rgb color);

// The CIEDE2000 colour difference (kL = kC = kH = 1).
double ciede2000(const Lab& first, const Lab& second);

}  // namespace trolvin

/*
 * Reads hex colours, converts them to L*a*b* and measures how different two of them look. The
 * functions chain by their types: text becomes Rgb, Rgb becomes Lab, and two Lab values give one
 * distance, 0 for equal colours. They share no state, so the order of calls follows only from the
 * data. Hue angles are held in degrees and turned into radians just where a trigonometric function
 * needs them.
 */
#include "core/print_files/color_difference.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

namespace trolvin {

namespace {

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Undoes the sRGB transfer curve, which is a straight line near black and a power above it. 0 maps
// to 0 and 255 to 1; 10 is 0.0392, still on the line, and gives about 0.0030.
double linear_channel(std::uint8_t value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The cube root is too steep near zero, so a line replaces it there. Both give 6/29 at epsilon, so
// there is no jump.
double lab_f(double t) {
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }
double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Hue angle in degrees, 0..360; 0 for a neutral colour.
double hue_angle(double b, double a) {
    if (a == 0 && b == 0) return 0;
    const double h = degrees(std::atan2(b, a));
    // atan2 returns -180 to 180: a = 0 with b = -1 gives -90, which becomes 270.
    return h < 0 ? h + 360.0 : h;
}

}  // namespace

std::optional<Rgb> parse_hex_color(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    // At most one "#" is removed, and only after the blanks; a blank behind it fails as a digit.
    if (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 3 && text.size() != 6 && text.size() != 8) return std::nullopt;

    int digits[8] = {};
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto digit = hex_digit(text[i]);
        if (!digit) return std::nullopt;
        digits[i] = *digit;
    }
    if (text.size() == 3) {
        // Multiplying by 17 doubles the digit: "A" is 10 and becomes 170, the same as "AA".
        return Rgb{static_cast<std::uint8_t>(digits[0] * 17), static_cast<std::uint8_t>(digits[1] * 17),
                   static_cast<std::uint8_t>(digits[2] * 17)};
    }
    // With eight digits the last two must still be valid hex, but they are not used. "FF8000"
    // gives 255, 128 and 0.
    return Rgb{static_cast<std::uint8_t>(digits[0] * 16 + digits[1]),
               static_cast<std::uint8_t>(digits[2] * 16 + digits[3]),
               static_cast<std::uint8_t>(digits[4] * 16 + digits[5])};
}

std::string hex_text(Rgb color) { return fmt::format("#{:02X}{:02X}{:02X}", color.r, color.g, color.b); }

Lab to_lab(Rgb color) {
    const double r = linear_channel(color.r);
    const double g = linear_channel(color.g);
    const double b = linear_channel(color.b);
    // sRGB to XYZ, each row divided by the D65 white point's component.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    // The white point's Y is 1, so this row needs no division. White thus has x, y and z of about
    // 1, which gives L = 100 and a = b = 0.
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const double fx = lab_f(x);
    const double fy = lab_f(y);
    const double fz = lab_f(z);
    return Lab{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// Sharma, Wu and Dalal's formulation, including their notes on the mean hue
// and the hue difference across 0°.
double ciede2000(const Lab& first, const Lab& second) {
    const double c1 = std::hypot(first.a, first.b);
    const double c2 = std::hypot(second.a, second.b);
    const double mean_c7 = std::pow((c1 + c2) / 2.0, 7.0);
    // Stretches the a axis for weak colours: g is 0.5 for two greys, about 0.15 at a mean chroma
    // of 25, and nears 0 for vivid ones.
    const double g = 0.5 * (1.0 - std::sqrt(mean_c7 / (mean_c7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * first.a;
    const double a2 = (1.0 + g) * second.a;
    const double c1p = std::hypot(a1, first.b);
    const double c2p = std::hypot(a2, second.b);
    const double h1p = hue_angle(first.b, a1);
    const double h2p = hue_angle(second.b, a2);

    const double delta_l = second.l - first.l;
    const double delta_c = c2p - c1p;
    double delta_h_angle = 0;
    // A neutral colour has no hue, so the difference stays 0. Otherwise the shorter way round is
    // taken: from 350 to 10 is -340, corrected to 20.
    if (c1p * c2p != 0) {
        delta_h_angle = h2p - h1p;
        if (delta_h_angle > 180.0) delta_h_angle -= 360.0;
        if (delta_h_angle < -180.0) delta_h_angle += 360.0;
    }
    const double delta_h = 2.0 * std::sqrt(c1p * c2p) * std::sin(radians(delta_h_angle / 2.0));

    const double mean_l = (first.l + second.l) / 2.0;
    const double mean_cp = (c1p + c2p) / 2.0;
    // If one colour is neutral its hue is 0, so the undivided sum is already the other colour's
    // hue.
    double mean_h = h1p + h2p;
    if (c1p * c2p != 0) {
        if (std::abs(h1p - h2p) <= 180.0) {
            mean_h /= 2.0;
        } else if (h1p + h2p < 360.0) {
            // The plain mean would lie on the far side of the circle. Hues 340 and 10 sum to 350
            // and give 355; 350 and 20 sum to 370 and give 5 in the branch below.
            mean_h = (h1p + h2p + 360.0) / 2.0;
        } else {
            mean_h = (h1p + h2p - 360.0) / 2.0;
        }
    }

    const double t = 1.0 - 0.17 * std::cos(radians(mean_h - 30.0)) + 0.24 * std::cos(radians(2.0 * mean_h)) +
                     0.32 * std::cos(radians(3.0 * mean_h + 6.0)) - 0.20 * std::cos(radians(4.0 * mean_h - 63.0));
    const double delta_theta = 30.0 * std::exp(-std::pow((mean_h - 275.0) / 25.0, 2.0));
    const double mean_cp7 = std::pow(mean_cp, 7.0);
    const double r_c = 2.0 * std::sqrt(mean_cp7 / (mean_cp7 + std::pow(25.0, 7.0)));
    const double l50 = (mean_l - 50.0) * (mean_l - 50.0);
    // Equals 1 at a mean lightness of 50 and grows towards black and white, where lightness
    // differences count less.
    const double s_l = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double s_c = 1.0 + 0.045 * mean_cp;
    const double s_h = 1.0 + 0.015 * mean_cp * t;
    // Ties chroma and hue together for vivid blues: delta_theta peaks at 30 for a mean hue of 275
    // and fades quickly on both sides.
    const double r_t = -std::sin(radians(2.0 * delta_theta)) * r_c;

    const double l_term = delta_l / s_l;
    const double c_term = delta_c / s_c;
    const double h_term = delta_h / s_h;
    return std::sqrt(l_term * l_term + c_term * c_term + h_term * h_term + r_t * c_term * h_term);
}

}  // namespace trolvin

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testing/print_file_test_support.h"
#include "core/print_files/gcode_reader.h"
#include "core/print_files/gzip_stream.h"
#include "core/print_files/print_file_errors.h"
#include "core/print_files/print_file_limits.h"

namespace trolvin::testing {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Lines of moves whose figures change every `x_every` and `y_every` lines: the
// slower they change, the better the text packs.
std::string moves_text(std::size_t bytes, std::uint32_t x_every, std::uint32_t y_every) {
    std::string text;
    text.reserve(bytes + 64);
    std::uint32_t seed = 12345;
    for (std::uint32_t i = 0; text.size() < bytes; ++i) {
        if (x_every == 0) {
            // Figures like a slicer's, changing from line to line.
            seed = seed * 1664525u + 1013904223u;
            text += "G1 X" + std::to_string(seed % 200000 / 1000.0) + " Y" + std::to_string((seed >> 8) % 200000 / 1000.0) +
                    " E" + std::to_string((seed >> 4) % 9000 / 100000.0) + "\n";
        } else {
            text += "G1 X" + std::to_string(i / x_every % 1000) + ".5 Y" + std::to_string(i / y_every % 50) + ".25 E0.0" +
                    std::to_string(10 + i / 8 % 90) + "\n";
        }
    }
    return text;
}

// `member` handed out `repeats` times (or without end when 0), then `last`:
// gzip members in a row, as one stream. Counts the compressed bytes taken.
struct RepeatedMembers {
    std::string member;
    std::uint64_t repeats = 0;
    std::string last;
    std::uint64_t handed_out = 0;

    ChunkReader reader() {
        return [this, sent = std::uint64_t{0}, at = std::size_t{0}](std::span<char> buffer) mutable
               -> std::expected<std::size_t, std::string> {
            const bool in_repeats = repeats == 0 || sent < repeats;
            const std::string& current = in_repeats ? member : last;
            if (!in_repeats && at >= current.size()) return 0;
            const std::size_t count = std::min(buffer.size(), current.size() - at);
            std::memcpy(buffer.data(), current.data() + at, count);
            at += count;
            handed_out += count;
            if (at == current.size() && in_repeats) {
                ++sent;
                at = 0;
            }
            return count;
        };
    }
};

InflationBounds default_bounds() {
    const PrintFileLimits limits;
    return {limits.gzip_ratio_free_bytes, limits.max_gzip_ratio};
}

std::expected<PrintFigures, std::string> read_stream(RepeatedMembers& stream, InflationBounds bounds) {
    return read_gcode_stream(gunzip_reader(stream.reader(), "gross.gcode.gz", bounds), "gross.gcode.gz");
}

double ratio_of(const std::string& text, const std::string& packed) {
    return static_cast<double>(text.size()) / static_cast<double>(packed.size());
}

// A real G-code of a long print packs about 3:1 and may inflate to gigabytes;
// a printed part's infill packs up to some 20:1. Both are read to the summary
// at their end, far beyond the free bytes of the ratio.
TEST(GzipInflation, GcodeOfAnyLengthAtAGcodeRatioIsReadToTheEnd) {
    struct Case {
        std::string label;
        std::uint32_t x_every;
        std::uint32_t y_every;
        double lowest_ratio;
        double highest_ratio;
        std::uint64_t inflated_bytes;
    };
    const std::uint64_t long_file = kSanitized ? std::uint64_t{48} << 20 : std::uint64_t{320} << 20;
    const std::vector<Case> cases = {
        {"3:1, varied figures", 0, 0, 2.5, 4.0, long_file},
        {"20:1, repeated figures", 4, 9, 17.0, 20.0, kSanitized ? std::uint64_t{48} << 20 : std::uint64_t{160} << 20},
    };
    const std::string summary = "; filament used [g] = 812.5\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string block = moves_text(std::size_t{4} << 20, c.x_every, c.y_every);
        RepeatedMembers stream{gzip_bytes(block), c.inflated_bytes / block.size(), gzip_bytes(summary)};
        ASSERT_GE(ratio_of(block, stream.member), c.lowest_ratio);
        ASSERT_LE(ratio_of(block, stream.member), c.highest_ratio);
        auto figures = read_stream(stream, {std::uint64_t{1} << 20, PrintFileLimits{}.max_gzip_ratio});
        ASSERT_TRUE(figures) << figures.error();
        EXPECT_EQ(figures->slots.at(1).grams, 812.5);
        EXPECT_EQ(stream.handed_out, stream.member.size() * stream.repeats + stream.last.size());
    }
}

TEST(GzipInflation, ABombIsRefusedAfterLittleOfItWasRead) {
    std::string one_line;
    while (one_line.size() < (std::size_t{4} << 20)) one_line += "G1 X10 Y10\n";
    for (const std::string& text : {std::string(std::size_t{4} << 20, '\n'), one_line}) {
        RepeatedMembers bomb{gzip_bytes(text), 0, ""};
        ASSERT_GT(ratio_of(text, bomb.member), 300.0);
        EXPECT_EQ(read_stream(bomb, default_bounds()),
                  std::unexpected(inflation_ratio_refused_error("gross.gcode.gz", PrintFileLimits{}.max_gzip_ratio)));
        // The free bytes inflate from some 64 KB; one input chunk more may be taken.
        EXPECT_LE(bomb.handed_out, std::uint64_t{1} << 20);
    }
}

TEST(GzipInflation, AShortFileThatPacksVeryWellIsRead) {
    // 8 MB of one repeated line: over 300:1, yet within the free bytes.
    const std::string text = std::string(std::size_t{8} << 20, '\n') + "; filament used [g] = 3\n";
    RepeatedMembers stream{gzip_bytes(text), 1, ""};
    auto figures = read_stream(stream, default_bounds());
    ASSERT_TRUE(figures) << figures.error();
    EXPECT_EQ(figures->slots.at(1).grams, 3);
}

}  // namespace
}  // namespace trolvin::testing

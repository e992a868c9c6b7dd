/*
 * Checks the rules that the decoders of all three hosts share: a bound on size and on nesting,
 * valid JSON, and an object at the top. Decoders with different result types are wrapped into one
 * shape that yields just the error text, so a single table of bad inputs can run against each of
 * them. Further tests approach the depth bound from its permitted side and cover the splitting of
 * lists written as one text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/printers/moonraker_messages.h"
#include "core/printers/octoprint_messages.h"
#include "core/printers/printer_answer.h"
#include "core/printers/printer_figures.h"
#include "core/printers/prusalink_messages.h"

namespace trolvin::testing {
namespace {

struct Decoder {
    std::string name;  // as the error text names the host and the answer
    std::function<std::optional<std::string>(std::string_view)> error_of;
};

// Hides the decoder's own result type: success of whatever kind becomes nullopt, failure becomes
// its text. The lambda captures decode by value, so the returned Decoder may outlive this call.
template <typename Decode>
Decoder decoder(std::string name, Decode decode) {
    return {std::move(name), [decode](std::string_view text) -> std::optional<std::string> {
                auto decoded = decode(text);
                if (decoded) return std::nullopt;
                return decoded.error();
            }};
}

// Each name doubles as the expected start of the error text, so it must match the decoder's
// wording exactly. A decoder not listed here is not covered by the shared table.
std::vector<Decoder> every_decoder() {
    return {
        decoder("Moonraker auf `websocket`", decode_moonraker_message),
        decoder("OctoPrint auf `GET /api/job`", decode_octoprint_job),
        decoder("OctoPrint auf `/sockjs/websocket`", decode_octoprint_push),
        decoder("OctoPrint auf `POST /api/login`", decode_octoprint_login),
        decoder("PrusaLink auf `GET /api/v1/status`", decode_prusalink_status),
        decoder("PrusaLink auf `GET /api/v1/job`", decode_prusalink_job),
    };
}

// Gives depth opening brackets followed by as many closing ones, so nested(3) is [[[]]].
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Whatever a host sends that is no answer at all is refused before any
// member is looked at, in every decoder alike, with a text naming the host.
TEST(PrinterAnswer, EveryDecoderRefusesWhatIsNoBoundedJsonObject) {
    struct Case {
        std::string label;
        std::string text;
        std::string why;
    };
    // Valid JSON that exceeds the bound by the nine characters around the filler, so nothing but
    // its size can be the reason for refusal.
    const std::string huge = "{\"x\": \"" + std::string(kMaxPrinterAnswerBytes, 'a') + "\"}";
    // The outer object counts as a level itself: a list nested to the full bound inside it is one
    // too deep.
    const std::vector<Case> cases = {
        {"larger than the bound", huge, "zu groß"},
        {"a nested bomb", "{\"x\": " + nested(100000) + "}", "zu tief verschachtelt"},
        {"one level too deep", "{\"x\": " + nested(kMaxPrinterAnswerDepth) + "}", "zu tief verschachtelt"},
        {"not JSON", "<html>502 Bad Gateway</html>", "kein JSON"},
        {"a key given twice", R"({"state": "Printing", "state": "Operational"})", "kein JSON"},
        {"a number beyond double", R"({"x": 1e999})", "kein JSON"},
        {"NaN spelled out", R"({"x": NaN})", "kein JSON"},
        {"a list", "[1, 2]", "kein Objekt"},
        {"empty", "", "kein JSON"},
    };
    for (const Decoder& decode : every_decoder()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(decode.name + ": " + c.label);
            const auto error = decode.error_of(c.text);
            ASSERT_TRUE(error.has_value());
            EXPECT_TRUE(error->starts_with("Unerwartete Antwort von " + decode.name)) << *error;
            EXPECT_NE(error->find(c.why), std::string::npos) << *error;
        }
    }
}

// Nesting up to the bound is an answer like any other.
TEST(PrinterAnswer, NestingAtTheBoundIsRead) {
    // One object plus lists nested to one less than the bound reach it exactly.
    auto push = decode_octoprint_push("{\"x\": " + nested(kMaxPrinterAnswerDepth - 1) + "}");
    ASSERT_TRUE(push.has_value()) << push.error();
    EXPECT_TRUE(std::holds_alternative<OctoPrintOtherMessage>(*push));
}

// Brackets inside strings are text, not nesting: a deep-looking name passes the bound.
TEST(PrinterAnswer, BracketsInsideStringsAreNoNesting) {
    const std::string name = nested(kMaxPrinterAnswerDepth + 4);
    auto job = decode_octoprint_job(R"({"state": "Printing", "job": {"file": {"name": ")" + name + R"("}}})");
    ASSERT_TRUE(job.has_value()) << job.error();
    EXPECT_EQ(job->file_name, name);
}

TEST(PrinterAnswer, ListsWrittenAsTextAreSplitAndTrimmed) {
    struct Case {
        std::string text;
        char separator;
        std::vector<std::string> parts;
    };
    // Empty parts between or after separators are kept, so later entries keep their positions, yet
    // a text that is blank as a whole gives no parts at all.
    const std::vector<Case> cases = {
        {"PLA", ';', {"PLA"}},
        {"PLA;PETG", ';', {"PLA", "PETG"}},
        {"12.5, 3.1", ',', {"12.5", "3.1"}},
        {"PLA;;PETG", ';', {"PLA", "", "PETG"}},
        {"", ';', {}},
        {"   ", ',', {}},
        {" PLA ;", ';', {"PLA", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split_list(c.text, c.separator), c.parts);
    }
}

}  // namespace
}  // namespace trolvin::testing

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/json/json_strict.h"

namespace trolvin::testing {
namespace {

// The two outputs of one parse side by side: the remaining tree or the error, and the elements
// handed out.
struct Streamed {
    std::expected<Json, std::string> document;
    std::vector<Json> elements;
};

Streamed stream(std::string_view text) {
    Streamed out;
    // The callback holds a reference to out, so the list must not outlive this function. Elements
    // arrive as rvalues and are moved into the vector.
    const StreamedList list{"spools", [&](Json&& element) { out.elements.push_back(std::move(element)); }};
    out.document = parse_json_strict_streaming(text, list);
    return out;
}

// Only the top-level list is handed out; the rest of the document is the tree
// parse_json_strict builds, with that list left empty.
TEST(JsonStrictStreaming, HandsOutTheTopLevelListAndKeepsTheRest) {
    // When the document is itself an array, that array is the list and an empty one remains. A
    // "spools" that is an object is no list and stays in the tree.
    const struct {
        const char* text;
        const char* document;
        std::vector<Json> elements;
    } cases[] = {
        {R"({"format":"x","spools":[{"a":1},{"b":[2,3]},7],"prints":[{"spools":[9]}]})",
         R"({"format":"x","prints":[{"spools":[9]}],"spools":[]})",
         {Json{{"a", 1}}, Json{{"b", {2, 3}}}, Json(7)}},
        {R"([{"a":1},[],null])", "[]", {Json{{"a", 1}}, Json::array(), Json(nullptr)}},
        {R"({"other":[1,2]})", R"({"other":[1,2]})", {}},
        {R"({"spools":{"a":[1]}})", R"({"spools":{"a":[1]}})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Streamed got = stream(c.text);
        ASSERT_TRUE(got.document) << got.document.error();
        // Compared as parsed values, so spacing in the expected text does not matter.
        EXPECT_EQ(*got.document, Json::parse(c.document));
        EXPECT_EQ(got.elements, c.elements);
    }
}

TEST(JsonStrictStreaming, RefusesWhatTheStrictParseRefuses) {
    // A key repeated within one element, the list's own key repeated, and a text that ends inside
    // the list.
    for (const char* text : {R"({"spools":[{"a":1,"a":2}]})", R"({"spools":[],"spools":[]})", R"({"spools":[1,})"}) {
        SCOPED_TRACE(text);
        const Streamed got = stream(text);
        ASSERT_FALSE(got.document);
        EXPECT_EQ(got.document.error(), parse_json_strict(text).error());
    }
}

// The kept list's text is exactly its array, whatever comes before and after
// it, so that parsing it again gives the list the document holds.
TEST(JsonStrictStreaming, KeepsTheTextOfTheTopLevelListAsked) {
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        {R"({"spools":[{"a":1}],"journal":[{"details":{"z":1,"a":2}}],"prints":[]})", R"([{"details":{"z":1,"a":2}}])"},
        {"{\"journal\" :\n [ 1 , 2.5e3 ,-7\n]\n}", "[ 1 , 2.5e3 ,-7\n]"},
        {R"({"journal":[[1],[],{"journal":[3]}],"x":"]"})", R"([[1],[],{"journal":[3]}])"},
        {R"({"journal":[]})", "[]"},
        {R"({"other":{"journal":[1]}})", ""},
        {R"({"journal":{"a":[1]}})", ""},
        {R"([{"journal":[1]}])", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string kept;
        const StreamedList list{"spools", {}, nullptr, "journal", &kept};
        const auto document = parse_json_strict_streaming(c.text, list);
        ASSERT_TRUE(document) << document.error();
        EXPECT_EQ(kept, c.kept);
        if (!kept.empty()) EXPECT_EQ(Json::parse(kept), document->at("journal"));
    }
}

// The bound counts the text outside the streamed list, the kept list's
// included, and stops the parse as soon as it is passed: the tree beside a
// long list stays small, the list itself may be any length.
TEST(JsonStrictStreaming, BoundsWhatIsHeldBesideTheList) {
    const std::string long_list = "[" + std::string(200, ' ') + "1,2,3]";
    const struct {
        std::string text;
        bool passed;
    } cases[] = {
        {R"({"spools":)" + long_list + R"(,"a":1})", false},
        {long_list, false},
        {R"({"prints":[1,2,3,4,5,6,7,8,9,10],"spools":[]})", true},
        {R"({"spools":[],"journal":[1,2,3,4,5,6,7,8,9]})", true},
        {R"({"x":")" + std::string(40, 'y') + R"("})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::size_t elements = 0;
        std::string kept;
        bool passed = false;
        const StreamedList list{"spools", [&](Json&&) { ++elements; }, nullptr, "journal", &kept, 32, &passed};
        const auto document = parse_json_strict_streaming(c.text, list);
        EXPECT_EQ(passed, c.passed);
        EXPECT_EQ(document.has_value(), !c.passed);
        if (document) EXPECT_EQ(elements, c.text.find("spools") == std::string::npos && c.text[0] != '[' ? 0u : 3u);
    }
}

// Read from a stream buffer, the document, its elements, the kept text and
// the errors' places are those of the same text in memory.
TEST(JsonStrictStreaming, AStreamGivesWhatTheTextGives) {
    for (const char* text : {R"({"spools":[{"a":1},2],"journal":[ {"z":1,"a":2} ],"b":"]"})",
                             "{\"spools\":[1,\n2,\n{\"a\":1,\"a\":2}]}", "[1,\n2", ""}) {
        SCOPED_TRACE(text);
        std::vector<Json> from_text;
        std::vector<Json> from_stream;
        std::string kept_text;
        std::string kept_stream;
        const StreamedList text_list{"spools", [&](Json&& e) { from_text.push_back(std::move(e)); }, nullptr, "journal",
                                     &kept_text};
        const StreamedList stream_list{"spools", [&](Json&& e) { from_stream.push_back(std::move(e)); }, nullptr,
                                       "journal", &kept_stream};
        std::stringbuf input{std::string(text)};
        const auto in_memory = parse_json_strict_streaming(std::string_view(text), text_list);
        const auto streamed = parse_json_strict_streaming(input, stream_list);
        ASSERT_EQ(streamed.has_value(), in_memory.has_value());
        if (in_memory) {
            EXPECT_EQ(*streamed, *in_memory);
        } else {
            EXPECT_EQ(streamed.error(), in_memory.error());
        }
        EXPECT_EQ(from_stream, from_text);
        EXPECT_EQ(kept_stream, kept_text);
    }
}

}  // namespace
}  // namespace trolvin::testing

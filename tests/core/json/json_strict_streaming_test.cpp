#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/json_strict.h"

namespace trolvin::testing {
namespace {

struct Streamed {
    std::expected<Json, std::string> document;
    std::vector<Json> elements;
};

Streamed stream(std::string_view text) {
    Streamed out;
    const StreamedList list{"spools", [&](Json&& element) { out.elements.push_back(std::move(element)); }};
    out.document = parse_json_strict_streaming(text, list);
    return out;
}

// Only the top-level list is handed out; the rest of the document is the tree
// parse_json_strict builds, with that list left empty.
TEST(JsonStrictStreaming, HandsOutTheTopLevelListAndKeepsTheRest) {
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
        EXPECT_EQ(*got.document, Json::parse(c.document));
        EXPECT_EQ(got.elements, c.elements);
    }
}

TEST(JsonStrictStreaming, RefusesWhatTheStrictParseRefuses) {
    for (const char* text : {R"({"spools":[{"a":1,"a":2}]})", R"({"spools":[],"spools":[]})", R"({"spools":[1,})"}) {
        SCOPED_TRACE(text);
        const Streamed got = stream(text);
        ASSERT_FALSE(got.document);
        EXPECT_EQ(got.document.error(), parse_json_strict(text).error());
    }
}

TEST(JsonStrictStreaming, TheOrderedFormCanSkipTheListAndKeepsTheRestInOrder) {
    const std::string text = R"({"spools":[{"b":1,"a":2}],"journal":[{"details":{"z":1,"a":2}}]})";
    auto ordered = parse_json_strict_ordered_without(text, "spools");
    ASSERT_TRUE(ordered) << ordered.error();
    EXPECT_EQ(ordered->dump(), R"({"spools":[],"journal":[{"details":{"z":1,"a":2}}]})");
    EXPECT_EQ(parse_json_strict_ordered_without(R"({"journal":[],"journal":[]})", "spools").error(),
              parse_json_strict_ordered(R"({"journal":[],"journal":[]})").error());
}

}  // namespace
}  // namespace trolvin::testing

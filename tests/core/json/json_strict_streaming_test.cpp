/*
 * Checks parse_json_strict_streaming, which passes the elements of one top-level list to a
 * callback while it builds the rest of the document, and can also keep the source text of a second
 * list. The tests compare the returned tree, the elements in their order and the kept text with
 * what a normal parse gives. A list counts only at the top level: the same key deeper in the
 * document is ordinary content.
 */
#include <gtest/gtest.h>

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
        // Stays empty when "journal" is absent, nested deeper or not an array. A list without
        // elements still gives "[]", so the two can be told apart.
        std::string_view kept;
        // The view owns no characters, so it is read while c.text is still alive.
        const StreamedList list{"spools", {}, nullptr, "journal", &kept};
        const auto document = parse_json_strict_streaming(c.text, list);
        ASSERT_TRUE(document) << document.error();
        EXPECT_EQ(kept, c.kept);
        // Unlike the streamed list, the kept one also stays in the tree. The guard is needed
        // because at() throws where there is no top-level "journal", as in the "other" case.
        if (!kept.empty()) EXPECT_EQ(Json::parse(kept), document->at("journal"));
    }
}

}  // namespace
}  // namespace trolvin::testing

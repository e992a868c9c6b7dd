/*
 * Checks the spool filter's text functions against a JSON file of cases, each holding an input and
 * the expected answer. Three tests feed one function each: normalise_text, filter_words and
 * is_page_blank. The search test combines them: it builds one normalised text per spool, looks for
 * the query's words in it, and then asks SpoolMatcher the same question. Both ways are held to the
 * same expected answer, so a difference between them shows up as a failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/inventory/spool_filter_text.h"
#include "core/json/json_strict.h"

namespace trolvin::testing {
namespace {

// The cases the page's Vitest suite checks too (spoolFilter.test.js): both
// sides of the filter answer them alike.
Json shared_cases() {
    // Binary mode keeps the bytes as they are in the file, so no line end inside a case is
    // translated on the way in.
    std::ifstream file(std::string(TROLVIN_TEST_FIXTURES) + "/spool_filter_cases.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto cases = parse_json_strict(text);
    EXPECT_TRUE(cases) << cases.error();
    // After a failed parse the caller gets an empty object. Its sections then have size 0, and the
    // size check at the start of each test stops it before the loop.
    return cases.value_or(Json::object());
}

// The page's rule as it is written there (searchText, filterSpools): the
// parts joined by line feeds, normalised, each word found in the whole. The
// table's SpoolMatcher takes the parts one by one and must agree with it.
std::string search_text(const SpoolSearchParts& parts) {
    std::string joined(parts.name_en);
    for (std::string_view part : {parts.manufacturer, parts.type, parts.color_name_en, parts.color_name_de}) {
        joined.append("\n").append(part);
    }
    // Without a colour code no line is added at all, which is why the code comes as a pointer and
    // not as an empty text.
    if (parts.color_code != nullptr) joined.append("\n").append(*parts.color_code);
    joined.append("\n").append(parts.location).append("\n").append(parts.id);
    return normalise_text(joined);
}

// An empty word list answers true, so a query without words keeps the spool.
bool holds_every_word(std::string_view text, const std::vector<std::string>& words) {
    return std::all_of(words.begin(), words.end(),
                       [&](const std::string& word) { return text.find(word) != std::string_view::npos; });
}

TEST(SpoolFilterTextTest, NormalisesAsThePage) {
    const Json cases = shared_cases()["normalise"];
    // A loop over a missing or emptied section would pass without checking anything, so a minimum
    // number of cases is required first.
    ASSERT_GT(cases.size(), 10u);
    for (const Json& entry : cases) {
        const auto text = entry[0].get<std::string>();
        SCOPED_TRACE(text);
        EXPECT_EQ(normalise_text(text), entry[1].get<std::string>());
    }
}

TEST(SpoolFilterTextTest, CutsTheQueryIntoWordsAsThePage) {
    const Json cases = shared_cases()["words"];
    ASSERT_GT(cases.size(), 5u);
    for (const Json& entry : cases) {
        const auto query = entry[0].get<std::string>();
        SCOPED_TRACE(query);
        EXPECT_EQ(filter_words(query), entry[1].get<std::vector<std::string>>());
    }
}

TEST(SpoolFilterTextTest, TellsBlankTextAsThePageTrims) {
    const Json cases = shared_cases()["blank"];
    ASSERT_GT(cases.size(), 5u);
    for (const Json& entry : cases) {
        const auto text = entry[0].get<std::string>();
        SCOPED_TRACE(text);
        EXPECT_EQ(is_page_blank(text), entry[1].get<bool>());
    }
}

TEST(SpoolFilterTextTest, FindsASpoolByTheSameFieldsAsThePage) {
    const Json cases = shared_cases()["search"];
    ASSERT_GT(cases.size(), 5u);
    for (const Json& entry : cases) {
        const Json& spool = entry["spool"];
        const auto query = entry["query"].get<std::string>();
        SCOPED_TRACE(spool.dump() + " / " + query);
        const std::string name_en = spool["name_en"];
        const std::string manufacturer = spool["manufacturer"];
        const std::string type = spool["type"];
        const std::string color_name_en = spool["color_name_en"];
        const std::string color_name_de = spool["color_name_de"];
        const std::string location = spool["location"];
        const std::string id = std::to_string(spool["id"].get<std::uint64_t>());
        const std::string code = spool["color_code"].is_null() ? "" : spool["color_code"].get<std::string>();
        // The parts hold a pointer to this view, and the view points into code, so both need names
        // that outlive the calls below.
        const std::string_view code_view = code;
        const std::string text = search_text({name_en, manufacturer, type, color_name_en, color_name_de,
                                              spool["color_code"].is_null() ? nullptr : &code_view, location, id});
        EXPECT_EQ(holds_every_word(text, filter_words(query)), entry["found"].get<bool>());
        // The table's filter takes each part alone; it must find the same.
        SpoolMatcher matcher(query);
        const SpoolSearchParts parts{name_en, manufacturer, type, color_name_en, color_name_de,
                                     spool["color_code"].is_null() ? nullptr : &code_view, location, id};
        EXPECT_EQ(matcher.matches(parts), entry["found"].get<bool>());
        // One matcher is asked about many rows, so words found in one call must not count in the
        // next.
        EXPECT_EQ(matcher.matches(parts), entry["found"].get<bool>()) << "asked a second time";
    }
}

}  // namespace
}  // namespace trolvin::testing

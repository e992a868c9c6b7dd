#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trolvin {

// The material page's filter, the same rules as ui/src/material/spoolFilter.js
// (both are checked against tests/fixtures/spool_filter_cases.json): every word
// typed must occur in a spool's search text, ignoring case and accents. All
// texts are UTF-8.

// Canonical decomposition, combining marks removed, then full lower case
// (JavaScript's normalize('NFD'), \p{M} removed, toLowerCase()).
std::string normalise_text(std::string_view text);

// The whitespace of JavaScript's \s and trim(): a little wider than Unicode's
// White_Space (U+FEFF) and a little narrower (not U+0085).
bool is_page_space(char32_t c);

// Whether the text holds nothing but such whitespace (trim() leaves "").
bool is_page_blank(std::string_view text);

// The normalised query cut at whitespace, empty words dropped.
std::vector<std::string> filter_words(std::string_view query);

// The parts a spool is found by, as the page has them.
struct SpoolSearchParts {
    std::string_view name_en;
    std::string_view manufacturer;
    std::string_view type;
    std::string_view color_name_en;
    std::string_view color_name_de;
    const std::string_view* color_code;  // null when the spool has none
    std::string_view location;
    std::string_view id;
};

// Whether every word of the query occurs in a spool's search text (the page's
// searchText: the parts joined by line feeds, normalised), for many spools in
// a row: part by part (a word holds no whitespace, so it never spans two parts
// of the joined text, and a part normalises alone as it does among the
// others), each text that is not ASCII normalised once. An inventory repeats
// its makers, materials, colour names and places.
class SpoolMatcher {
public:
    explicit SpoolMatcher(std::string_view query);

    bool matches(const SpoolSearchParts& parts);
    bool has_words() const { return !words_.empty(); }

private:
    const std::string& normalised(std::string_view part);

    std::vector<std::string> words_;
    std::vector<char> found_;
    std::string lowered_;
    std::unordered_map<std::string, std::string> known_;
};

}  // namespace trolvin

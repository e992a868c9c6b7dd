/*
 * Decides whether a spool fits the typed filter. A matcher cuts the query into normalised words
 * once; for each spool, matches() sends the parts one by one through normalised() and ticks off
 * the words found there. Query and parts must be folded alike, so the ASCII shortcut has to give
 * what the full Unicode path gives. Matching writes to the matcher's own buffers, so one matcher
 * serves one thread at a time.
 */
#include "core/inventory/spool_filter_text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>

#include "core/support/unicode_text.h"
#include "core/support/utf8_check.h"

namespace trolvin {

namespace {

// The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass as
// ASCII.
bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII upper case to lower case, the rest as it stands: all that
// normalising does to ASCII text.
void lower_ascii(std::string_view text, std::string& out) {
    out.assign(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

}  // namespace

bool is_page_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF: return true;
        default: return c >= 0x2000 && c <= 0x200A;
    }
}

bool is_page_blank(std::string_view text) {
    bool blank = true;
    for_each_code_point(text, [&](char32_t c, int32_t, int32_t) { blank = blank && is_page_space(c); });
    return blank;
}

std::string normalise_text(std::string_view text) {
    // Most inventories are ASCII: decomposition leaves it as it is and it has no marks.
    if (is_ascii(text)) {
        std::string out;
        lower_ascii(text, out);
        return out;
    }
    const std::u16string decomposition = decomposed(utf16_of(text));
    std::u16string kept;
    const auto length = static_cast<int32_t>(decomposition.size());
    // Accents are separate code points by now: "é" has become "e" plus U+0301, the mark is skipped
    // and "e" stays. Copying from start to i keeps both halves of a surrogate pair.
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U16_NEXT(decomposition.data(), i, length, c);
        if ((U_MASK(character_type(static_cast<char32_t>(c))) & U_GC_M_MASK) == 0) {
            kept.append(decomposition, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
        }
    }
    // Full mapping without a language's rules, as toLowerCase() (final sigma included).
    return utf8_of(lower_case(kept));
}

std::vector<std::string> filter_words(std::string_view query) {
    const std::string normalised = normalise_text(query);
    std::vector<std::string> words;
    // Byte offset of the open word, or -1 between words, so a run of spaces yields no empty word.
    int32_t word_start = -1;
    for_each_code_point(normalised, [&](char32_t c, int32_t start, int32_t) {
        if (is_page_space(c)) {
            if (word_start >= 0) words.emplace_back(normalised.substr(word_start, start - word_start));
            word_start = -1;
        } else if (word_start < 0) {
            word_start = start;
        }
    });
    // A word that ends with the text has no space after it to close it.
    if (word_start >= 0) words.emplace_back(normalised.substr(word_start));
    return words;
}

// found_ is sized from words_, so words_ must stay declared before it in the class.
SpoolMatcher::SpoolMatcher(std::string_view query) : words_(filter_words(query)), found_(words_.size()) {}

// The reference holds only until the next call, which may overwrite lowered_ or clear known_.
const std::string& SpoolMatcher::normalised(std::string_view part) {
    if (is_ascii(part)) {
        lower_ascii(part, lowered_);
        return lowered_;
    }
    // Bounded: a long inventory of unique non-ASCII labels must not keep them all.
    constexpr std::size_t kMostKnown = 20000;
    // Cleared before the insert, so the entry returned below survives.
    if (known_.size() >= kMostKnown) known_.clear();
    auto [entry, added] = known_.try_emplace(std::string(part));
    if (added) entry->second = normalise_text(part);
    return entry->second;
}

bool SpoolMatcher::matches(const SpoolSearchParts& parts) {
    std::fill(found_.begin(), found_.end(), 0);
    std::size_t missing = words_.size();
    const auto search = [&](std::string_view part) {
        // With every word found, the remaining parts are not even normalised; a query without
        // words matches every spool this way.
        if (missing == 0) return;
        const std::string& text = normalised(part);
        for (std::size_t i = 0; i < words_.size(); ++i) {
            // A word found in an earlier part is skipped, or it would lower missing twice.
            if (!found_[i] && text.find(words_[i]) != std::string::npos) {
                found_[i] = 1;
                --missing;
            }
        }
    };
    search(parts.name_en);
    search(parts.manufacturer);
    search(parts.type);
    search(parts.color_name_en);
    search(parts.color_name_de);
    if (parts.color_code != nullptr) search(*parts.color_code);
    search(parts.location);
    search(parts.id);
    return missing == 0;
}

}  // namespace trolvin

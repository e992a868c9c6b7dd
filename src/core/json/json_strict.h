#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <expected>
#include <functional>
#include <limits>
#include <streambuf>
#include <string>
#include <string_view>

namespace trolvin {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Follows JSON text character by character and tells the characters of its
// structure from those inside strings (escapes included). An opening quote is
// structure, the rest of a string up to its closing quote is not.
class JsonStringTracker {
public:
    bool is_structure(char c) {
        if (in_string_) {
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                in_string_ = false;
            }
            return false;
        }
        if (c == '"') in_string_ = true;
        return true;
    }

private:
    bool in_string_ = false;
    bool escaped_ = false;
};

// Whether no object or array of `text` lies deeper than `bound` levels; asked
// before parsing outside input, so the parser never recurses past the bound.
bool json_nesting_within(std::string_view text, std::size_t bound);

// Parses one JSON document. Unlike the library's default, an object that names
// a key twice is an error. Error texts name the line and column of the fault.
std::expected<Json, std::string> parse_json_strict(std::string_view text);

// Takes the object elements of a streamed list member by member, so that no
// tree is built for them; a member whose value is an array or an object comes
// as its tree. Duplicate keys inside such a value are the parser's to refuse.
class ObjectElementReader {
public:
    virtual ~ObjectElementReader() = default;
    virtual void begin_object() = 0;
    // The next member's key; false when the element named it before, which
    // makes the document invalid.
    virtual bool member_key(std::string& key) = 0;
    // The member's value. A string may be taken by swapping: `value` is the
    // parser's buffer, emptied before it is used again.
    virtual void member_string(std::string& value) = 0;
    virtual void member_value(Json&& value) = 0;
    virtual void end_object() = 0;
};

// A list of a document read element by element: a top-level array, or the
// array under `key` of a top-level object.
struct StreamedList {
    std::string_view key;
    std::function<void(Json&&)> on_element;
    // When set, the elements that are objects go here instead of to on_element.
    ObjectElementReader* objects = nullptr;
    // When set, the text of the top-level object's array under `kept_key`
    // goes to `*kept_text` (from "[" to "]"): a part that is wanted once more,
    // in another form, can be parsed again without the rest.
    std::string_view kept_key;
    std::string* kept_text = nullptr;
    // What the document may hold besides the list, in bytes of its text: the
    // rest is built as a tree, so a bound on it is a bound on the memory. Past
    // it the parse stops and `*outside_limit_passed` is set.
    std::size_t outside_limit = std::numeric_limits<std::size_t>::max();
    bool* outside_limit_passed = nullptr;
};

// The same as parse_json_strict, but each element of `list` goes to its
// `on_element` as soon as it is complete and is not kept: the document comes
// back with that list empty. A large list is never held as a whole tree.
std::expected<Json, std::string> parse_json_strict_streaming(std::string_view text, const StreamedList& list);
// The same, reading the text from `input` as it goes, so that not even the
// text is held. A read failure the buffer throws ends the parse as an error.
std::expected<Json, std::string> parse_json_strict_streaming(std::streambuf& input, const StreamedList& list);
// The same, keeping each object's keys in the order of the text: for content
// that is written back byte for byte.
std::expected<OrderedJson, std::string> parse_json_strict_ordered(std::string_view text);

// Serialises an answer; text that is not valid UTF-8 is replaced, not thrown on.
std::string dump_json(const OrderedJson& value);

}  // namespace trolvin

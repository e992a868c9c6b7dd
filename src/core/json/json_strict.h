#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace trolvin {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Parses one JSON document. Unlike the library's default, an object that names
// a key twice is an error. Error texts name the line and column of the fault.
std::expected<Json, std::string> parse_json_strict(std::string_view text);
// The same, keeping each object's keys in the order of the text: for content
// that is written back byte for byte.
std::expected<OrderedJson, std::string> parse_json_strict_ordered(std::string_view text);

// Serialises an answer; text that is not valid UTF-8 is replaced, not thrown on.
std::string dump_json(const OrderedJson& value);

}  // namespace trolvin

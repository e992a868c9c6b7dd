#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trolvin {

// Writes JSON text piece by piece, byte for byte as dump_json writes the same
// value, without building the value first: for a long list, building and then
// freeing the tree costs more than writing the text.
class JsonTextWriter {
public:
    // expected_size: room taken at once for the text, when the caller can tell.
    explicit JsonTextWriter(std::size_t expected_size = 0) { out_.reserve(expected_size); }

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The key of the next member of the open object.
    void key(std::string_view name);
    // The same for a key known to need no escaping (a record's declared keys):
    // written as it is, without looking at its bytes.
    void plain_key(std::string_view name);

    void string(std::string_view text);
    void optional_string(const std::optional<std::string>& text);
    // A number that is not finite is written as null, as dump_json does.
    void number(double value);
    void whole(std::uint64_t value);
    void null();
    // A value that is JSON text already, written by dump_json (a stored object).
    void json_text(std::string_view text);
    // No value is written as null.
    void optional_number(const std::optional<double>& value);
    void optional_whole(const std::optional<std::uint64_t>& value);

    // For a list of `total` rows of which `done` are written: makes sure the rest
    // fits at a quarter more than the mean size of the rows so far. A long text
    // that outgrows its room is copied into one twice its size while the old one
    // is still held; room that is never written costs no memory, as its pages are
    // never touched.
    void make_room_for_rows(std::size_t done, std::size_t total);

    std::size_t size() const { return out_.size(); }
    std::string take() { return std::move(out_); }

private:
    void before_value();
    void append_quoted(std::string_view text);

    std::string out_;
    bool need_comma_ = false;
};

}  // namespace trolvin

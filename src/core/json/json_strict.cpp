#include "core/json/json_strict.h"

#include <fmt/format.h>

#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace trolvin {

namespace {

// Where the reader stands in the text, so that faults found in the SAX events
// (duplicate keys) can name a line and column like the parser's own errors.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 0;
    std::size_t offset = 0;  // bytes read
};

// Input iterator over the text that keeps the reader's position up to date.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator(const char* at, TextPosition* position) : at_(at), position_(position) {}

    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++position_->offset;
        if (*at_ == '\n') {
            ++position_->line;
            position_->column = 0;
        } else {
            ++position_->column;
        }
        ++at_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_;
    TextPosition* position_;
};

// Builds the document like the library's DOM parser, but refuses duplicate keys.
template <typename JsonType>
class StrictDomBuilder {
public:
    // With `stream`, the elements of the streamed list go to it as each is
    // complete instead of into the tree (see parse_json_strict_streaming).
    explicit StrictDomBuilder(const TextPosition* position, const StreamedList* stream = nullptr)
        : position_(position), stream_(stream) {}

    bool null() { return add(JsonType(nullptr)); }
    bool boolean(bool v) { return add(JsonType(v)); }
    bool number_integer(typename JsonType::number_integer_t v) { return add(JsonType(v)); }
    bool number_unsigned(typename JsonType::number_unsigned_t v) { return add(JsonType(v)); }
    bool number_float(typename JsonType::number_float_t v, const std::string&) { return add(JsonType(v)); }
    bool string(std::string& v) {
        if (in_read_object()) {
            stream_->objects->member_string(v);
            return true;
        }
        return add(JsonType(std::move(v)));
    }
    bool binary(typename JsonType::binary_t& v) { return add(JsonType(std::move(v))); }

    bool start_object(std::size_t) {
        if (reads_next_object()) {
            frames_.push_back(Frame{JsonType(), {}, FrameKind::read_object});
            stream_->objects->begin_object();
            return true;
        }
        frames_.push_back(Frame{JsonType::object(), {}, FrameKind::tree});
        return true;
    }
    // Every earlier member's value is in the object by the time the next key
    // comes, so the object itself tells a duplicate.
    bool key(std::string& k) {
        Frame& frame = frames_.back();
        const bool named_before =
            frame.kind == FrameKind::read_object ? !read_member_key(k) : frame.value.contains(k);
        if (named_before) {
            error_ = fmt::format("duplicate key \"{}\" at line {}, column {}", k, position_->line,
                                 position_->column);
            return false;
        }
        if (frame.kind == FrameKind::tree) frame.pending_key = std::move(k);
        return true;
    }
    bool end_object() {
        if (in_read_object()) {
            frames_.pop_back();
            stream_->objects->end_object();
            return true;
        }
        return finish_container();
    }
    bool start_array(std::size_t) {
        // The parser has just read the "[".
        if (frames_.size() == 1 && in_kept_member()) kept_begin_ = position_->offset - 1;
        frames_.push_back(Frame{JsonType::array(), {}, streams_next_array() ? FrameKind::streamed_list : FrameKind::tree});
        return true;
    }
    bool end_array() {
        if (frames_.size() == 2 && in_kept_member()) kept_end_ = position_->offset;
        return finish_container();
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        error_ = ex.what();
        return false;
    }

    const std::string& error() const { return error_; }
    // Where the kept list's text begins and ends; both 0 without one.
    std::pair<std::size_t, std::size_t> kept_range() const { return {kept_begin_, kept_end_}; }
    JsonType take_root() { return std::move(root_); }

private:
    // A container built as a tree, the streamed list, or an element of that
    // list read member by member (which has no tree).
    enum class FrameKind { tree, streamed_list, read_object };
    struct Frame {
        JsonType value;
        std::string pending_key;
        FrameKind kind;
    };

    bool reads_next_object() const {
        if constexpr (std::is_same_v<JsonType, Json>) {
            return stream_ != nullptr && stream_->objects != nullptr && !frames_.empty() &&
                   frames_.back().kind == FrameKind::streamed_list;
        }
        return false;
    }
    // Whether the top-level object's member being read is the kept list.
    bool in_kept_member() const {
        return stream_ != nullptr && stream_->kept_text != nullptr && !frames_.empty() &&
               frames_[0].value.is_object() && frames_[0].pending_key == stream_->kept_key;
    }
    bool in_read_object() const { return !frames_.empty() && frames_.back().kind == FrameKind::read_object; }
    bool read_member_key(std::string& k) {
        if constexpr (std::is_same_v<JsonType, Json>) return stream_->objects->member_key(k);
        return true;
    }

    // A top-level array, or the array under the list's key of a top-level object.
    bool streams_next_array() const {
        if (stream_ == nullptr) return false;
        if (frames_.empty()) return true;
        return frames_.size() == 1 && frames_[0].value.is_object() && frames_[0].pending_key == stream_->key;
    }

    bool add(JsonType v) {
        if (frames_.empty()) {
            root_ = std::move(v);
        } else if (Frame& top = frames_.back(); top.kind == FrameKind::streamed_list) {
            // Without a receiver (and always in the ordered form) the element is skipped.
            if constexpr (std::is_same_v<JsonType, Json>) {
                if (stream_->on_element) stream_->on_element(std::move(v));
            }
        } else if (top.kind == FrameKind::read_object) {
            if constexpr (std::is_same_v<JsonType, Json>) stream_->objects->member_value(std::move(v));
        } else if (top.value.is_object()) {
            top.value.emplace(std::move(top.pending_key), std::move(v));
        } else {
            top.value.push_back(std::move(v));
        }
        return true;
    }
    bool finish_container() {
        JsonType done = std::move(frames_.back().value);
        frames_.pop_back();
        return add(std::move(done));
    }

    const TextPosition* position_;
    const StreamedList* stream_;
    std::size_t kept_begin_ = 0;
    std::size_t kept_end_ = 0;
    std::vector<Frame> frames_;
    JsonType root_;
    std::string error_;
};

template <typename JsonType>
std::expected<JsonType, std::string> parse_strict(std::string_view text, const StreamedList* stream = nullptr) {
    TextPosition position;
    StrictDomBuilder<JsonType> builder(&position, stream);
    CountingIterator first(text.data(), &position);
    CountingIterator last(text.data() + text.size(), &position);
    bool ok = false;
    try {
        ok = JsonType::sax_parse(first, last, &builder);
    } catch (const nlohmann::json::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    if (!ok) {
        if (builder.error().empty()) return std::unexpected(std::string("invalid JSON"));
        return std::unexpected(builder.error());
    }
    if (const auto [begin, end] = builder.kept_range(); end > begin) {
        *stream->kept_text = text.substr(begin, end - begin);
    }
    return builder.take_root();
}

}  // namespace

std::expected<Json, std::string> parse_json_strict(std::string_view text) { return parse_strict<Json>(text); }

std::expected<Json, std::string> parse_json_strict_streaming(std::string_view text, const StreamedList& list) {
    return parse_strict<Json>(text, &list);
}

std::expected<OrderedJson, std::string> parse_json_strict_ordered(std::string_view text) {
    return parse_strict<OrderedJson>(text);
}

std::string dump_json(const OrderedJson& value) {
    return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

bool json_nesting_within(std::string_view text, std::size_t bound) {
    JsonStringTracker tracker;
    std::size_t depth = 0;
    for (const char c : text) {
        if (!tracker.is_structure(c)) continue;
        if (c == '{' || c == '[') {
            if (++depth > bound) return false;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return true;
}

}  // namespace trolvin

#include "core/json/json_strict.h"

#include <fmt/format.h>

#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace trolvin {

namespace {

// Where the reader stands in the text, so that faults found in the SAX events
// (duplicate keys) can name a line and column like the parser's own errors;
// and, while `capture` is set, a copy of what is read.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 0;
    std::size_t offset = 0;  // bytes read
    std::string* capture = nullptr;

    void consumed(char c) {
        ++offset;
        if (c == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
        if (capture != nullptr) capture->push_back(c);
    }
};

// What the readers below share: an input iterator's traits, the postfix step,
// and the reader's position kept up to date with every character stepped over.
template <typename Derived>
class PositionIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;

    Derived operator++(int) {
        Derived before = self();
        ++self();
        return before;
    }

protected:
    explicit PositionIterator(TextPosition* position) : position_(position) {}
    void stepped_over(char c) const { position_->consumed(c); }

private:
    Derived& self() { return static_cast<Derived&>(*this); }

    TextPosition* position_;
};

// Input iterator over the text.
class CountingIterator : public PositionIterator<CountingIterator> {
public:
    using reference = const char&;

    CountingIterator(const char* at, TextPosition* position) : PositionIterator(position), at_(at) {}
    static CountingIterator first(std::string_view text, TextPosition* position) { return {text.data(), position}; }
    static CountingIterator last(std::string_view text, TextPosition* position) {
        return {text.data() + text.size(), position};
    }

    reference operator*() const { return *at_; }
    using PositionIterator::operator++;
    CountingIterator& operator++() {
        stepped_over(*at_);
        ++at_;
        return *this;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_;
};

// The same over a stream buffer; the end iterator has no buffer, and any
// iterator at the buffer's end equals it.
class StreamIterator : public PositionIterator<StreamIterator> {
public:
    using reference = char;
    using traits = std::char_traits<char>;

    StreamIterator(std::streambuf* input, TextPosition* position) : PositionIterator(position), input_(input) {}
    static StreamIterator first(std::streambuf* input, TextPosition* position) { return {input, position}; }
    static StreamIterator last(std::streambuf*, TextPosition* position) { return {nullptr, position}; }

    char operator*() const { return traits::to_char_type(input_->sgetc()); }
    using PositionIterator::operator++;
    StreamIterator& operator++() {
        stepped_over(traits::to_char_type(input_->sbumpc()));
        return *this;
    }
    bool operator==(const StreamIterator& other) const { return at_end() == other.at_end(); }

private:
    bool at_end() const { return input_ == nullptr || traits::eq_int_type(input_->sgetc(), traits::eof()); }

    std::streambuf* input_;
};

// Builds the document like the library's DOM parser, but refuses duplicate keys.
template <typename JsonType>
class StrictDomBuilder {
public:
    // With `stream`, the elements of the streamed list go to it as each is
    // complete instead of into the tree (see parse_json_strict_streaming).
    explicit StrictDomBuilder(TextPosition* position, const StreamedList* stream = nullptr)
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
        if (!outside_within_limit()) return false;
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
        if (!outside_within_limit()) return false;
        // The parser has just read the "[".
        if (frames_.size() == 1 && in_kept_member()) {
            stream_->kept_text->assign("[");
            position_->capture = stream_->kept_text;
        }
        const bool streamed = streams_next_array();
        if (streamed) {
            in_list_ = true;
            list_begin_ = position_->offset;
        }
        frames_.push_back(Frame{JsonType::array(), {}, streamed ? FrameKind::streamed_list : FrameKind::tree});
        return true;
    }
    bool end_array() {
        if (frames_.size() == 2 && in_kept_member()) position_->capture = nullptr;
        if (frames_.back().kind == FrameKind::streamed_list) {
            in_list_ = false;
            list_bytes_ = position_->offset - list_begin_;
        }
        return finish_container();
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        error_ = ex.what();
        return false;
    }

    const std::string& error() const { return error_; }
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

    // Checked as each container opens outside the list, and at each value
    // added there: the tree grows only by those.
    bool outside_within_limit() {
        if (stream_ == nullptr || in_list_) return true;
        if (position_->offset - list_bytes_ <= stream_->outside_limit) return true;
        if (stream_->outside_limit_passed != nullptr) *stream_->outside_limit_passed = true;
        error_ = fmt::format("more than {} bytes outside the list \"{}\"", stream_->outside_limit, stream_->key);
        return false;
    }

    bool add(JsonType v) {
        if (!outside_within_limit()) return false;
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

    TextPosition* position_;
    const StreamedList* stream_;
    // Where the streamed list began, and how many of its bytes lay before the
    // element being read: the rest of the text is what the bound counts.
    std::size_t list_begin_ = 0;
    std::size_t list_bytes_ = 0;
    bool in_list_ = false;
    std::vector<Frame> frames_;
    JsonType root_;
    std::string error_;
};

template <typename JsonType, typename Iterator, typename Input>
std::expected<JsonType, std::string> parse_strict(Input input, const StreamedList* stream = nullptr) {
    TextPosition position;
    if (stream != nullptr && stream->kept_text != nullptr) stream->kept_text->clear();
    StrictDomBuilder<JsonType> builder(&position, stream);
    Iterator first = Iterator::first(input, &position);
    Iterator last = Iterator::last(input, &position);
    bool ok = false;
    try {
        ok = JsonType::sax_parse(first, last, &builder);
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    if (!ok) {
        if (builder.error().empty()) return std::unexpected(std::string("invalid JSON"));
        return std::unexpected(builder.error());
    }
    return builder.take_root();
}

}  // namespace

std::expected<Json, std::string> parse_json_strict(std::string_view text) {
    return parse_strict<Json, CountingIterator>(text);
}

std::expected<Json, std::string> parse_json_strict_streaming(std::string_view text, const StreamedList& list) {
    return parse_strict<Json, CountingIterator>(text, &list);
}

std::expected<Json, std::string> parse_json_strict_streaming(std::streambuf& input, const StreamedList& list) {
    return parse_strict<Json, StreamIterator>(&input, &list);
}

std::expected<OrderedJson, std::string> parse_json_strict_ordered(std::string_view text) {
    return parse_strict<OrderedJson, CountingIterator>(text);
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

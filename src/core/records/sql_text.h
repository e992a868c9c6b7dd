#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace trolvin {

// SQL text worked out at compile time: a statement derived from a record's
// fields costs nothing at run time and can be read like any named constant.
template <std::size_t Size>
struct SqlText {
    std::array<char, Size + 1> chars{};

    constexpr const char* c_str() const { return chars.data(); }
    constexpr std::string_view view() const { return {chars.data(), Size}; }
};

// Writes SQL text into a buffer, or only measures it when it has none.
class SqlBuilder {
public:
    constexpr SqlBuilder() = default;
    constexpr explicit SqlBuilder(char* out) : out_(out) {}

    constexpr SqlBuilder& operator<<(std::string_view text) {
        for (const char c : text) put(c);
        return *this;
    }
    // The numbered parameter ?number.
    constexpr SqlBuilder& parameter(int number) {
        put('?');
        char digits[12]{};
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (count > 0) put(digits[--count]);
        return *this;
    }
    constexpr std::size_t size() const { return size_; }

private:
    constexpr void put(char c) {
        if (out_ != nullptr) out_[size_] = c;
        ++size_;
    }

    char* out_ = nullptr;
    std::size_t size_ = 0;
};

// The text a stateless `write(SqlBuilder&)` writes: measured, then written.
template <typename Write>
consteval auto sql_text(Write) {
    constexpr std::size_t size = [] {
        SqlBuilder measure;
        Write{}(measure);
        return measure.size();
    }();
    SqlText<size> text;
    SqlBuilder writer(text.chars.data());
    Write{}(writer);
    return text;
}

}  // namespace trolvin

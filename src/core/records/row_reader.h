#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace trolvin {

// Maps the columns of one row to typed values, through the statement's own
// handle: a long list reads hundreds of thousands of columns. Texts are
// assigned into the caller's strings, so a record reused from row to row stops
// allocating once its strings are long enough. A stored value that does not fit
// its field records an error naming the column; the row is then unusable.
class RowReader {
public:
    explicit RowReader(sqlite3_stmt* row) : row_(row) {}

    void text(int index, std::string& into) {
        if (sqlite3_column_type(row_, index) == SQLITE_TEXT) {
            assign_text(index, into);
        } else {
            wrong_type(index, "TEXT");
        }
    }
    void optional_text(int index, std::optional<std::string>& into) {
        const int kind = sqlite3_column_type(row_, index);
        if (kind == SQLITE_TEXT) {
            if (!into) into.emplace();
            assign_text(index, *into);
            return;
        }
        into.reset();
        if (kind != SQLITE_NULL) wrong_type(index, "TEXT or NULL");
    }

    bool is_null(int index) const { return sqlite3_column_type(row_, index) == SQLITE_NULL; }

    double real(int index) {
        const int kind = sqlite3_column_type(row_, index);
        if (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER) return sqlite3_column_double(row_, index);
        wrong_type(index, "REAL");
        return 0.0;
    }
    std::optional<double> optional_real(int index) {
        const int kind = sqlite3_column_type(row_, index);
        if (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER) return sqlite3_column_double(row_, index);
        if (kind != SQLITE_NULL) wrong_type(index, "REAL or NULL");
        return std::nullopt;
    }

    // `expected` names the field's kind in the error ("u32").
    template <typename Unsigned>
    Unsigned whole(int index, std::string_view expected) {
        if (sqlite3_column_type(row_, index) != SQLITE_INTEGER) {
            wrong_type(index, "INTEGER");
            return 0;
        }
        const std::int64_t value = sqlite3_column_int64(row_, index);
        if (value < 0 || static_cast<std::uint64_t>(value) > std::numeric_limits<Unsigned>::max()) {
            out_of_range(index, value, expected);
            return 0;
        }
        return static_cast<Unsigned>(value);
    }

    const std::optional<std::string>& error() const { return error_; }

private:
    void assign_text(int index, std::string& into) {
        // The text first, then its length: the order SQLite asks for.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row_, index));
        const auto length = static_cast<std::size_t>(sqlite3_column_bytes(row_, index));
        into.assign(text == nullptr ? "" : text, text == nullptr ? 0 : length);
    }
    void wrong_type(int index, std::string_view expected);
    void out_of_range(int index, std::int64_t value, std::string_view expected);

    sqlite3_stmt* row_;
    std::optional<std::string> error_;
};

}  // namespace trolvin

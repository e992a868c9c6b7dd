#pragma once

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace trolvin {

// Binds an optional value; no value is SQL NULL.
template <typename T>
void bind_optional(SQLite::Statement& statement, int index, const std::optional<T>& value) {
    if (value) {
        statement.bind(index, *value);
    } else {
        statement.bind(index);
    }
}

// SQLite row ids are signed 64-bit; a larger unsigned id can name no row, and
// binding it as is would wrap around to a negative id.
inline std::optional<std::int64_t> to_row_id(std::uint64_t id) {
    if (id > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(id);
}

}  // namespace trolvin

#include "core/storage/layout_check.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include <set>
#include <string>
#include <utility>


namespace trolvin {

namespace {

// Every table by name, then the columns of the tables that `expected` asks
// columns of. Only those are opened for their columns: asking a virtual table
// (the search index) or its shadow tables cost most of a current start.
std::string table_columns_sql(std::span<const layout::ExpectedPiece> expected) {
    std::string sql =
        "SELECT name, NULL FROM sqlite_schema WHERE type = 'table' UNION ALL "
        "SELECT m.name, p.name FROM sqlite_schema AS m JOIN pragma_table_info(m.name) AS p "
        "WHERE m.type = 'table' AND m.name IN (";
    std::set<std::string_view> asked;
    for (const layout::ExpectedPiece& piece : expected) {
        if (piece.column.empty() || !asked.insert(piece.table).second) continue;
        // Table names are the layout's own constants, never input.
        sql += asked.size() == 1 ? "'" : ", '";
        sql += piece.table;
        sql += "'";
    }
    return sql + ")";
}

constexpr std::string_view kLeftoverProbeTable = "_fts5_test";

// What the full check asks for, as one number: a program whose layout names
// other tables or columns reads another id. FNV-1a over the pieces' names;
// the id tells layouts apart, it guards nothing.
std::string layout_id(std::span<const layout::ExpectedPiece> expected) {
    std::uint64_t hash = 0xcbf29ce484222325;
    const auto add = [&](std::string_view text) {
        for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3;
    };
    for (const layout::ExpectedPiece& piece : expected) {
        add(piece.table);
        add(".");
        add(piece.column);
        add("\n");
    }
    return fmt::format("{:016x}", hash);
}

constexpr char kStampSql[] = "SELECT schema_version, layout FROM layout_stamp WHERE id = 1";
constexpr char kWriteStampSql[] =
    "INSERT OR REPLACE INTO layout_stamp (id, schema_version, layout) VALUES (1, ?, ?)";

std::int64_t schema_version(SQLite::Database& db) {
    SQLite::Statement query(db, "PRAGMA schema_version");
    if (!query.executeStep()) throw SQLite::Exception("PRAGMA schema_version returned no row");
    return query.getColumn(0).getInt64();
}

}  // namespace

std::span<const layout::ExpectedPiece> current_layout() { return layout::kCurrentLayout; }

bool layout_is_current(SQLite::Database& db, std::span<const layout::ExpectedPiece> expected) {
    std::set<std::pair<std::string, std::string>, std::less<>> present;
    try {
        SQLite::Statement query(db, table_columns_sql(expected));
        while (query.executeStep()) {
            std::string table = query.getColumn(0).getString();
            if (table == kLeftoverProbeTable) return false;
            present.emplace(table, "");
            if (!query.getColumn(1).isNull()) present.emplace(std::move(table), query.getColumn(1).getString());
        }
    } catch (const std::exception&) {
        return false;
    }
    for (const layout::ExpectedPiece& wanted : expected) {
        if (!present.contains(std::pair<std::string, std::string>(wanted.table, wanted.column))) return false;
    }
    return true;
}

bool layout_stamp_matches(SQLite::Database& db, std::span<const layout::ExpectedPiece> expected) {
    try {
        SQLite::Statement stamp(db, kStampSql);
        if (!stamp.executeStep()) return false;
        return stamp.getColumn(0).getInt64() == schema_version(db) && stamp.getColumn(1).getString() == layout_id(expected);
    } catch (const std::exception&) {
        return false;
    }
}

void stamp_layout(SQLite::Database& db, std::span<const layout::ExpectedPiece> expected) {
    // Writing a row leaves the schema's count as it is: the stamp read back
    // names the count it was written with.
    SQLite::Statement write(db, kWriteStampSql);
    write.bind(1, schema_version(db));
    write.bind(2, layout_id(expected));
    write.exec();
}

std::optional<std::string> refusal_for_a_table_not_made_yet(std::string_view error) {
    constexpr std::string_view kMissing = "no such table: ";
    if (!error.starts_with(kMissing)) return std::nullopt;
    const std::string_view table = error.substr(kMissing.size());
    const bool added_later = std::ranges::any_of(layout::kAddedTables, [&](const layout::AddedTable& added) {
        return added.name == table;
    });
    if (!added_later) return std::nullopt;
    return fmt::format("Die Datenbank hat die Tabelle „{}“ noch nicht (die Aktualisierung beim Start ist "
                       "gescheitert): nichts wurde gespeichert",
                       table);
}

}  // namespace trolvin

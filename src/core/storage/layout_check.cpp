#include "core/storage/layout_check.h"

#include <SQLiteCpp/Statement.h>

#include <array>
#include <set>
#include <string>
#include <utility>

namespace trolvin {

namespace {

using namespace std::string_view_literals;

constexpr std::array kTemplateColumns = {"color_name"sv,    "color"sv,   "is_system"sv,
                                         "color_name_en"sv, "color_name_de"sv, "version"sv,
                                         "is_customized"sv, "deprecated"sv, "sync_hash"sv};
constexpr std::array kSpoolColumns = {"color_name"sv,    "color_code"sv, "color_name_en"sv,
                                      "color_name_de"sv, "colors"sv,     "variant_id"sv};
constexpr std::array kProductColumns = {"product_seed_key"sv};
constexpr std::array kVariantColumns = {"variant_seed_key"sv, "colors"sv};
constexpr std::array kPrintColumns = {"duration_seconds"sv};

constexpr std::array kCurrentLayout = {
    ExpectedTable{"filament_templates", kTemplateColumns},
    ExpectedTable{"spools", kSpoolColumns},
    ExpectedTable{"seed_state", {}},
    ExpectedTable{"filament_products", kProductColumns},
    ExpectedTable{"filament_variants", kVariantColumns},
    ExpectedTable{"filament_search", {}},
    ExpectedTable{"journal_events", {}},
    ExpectedTable{"projects", {}},
    ExpectedTable{"prints", kPrintColumns},
    ExpectedTable{"print_usages", {}},
    ExpectedTable{"restock_minimums", {}},
};

// Every table by name, then the columns of the tables that `expected` asks
// columns of. Only those are opened for their columns: asking a virtual table
// (the search index) or its shadow tables cost most of a current start.
std::string table_columns_sql(std::span<const ExpectedTable> expected) {
    std::string sql =
        "SELECT name, NULL FROM sqlite_schema WHERE type = 'table' UNION ALL "
        "SELECT m.name, p.name FROM sqlite_schema AS m JOIN pragma_table_info(m.name) AS p "
        "WHERE m.type = 'table' AND m.name IN (";
    bool first = true;
    for (const ExpectedTable& table : expected) {
        if (table.columns.empty()) continue;
        // Table names are this file's own constants, never input.
        sql += first ? "'" : ", '";
        sql += table.table;
        sql += "'";
        first = false;
    }
    return sql + ")";
}

constexpr std::string_view kLeftoverProbeTable = "_fts5_test";

}  // namespace

std::span<const ExpectedTable> current_layout() {
    return kCurrentLayout;
}

bool layout_is_current(SQLite::Database& db, std::span<const ExpectedTable> expected) {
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
    for (const ExpectedTable& wanted : expected) {
        if (!present.contains(std::pair<std::string, std::string>(wanted.table, ""))) return false;
        for (std::string_view column : wanted.columns) {
            if (!present.contains(std::pair<std::string, std::string>(wanted.table, column))) return false;
        }
    }
    return true;
}

}  // namespace trolvin

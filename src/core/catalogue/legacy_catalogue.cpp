/*
 * Moves the old filament_templates rows into the product and variant tables, and gives seed keys
 * to stored rows that lack one. convert_legacy_templates first makes the products in one SQL
 * statement, then joins the templates to them and inserts a variant for each joined row, so the
 * products must exist by then. fill_seed_keys is a separate step over the two new tables. Both
 * take variant seed keys from variant_seed_key and add a suffix when the key is taken. Neither
 * opens a transaction, so after an error the rows already written are for the caller to keep or
 * roll back.
 */
#include "core/catalogue/legacy_catalogue.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <optional>
#include <vector>

#include "core/support/text_keys.h"
#include "core/storage/sqlite_helpers.h"
#include "core/support/diagnostics.h"
#include "core/support/result.h"

namespace trolvin {

namespace {

// The product name of a legacy template: "PLA Basic (Jade White)" -> "PLA Basic".
#define TROLVIN_BASE_NAME(name) \
    "CASE WHEN " name " LIKE '% (%)' THEN substr(" name ", 1, instr(" name ", ' (') - 1) ELSE " name " END"

// The base name of "PLA Basic (Jade White)" ends before the " (" at position 10; a name that does
// not end in ")" is kept whole. Templates alike in maker, base name, material and diameter become
// one product, whose weights, flags and version come from one row of the group. sync_hash stays
// NULL, so a later synchronisation that finds the product treats it as changed.
constexpr char kInsertProductsFromTemplates[] =
    "INSERT INTO filament_products ( manufacturer, product_name, material, diameter, product_seed_key, "
    "default_empty_weight, default_initial_weight, is_system, deprecated, version, sync_hash ) "
    "SELECT DISTINCT manufacturer, base_name, material, diameter, "
    "manufacturer || '|' || base_name || '|' || material || '|' || diameter, "
    "empty_weight, initial_weight, is_system, deprecated, version, NULL "
    "FROM ( SELECT manufacturer, " TROLVIN_BASE_NAME("name") " AS base_name, material, diameter, empty_weight, "
    "initial_weight, is_system, deprecated, version FROM filament_templates ) "
    "GROUP BY manufacturer, base_name, material, diameter "
    "ORDER BY manufacturer, base_name, material, diameter";

// The base name must be worked out as in the product insert, or templates would miss their product
// and drop out of the join. read_template_row relies on the column order. COALESCE turns a NULL
// flag into 0, as that reader accepts only an integer there, and the order by id lets the lowest
// id keep the plain key in a collision.
constexpr char kSelectTemplatesWithProduct[] =
    "SELECT t.id, t.name, t.color_name_en, t.color_name_de, t.color, t.product_code, t.price, t.is_system, "
    "COALESCE(t.is_customized, 0), t.deprecated, t.version, p.id "
    "FROM filament_templates t JOIN filament_products p ON p.manufacturer = t.manufacturer "
    "AND p.material = t.material AND p.diameter = t.diameter AND p.product_name = " TROLVIN_BASE_NAME("t.name")
    " ORDER BY t.id";

#undef TROLVIN_BASE_NAME

constexpr char kCountVariantKey[] = "SELECT COUNT(*) FROM filament_variants WHERE product_id = ?1 AND variant_key = ?2";
constexpr char kCountVariantSeedKey[] =
    "SELECT COUNT(*) FROM filament_variants WHERE product_id = ?1 AND variant_seed_key = ?2";
constexpr char kInsertConvertedVariant[] =
    "INSERT INTO filament_variants ( product_id, variant_key, variant_seed_key, variant_label, color_name_en, "
    "color_name_de, color_hex, product_code, empty_weight, initial_weight, price, is_system, is_customized, "
    "deprecated, version, sync_hash ) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, NULL, NULL, ?9, ?10, ?11, ?12, ?13, "
    "NULL)";

// Joining with NULL gives NULL in SQL, so a product lacking one of these values stays without a
// seed key.
constexpr char kFillProductSeedKeys[] =
    "UPDATE filament_products SET product_seed_key = manufacturer || '|' || product_name || '|' || material || "
    "'|' || diameter WHERE product_seed_key IS NULL";
constexpr char kSelectVariantsWithoutSeedKey[] =
    "SELECT id, product_id, product_code, color_name_en, color_hex FROM filament_variants "
    "WHERE variant_seed_key IS NULL ORDER BY id";
constexpr char kCountOtherVariantSeedKey[] =
    "SELECT COUNT(*) FROM filament_variants WHERE product_id = ?1 AND variant_seed_key = ?2 AND id != ?3";
constexpr char kSetVariantSeedKey[] = "UPDATE filament_variants SET variant_seed_key = ?1 WHERE id = ?2";

// fmt::runtime puts off the check of the format text to run time, so each text passed in must be
// valid and hold one {} for the message.
std::unexpected<std::string> fail_with(std::string_view format_text, std::string_view message) {
    return std::unexpected(fmt::format(fmt::runtime(format_text), message));
}

// One legacy template joined to the product it became.
struct TemplateRow {
    std::int64_t id = 0;
    std::string name;
    std::string color_name_en;
    std::string color_name_de;
    std::string color;
    std::optional<std::string> product_code;
    std::optional<double> price;
    std::int64_t is_system = 0;
    std::int64_t is_customized = 0;
    std::int64_t deprecated = 0;
    std::int64_t version = 0;
    std::int64_t product_id = 0;
};

std::string column_fault(const SQLite::Column& column, int index) {
    const char* kind = column.isNull() ? "Null" : column.isText() ? "Text" : column.isFloat() ? "Real" : "Blob";
    return fmt::format("Invalid column type {} at index: {}, name: {}", kind, index, column.getName());
}

// Reads by the column order of kSelectTemplatesWithProduct. The && chain stops at the first bad
// column, so `fault` names that one and the later columns are not read.
std::expected<TemplateRow, std::string> read_template_row(const SQLite::Statement& query) {
    std::string fault;
    auto text = [&](int index, std::string& out) {
        const SQLite::Column column = query.getColumn(index);
        if (!column.isText()) {
            fault = column_fault(column, index);
            return false;
        }
        out = column.getString();
        return true;
    };
    auto integer = [&](int index, std::int64_t& out) {
        const SQLite::Column column = query.getColumn(index);
        if (!column.isInteger()) {
            fault = column_fault(column, index);
            return false;
        }
        out = column.getInt64();
        return true;
    };
    TemplateRow row;
    const bool ok = integer(0, row.id) && text(1, row.name) && text(2, row.color_name_en) &&
                    text(3, row.color_name_de) && text(4, row.color) && integer(7, row.is_system) &&
                    integer(8, row.is_customized) && integer(9, row.deprecated) && integer(10, row.version) &&
                    integer(11, row.product_id);
    if (!ok) return std::unexpected(fault);
    const SQLite::Column code = query.getColumn(5);
    if (!code.isNull()) {
        if (!code.isText()) return std::unexpected(column_fault(code, 5));
        row.product_code = code.getString();
    }
    const SQLite::Column price = query.getColumn(6);
    if (!price.isNull()) {
        // SQLite may hand back a whole price as an integer, so both kinds are taken; 25 becomes
        // 25.0.
        if (!price.isFloat() && !price.isInteger()) return std::unexpected(column_fault(price, 6));
        row.price = price.getDouble();
    }
    return row;
}

bool has_code(const std::optional<std::string>& product_code) { return product_code && !is_blank(*product_code); }

// The seed key both conversions give a variant: its product code, else its
// English colour name, else "variant".
std::string variant_seed_key(const std::optional<std::string>& product_code, std::string_view color_name_en) {
    if (has_code(product_code)) return code_key(*product_code);
    std::string key = natural_key(color_name_en);
    return key.empty() ? "variant" : key;
}

// Like variant_seed_key, with one more step: when the English name gives no key, the template's
// `color` is tried before "variant". So a template can get the seed key "variant" and a different
// variant key.
std::string converted_variant_key(const TemplateRow& row) {
    if (has_code(row.product_code)) return code_key(*row.product_code);
    std::string key = natural_key(row.color_name_en);
    if (key.empty()) key = natural_key(row.color);
    return key.empty() ? "variant" : key;
}

// "PLA Basic (Jade White)" -> "Jade White"; without both brackets the English colour name.
std::string converted_label(const TemplateRow& row) {
    const auto open = row.name.find('(');
    if (open == std::string::npos || row.name.find(')') == std::string::npos) return row.color_name_en;
    // For "PLA Basic (Jade White)" this leaves "Jade White)"; with no second "(" the next line
    // keeps it all, and the loop then strips the closing bracket.
    std::string part = row.name.substr(open + 1);
    part = part.substr(0, part.find('('));
    while (!part.empty() && part.back() == ')') part.pop_back();
    return trim_white_space(part);
}

// A failing count counts as no collision.
template <typename... Values>
bool key_taken(SQLite::Database& db, const char* sql, const Values&... values) {
    try {
        SQLite::Statement count(db, sql);
        int index = 0;
        (count.bind(++index, values), ...);
        return count.executeStep() && count.getColumn(0).getInt64() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Checks the two keys separately, each against the variants already under this product, so the
// order of insertion decides who keeps the plain key. If templates 3 and 7 both give "white", 3 is
// inserted first and keeps it, while 7 gets "white-" and a suffix made from its template id and
// colour.
Result<void> insert_converted_variant(SQLite::Database& db, const TemplateRow& row) {
    std::string key = converted_variant_key(row);
    if (key_taken(db, kCountVariantKey, row.product_id, key)) {
        const std::string renamed = key + "-" + collision_suffix(row.id, row.color);
        warn_line(fmt::format("⚠️  Variant key collision for product_id={}: '{}' → '{}'", row.product_id, key,
                              renamed));
        key = renamed;
    }
    const std::string label = converted_label(row);
    std::string seed_key = variant_seed_key(row.product_code, row.color_name_en);
    if (key_taken(db, kCountVariantSeedKey, row.product_id, seed_key)) {
        const std::string renamed = seed_key + "-" + collision_suffix(row.id, row.color);
        warn_line(fmt::format("⚠️  Variant seed_key collision for product_id={}: '{}' → '{}'", row.product_id,
                              seed_key, renamed));
        seed_key = renamed;
    }
    try {
        SQLite::Statement insert(db, kInsertConvertedVariant);
        insert.bind(1, row.product_id);
        insert.bind(2, key);
        insert.bind(3, seed_key);
        insert.bind(4, label);
        insert.bind(5, row.color_name_en);
        insert.bind(6, row.color_name_de);
        insert.bind(7, row.color);
        // bind with an index alone sets NULL, so a missing code or price stays missing and is not
        // stored as empty text or 0.
        if (row.product_code) insert.bind(8, *row.product_code); else insert.bind(8);
        if (row.price) insert.bind(9, *row.price); else insert.bind(9);
        insert.bind(10, row.is_system);
        insert.bind(11, row.is_customized);
        insert.bind(12, row.deprecated);
        insert.bind(13, row.version);
        insert.exec();
        return {};
    } catch (const std::exception& e) {
        return fail_with("Insert variant failed: {}", e.what());
    }
}

struct VariantWithoutSeedKey {
    std::int64_t id = 0;
    std::int64_t product_id = 0;
    std::optional<std::string> product_code;
    std::string color_name_en;
    std::string color_hex;
};

// Rows whose values cannot be read are left out.
std::optional<VariantWithoutSeedKey> read_variant_without_seed_key(const SQLite::Statement& query) {
    const SQLite::Column id = query.getColumn(0);
    const SQLite::Column product_id = query.getColumn(1);
    const SQLite::Column code = query.getColumn(2);
    const SQLite::Column name = query.getColumn(3);
    const SQLite::Column hex = query.getColumn(4);
    // A row left out here keeps its NULL seed key, and the fill goes on with the others.
    if (!id.isInteger() || !product_id.isInteger() || !name.isText() || !hex.isText()) return std::nullopt;
    if (!code.isNull() && !code.isText()) return std::nullopt;
    VariantWithoutSeedKey row{id.getInt64(), product_id.getInt64(), std::nullopt, name.getString(),
                              hex.getString()};
    if (code.isText()) row.product_code = code.getString();
    return row;
}

}  // namespace

std::expected<void, std::string> convert_legacy_templates(SQLite::Database& db) {
    if (auto products = exec_statement(db, kInsertProductsFromTemplates); !products) {
        return fail_with("Migrate products failed: {}", products.error());
    }
    // Optional so that preparing can fail with its own message while the statement lives on for
    // the loop below.
    std::optional<SQLite::Statement> query;
    try {
        query.emplace(db, kSelectTemplatesWithProduct);
    } catch (const std::exception& e) {
        return fail_with("Prepare variant query failed: {}", e.what());
    }
    // SQLite starts running the query on the first step, so a failure there is reported as the
    // query's and a later one as a row's.
    for (bool first = true;; first = false) {
        try {
            if (!query->executeStep()) break;
        } catch (const std::exception& e) {
            return fail_with(first ? "Query variants failed: {}" : "Row parse failed: {}", e.what());
        }
        // Inserting while the select is still open does not disturb it, as it reads templates and
        // products while the insert writes variants. The first unreadable row or failed insert
        // ends the conversion.
        auto row = read_template_row(*query);
        if (!row) return fail_with("Row parse failed: {}", row.error());
        if (auto inserted = insert_converted_variant(db, *row); !inserted) return inserted;
    }
    return {};
}

std::expected<void, std::string> fill_seed_keys(SQLite::Database& db) {
    if (auto products = exec_statement(db, kFillProductSeedKeys); !products) {
        return fail_with("Backfill product_seed_key failed: {}", products.error());
    }
    // Collected before any update, because the updates fill the very column the select filters on.
    std::vector<VariantWithoutSeedKey> rows;
    try {
        SQLite::Statement query(db, kSelectVariantsWithoutSeedKey);
        while (query.executeStep()) {
            if (auto row = read_variant_without_seed_key(query)) rows.push_back(std::move(*row));
        }
    } catch (const std::exception& e) {
        return fail_with("Query variants failed: {}", e.what());
    }
    for (const VariantWithoutSeedKey& row : rows) {
        std::string seed_key = variant_seed_key(row.product_code, row.color_name_en);
        // Sees the keys given earlier in this loop too, as each update has run by then; of two
        // rows wanting the same key the lower id keeps it. Unlike in the conversion, the suffix
        // comes from the variant's own id.
        if (key_taken(db, kCountOtherVariantSeedKey, row.product_id, seed_key, row.id)) {
            seed_key += "-" + collision_suffix(row.id, row.color_hex);
        }
        try {
            SQLite::Statement update(db, kSetVariantSeedKey);
            update.bind(1, seed_key);
            update.bind(2, row.id);
            update.exec();
        } catch (const std::exception& e) {
            return fail_with("Backfill variant_seed_key failed: {}", e.what());
        }
    }
    return {};
}

}  // namespace trolvin

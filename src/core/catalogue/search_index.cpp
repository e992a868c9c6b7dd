/*
 * Keeps the full-text table `filament_search` filled from the system catalogue and answers
 * template searches. The staleness check compares the stored bundle hash with the caller's. A
 * refresh rebuilds the table in one transaction and stores the new hash only afterwards, so a
 * failed rebuild leaves the old hash in place. A search runs in two parts, custom templates by
 * LIKE and then system templates through the index, or by LIKE when the table is absent, and
 * returns both in one list.
 */
#include "core/catalogue/search_index.h"


#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <set>

#include "core/catalogue/seed_state.h"
#include "core/catalogue/template_statements.h"
#include "core/support/text_keys.h"
#include "core/storage/sqlite_helpers.h"
#include "core/support/diagnostics.h"
#include "core/storage/write_transaction.h"

namespace trolvin {

namespace {

constexpr char kCountIndexRows[] = "SELECT COUNT(*) FROM filament_search";
// The index's own table of its documents: asking the index itself would first
// load the full-text module's state for it, the larger part of a start's check.
constexpr char kIndexHasRows[] = "SELECT EXISTS (SELECT 1 FROM filament_search_content)";
constexpr char kClearIndex[] = "DELETE FROM filament_search";
// Customised variants are left out because the custom part of the search finds them through
// `v.is_customized = 1`. Both ids are stored beside the text so that a hit can be joined back to
// its variant and product.
constexpr char kPopulateIndex[] =
    "INSERT INTO filament_search ( product_id, variant_id, manufacturer, product_name, material, diameter, "
    "variant_label, color_name_en, color_name_de, product_key, variant_key, product_code ) "
    "SELECT p.id, v.id, p.manufacturer, p.product_name, p.material, CAST(p.diameter AS TEXT), v.variant_label, "
    "v.color_name_en, v.color_name_de, p.product_seed_key, v.variant_seed_key, v.product_code "
    "FROM filament_variants v JOIN filament_products p ON v.product_id = p.id "
    "WHERE p.is_system = 1 AND v.is_customized = 0 AND p.deprecated = 0 AND v.deprecated = 0";


// Serves only the closing message of a rebuild, so a failed count gives 0 instead of turning a
// committed rebuild into an error.
std::int64_t count_index_rows(SQLite::Database& db) {
    try {
        SQLite::Statement count(db, kCountIndexRows);
        return count.executeStep() ? count.getColumn(0).getInt64() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// The limit is an integer formatted into the text, never outside text.
std::string with_limit(const std::string& sql, std::optional<std::int64_t> limit) {
    // The clause lands after the statement's ORDER BY, so a limit of 20 keeps the first 20 rows in
    // sort order. Without a limit the statement runs unchanged.
    return limit ? fmt::format("{} LIMIT {}", sql, *limit) : sql;
}

// Runs one part of the search. Preparing or binding may fail the search; an
// error while stepping (say, a query FTS5 cannot parse) only ends the part.
template <typename Accept>
std::expected<void, std::string> collect(SQLite::Database& db, const std::string& sql, const std::string& parameter,
                                         Accept accept) {
    // The optional lets the statement be prepared inside the first try block and still be alive
    // for the second, which treats errors differently.
    std::optional<SQLite::Statement> statement;
    try {
        statement.emplace(db, sql);
        // Index 1 fits every search statement: the LIKE texts repeat `?1` for seven columns, the
        // MATCH text has a single `?`.
        statement->bind(1, parameter);
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    try {
        while (statement->executeStep()) {
            // A row that cannot be converted is skipped and the rows after it are still read.
            if (auto item = read_template_row(*statement)) accept(std::move(*item));
        }
    } catch (const std::exception&) {
        // the rows read so far stand
    }
    return {};
}

void refresh(SQLite::Database& db, std::string_view bundle_hash, bool announce) {
    if (announce) print_line("🔄 FTS index needs rebuild (empty or stale)");
    if (auto rebuilt = rebuild_search_index(db); !rebuilt) {
        warn_line(fmt::format("⚠️  Search index rebuild failed: {}", rebuilt.error()));
        return;
    }
    // Must follow the rebuild: stored earlier, the hash would mark an index with old content as
    // current if the rebuild then failed.
    write_seed_state(db, SeedStateKey::fts_index_hash, bundle_hash);
    if (announce) print_line("✅ FTS index rebuilt and hash updated");
}

}  // namespace

bool search_index_exists(SQLite::Database& db) { return table_exists(db, "filament_search"); }

bool search_index_is_stale(SQLite::Database& db, std::string_view bundle_hash) {
    // Without the table there is nothing to rebuild, so it does not count as stale.
    if (!search_index_exists(db)) return false;
    const std::optional<std::string> built_for = read_seed_state(db, SeedStateKey::fts_index_hash);
    if (!built_for || *built_for != bundle_hash) return true;
    try {
        SQLite::Statement has_rows(db, kIndexHasRows);
        // A matching hash is not enough, since the table may have been emptied after the hash was
        // stored.
        return !has_rows.executeStep() || has_rows.getColumn(0).getInt() == 0;
    } catch (const std::exception&) {
        return true;  // an index that cannot be read is rebuilt
    }
}

std::expected<void, std::string> rebuild_search_index(SQLite::Database& db) {
    if (!search_index_exists(db)) return {};
    print_line("🔄 Rebuilding search index...");
    try {
        // Clearing and filling belong together: the failure returns below leave without commit(),
        // so an emptied index is not kept when filling fails.
        WriteTransaction transaction(db);
        if (!exec_ignoring_failure(db, kClearIndex)) return std::unexpected(std::string("Clear search index failed"));
        if (!exec_ignoring_failure(db, kPopulateIndex)) {
            return std::unexpected(std::string("Populate search index failed"));
        }
        transaction.commit();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    print_line(fmt::format("✅ Search index rebuilt: {} entries", count_index_rows(db)));
    return {};
}

void refresh_index_for_unchanged_seeds(SQLite::Database& db, std::string_view bundle_hash) {
    refresh(db, bundle_hash, true);
}

void refresh_index_after_sync(SQLite::Database& db, std::string_view bundle_hash) { refresh(db, bundle_hash, false); }

std::expected<std::vector<TemplateListItem>, std::string> search_templates(SQLite::Database& db,
                                                                          std::string_view query,
                                                                          std::optional<std::int64_t> limit) {
    const bool indexed = search_index_exists(db);
    // Blank text stops here because an empty query would become the pattern "%%", which matches
    // any text that is not NULL.
    if (is_blank(query)) return std::vector<TemplateListItem>{};
    // "PLA" becomes "%PLA%" and so matches anywhere within a column.
    const std::string pattern = fmt::format("%{}%", query);

    std::vector<TemplateListItem> found;
    std::set<std::int64_t> custom_ids;
    auto custom = collect(db, with_limit(kSearchCustomSql, limit), pattern, [&](TemplateListItem item) {
        custom_ids.insert(item.id);
        found.push_back(std::move(item));
    });
    // An older file without the catalogue's tables finds nothing.
    if (!custom && names_a_missing_table(custom.error())) return found;
    if (!custom) return std::unexpected(custom.error());

    const auto system_part = [&](TemplateListItem item) {
        // The index may still hold a variant that was customised after the last rebuild, and the
        // indexed statement does not filter on `is_customized`. Without this test such a variant
        // would appear in both parts.
        if (!custom_ids.contains(item.id)) found.push_back(std::move(item));
    };
    // MATCH gets the user's text as it is, LIKE gets the pattern with wildcards. If the text is
    // not a valid FTS5 query, the system part ends early and the custom hits are still returned.
    auto system = indexed ? collect(db, with_limit(kSearchSystemIndexedSql, limit), std::string(query), system_part)
                          : collect(db, with_limit(kSearchSystemLikeSql, limit), pattern, system_part);
    if (!system) return std::unexpected(system.error());
    return found;
}

}  // namespace trolvin

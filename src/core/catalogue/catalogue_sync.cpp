/*
 * Brings the stored products and variants in step with the seed records when the bundle hash
 * differs from the stored one. sync_catalogue hands the hash and a loader to sync_under_lock,
 * which opens the transaction and lets sync_with_hash decide; sync_templates then settles each
 * product before its variants, which need the product's id. Rows are found by seed key first and
 * by natural key second, and a per-row hash keeps unchanged rows from being updated. The bundle
 * hash is stored after the rows, in the same transaction, so a failed run leaves the old hash and
 * the next start tries again.
 */
#include "core/catalogue/catalogue_sync.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

#include "core/catalogue/bundle_hash.h"
#include "core/catalogue/search_index.h"
#include "core/catalogue/seed_state.h"
#include "core/support/text_keys.h"
#include "core/records/colors_text.h"
#include "core/support/diagnostics.h"
#include "core/support/result.h"
#include "core/support/sha256.h"
#include "core/storage/statement_cache.h"
#include "core/storage/write_transaction.h"

namespace trolvin {

namespace {

// find_row reads these columns by position, so the product look-ups must keep the order id,
// sync_hash, version.
constexpr char kFindProductBySeedKey[] =
    "SELECT id, sync_hash, version FROM filament_products WHERE product_seed_key = ?1";
constexpr char kFindProductByNaturalKey[] =
    "SELECT id, sync_hash, version FROM filament_products "
    "WHERE manufacturer = ?1 AND product_name = ?2 AND material = ?3 AND diameter = ?4";
constexpr char kCountOtherProductsWithSeedKey[] =
    "SELECT COUNT(*) FROM filament_products WHERE product_seed_key = ?1 AND id != ?2";
constexpr char kSetProductSeedKey[] = "UPDATE filament_products SET product_seed_key = ?1 WHERE id = ?2";
constexpr char kUpdateProduct[] =
    "UPDATE filament_products SET default_empty_weight = ?1, default_initial_weight = ?2, version = ?3, "
    "sync_hash = ?4, deprecated = 0 WHERE id = ?5";
constexpr char kInsertProduct[] =
    "INSERT INTO filament_products (manufacturer, product_name, material, diameter, product_seed_key, "
    "default_empty_weight, default_initial_weight, is_system, version, sync_hash) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 1, 1, ?8)";

// is_customized stands second here, so these look-ups need with_customized set in find_row;
// without it the flag would be taken for the hash and the row rejected.
constexpr char kFindVariantBySeedKey[] =
    "SELECT id, is_customized, sync_hash, version FROM filament_variants "
    "WHERE product_id = ?1 AND variant_seed_key = ?2";
constexpr char kFindVariantByNaturalKey[] =
    "SELECT id, is_customized, sync_hash, version FROM filament_variants WHERE product_id = ?1 AND variant_key = ?2";
constexpr char kCountOtherVariantsWithSeedKey[] =
    "SELECT COUNT(*) FROM filament_variants WHERE product_id = ?1 AND variant_seed_key = ?2 AND id != ?3";
constexpr char kCountVariantsWithSeedKey[] =
    "SELECT COUNT(*) FROM filament_variants WHERE product_id = ?1 AND variant_seed_key = ?2";
constexpr char kSetVariantSeedKey[] = "UPDATE filament_variants SET variant_seed_key = ?1 WHERE id = ?2";
constexpr char kUpdateVariant[] =
    "UPDATE filament_variants SET color_name_en = ?1, color_name_de = ?2, color_hex = ?3, product_code = ?4, "
    "colors = ?5, version = ?6, sync_hash = ?7, deprecated = 0 WHERE id = ?8";
constexpr char kInsertVariant[] =
    "INSERT INTO filament_variants (product_id, variant_key, variant_seed_key, variant_label, color_name_en, "
    "color_name_de, color_hex, product_code, colors, is_system, version, sync_hash) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1, 1, ?10)";

constexpr char kDialogTitle[] = "Warnung: Vorlagen nicht geladen";

// A catalogue row found by a look-up: what the synchronisation compares and raises.
struct FoundRow {
    std::int64_t id = 0;
    std::int64_t is_customized = 0;
    // Empty for a NULL column, as in rows made by the legacy conversion. An empty optional equals
    // no string, so such a row counts as changed.
    std::optional<std::string> sync_hash;
    std::int64_t version = 0;
};

// Binds the values in order as ?1, ?2, ...
template <typename... Values>
void bind_all(SQLite::Statement& statement, const Values&... values) {
    // SQLite numbers parameters from 1, and the comma fold runs left to right, so the argument
    // order must match ?1, ?2 in the SQL.
    int index = 0;
    (statement.bind(++index, values), ...);
}

// One row of `SELECT id, [is_customized,] sync_hash, version`; a read error or
// a value of the wrong kind counts as not found.
template <typename... Values>
std::optional<FoundRow> find_row(StatementCache& statements, const char* sql, bool with_customized,
                                 const Values&... values) {
    try {
        SQLite::Statement& query = statements.get(sql);
        bind_all(query, values...);
        if (!query.executeStep()) return std::nullopt;
        // Counts on through the optional column: sync_hash is column 1 for a product and 2 for a
        // variant, version 2 and 3.
        int column = 0;
        FoundRow row;
        const SQLite::Column id = query.getColumn(column++);
        if (!id.isInteger()) return std::nullopt;
        row.id = id.getInt64();
        if (with_customized) {
            const SQLite::Column customized = query.getColumn(column++);
            if (!customized.isInteger()) return std::nullopt;
            row.is_customized = customized.getInt64();
        }
        const SQLite::Column hash = query.getColumn(column++);
        if (hash.isText()) {
            row.sync_hash = hash.getString();
        } else if (!hash.isNull()) {
            return std::nullopt;
        }
        const SQLite::Column version = query.getColumn(column++);
        if (!version.isInteger()) return std::nullopt;
        row.version = version.getInt64();
        return row;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Answers the first column of a COUNT query. A failing query counts as 0, which the callers take
// as no collision and go on with the plain key.
template <typename... Values>
std::int64_t count_rows(StatementCache& statements, const char* sql, const Values&... values) {
    try {
        SQLite::Statement& query = statements.get(sql);
        bind_all(query, values...);
        return query.executeStep() ? query.getColumn(0).getInt64() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

template <typename... Values>
Result<void> write(StatementCache& statements, const char* sql, const Values&... values) {
    try {
        SQLite::Statement& statement = statements.get(sql);
        bind_all(statement, values...);
        statement.exec();
        return {};
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

// Records that share maker, material and the exact diameter bits, in bundle order.
struct ProductGroup {
    // Never empty, since a group is made with its first record; front() stands for the product.
    // The pointers refer into the caller's vector, which must outlive the group.
    std::vector<const TemplateData*> records;
};

// Searches the groups so far for each record, so groups stand in order of first appearance: makers
// A, B, A with the same material and diameter give two groups, A holding two records. product_key
// is not compared; the group goes by the first record's.
std::vector<ProductGroup> group_products(const std::vector<TemplateData>& records) {
    std::vector<ProductGroup> groups;
    for (const TemplateData& record : records) {
        auto same_product = [&](const ProductGroup& group) {
            const TemplateData& first = *group.records.front();
            return first.manufacturer == record.manufacturer && first.material == record.material &&
                   std::bit_cast<std::uint64_t>(first.diameter) == std::bit_cast<std::uint64_t>(record.diameter);
        };
        auto group = std::find_if(groups.begin(), groups.end(), same_product);
        if (group == groups.end()) {
            groups.push_back(ProductGroup{{&record}});
        } else {
            group->records.push_back(&record);
        }
    }
    return groups;
}

// The diameter enters the product hash as the integer of its bit pattern.
std::string product_hash(const TemplateData& first) {
    // A diameter of 1.75 enters as 4610560118520545280, free of any rounding in text. Only the
    // first record's weights count for the group.
    return sha256_hex(join_fields({first.manufacturer, first.material, first.material,
                                   std::to_string(std::bit_cast<std::uint64_t>(first.diameter)),
                                   std::to_string(first.empty_weight), std::to_string(first.initial_weight)}));
}

// Covers just the fields named here: a change in `colors` alone leaves the hash equal, and the
// variant is not rewritten.
std::string variant_hash(const TemplateData& record) {
    return sha256_hex(join_fields({record.color_name_en, record.color_name_de, record.color_hex, record.color_code}));
}

// A seeded product is named by its material: the seed records carry no product
// name, and a group is one maker's material in one diameter. So the material
// is stored as `product_name` too (and appears twice in the natural-key look-up
// and the product hash); changing that would rewrite every seeded product
// already stored.
//
// Finds the group's product (by seed key, else by natural key, moving it to the
// seed key), brings it up to date or inserts it; answers its id.
std::expected<std::int64_t, std::string> sync_product(StatementCache& statements, const TemplateData& first) {
    const std::string diameter = diameter_text(first.diameter);
    const std::string seed_key = join_fields({first.manufacturer, first.product_key, first.material, diameter});
    const std::string hash = product_hash(first);

    std::optional<FoundRow> found = find_row(statements, kFindProductBySeedKey, false, seed_key);
    if (!found) {
        found = find_row(statements, kFindProductByNaturalKey, false, first.manufacturer, first.material,
                         first.material, first.diameter);
        if (found) {
            std::string new_key = seed_key;
            // The look-up by seed key gave no row, so a count above 0 means there is one that it
            // failed to read. The row found by natural key then takes a key ending in its own id,
            // such as "-12" for id 12, and the other keeps the plain one.
            if (count_rows(statements, kCountOtherProductsWithSeedKey, seed_key, found->id) > 0) {
                new_key = fmt::format("{}-{}", seed_key, found->id);
                warn_line(fmt::format("⚠️  Product seed_key migration collision: '{}' → '{}'", seed_key, new_key));
            }
            if (auto moved = write(statements, kSetProductSeedKey, new_key, found->id); !moved) {
                return std::unexpected(moved.error());
            }
        }
    }
    if (found) {
        // Equal hashes leave the row and its version alone; otherwise the version rises by one,
        // say from 3 to 4.
        if (found->sync_hash != hash) {
            if (auto updated = write(statements, kUpdateProduct, first.empty_weight, first.initial_weight,
                                     found->version + 1, hash, found->id);
                !updated) {
                return std::unexpected(updated.error());
            }
        }
        return found->id;
    }
    if (auto inserted = write(statements, kInsertProduct, first.manufacturer, first.material, first.material,
                              first.diameter, seed_key, first.empty_weight, first.initial_weight, hash);
        !inserted) {
        return std::unexpected(inserted.error());
    }
    // Must directly follow the insert: another insert on this connection would replace the value.
    // The variants are stored under this id.
    return statements.db().getLastInsertRowid();
}

// Looks for the variant within its product by seed key, then by natural key, and updates or
// inserts it. Unlike a product, a row the user customised is left as it is apart from its seed
// key, and a key collision is settled without a warning.
Result<void> sync_variant(StatementCache& statements, std::int64_t product_id, const TemplateData& record) {
    const std::string hash = variant_hash(record);
    const std::string natural = natural_key(record.color_name_en);
    const std::string& seed_key = record.variant_key;
    const std::string colors = colors_to_text(record.colors);

    std::optional<FoundRow> found = find_row(statements, kFindVariantBySeedKey, true, product_id, seed_key);
    if (!found) {
        found = find_row(statements, kFindVariantByNaturalKey, true, product_id, natural);
        if (found) {
            std::string new_key = seed_key;
            if (count_rows(statements, kCountOtherVariantsWithSeedKey, product_id, seed_key, found->id) > 0) {
                new_key = seed_key + "-" + collision_suffix(found->id, record.color_hex);
            }
            // Comes before the customised check, so a customised row found by its natural key is
            // moved to its seed key as well.
            if (auto moved = write(statements, kSetVariantSeedKey, new_key, found->id); !moved) return moved;
        }
    }
    if (found) {
        if (found->is_customized != 0 || found->sync_hash == hash) return {};
        return write(statements, kUpdateVariant, record.color_name_en, record.color_name_de, record.color_hex,
                     record.color_code, colors, found->version + 1, hash, found->id);
    }
    std::string key = seed_key;
    // No row was found, so there is no id to build a suffix from. A key already in use gets six
    // hex digits of the hash over name and colour instead, which come out the same for the same
    // record.
    if (count_rows(statements, kCountVariantsWithSeedKey, product_id, seed_key) > 0) {
        key = seed_key + "-" + sha256_hex(record.color_name_en + record.color_hex).substr(0, 6);
    }
    return write(statements, kInsertVariant, product_id, natural, key, record.color_name_en, record.color_name_en,
                 record.color_name_de, record.color_hex, record.color_code, colors, hash);
}

// At most `count` characters (not bytes) from the front.
std::string first_characters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    // Each round takes one lead byte and then its UTF-8 continuation bytes (10xxxxxx), so a
    // character is not cut in two: with count 1, "é1" ends after two bytes. A shorter text comes
    // back whole.
    for (std::size_t taken = 0; end < text.size() && taken < count; ++taken) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return std::string(text.substr(0, end));
}

void report_failed_sync(AppContext& app, const std::string& error) {
    const std::string message = fmt::format(
        "Fehler beim Laden der Filament-Vorlagen:\n\n{}\n\nDie App startet, aber es sind keine Standard-Vorlagen "
        "verfügbar.\nBitte prüfe die Installation oder melde diesen Fehler.",
        error);
    warn_line(fmt::format("❌ {}", message));
    app.show_message_blocking(kDialogTitle, message, DialogKind::warning);
    warn_line("⚠️  Seed hash NOT updated (will retry on next start)");
}

}  // namespace

// Opens no transaction: a failure returns at once and leaves the writes made so far for the caller
// to roll back. One statement cache serves the whole run.
std::expected<void, std::string> sync_templates(SQLite::Database& db, const std::vector<TemplateData>& records) {
    StatementCache statements(db);
    for (const ProductGroup& group : group_products(records)) {
        auto product_id = sync_product(statements, *group.records.front());
        if (!product_id) return std::unexpected(product_id.error());
        for (const TemplateData* record : group.records) {
            if (auto synced = sync_variant(statements, *product_id, *record); !synced) return synced;
        }
    }
    print_line("Template-Sync fertig.");
    return {};
}

namespace {

// Steps after the bundle hash: `load` gives the records when a synchronisation
// needs them. Answers the error of a synchronisation that failed.
template <typename Load>
std::optional<std::string> sync_with_hash(SQLite::Database& db, const std::string& hash, Load load) {
    // Needed only when the hash matches; after a synchronisation the index is refreshed in any
    // case.
    const bool index_stale = search_index_is_stale(db, hash);

    const std::optional<std::string> stored = read_seed_state(db, SeedStateKey::seed_bundle_hash);
    if (!stored) {
        print_line("🔄 No seed hash found, running initial sync");
    } else if (*stored == hash) {
        print_line("✅ Seeds unchanged, skipping sync");
        if (index_stale) refresh_index_for_unchanged_seeds(db, hash);
        return std::nullopt;
    } else {
        print_line(fmt::format("🔄 Seeds changed (hash {}... → {}...), running sync", first_characters(*stored, 8),
                               first_characters(hash, 8)));
    }

    print_line("Starte Template-Sync (Product+Variant)...");
    // A load that fails here counts like a failed synchronisation.
    auto reloaded = load();
    auto synced = reloaded ? sync_templates(db, *reloaded) : Result<void>(std::unexpected(reloaded.error()));
    if (!synced) return synced.error();
    // Comes after the error return above, so the hash stands only for a catalogue that was written
    // in full.
    write_seed_state(db, SeedStateKey::seed_bundle_hash, hash);
    print_line(fmt::format("✅ Seed hash updated: {}...", hash.substr(0, 16)));
    refresh_index_after_sync(db, hash);
    return std::nullopt;
}

// The comparison and the synchronisation run in one immediate transaction:
// all or nothing, and one start at a time, so a second program starting at
// the same moment waits and then finds the catalogue in step with the bundle.
// A failure is reported after the rollback: the dialog waits for the user,
// and the lock must not wait with it.
template <typename Load>
std::expected<void, std::string> sync_under_lock(SQLite::Database& db, AppContext& app, const std::string& hash,
                                                 Load load) {
    // The common start finds nothing to do, and needs no write lock to see it.
    if (read_seed_state(db, SeedStateKey::seed_bundle_hash) == hash && !search_index_is_stale(db, hash)) {
        print_line("✅ Seeds unchanged, skipping sync");
        return {};
    }
    // Lives outside the try block, so it survives the transaction, whose scope ends before the
    // report below.
    std::optional<std::string> failure;
    try {
        WriteTransaction transaction(db);
        // Looks at the stored hash again, now under the lock: another start may have finished the
        // same work since the check above.
        failure = sync_with_hash(db, hash, load);
        // Without the commit, leaving the block rolls back whatever was written, even when a group
        // failed halfway.
        if (!failure) transaction.commit();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) report_failed_sync(app, *failure);
    return {};
}

}  // namespace

// Loads the bundle once for its hash; the loader parses it again only if a synchronisation is
// needed. A bundle that fails to load returns before the database is read.
std::expected<void, std::string> sync_catalogue(SQLite::Database& db, AppContext& app,
                                                std::span<const SeedDocument> bundle) {
    auto records = load_seed_bundle(bundle);
    if (!records) return std::unexpected(records.error());
    return sync_under_lock(db, app, bundle_hash(*records), [&] { return load_seed_bundle(bundle); });
}

// The hash is ready-made, so the documents are parsed only when a synchronisation runs; a load
// that fails then is reported in the dialog, not returned.
std::expected<void, std::string> sync_catalogue(SQLite::Database& db, AppContext& app) {
    return sync_under_lock(db, app, std::string(embedded_bundle_hash()),
                           [] { return load_seed_bundle(embedded_seed_documents()); });
}

}  // namespace trolvin

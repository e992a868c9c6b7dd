/*
 * Lists, searches, saves and deletes catalogue templates, each call getting its database through
 * connect_db. A save validates the item, derives the variant's keys from the English colour name
 * and finds or creates the product by its seed key; it then inserts a variant, or updates one when
 * the id is 1 or more. Deletion first reads whether the variant belongs to the system. Faults come
 * back as text, either a fixed message or the text of the caught exception.
 */
#include "core/catalogue/templates.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "core/storage/sqlite_helpers.h"
#include "core/catalogue/search_index.h"
#include "core/catalogue/template_statements.h"
#include "core/support/text_keys.h"
#include "core/records/colors_text.h"
#include "core/storage/data_dir.h"
#include "core/storage/sqlite_binding.h"
#include "core/storage/write_transaction.h"

namespace trolvin {

namespace {

constexpr char kFindProductBySeedKey[] = "SELECT id FROM filament_products WHERE product_seed_key = ?1";
constexpr char kInsertCustomProduct[] =
    "INSERT INTO filament_products ( manufacturer, product_name, material, diameter, product_seed_key, "
    "default_empty_weight, default_initial_weight, is_system, deprecated ) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 0)";
// `product_code` is a literal, so the parameter numbers fall one behind the columns after it:
// `colors` is the ninth column but takes ?8. Keep the bind calls in step when changing the list.
constexpr char kInsertCustomVariant[] =
    "INSERT INTO filament_variants ( product_id, variant_key, variant_seed_key, variant_label, color_name_en, "
    "color_name_de, color_hex, product_code, colors, empty_weight, initial_weight, price, is_system, "
    "is_customized, deprecated ) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, '', ?8, ?9, ?10, ?11, 0, 0, 0)";
// The `is_system = 0` condition is what protects system templates: for such an id no row changes,
// and the save reports that as not found.
constexpr char kUpdateCustomVariant[] =
    "UPDATE filament_variants SET variant_key = ?1, variant_seed_key = ?2, variant_label = ?3, color_name_en = ?4, "
    "color_name_de = ?5, color_hex = ?6, product_code = '', colors = ?7, price = ?8 WHERE id = ?9 AND is_system = 0";
constexpr char kReadIsSystem[] = "SELECT is_system FROM filament_variants WHERE id = ?1";
constexpr char kDeleteVariant[] = "DELETE FROM filament_variants WHERE id = ?1";

constexpr char kTemplateNotFound[] = "Template nicht gefunden";

std::unexpected<std::string> failure(std::string_view text) { return std::unexpected(std::string(text)); }

// Gives the first fault found, or nothing for an acceptable item. The texts are returned to the
// caller unchanged.
std::optional<std::string> validation_fault(const TemplateListItem& item) {
    if (is_blank(item.manufacturer)) return "Hersteller muss gefüllt sein";
    if (is_blank(item.material)) return "Material muss gefüllt sein";
    // One language is enough; only two blank names are refused.
    if (is_blank(item.color_name_en) && is_blank(item.color_name_de)) {
        return "Farbname (Englisch oder Deutsch) muss gefüllt sein";
    }
    // Zero, the field's default, is refused along with negative values; 1 is the smallest weight
    // accepted.
    if (item.empty_weight < 1) return "Leergewicht (Spezifikation) muss größer als 0 sein";
    return std::nullopt;
}

// Builds manufacturer|custom-name|material|diameter. Only the name passes through natural_key,
// while manufacturer and material enter as written, so "Acme" and "ACME" lead to two products. The
// "custom-" prefix marks the key as belonging to a custom product.
std::string custom_product_seed_key(const TemplateListItem& item) {
    return item.manufacturer + "|custom-" + natural_key(item.name) + "|" + item.material + "|" +
           diameter_text(item.diameter);
}

// The custom product the template belongs to; found by its seed key or created.
std::expected<std::int64_t, std::string> custom_product_id(SQLite::Database& db, const TemplateListItem& item) {
    const std::string seed_key = custom_product_seed_key(item);
    try {
        SQLite::Statement find(db, kFindProductBySeedKey);
        find.bind(1, seed_key);
        // An id that is not an integer counts as not found and leads on to the insert.
        if (find.executeStep() && find.getColumn(0).isInteger()) return find.getColumn(0).getInt64();
    } catch (const std::exception&) {
        // a failed look-up is followed by the insert, whose error is the one reported
    }
    try {
        SQLite::Statement insert(db, kInsertCustomProduct);
        insert.bind(1, item.manufacturer);
        insert.bind(2, item.name);
        insert.bind(3, item.material);
        insert.bind(4, item.diameter);
        insert.bind(5, seed_key);
        // The first template's weights become the product's defaults. A product that was found
        // keeps its own, and template queries fall back on them where a variant's weight is NULL.
        insert.bind(6, item.empty_weight);
        insert.bind(7, item.initial_weight);
        insert.exec();
        // Has to be read before the variant is inserted on the same connection, since that insert
        // replaces the value.
        return db.getLastInsertRowid();
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

}  // namespace

std::expected<std::vector<TemplateListItem>, std::string> get_custom_templates(const AppContext& app) {
    auto db = connect_db(app);
    if (!db) return failure(db.error());
    std::vector<TemplateListItem> items;
    try {
        SQLite::Statement query(*db, kListTemplatesSql);
        while (query.executeStep()) {
            auto item = read_template_row(query);
            // One unreadable row fails the whole listing, whereas the search skips such rows.
            if (!item) return failure(item.error());
            items.push_back(std::move(*item));
        }
    } catch (const std::exception& e) {
        // A database without the catalogue's tables counts as having no templates, so the caller
        // gets an empty list instead of an error.
        if (names_a_missing_table(e.what())) return items;
        return failure(e.what());
    }
    return items;
}

std::expected<std::vector<TemplateListItem>, std::string> search_custom_templates(
    const AppContext& app, std::string_view query, std::optional<std::int64_t> limit) {
    auto db = connect_db(app);
    if (!db) return failure(db.error());
    return search_templates(*db, query, limit);
}

std::expected<void, std::string> save_custom_template(const AppContext& app, const TemplateListItem& item) {
    // Checked before connecting, so a refused item never reaches the database.
    if (auto fault = validation_fault(item)) return failure(*fault);
    auto db = connect_db(app);
    if (!db) return failure(db.error());

    const std::string variant_key = natural_key(item.color_name_en);
    const std::string seed_key = "custom-" + variant_key;
    const std::string colors = colors_to_text(item.colors);
    try {
        // Zero is the default id, so an item that was never stored is created here.
        if (item.id < 1) {
            auto product_id = custom_product_id(*db, item);
            if (!product_id) return std::unexpected(product_id.error());
            SQLite::Statement insert(*db, kInsertCustomVariant);
            insert.bind(1, *product_id);
            insert.bind(2, variant_key);
            insert.bind(3, seed_key);
            // The English name is bound twice, as the variant's label and as its colour name; the
            // update below does the same.
            insert.bind(4, item.color_name_en);
            insert.bind(5, item.color_name_en);
            insert.bind(6, item.color_name_de);
            insert.bind(7, item.color);
            insert.bind(8, colors);
            insert.bind(9, item.empty_weight);
            insert.bind(10, item.initial_weight);
            bind_optional(insert, 11, item.price);
            insert.exec();
            return {};
        }
        // An id that names a system template or nothing at all must neither pass
        // as saved nor leave a new product behind: the update path is all or nothing.
        WriteTransaction transaction(*db);
        // Runs inside the transaction because it may insert a product, which must not stay if the
        // update then matches no row.
        auto product_id = custom_product_id(*db, item);
        if (!product_id) return std::unexpected(product_id.error());
        SQLite::Statement update(*db, kUpdateCustomVariant);
        update.bind(1, variant_key);
        update.bind(2, seed_key);
        update.bind(3, item.color_name_en);
        update.bind(4, item.color_name_en);
        update.bind(5, item.color_name_de);
        update.bind(6, item.color);
        update.bind(7, colors);
        bind_optional(update, 8, item.price);
        update.bind(9, item.id);
        // exec() gives the number of changed rows. Returning here skips commit(), so a product
        // created just above is not kept.
        if (update.exec() == 0) return failure(kTemplateNotFound);
        transaction.commit();
        return {};
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

std::expected<void, std::string> delete_custom_template(const AppContext& app, std::int64_t id) {
    auto db = connect_db(app);
    if (!db) return failure(db.error());
    try {
        SQLite::Statement read(*db, kReadIsSystem);
        read.bind(1, id);
        // Reading the flag first lets an unknown id and a system template give different messages.
        // The DELETE below has no `is_system` condition, so these checks must stay ahead of it.
        if (!read.executeStep()) return failure(kTemplateNotFound);
        const SQLite::Column is_system = read.getColumn(0);
        // A NULL flag is refused too, as the row cannot then be told to be custom.
        if (!is_system.isInteger()) return failure(kTemplateNotFound);
        if (is_system.getInt64() == 1) return failure("System-Templates können nicht gelöscht werden");
    } catch (const std::exception&) {
        // If the flag cannot be read, nothing is deleted.
        return failure(kTemplateNotFound);
    }
    try {
        SQLite::Statement remove(*db, kDeleteVariant);
        remove.bind(1, id);
        // The row may have gone since it was read above, for instance through another connection;
        // that too is reported as not found.
        if (remove.exec() == 0) return failure(kTemplateNotFound);
        return {};
    } catch (const std::exception& e) {
        return failure(e.what());
    }
}

}  // namespace trolvin

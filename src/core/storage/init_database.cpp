#include "core/storage/init_database.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <filesystem>
#include <optional>

#include "core/catalogue/catalogue_sync.h"
#include "core/catalogue/legacy_catalogue.h"
#include "core/storage/backup.h"
#include "core/storage/data_dir.h"
#include "core/storage/layout_check.h"
#include "core/storage/layout_steps.h"
#include "core/storage/schema.h"
#include "core/storage/sqlite_helpers.h"
#include "core/storage/whole_table.h"
#include "core/support/diagnostics.h"
#include "core/support/result.h"
#include "core/storage/write_transaction.h"

namespace fs = std::filesystem;

namespace trolvin {

namespace {

Result<void> fail_with(std::string_view format_text, const std::string& message) {
    return std::unexpected(fmt::format(fmt::runtime(format_text), message));
}

// The version check: a file whose stored layout is older, or unreadable, is
// backed up first. A file of 0 bytes holds no database yet (another program
// may be creating it right now): there is nothing to back up. The version is
// read through the work connection when it opened, so a start opens the file
// once; only when it did not is a look of its own taken, for its message.
bool needs_backup(const fs::path& path, SQLite::Database* work) {
    std::error_code ec;
    if (!fs::exists(path, ec) || fs::file_size(path, ec) == 0) {
        print_line("✅ Keine Migration nötig, kein Backup");
        return false;
    }
    std::optional<SQLite::Database> inspection;
    if (work == nullptr) {
        auto opened = open_for_inspection(path);
        if (!opened) {
            warn_line(fmt::format("⚠️ Konnte DB nicht öffnen für Version-Check: {} → Migration annehmen", opened.error()));
            return true;
        }
        inspection.emplace(std::move(*opened));
    }
    SQLite::Database& db = work != nullptr ? *work : *inspection;
    int version = 0;
    try {
        SQLite::Statement query(db, "PRAGMA user_version");
        if (!query.executeStep()) throw SQLite::Exception("PRAGMA user_version returned no row");
        version = query.getColumn(0).getInt();
    } catch (const std::exception& e) {
        warn_line(fmt::format("⚠️ Konnte user_version nicht lesen: {} → Migration annehmen", e.what()));
        return true;
    }
    print_line(fmt::format("📊 DB Schema-Version: {} (aktuell: {})", version, schema::kSchemaVersion));
    if (version >= schema::kSchemaVersion) {
        print_line("✅ Keine Migration nötig, kein Backup");
        return false;
    }
    return true;
}

void take_auto_backup(const AppContext& app) {
    print_line("🔄 Migration erforderlich → Erstelle Auto-Backup");
    if (auto backup = create_backup(app, "auto-migration"); !backup) {
        warn_line(fmt::format("⚠️ Auto-Backup fehlgeschlagen (nicht kritisch): {}", backup.error()));
    }
}

std::string add_column_sql(const layout::AddedColumn& column) {
    // The names and definitions are the layout's own constants, never input.
    return fmt::format("ALTER TABLE {} ADD COLUMN {} {}", column.table, column.column, column.definition);
}

// Adds a column an older file lacks, and back-fills it in the start that added
// it; a column already there fails the ALTER harmlessly.
void add_column_if_missing(SQLite::Database& db, const layout::AddedColumn& column) {
    if (exec_ignoring_failure(db, add_column_sql(column).c_str()) && !column.back_fill.empty()) {
        exec_ignoring_failure(db, std::string(column.back_fill).c_str());
    }
}

// A table the file lacks is created with every column the steps add to it.
Result<void> create_table(SQLite::Database& db, std::string_view table, std::string_view create) {
    return exec_statement(db, whole_table(table, create).c_str());
}

// Layout v1.
Result<void> ensure_legacy_tables(SQLite::Database& db) {
    if (auto created = create_table(db, "filament_templates", schema::kCreateFilamentTemplates); !created) return created;
    if (auto created = create_table(db, "spools", schema::kCreateSpools); !created) return created;
    for (const layout::AddedColumn& column : layout::kLegacyColumns) add_column_if_missing(db, column);
    return exec_statement(db, schema::kCreateSeedState);
}

// Step v2 is all or nothing: a failure leaves the file as it was, so the next
// start tries the whole step again.
Result<void> migrate_to_products_and_variants(SQLite::Database& db) {
    if (table_exists(db, "filament_products") && table_exists(db, "filament_variants")) return {};
    print_line("🔄 Migration v2: Creating Product + Variant tables...");
    WriteTransaction transaction(db);
    if (auto r = create_table(db, "filament_products", schema::kCreateFilamentProducts); !r) {
        return fail_with("Create products table failed: {}", r.error());
    }
    if (auto r = create_table(db, "filament_variants", schema::kCreateFilamentVariants); !r) {
        return fail_with("Create variants table failed: {}", r.error());
    }
    for (const char* index : schema::kCatalogueIndexes) exec_ignoring_failure(db, index);
    if (table_exists(db, "filament_templates")) {
        if (auto converted = convert_legacy_templates(db); !converted) return converted;
        if (auto r = exec_statement(db, "ALTER TABLE filament_templates RENAME TO filament_templates_old"); !r) {
            return fail_with("Rename old table failed: {}", r.error());
        }
    }
    transaction.commit();
    print_line("✅ Migration v2 complete");
    return {};
}

bool products_have_seed_keys(SQLite::Database& db) {
    try {
        SQLite::Statement columns(db, "PRAGMA table_info(filament_products)");
        while (columns.executeStep()) {
            const SQLite::Column name = columns.getColumn(1);
            if (name.isText() && name.getString() == "product_seed_key") return true;
        }
    } catch (const std::exception&) {
        // an unreadable layout gets the step
    }
    return false;
}

// Step v3, all or nothing like step v2.
Result<void> add_seed_keys(SQLite::Database& db) {
    if (products_have_seed_keys(db)) return {};
    print_line("🔄 Migration v3: Adding seed keys...");
    WriteTransaction transaction(db);
    for (const layout::AddedColumn& column : layout::kSeedKeyColumns) {
        if (auto r = exec_statement(db, add_column_sql(column).c_str()); !r) {
            return std::unexpected(fmt::format("Add {} column failed: {}", column.column, r.error()));
        }
    }
    if (auto filled = fill_seed_keys(db); !filled) return filled;
    if (auto r = exec_statement(db, schema::kCreateProductSeedKeyIndex); !r) {
        return fail_with("Create product seed_key index failed: {}", r.error());
    }
    if (auto r = exec_statement(db, schema::kCreateVariantSeedKeyIndex); !r) {
        return fail_with("Create variant seed_key index failed: {}", r.error());
    }
    transaction.commit();
    print_line("✅ Migration v3 complete");
    return {};
}

// Whether FTS5 is there: a probe table is created and dropped. Both are rolled
// back, so a start costs no commit (two commits with their syncs otherwise);
// only a probe table left over from an interrupted older start is dropped for
// good. It runs before the layout's transaction: rolled back inside that one,
// its pages would still be written at the commit.
bool probe_fts5(SQLite::Database& db) {
    constexpr char kCreateProbe[] = "CREATE VIRTUAL TABLE IF NOT EXISTS _fts5_test USING fts5(test)";
    constexpr char kDropProbe[] = "DROP TABLE IF EXISTS _fts5_test";
    const bool leftover = table_exists(db, "_fts5_test");
    WriteTransaction probe(db);
    const bool available = exec_ignoring_failure(db, kCreateProbe);
    if (available) exec_ignoring_failure(db, kDropProbe);
    if (available && leftover) probe.commit();
    return available;
}

// Step v4. Without FTS5 the searches fall back to LIKE.
Result<void> create_search_table(SQLite::Database& db, bool fts5_available) {
    if (!fts5_available) {
        print_line("⚠️  FTS5 not available (no such module: fts5), search will use LIKE fallback");
        return {};
    }
    if (table_exists(db, "filament_search")) return {};
    print_line("🔄 Migration v4: Creating FTS5 search table...");
    if (auto r = exec_statement(db, schema::kCreateFilamentSearch); !r) {
        return fail_with("Create FTS5 table failed: {}", r.error());
    }
    print_line("✅ Migration v4 complete");
    return {};
}

// Called "v5" in its lines, yet the schema version stays 4: the step is
// additive and recognises its own column (a repeated ALTER fails harmlessly),
// so builds with and without it open the same file, and older builds never
// see a version they do not know. Every later column is added the same way.
void add_columns(SQLite::Database& db, bool layout_current) {
    print_line("🔄 Migration v5: Adding gradient colors...");
    if (!layout_current) {
        for (const layout::AddedColumn& column : layout::kAddedColumns) add_column_if_missing(db, column);
    }
    print_line("✅ Migration v5 complete");
}

// The journal, prints, projects and every later table: additive like step
// "v5", and it recognises its own tables, so a current file gets no statement
// and stays as it was. The indexes come with the tables.
Result<void> add_tables(SQLite::Database& db) {
    for (const layout::AddedTable& table : layout::kAddedTables) {
        if (table_exists(db, table.name)) continue;
        print_line(fmt::format("🔄 Adding the table {}...", table.name));
        if (auto r = create_table(db, table.name, table.create); !r) {
            return std::unexpected(fmt::format("Create table {} failed: {}", table.name, r.error()));
        }
    }
    for (const char* index : schema::kAddedIndexes) {
        if (auto r = exec_statement(db, index); !r) return fail_with("Create index failed: {}", r.error());
    }
    return {};
}

int stored_schema_version(SQLite::Database& db) {
    try {
        SQLite::Statement query(db, "PRAGMA user_version");
        return query.executeStep() ? query.getColumn(0).getInt() : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

// Writing the number it already holds would cost a commit at every start.
Result<void> store_schema_version(SQLite::Database& db) {
    if (stored_schema_version(db) == schema::kSchemaVersion) return {};
    const std::string sql = fmt::format("PRAGMA user_version = {}", schema::kSchemaVersion);
    if (auto r = exec_statement(db, sql.c_str()); !r) return fail_with("Konnte Schema-Version nicht setzen: {}", r.error());
    return {};
}

// The layout steps test what is there and then change it. Several programs
// starting at once would interleave those tests and changes; in one immediate
// transaction a second start waits here and then finds everything in place.
Result<void> bring_layout_forward(SQLite::Database& db) {
    const bool fts5_available = probe_fts5(db);
    WriteTransaction layout(db);
    // Step v2 renames the legacy catalogue table away, yet the layout still names
    // it: the legacy tables once more bring it back empty in this commit rather
    // than in a commit of the next start's own.
    for (Result<void> (*step)(SQLite::Database&) :
         {ensure_legacy_tables, migrate_to_products_and_variants, add_seed_keys, ensure_legacy_tables}) {
        if (auto done = step(db); !done) return done;
    }
    if (auto done = create_search_table(db, fts5_available); !done) return done;
    if (auto done = add_tables(db); !done) return done;
    add_columns(db, false);
    // The version goes with the layout it names, in the same commit: a commit
    // of its own cost a first start four more disk syncs.
    if (auto done = store_schema_version(db); !done) return done;
    if (layout_is_current(db)) stamp_layout(db);
    layout.commit();
    return {};
}

// A file whose stamp no longer holds (none yet, or its schema changed since)
// gets the full check, and its stamp again in a commit of its own when it
// passes: the check is repeated under the write lock, so no other start can
// change the schema between the two. That commit waits for no one; while
// another connection writes, the file is checked as before and stamped at a
// later start.
bool check_and_stamp_layout(SQLite::Database& db) {
    try {
        WriteTransaction stamping(db, LockWait::only_if_free);
        if (!layout_is_current(db)) return false;
        stamp_layout(db);
        stamping.commit();
        return true;
    } catch (const std::exception&) {
        return layout_is_current(db);
    }
}

}  // namespace

std::expected<void, std::string> init_database(AppContext& app) {
    print_line("Initialisiere Datenbank...");
    if (auto moved = migrate_roaming_to_local(app); !moved) return moved;
    auto path = get_db_path(app);
    if (!path) return std::unexpected(path.error());
    print_line(fmt::format(">>> DATENBANK DATEI (LOCAL): {}", path->string()));

    auto db = open_work_connection(*path);
    if (needs_backup(*path, db ? &*db : nullptr)) take_auto_backup(app);
    if (!db) return std::unexpected(db.error());

    try {
        // A current file, the common start, is seen from its stamp alone:
        // no write lock, no probe, no statement run only to fail, and the
        // file is left as it was.
        if (layout_stamp_matches(*db) || check_and_stamp_layout(*db)) {
            add_columns(*db, true);
        } else if (auto brought = bring_layout_forward(*db); !brought) {
            return brought;
        }
        // Only a seed bundle that does not load ends the start-up; the catalogue
        // reports its other failures itself.
        if (auto synced = sync_catalogue(*db, app); !synced) return synced;
        if (auto stored = store_schema_version(*db); !stored) return stored;
    } catch (const std::exception& e) {
        // A transaction that cannot begin or commit surfaces as an exception.
        return std::unexpected(std::string(e.what()));
    }
    print_line(fmt::format("✅ DB initialisiert (Schema-Version: {})", schema::kSchemaVersion));
    return {};
}

}  // namespace trolvin

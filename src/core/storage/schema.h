#pragma once

// Definitions of every table, index and virtual table of the database file.
namespace trolvin::schema {

// layout_is_current compares names and does not read this number, so raising it alone does not
// make an existing file count as out of date.
inline constexpr int kSchemaVersion = 4;

// The unique key leaves out the colour: a second row with the same manufacturer, name, material
// and diameter is refused even if its color_name differs. current_layout also asks for columns not
// created here, such as color_name_en and sync_hash.
inline constexpr char kCreateFilamentTemplates[] = R"(CREATE TABLE IF NOT EXISTS filament_templates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    manufacturer TEXT NOT NULL,
    name TEXT NOT NULL,
    color_name TEXT NOT NULL DEFAULT '',
    color TEXT,
    material TEXT NOT NULL,
    diameter REAL NOT NULL,
    empty_weight INTEGER NOT NULL,
    initial_weight INTEGER NOT NULL,
    price REAL,
    product_code TEXT,
    is_system BOOLEAN NOT NULL DEFAULT 0,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE(manufacturer, name, material, diameter)
))";

// AUTOINCREMENT keeps the id of a deleted spool from going to a new one, which matters because
// journal events and print usages keep that id. The colors and variant_id columns that
// current_layout asks for are not created here.
inline constexpr char kCreateSpools[] = R"(CREATE TABLE IF NOT EXISTS spools (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    manufacturer TEXT NOT NULL,
    name_en TEXT NOT NULL,
    name_de TEXT,
    material TEXT NOT NULL,
    color TEXT NOT NULL,
    color_name TEXT NOT NULL DEFAULT '',
    color_code TEXT,
    diameter REAL NOT NULL,
    weight_total REAL NOT NULL,
    weight_empty REAL NOT NULL,
    weight_remaining REAL NOT NULL,
    location TEXT NOT NULL,
    in_stock_spools INTEGER NOT NULL DEFAULT 0,
    in_stock_refills INTEGER NOT NULL DEFAULT 0,
    price REAL,
    product_code TEXT,
    purchase_date TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
))";

// The updated_at default applies on insert only; an UPDATE has to set the time itself.
inline constexpr char kCreateSeedState[] = R"(CREATE TABLE IF NOT EXISTS seed_state (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
))";

// A minimum stock per filament, keyed by the filament key (inventory/filament_key.h).
inline constexpr char kCreateRestockMinimums[] = R"(CREATE TABLE IF NOT EXISTS restock_minimums (
    filament_key TEXT PRIMARY KEY,
    minimum INTEGER NOT NULL,
    manufacturer TEXT NOT NULL,
    material TEXT NOT NULL,
    color_name_en TEXT NOT NULL,
    color_name_de TEXT NOT NULL,
    color TEXT NOT NULL
))";

// The devices allowed to call commands over the network: only a hash of each
// token is kept, the token itself is shown once when it is made.
inline constexpr char kCreateDeviceTokens[] = R"(CREATE TABLE IF NOT EXISTS device_tokens (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    access TEXT NOT NULL CHECK (access IN ('read', 'write')),
    token_hash TEXT NOT NULL UNIQUE,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    last_used_at DATETIME
))";

// What the sharing remembers between runs (the port it last served on), by name.
inline constexpr char kCreateSharingState[] = R"(CREATE TABLE IF NOT EXISTS sharing_state (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
))";

// The layout check's stamp: the schema's version (SQLite's counter of schema
// changes) and the layout's id when the full check last passed. While both
// still hold, the start-up need not look at every table and column again.
inline constexpr char kCreateLayoutStamp[] = R"(CREATE TABLE IF NOT EXISTS layout_stamp (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    schema_version INTEGER NOT NULL,
    layout TEXT NOT NULL
))";

// An insert can fail on either of two unique rules: the four descriptive columns together, or the
// seed key alone.
inline constexpr char kCreateFilamentProducts[] = R"(CREATE TABLE IF NOT EXISTS filament_products (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    manufacturer TEXT NOT NULL,
    product_name TEXT NOT NULL,
    material TEXT NOT NULL,
    diameter REAL NOT NULL,
    product_seed_key TEXT NOT NULL,
    default_empty_weight INTEGER NOT NULL,
    default_initial_weight INTEGER NOT NULL,
    is_system BOOLEAN NOT NULL DEFAULT 0,
    deprecated BOOLEAN NOT NULL DEFAULT 0,
    version INTEGER DEFAULT 1,
    sync_hash VARCHAR(64),
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE(manufacturer, product_name, material, diameter),
    UNIQUE(product_seed_key)
))";

// Both keys are unique within one product only, so two products may each have a variant with the
// key 'black'. Deleting a product deletes its variants only while foreign key enforcement is on,
// which SQLite sets per connection.
inline constexpr char kCreateFilamentVariants[] = R"(CREATE TABLE IF NOT EXISTS filament_variants (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_id INTEGER NOT NULL,
    variant_key TEXT NOT NULL,
    variant_seed_key TEXT NOT NULL,
    variant_label TEXT NOT NULL,
    color_name_en TEXT NOT NULL,
    color_name_de TEXT NOT NULL,
    color_hex TEXT NOT NULL,
    product_code TEXT,
    empty_weight INTEGER,
    initial_weight INTEGER,
    price REAL,
    is_system BOOLEAN NOT NULL DEFAULT 0,
    is_customized BOOLEAN NOT NULL DEFAULT 0,
    deprecated BOOLEAN NOT NULL DEFAULT 0,
    version INTEGER DEFAULT 1,
    sync_hash VARCHAR(64),
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    FOREIGN KEY (product_id) REFERENCES filament_products(id) ON DELETE CASCADE,
    UNIQUE(product_id, variant_key),
    UNIQUE(product_id, variant_seed_key)
))";

// SQLite searches an index from its leftmost column, so idx_variants_system helps a filter on
// is_system, with or without deprecated, while a filter on deprecated alone needs
// idx_variants_deprecated.
inline constexpr const char* kCatalogueIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_variants_product ON filament_variants(product_id)",
    "CREATE INDEX IF NOT EXISTS idx_variants_system ON filament_variants(is_system, deprecated)",
    "CREATE INDEX IF NOT EXISTS idx_variants_customized ON filament_variants(is_customized)",
    "CREATE INDEX IF NOT EXISTS idx_products_manufacturer ON filament_products(manufacturer)",
    "CREATE INDEX IF NOT EXISTS idx_products_material ON filament_products(material)",
    "CREATE INDEX IF NOT EXISTS idx_products_diameter ON filament_products(diameter)",
    "CREATE INDEX IF NOT EXISTS idx_products_deprecated ON filament_products(deprecated)",
    "CREATE INDEX IF NOT EXISTS idx_variants_deprecated ON filament_variants(deprecated)",
};

// Repeats the table's own UNIQUE rule as an index, because ALTER TABLE in SQLite cannot add a
// UNIQUE column to an existing table. Creation fails if two rows already share a key.
inline constexpr char kCreateProductSeedKeyIndex[] =
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_products_seed_key ON filament_products(product_seed_key)";
inline constexpr char kCreateVariantSeedKeyIndex[] =
    "CREATE UNIQUE INDEX IF NOT EXISTS idx_variants_seed_key ON filament_variants(product_id, variant_seed_key)";

// There is no IF NOT EXISTS, so running this while the table exists fails. UNINDEXED columns are
// stored and returned but not searched. The unicode61 tokenizer folds case and strips diacritics
// by default, so a search for grun finds Grün.
inline constexpr char kCreateFilamentSearch[] = R"(CREATE VIRTUAL TABLE filament_search USING fts5(
    product_id UNINDEXED,
    variant_id UNINDEXED,
    manufacturer,
    product_name,
    material,
    diameter,
    variant_label,
    color_name_en,
    color_name_de,
    product_key UNINDEXED,
    variant_key UNINDEXED,
    product_code,
    tokenize='unicode61'
))";

// The usage of the filament. Spool and print ids in these tables are plain
// numbers, not foreign keys: an event keeps the spool's label and stays when the
// spool is deleted, and a print's usages keep the spool they drew from (with the
// material and the price per gram at the time) for the history and the costs.
// A usage repeats its print's `printed_at` (rewritten with the print) so the
// statistics read one index.
inline constexpr char kCreateJournalEvents[] = R"(CREATE TABLE IF NOT EXISTS journal_events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    at TEXT NOT NULL,
    spool_id INTEGER NOT NULL,
    spool_label TEXT NOT NULL,
    kind TEXT NOT NULL,
    grams_delta REAL NOT NULL,
    weight_after REAL NOT NULL,
    print_id INTEGER,
    details TEXT NOT NULL DEFAULT '{}'
))";

inline constexpr char kCreateProjects[] = R"(CREATE TABLE IF NOT EXISTS projects (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    notes TEXT NOT NULL DEFAULT '',
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
))";

// A print without a project has a NULL project_id. The column is no foreign key, so deleting a
// project does not clear it.
inline constexpr char kCreatePrints[] = R"(CREATE TABLE IF NOT EXISTS prints (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    printed_at TEXT NOT NULL,
    duration_s INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL,
    notes TEXT NOT NULL DEFAULT '',
    project_id INTEGER,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
))";

// No foreign key removes these rows along with their print. Where price_per_gram is NULL, grams
// times the price is NULL too, and SUM skips it.
inline constexpr char kCreatePrintUsages[] = R"(CREATE TABLE IF NOT EXISTS print_usages (
    id INTEGER PRIMARY KEY,
    print_id INTEGER NOT NULL,
    spool_id INTEGER NOT NULL,
    grams REAL NOT NULL,
    printed_at TEXT NOT NULL,
    material TEXT NOT NULL,
    price_per_gram REAL
))";

// Printers on the network, the spools loaded in their slots, the jobs they
// reported (one print each), the RFID tags of spools and the last state a
// link stored. Secrets are kept outside the file: `has_secret` only says one
// is stored.
inline constexpr char kCreatePrinters[] = R"(CREATE TABLE IF NOT EXISTS printers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    kind TEXT NOT NULL,
    host TEXT NOT NULL,
    port INTEGER NOT NULL,
    file_port INTEGER,
    serial TEXT,
    username TEXT,
    has_secret INTEGER NOT NULL DEFAULT 0,
    certificate_sha256 TEXT,
    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP
))";

inline constexpr char kCreatePrinterSlots[] = R"(CREATE TABLE IF NOT EXISTS printer_slots (
    printer_id INTEGER NOT NULL,
    slot INTEGER NOT NULL,
    spool_id INTEGER NOT NULL,
    PRIMARY KEY (printer_id, slot)
))";

inline constexpr char kCreatePrinterJobs[] = R"(CREATE TABLE IF NOT EXISTS printer_jobs (
    id INTEGER PRIMARY KEY,
    printer_id INTEGER NOT NULL,
    task TEXT NOT NULL,
    started TEXT NOT NULL,
    print_id INTEGER,
    UNIQUE (printer_id, task, started)
))";

inline constexpr char kCreateSpoolTags[] = R"(CREATE TABLE IF NOT EXISTS spool_tags (
    tag TEXT PRIMARY KEY,
    spool_id INTEGER NOT NULL
))";

inline constexpr char kCreatePrinterState[] = R"(CREATE TABLE IF NOT EXISTS printer_state (
    printer_id INTEGER PRIMARY KEY,
    link TEXT NOT NULL,
    message TEXT,
    since TEXT NOT NULL,
    job TEXT,
    reported TEXT NOT NULL DEFAULT '[]'
))";

// The indexes of the additive tables (layout_steps.h).
inline constexpr const char* kAddedIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_spool_tags_spool ON spool_tags(spool_id)",
    // A spool's events, newest first; the whole journal pages by the row id.
    "CREATE INDEX IF NOT EXISTS idx_journal_spool ON journal_events(spool_id, id)",
    "CREATE INDEX IF NOT EXISTS idx_prints_printed_at ON prints(printed_at)",
    "CREATE INDEX IF NOT EXISTS idx_prints_project ON prints(project_id)",
    "CREATE INDEX IF NOT EXISTS idx_usages_print ON print_usages(print_id)",
    "CREATE INDEX IF NOT EXISTS idx_usages_spool ON print_usages(spool_id)",
    // Covers the usage statistics: the grams of a range of days, by material.
    "CREATE INDEX IF NOT EXISTS idx_usages_printed_at ON print_usages(printed_at, material, grams)",
};

}  // namespace trolvin::schema

#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/storage/schema.h"

// What the start-up steps add to a file, as lists the steps run and the
// layout check reads (layout_check.cpp): a table or a column is named once,
// so no step can be left out of the check.
namespace trolvin::layout {

// A column a step adds to a table that older files hold without it. The
// back-fill runs only in the start that added the column, so values stored
// later are never overwritten.
struct AddedColumn {
    std::string_view table;
    std::string_view column;
    std::string_view definition;  // type and constraints, as in ALTER TABLE … ADD COLUMN
    std::string_view back_fill = {};
};

// A table a step creates when the file lacks it.
struct AddedTable {
    std::string_view name;
    const char* create;
};

inline constexpr std::string_view kFillSpoolColorName = "UPDATE spools SET color_name = name_en WHERE color_name = ''";
inline constexpr std::string_view kFillSpoolColorNames =
    "UPDATE spools SET color_name_en = color_name, color_name_de = color_name "
    "WHERE color_name_en = '' AND color_name_de = ''";
inline constexpr std::string_view kFillTemplateColorNames =
    "UPDATE filament_templates SET color_name_en = color_name, color_name_de = color_name "
    "WHERE color_name_en = '' AND color_name_de = ''";

// The tables of layout v1..v4, each created by its own step.
inline constexpr std::array<std::string_view, 6> kStepTables = {
    "filament_templates", "spools", "seed_state", "filament_products", "filament_variants", "filament_search"};

// Layout v1: the columns the first files lacked. The back-fill of the two
// colour names runs after whichever of them was added; before the second
// exists it fails harmlessly.
inline constexpr std::array kLegacyColumns = {
    AddedColumn{"filament_templates", "color_name", "TEXT NOT NULL DEFAULT ''"},
    AddedColumn{"filament_templates", "color", "TEXT"},
    AddedColumn{"filament_templates", "is_system", "BOOLEAN NOT NULL DEFAULT 0"},
    AddedColumn{"filament_templates", "color_name_en", "TEXT NOT NULL DEFAULT ''", kFillTemplateColorNames},
    AddedColumn{"filament_templates", "color_name_de", "TEXT NOT NULL DEFAULT ''", kFillTemplateColorNames},
    AddedColumn{"filament_templates", "version", "INTEGER DEFAULT 1"},
    AddedColumn{"filament_templates", "is_customized", "BOOLEAN DEFAULT 0"},
    AddedColumn{"filament_templates", "deprecated", "BOOLEAN DEFAULT 0"},
    AddedColumn{"filament_templates", "sync_hash", "VARCHAR(64)"},
    AddedColumn{"spools", "color_name", "TEXT NOT NULL DEFAULT ''", kFillSpoolColorName},
    AddedColumn{"spools", "color_code", "TEXT"},
    AddedColumn{"spools", "color_name_en", "TEXT NOT NULL DEFAULT ''", kFillSpoolColorNames},
    AddedColumn{"spools", "color_name_de", "TEXT NOT NULL DEFAULT ''", kFillSpoolColorNames},
    AddedColumn{"spools", "colors", "TEXT"},
};

// Step v3, all or nothing.
inline constexpr std::array kSeedKeyColumns = {
    AddedColumn{"filament_products", "product_seed_key", "TEXT"},
    AddedColumn{"filament_variants", "variant_seed_key", "TEXT"},
};

// The additive columns, added after every table exists, in this order; each
// repeated ALTER fails harmlessly. A new column of a stored record is one row
// here.
inline constexpr std::array kAddedColumns = {
    AddedColumn{"spools", "variant_id", "INTEGER"},      // since step v2: a spool's catalogue variant
    AddedColumn{"filament_variants", "colors", "TEXT"},  // step "v5", gradient colours
    AddedColumn{"prints", "printer_id", "INTEGER"},       // a print a printer reported
    // A print's duration, which may be unknown: `duration_s` is NOT NULL.
    AddedColumn{"prints", "duration_seconds", "INTEGER", "UPDATE prints SET duration_seconds = duration_s"},
    AddedColumn{"printer_jobs", "context", "TEXT NOT NULL DEFAULT '{}'"},  // what a job started with
};

// The additive tables, created after the steps v1..v4 when the file lacks one
// of them, with their indexes. A new table is one row here.
inline constexpr std::array kAddedTables = {
    AddedTable{"journal_events", schema::kCreateJournalEvents},
    AddedTable{"projects", schema::kCreateProjects},
    AddedTable{"prints", schema::kCreatePrints},
    AddedTable{"print_usages", schema::kCreatePrintUsages},
    AddedTable{"restock_minimums", schema::kCreateRestockMinimums},
    AddedTable{"printers", schema::kCreatePrinters},
    AddedTable{"printer_slots", schema::kCreatePrinterSlots},
    AddedTable{"printer_jobs", schema::kCreatePrinterJobs},
    AddedTable{"spool_tags", schema::kCreateSpoolTags},
    AddedTable{"printer_state", schema::kCreatePrinterState},
    AddedTable{"device_tokens", schema::kCreateDeviceTokens},
    AddedTable{"sharing_state", schema::kCreateSharingState},
    AddedTable{"layout_stamp", schema::kCreateLayoutStamp},
};

// A table, or one of its columns, that a current file holds.
struct ExpectedPiece {
    std::string_view table;
    std::string_view column;  // empty: the table itself
};

// Every table and added column above: what the layout check asks of a file.
inline constexpr auto kCurrentLayout = [] {
    std::array<ExpectedPiece, kStepTables.size() + kAddedTables.size() + kLegacyColumns.size() +
                                  kSeedKeyColumns.size() + kAddedColumns.size()>
        pieces{};
    std::size_t next = 0;
    for (std::string_view table : kStepTables) pieces[next++] = {table, {}};
    for (const AddedTable& table : kAddedTables) pieces[next++] = {table.name, {}};
    const auto add = [&](const AddedColumn& column) { pieces[next++] = {column.table, column.column}; };
    for (const AddedColumn& column : kLegacyColumns) add(column);
    for (const AddedColumn& column : kSeedKeyColumns) add(column);
    for (const AddedColumn& column : kAddedColumns) add(column);
    return pieces;
}();

}  // namespace trolvin::layout

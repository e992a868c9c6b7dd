#pragma once

#include <SQLiteCpp/Database.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/storage/layout_steps.h"

namespace trolvin {

// Every table and added column of the current layout, read from the lists the
// start-up steps run (layout_steps.h).
std::span<const layout::ExpectedPiece> current_layout();

// Whether the file already holds the current layout, read from the schema in
// one statement without a write lock: a start that finds it so runs no step.
// A leftover probe table, or any failure to read, counts as not current.
bool layout_is_current(SQLite::Database& db, std::span<const layout::ExpectedPiece> expected = current_layout());

// Whether the file's stamp says the full check above passed on this very
// schema: SQLite counts every change of the schema (by any program, or by
// hand), and the stamp holds that count and the id of the layout checked, so
// this is one read of both. False when there is no stamp, or on any failure.
bool layout_stamp_matches(SQLite::Database& db, std::span<const layout::ExpectedPiece> expected = current_layout());

// Writes the stamp for the schema as it stands, inside the caller's write
// transaction, after the full check passed in it. Throws SQLite::Exception.
void stamp_layout(SQLite::Database& db, std::span<const layout::ExpectedPiece> expected = current_layout());

// The refusal of a command that needs a table a later step adds, when SQLite's
// `error` says the file lacks it (a start-up stopped by a failed migration);
// none for any other error, which keeps its own words.
std::optional<std::string> refusal_for_a_table_not_made_yet(std::string_view error);

}  // namespace trolvin

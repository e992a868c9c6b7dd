#pragma once

#include <SQLiteCpp/Database.h>

#include <span>

#include "core/storage/layout_steps.h"

namespace trolvin {

// Every table and added column of the current layout, read from the lists the
// start-up steps run (layout_steps.h).
std::span<const layout::ExpectedPiece> current_layout();

// Whether the file already holds the current layout, read from the schema in
// one statement without a write lock: a start that finds it so runs no step.
// A leftover probe table, or any failure to read, counts as not current.
bool layout_is_current(SQLite::Database& db, std::span<const layout::ExpectedPiece> expected = current_layout());

}  // namespace trolvin

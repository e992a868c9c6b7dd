/*
 * Switches SQLite's memory accounting off for the process with one sqlite3_config call.
 */
#include "core/storage/sqlite_setup.h"

#include <sqlite3.h>

namespace trolvin {

void configure_sqlite() { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); }

}  // namespace trolvin

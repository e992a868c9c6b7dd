/*
 * Records the printers from the console. The steps build on each other: the database, then the
 * data directory's monitor lock, then the links module, which keeps control until it answers the
 * exit code. A failure at one of them is printed and ends the run with 1.
 */
#include "cli/monitor_command.h"

#include <fmt/format.h>

#include "cli/console_app_context.h"
#include "core/printers/monitor_lock.h"
#include "core/storage/init_database.h"
#include "core/support/diagnostics.h"
#include "platform/file_lock.h"
#include "platform/links_module.h"

namespace trolvin {

int run_monitor_command() {
    ConsoleAppContext app;
    app.look_up_secrets_apart();
    // `trolvin call` only warns about a failed start-up and goes on; here it ends the run.
    if (auto initialised = init_database(app); !initialised) {
        warn_line(fmt::format("Fehler beim Initialisieren der Datenbank: {}", initialised.error()));
        return 1;
    }
    auto lock_file = monitor_lock_path(app);
    if (!lock_file) {
        warn_line(lock_file.error());
        return 1;
    }
    // Held while the monitor runs: a window opened meanwhile runs no links.
    const auto lock = platform::FileLock::try_acquire(*lock_file);
    if (!lock) {
        warn_line("Ein Monitor oder ein Fenster zeichnet schon auf");
        return 1;
    }
    auto exit_code = platform::run_monitor_through_module(app);
    if (!exit_code) {
        warn_line(fmt::format("trolvin: the links module cannot be loaded: {}", exit_code.error()));
        return 1;
    }
    return *exit_code;
}

}  // namespace trolvin

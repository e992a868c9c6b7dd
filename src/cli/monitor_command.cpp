#include "cli/monitor_command.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>

#include "cli/console_app_context.h"
#include "core/printers/monitor_lock.h"
#include "core/storage/init_database.h"
#include "core/support/diagnostics.h"
#include "platform/links_module.h"

namespace trolvin {

int run_monitor_command() {
    ConsoleAppContext app;
    if (auto initialised = init_database(app); !initialised) {
        warn_line(fmt::format("Fehler beim Initialisieren der Datenbank: {}", initialised.error()));
        return 1;
    }
    auto lock_file = monitor_lock_path(app);
    if (!lock_file) {
        warn_line(lock_file.error());
        return 1;
    }
    // Held until the process ends, however it ends: the kernel lets go of it.
    const int lock = ::open(lock_file->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        warn_line("Ein Monitor läuft schon für diese Daten");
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

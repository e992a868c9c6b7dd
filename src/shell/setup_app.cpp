/*
 * Runs the start-up steps in a fixed order and lets the menu alone decide the result, which
 * on_activate turns into the end of the program if it is an error.
 */
#include "shell/setup_app.h"

#include <fmt/format.h>

#include "core/network/sharing_setting.h"
#include "core/storage/init_database.h"
#include "core/support/diagnostics.h"
#include "shell/app_menu.h"

namespace trolvin::shell {

std::expected<void, std::string> setup_app(GtkAppContext& app, GtkBox* window_content) {
    if (auto initialised = init_database(app); !initialised) {
        warn_line(fmt::format("Fehler beim Initialisieren der Datenbank: {}", initialised.error()));
    }
    // A setting that cannot be read counts as off: no server is started and no line is printed.
    if (auto sharing = network_sharing_enabled(app); sharing && *sharing) {
        if (auto started = app.network_sharing_switched(true); !started) {
            warn_line(fmt::format("Trolvin im Netzwerk: nicht freigegeben: {}", started.error()));
        }
    }
    return build_app_menu(app, window_content);
}

}  // namespace trolvin::shell

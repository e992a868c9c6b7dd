/*
 * Reads the options, opens the database, loads the server module and hands it control until it
 * answers the exit code. With `--monitor` the printers' links are started just before that and
 * stopped when the run ends. Usage errors answer 2, failures before serving 1.
 */
#include "cli/serve_command.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/console_app_context.h"
#include "core/network/pair_link.h"
#include "core/printers/monitor_lock.h"
#include "core/storage/init_database.h"
#include "core/support/diagnostics.h"
#include "platform/file_lock.h"
#include "platform/links_module.h"
#include "platform/program_module.h"

namespace trolvin {

namespace {

constexpr char kServeUsage[] = "usage: trolvin serve [--address ADDR] [--port PORT] [--monitor]";

// The printers' links beside the server, as `trolvin monitor` runs them: none
// while a window or a monitor already records (said, and serving goes on).
struct ServedLinks {
    std::optional<platform::FileLock> lock;
    platform::WindowLinks links;

    ServedLinks() = default;
    // A copy would hold the same links, and both destructors would stop them.
    ServedLinks(const ServedLinks&) = delete;
    ServedLinks& operator=(const ServedLinks&) = delete;
    // The body runs before the members are destroyed, so the links stop while `lock` is still
    // held.
    ~ServedLinks() {
        if (links.links) links.stop(links.links);
    }
};

bool start_served_links(AppContext& app, ServedLinks& served) {
    auto lock_file = monitor_lock_path(app);
    if (!lock_file) {
        warn_line(lock_file.error());
        return false;
    }
    auto lock = platform::FileLock::try_acquire(*lock_file);
    if (!lock) {
        warn_line("Ein Monitor oder ein Fenster zeichnet schon auf");
        // True although nothing was started: the caller gives up only on false, and a lock held
        // elsewhere is no reason not to serve.
        return true;
    }
    served.lock.emplace(std::move(*lock));
    auto links = platform::start_held_links_through_module(app);
    if (!links) {
        warn_line(fmt::format("trolvin: the links module cannot be loaded: {}", links.error()));
        return false;
    }
    served.links = *links;
    return true;
}

}  // namespace

int run_serve_command(std::span<const std::string_view> args) {
    std::string address;
    std::uint16_t port = kDefaultServePort;
    bool with_links = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--monitor") {
            with_links = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            warn_line(kServeUsage);
            return 2;
        }
        const std::string_view option = args[i];
        const std::string_view value = args[++i];
        if (option == "--address") {
            address = std::string(value);
        } else if (option == "--port") {
            // `port` is 16 bits wide, so 70000 is out of range; "80x" parses as 80 but leaves
            // `ptr` short of the end. Both answer 2.
            const auto parsed = std::from_chars(value.data(), value.data() + value.size(), port);
            if (parsed.ec != std::errc{} || parsed.ptr != value.data() + value.size()) {
                warn_line(fmt::format("trolvin serve: kein Port: {}", value));
                return 2;
            }
        } else {
            warn_line(kServeUsage);
            return 2;
        }
    }

    ConsoleAppContext app;
    if (with_links) app.look_up_secrets_apart();
    if (auto initialised = init_database(app); !initialised) {
        warn_line(fmt::format("Fehler beim Initialisieren der Datenbank: {}", initialised.error()));
        return 1;
    }
    // Loaded before the links start, so a missing server module ends the run without having
    // started them.
    auto serve = platform::program_module_symbol(TROLVIN_SERVE_MODULE_FILE_NAME, kServeSymbol);
    if (!serve) {
        warn_line(fmt::format("trolvin: the server module cannot be loaded: {}", serve.error()));
        return 1;
    }
    // Declared after `app` and so destroyed first: the links stop while the handle they were given
    // still exists.
    ServedLinks links;
    if (with_links && !start_served_links(app, links)) return 1;
    return reinterpret_cast<ServeFunction>(*serve)(app, address.c_str(), port);
}

}  // namespace trolvin

#include "cli/serve_command.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <string>

#include "cli/console_app_context.h"
#include "core/network/pair_link.h"
#include "core/storage/init_database.h"
#include "core/support/diagnostics.h"
#include "platform/program_module.h"

namespace trolvin {

namespace {

constexpr char kServeUsage[] = "usage: trolvin serve [--address ADDR] [--port PORT]";

}  // namespace

int run_serve_command(std::span<const std::string_view> args) {
    std::string address;
    std::uint16_t port = kDefaultServePort;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            warn_line(kServeUsage);
            return 2;
        }
        const std::string_view value = args[i + 1];
        if (args[i] == "--address") {
            address = std::string(value);
        } else if (args[i] == "--port") {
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
    if (auto initialised = init_database(app); !initialised) {
        warn_line(fmt::format("Fehler beim Initialisieren der Datenbank: {}", initialised.error()));
        return 1;
    }
    auto serve = platform::program_module_symbol(TROLVIN_SERVE_MODULE_FILE_NAME, kServeSymbol);
    if (!serve) {
        warn_line(fmt::format("trolvin: the server module cannot be loaded: {}", serve.error()));
        return 1;
    }
    return reinterpret_cast<ServeFunction>(*serve)(app, address.c_str(), port);
}

}  // namespace trolvin

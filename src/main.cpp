/*
 * Sets up the process, then picks what to run from the first argument: the window, a command, the
 * monitor, the server or a single secret lookup. Each branch returns its exit code straight from
 * main, so the first match decides. Arguments that match nothing end in the usage text and code 2.
 */
#include <cstdio>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "cli/call_command.h"
#include "cli/monitor_command.h"
#include "cli/serve_command.h"
#include "core/storage/sqlite_setup.h"
#include "core/support/diagnostics.h"
#include "core/support/secret_lookup_apart.h"
#include "platform/allocator_policy.h"
#include "platform/shell_module.h"
#include "version.h"

namespace {

constexpr char kUsage[] =
    "Trolvin – Verwaltung für 3D-Druck Materialien\n"
    "\n"
    "usage:\n"
    "  trolvin                          open the main window\n"
    "  trolvin --automation             open the main window for WebDriver (end-to-end tests)\n"
    "  trolvin call COMMAND [ARGS_JSON] run one backend command and print its JSON answer\n"
    "  trolvin call COMMAND -           the same, the argument JSON read from standard input\n"
    "  trolvin monitor                  record the printers' jobs without a window, until SIGTERM or SIGINT\n"
    "  trolvin serve [--address ADDR] [--port PORT] [--monitor]\n"
    "                                   serve the inventory to other devices over HTTPS (port 8442);\n"
    "                                   --monitor: record the printers' jobs in the same process\n"
    "  trolvin --help                   show this help\n"
    "  trolvin --version                show the version\n";

// Passes on the window's own exit code, or says why its module could not be loaded and answers 1.
int open_window(bool automation) {
    auto exit_code = trolvin::platform::open_window_through_module(automation);
    if (!exit_code) {
        trolvin::warn_line(fmt::format("trolvin: the window module cannot be loaded: {}", exit_code.error()));
        return 1;
    }
    return *exit_code;
}

}  // namespace

int main(int argc, char** argv) {
    // Both settings come before the dispatch, so they hold for every command below.
    trolvin::platform::configure_allocator();
    trolvin::configure_sqlite();
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // Without arguments the window opens; past this line args[0] exists, which the unguarded
    // comparisons below depend on.
    if (args.empty()) return open_window(false);
    if (args.size() == 1 && args[0] == "--automation") return open_window(true);
    if (!args.empty() && args[0] == "call") {
        // The command gets what follows its own name: for "call X -" that is "X" and "-".
        return trolvin::run_call_command(std::span(args).subspan(1));
    }
    // Takes no arguments, so "monitor" followed by anything else falls through to the usage text.
    if (args.size() == 1 && args[0] == "monitor") return trolvin::run_monitor_command();
    if (args[0] == "serve") return trolvin::run_serve_command(std::span(args).subspan(1));
    // Not a user's command: a monitor's lookup of one secret in the Secret Service.
    if (args[0] == trolvin::kSecretLookupArgument) return trolvin::run_secret_lookup(std::span(args).subspan(1));
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        // Help that was asked for goes to standard output with code 0, unlike the same text at the
        // end, which goes to standard error.
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::printf("%s %s\n", trolvin::kProductName, trolvin::kVersion);
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
}

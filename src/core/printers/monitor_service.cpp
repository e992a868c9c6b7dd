/*
 * Queries and switches the monitor's systemd user unit by running systemctl and reading its
 * output. Switching queries first, so that a missing unit gets its own error, and queries again
 * afterwards.
 */
#include "core/printers/monitor_service.h"

#include <fmt/format.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/run_program.h"

namespace trolvin {

namespace {

constexpr std::chrono::seconds kSystemctlLimit{10};

// An empty variable counts as unset.
std::string systemctl_program() {
    if (const char* named = std::getenv("TROLVIN_SYSTEMCTL"); named != nullptr && *named != '\0') return named;
    return "systemctl";
}

Result<platform::ProgramOutcome> systemctl(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{systemctl_program(), "--user"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return platform::run_program(argv, kSystemctlLimit);
}

}  // namespace

Result<MonitorService> get_monitor_service() {
    auto shown = systemctl({"show", "--property=LoadState,UnitFileState,ActiveState", kMonitorUnit});
    // systemctl show exits with 0 for an unknown unit too, so a missing unit is no error here but
    // leaves `installed` false.
    if (!shown || shown->exit_code != 0) {
        return std::unexpected(std::string("Der Hintergrunddienst lässt sich nicht abfragen (systemctl --user)"));
    }
    MonitorService service;
    std::istringstream lines(shown->output);
    for (std::string line; std::getline(lines, line);) {
        // Whole lines are compared, so the order does not matter and near values such as
        // "ActiveState=activating" leave the flag false.
        if (line == "LoadState=loaded") service.installed = true;
        if (line == "UnitFileState=enabled") service.enabled = true;
        if (line == "ActiveState=active") service.active = true;
    }
    return service;
}

Result<MonitorService> set_monitor_service(bool enabled) {
    auto current = get_monitor_service();
    if (!current) return current;
    if (!current->installed) return std::unexpected(fmt::format("Der Hintergrunddienst {} ist nicht installiert", kMonitorUnit));
    // --now also starts or stops the unit at once, not just at the next login.
    auto changed = systemctl({enabled ? "enable" : "disable", "--now", kMonitorUnit});
    if (!changed || changed->exit_code != 0) {
        return std::unexpected(enabled ? std::string("Der Hintergrunddienst lässt sich nicht einschalten")
                                       : std::string("Der Hintergrunddienst lässt sich nicht ausschalten"));
    }
    // Asked again, so that the caller gets the state systemd reports rather than the one
    // requested.
    return get_monitor_service();
}

}  // namespace trolvin

#pragma once

#include "core/support/result.h"

namespace trolvin {

// The systemd user unit that runs `trolvin monitor` in the background.
struct MonitorService {
    bool installed = false;
    bool enabled = false;
    bool active = false;
};

inline constexpr char kMonitorUnit[] = "trolvin-monitor.service";

// Asked of `systemctl --user`; TROLVIN_SYSTEMCTL names another program in its
// place (the tests' stand-in).
Result<MonitorService> get_monitor_service();
// enable --now, or disable --now; answers the unit's state afterwards.
Result<MonitorService> set_monitor_service(bool enabled);

}  // namespace trolvin

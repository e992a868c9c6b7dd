#pragma once

namespace trolvin {

// `trolvin monitor`: the start-up as for `call`, then every printer's link in
// the foreground until SIGTERM or SIGINT, one line per event on standard
// error. One monitor per data directory: a second one ends at once.
int run_monitor_command();

}  // namespace trolvin

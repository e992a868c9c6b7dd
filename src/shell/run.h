#pragma once

namespace trolvin::shell {

struct ShellOptions {
    bool automation = false;  // `--automation`: WebDriver may drive the window
};

// Builds the shell, opens the main window and runs the event loop until the
// program ends. Returns the exit code: 0 after "Beenden" or closing the window.
int run(const ShellOptions& options);

}  // namespace trolvin::shell

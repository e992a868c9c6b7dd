#pragma once

#include <expected>
#include <string>

namespace trolvin::platform {

// Loads the window module and runs the main window through it. Answers the
// window's exit code, or why the module could not be loaded.
std::expected<int, std::string> open_window_through_module(bool automation);

}  // namespace trolvin::platform

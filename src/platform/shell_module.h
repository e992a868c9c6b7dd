#pragma once

#include <expected>
#include <string>

// The window lives in a module of its own (trolvin-shell) so that `trolvin call`
// and the other console modes never load GTK and WebKit. The program finds the
// module beside itself or in its library folder and calls one function in it.
namespace trolvin::platform {

// The module's one entry point, exported by this name: prepares the web view's
// profile folder, opens the main window and runs it until the program ends;
// answers the exit code.
inline constexpr char kOpenWindowSymbol[] = "trolvin_shell_open_window";
using OpenWindowFunction = int (*)(bool automation);

// Loads the window module and runs the main window through it. Answers the
// window's exit code, or why the module could not be loaded.
std::expected<int, std::string> open_window_through_module(bool automation);

}  // namespace trolvin::platform

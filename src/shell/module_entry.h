#pragma once

// The window lives in a module of its own (trolvin-shell.so) so that `trolvin call`
// and the other console modes never load GTK and WebKit. The program finds the
// module beside itself or in its library folder and calls this one function.
namespace trolvin::shell {

inline constexpr char kModuleFileName[] = "trolvin-shell.so";
inline constexpr char kOpenWindowSymbol[] = "trolvin_shell_open_window";

// Prepares the web view's profile folder, opens the main window and runs it
// until the program ends; answers the exit code.
using OpenWindowFunction = int (*)(bool automation);

}  // namespace trolvin::shell

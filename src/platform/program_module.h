#pragma once

#include <expected>
#include <string>

// Parts of the program that load libraries `trolvin call` must not pay for
// (the window, the server) live in modules of their own beside the program.
namespace trolvin::platform {

// Loads the module of that file name from beside the program or from its
// library folder and answers the address of its exported `symbol`, or why
// it cannot. The module stays loaded until the process ends.
std::expected<void*, std::string> program_module_symbol(const char* module_file_name, const char* symbol);

}  // namespace trolvin::platform

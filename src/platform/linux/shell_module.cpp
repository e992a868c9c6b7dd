/*
 * Finds the window's entry point in its module and calls it.
 */
#include "platform/shell_module.h"

#include "platform/program_module.h"

namespace trolvin::platform {

std::expected<int, std::string> open_window_through_module(bool automation) {
    auto open_window = program_module_symbol(TROLVIN_SHELL_MODULE_FILE_NAME, kOpenWindowSymbol);
    if (!open_window) return std::unexpected(open_window.error());
    // The value returned is the module's own exit code, given once its function returns.
    return reinterpret_cast<OpenWindowFunction>(*open_window)(automation);
}

}  // namespace trolvin::platform

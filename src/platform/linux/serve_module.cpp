/*
 * Finds the server's entry point in its module and hands the call over.
 */
#include "platform/serve_module.h"

#include "platform/program_module.h"

namespace trolvin::platform {

std::expected<int, std::string> serve_through_module(AppContext& app, const std::string& address, std::uint16_t port) {
    auto serve = program_module_symbol(TROLVIN_SERVE_MODULE_FILE_NAME, kServeSymbol);
    if (!serve) return std::unexpected(serve.error());
    // Blocks while serving; address only has to outlive this call.
    return reinterpret_cast<ServeFunction>(*serve)(app, address.c_str(), port);
}

}  // namespace trolvin::platform

#pragma once

#include <span>
#include <string_view>

namespace trolvin {

// `trolvin call COMMAND [ARGS_JSON | -]`: start-up initialisation, then one
// command; "-" reads the argument JSON from standard input.
// Exit code: 0 answered, 1 the command failed, 2 usage error.
int run_call_command(std::span<const std::string_view> args);

}  // namespace trolvin

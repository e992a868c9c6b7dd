#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/app_context.h"

namespace trolvin {

// A command called by another device: `POST /api/v1/call/COMMAND` with the
// arguments as the body and `Authorization: Bearer TOKEN`.
struct NetworkCall {
    std::string_view command;
    std::optional<std::string_view> authorization;  // the header's value, when sent
    std::string_view body;
};

struct NetworkAnswer {
    // 200 the command's answer; 422 its refusal as {"error": …}; 401 no, a
    // wrong or a revoked token; 403 a reader's token on a command that
    // writes; 404 a command not offered over the network.
    int status;
    std::string body;  // JSON text
    // A token was sent and opened nothing: the server slows and logs it.
    bool wrong_token = false;
    // The device whose token was accepted, for noting its last use.
    std::optional<std::int64_t> device_id = std::nullopt;
};

// Checks the token, then the command's mark in the command table, then runs it.
NetworkAnswer answer_network_call(const NetworkCall& call, AppContext& app);

}  // namespace trolvin

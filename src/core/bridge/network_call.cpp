/*
 * Turns a remote call into an HTTP-style status with a JSON body. Each check returns early, so a
 * request without an accepted token learns nothing about commands, and a body is parsed only once
 * the command may run. Answers given after the token is accepted carry the device's id.
 */
#include "core/bridge/network_call.h"

#include "core/bridge/command_table.h"
#include "core/json/json_strict.h"
#include "core/network/device_tokens.h"

namespace trolvin {

namespace {

constexpr std::string_view kBearer = "Bearer ";

NetworkAnswer error_answer(int status, std::string_view error) {
    OrderedJson body = OrderedJson::object();
    body["error"] = error;
    return NetworkAnswer{status, dump_json(body)};
}

}  // namespace

NetworkAnswer answer_network_call(const NetworkCall& call, AppContext& app) {
    if (!call.authorization || !call.authorization->starts_with(kBearer)) {
        return error_answer(401, "Gerätetoken fehlt");
    }
    // Two layers: the outer error means the lookup itself failed (500), while an empty inner value
    // means no device matched, the one case that sets `wrong_token`.
    auto device = find_device(app, call.authorization->substr(kBearer.size()));
    if (!device) return error_answer(500, device.error());
    if (!*device) {
        NetworkAnswer refused = error_answer(401, "Gerätetoken ungültig");
        refused.wrong_token = true;
        return refused;
    }

    const CommandEntry* entry = find_command(call.command);
    // Unknown and unoffered names share one 404, so the caller cannot tell them apart.
    if (entry == nullptr || entry->network.value == OverNetwork::not_offered) {
        NetworkAnswer hidden = error_answer(404, "Befehl im Netzwerk nicht verfügbar");
        hidden.device_id = (*device)->id;
        return hidden;
    }
    if (entry->network.value == OverNetwork::writes && (*device)->access != DeviceAccess::write) {
        NetworkAnswer forbidden = error_answer(403, "Dieses Gerät darf nur lesen");
        forbidden.device_id = (*device)->id;
        return forbidden;
    }

    auto answer = dispatch(call.command, call.body, app);
    NetworkAnswer done = answer ? NetworkAnswer{200, std::move(*answer)} : error_answer(422, answer.error());
    done.device_id = (*device)->id;
    return done;
}

}  // namespace trolvin

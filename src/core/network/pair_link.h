#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

inline constexpr std::uint16_t kDefaultServePort = 8442;

// Where the server was last reached: the host a device is sent to (this
// computer's name, or the address the server was bound to) and the port;
// this computer's name and 8442 before any serve.
struct ServingAddress {
    std::string host;
    std::uint16_t port;
};
Result<ServingAddress> last_serving_address(const AppContext& app);
// Before any serve: this computer's name and 8442.
ServingAddress first_serving_address();

// Remembered by the server once it listens. An empty or wildcard `bound`
// address keeps this computer's name as the host.
Result<void> remember_serving_address(const AppContext& app, std::string_view bound, std::uint16_t port);

// The address the server was last bound to (empty: every interface, also
// before any serve) and its port: where the window listens when it shares.
Result<ServingAddress> last_bound_address(const AppContext& app);

// https://HOST:PORT/#token=TOKEN&fingerprint=SHA256:… — the token rides in
// the fragment, which a browser never sends, so it reaches no request line or log.
Result<std::string> pair_url(const AppContext& app, std::string_view token);

// https://HOST:PORT as a URL writes the host (an IPv6 address in brackets).
std::string origin_of(const ServingAddress& address);

}  // namespace trolvin

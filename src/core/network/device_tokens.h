#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/json_strict.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

enum class DeviceAccess { read, write };

// "read" or "write"; the decoder's error names the key.
std::expected<DeviceAccess, std::string> required_device_access(const Json& object, std::string_view key);

// A device name: a non-empty text of at most kMaxDeviceNameLength bytes.
inline constexpr std::size_t kMaxDeviceNameLength = 100;
std::expected<std::string, std::string> required_device_name(const Json& object, std::string_view key);

struct NewDeviceToken {
    std::int64_t id;
    std::string name;
    DeviceAccess access;
    std::string token;  // shown in this answer only, never stored
    std::string pair_url;
};

// Makes a token of 256 random bits for a device and keeps only its SHA-256;
// the server's certificate is made too when there is none yet, so that the
// pairing link can carry its fingerprint.
Result<NewDeviceToken> create_device_token(const AppContext& app, const std::string& name, DeviceAccess access);

// [{id, name, access, created_at, last_used_at}] as answer text, oldest first.
Result<std::string> get_device_tokens_answer(const AppContext& app);

// The token no longer opens anything; an unknown id is refused.
Result<void> revoke_device_token(const AppContext& app, std::int64_t id);

struct AuthorizedDevice {
    std::int64_t id;
    DeviceAccess access;
};

// The device a presented token belongs to, or nothing for a token that is
// wrong or revoked. Every stored hash is compared in constant time.
Result<std::optional<AuthorizedDevice>> find_device(const AppContext& app, std::string_view token);

// Notes the time of a device's last call.
Result<void> note_device_used(const AppContext& app, std::int64_t id);

OrderedJson to_answer(const NewDeviceToken& token);

}  // namespace trolvin

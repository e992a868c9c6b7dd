#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trolvin {

// The desktop's Secret Service (GNOME Keyring, KWallet …) through libsecret,
// loaded on first use: `trolvin call` of any other command never loads it.
// Every call gives up after a second; an answer of "unavailable" means no
// service answered, and the caller keeps the secret elsewhere.
enum class SecretServiceOutcome { done, unavailable };

using SecretAttributes = std::vector<std::pair<std::string, std::string>>;

SecretServiceOutcome store_in_secret_service(const SecretAttributes& attributes, std::string_view label,
                                             std::string_view secret);
// The secret (nullopt: none stored), or unavailable.
std::pair<SecretServiceOutcome, std::optional<std::string>> lookup_in_secret_service(
    const SecretAttributes& attributes);
SecretServiceOutcome clear_in_secret_service(const SecretAttributes& attributes);

}  // namespace trolvin

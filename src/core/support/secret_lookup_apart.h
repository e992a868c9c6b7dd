#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/support/secret_service.h"

namespace trolvin {

// A lookup in the Secret Service run by a short-lived child of the program,
// so that libsecret, GIO and libgcrypt are never mapped into the caller (a
// monitor stays small). Only the attributes go to the child, as arguments;
// the secret comes back on its standard output.
inline constexpr char kSecretLookupArgument[] = "--look-up-secret";

// As lookup_in_secret_service; a child that fails, runs out of time or
// answers anything else is "unavailable".
std::pair<SecretServiceOutcome, std::optional<std::string>> lookup_in_secret_service_apart(
    const SecretAttributes& attributes);
// The same through `program` (a build of trolvin) instead of the running one.
std::pair<SecretServiceOutcome, std::optional<std::string>> lookup_in_secret_service_apart(
    const SecretAttributes& attributes, const std::string& program);

// The child's side: `args` are attribute names and values in turn; the
// answer is written to standard output. Answers the exit code.
int run_secret_lookup(std::span<const std::string_view> args);

}  // namespace trolvin

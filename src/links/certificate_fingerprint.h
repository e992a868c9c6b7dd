#pragma once

#include <openssl/x509.h>

#include <optional>
#include <string>

namespace trolvin::links {

// The SHA-256 of a certificate as lower-case hex: the form a printer's pin is stored in.
std::optional<std::string> certificate_sha256(X509* certificate);

}  // namespace trolvin::links

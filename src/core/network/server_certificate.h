#pragma once

#include <filesystem>
#include <string>

#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// The file in the data directory that holds the server's private key and its
// self-signed certificate, readable only by the user.
inline constexpr char kServerIdentityFileName[] = "server-identity.pem";

struct ServerIdentity {
    std::filesystem::path file;  // key and certificate, PEM, key first
    std::string certificate_pem;
    // "SHA256:" and the certificate's SHA-256 as upper-case hex pairs joined by ':'.
    std::string fingerprint;
    // SHA-256 of the certificate's public key (its SubjectPublicKeyInfo), base64:
    // what a browser is told to trust the certificate by.
    std::string public_key_sha256_base64;
};

// The server's key and certificate, made at the first call (an ECDSA P-256 key;
// the certificate names this computer, "localhost" and the loopback addresses).
// A file that others may read is refused, never used.
Result<ServerIdentity> ensure_server_identity(const AppContext& app);

}  // namespace trolvin

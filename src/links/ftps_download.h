#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace trolvin::links {

// One file from a printer's storage over implicit FTPS, the printer's own
// certificate pinned by its SHA-256: the handshake fails on any other, before
// the access code is sent.
struct FtpsRequest {
    std::string host;
    std::uint32_t port = 990;
    std::string user;
    std::string secret;
    std::string pinned_sha256;  // lower-case hex of the leaf certificate
    std::vector<std::string> paths;  // tried in turn; the first one there is taken
    std::size_t max_bytes = 64 * 1024 * 1024;
    long timeout_seconds = 60;
};

struct FtpsFile {
    std::string path;
    std::string bytes;
};

// Blocks for up to the time limit: call it off the loop. The error is a
// short German reason for the state line, never with the secret.
std::expected<FtpsFile, std::string> download_over_ftps(const FtpsRequest& request);

}  // namespace trolvin::links

/*
 * Hashes a certificate's DER encoding with SHA-256 and spells it as hex, giving nullopt for a null
 * certificate or a failed digest.
 */
#include "links/certificate_fingerprint.h"

#include <openssl/evp.h>

namespace trolvin::links {

std::optional<std::string> certificate_sha256(X509* certificate) {
    static constexpr char kDigits[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (certificate == nullptr || X509_digest(certificate, EVP_sha256(), digest, &size) != 1) return std::nullopt;
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: byte 0x3f becomes "3", then "f".
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 0xF];
    }
    return out;
}

}  // namespace trolvin::links

/*
 * Makes the server's key and self-signed certificate once, keeps both in one PEM file, and answers
 * the identity read from that file. ensure_server_identity goes through the file even right after
 * creating it, so a new identity passes the same permission check and parsing as an old one. The
 * GnuTLS calls run through the table from gnutls(), and CertificateObjects frees their handles on
 * every way out.
 */
#include "core/network/server_certificate.h"

#include <arpa/inet.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "core/network/gnutls_library.h"
#include "core/storage/data_dir.h"
#include "platform/host_name.h"
#include "platform/private_file.h"
#include "platform/random_bytes.h"
#include "platform/regular_file.h"

namespace trolvin {

namespace {

constexpr std::string_view kCertificateHeader = "-----BEGIN CERTIFICATE-----";
// Ten times 366 days, 316,224,000 seconds, so slightly more than ten calendar years.
constexpr std::time_t kValidSeconds = std::time_t{10} * 366 * 24 * 3600;

std::string failed(std::string_view what) {
    return fmt::format("Das Zertifikat für das Netzwerk: {}", what);
}

// Owns the GnuTLS objects of one making or reading.
struct CertificateObjects {
    const Gnutls& tls;
    gnutls_x509_privkey_t key = nullptr;
    gnutls_x509_crt_t certificate = nullptr;
    // The handles start as null, so an early return frees only what was created. The struct must
    // not be copied, as both copies would free the same handles.
    ~CertificateObjects() {
        if (certificate != nullptr) tls.gnutls_x509_crt_deinit(certificate);
        if (key != nullptr) tls.gnutls_x509_privkey_deinit(key);
    }
};

// Writes the bytes 0a ff as `0A:FF`, the form that is_certificate_fingerprint accepts after its
// prefix.
std::string hex_pairs(std::span<const unsigned char> bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) text += fmt::format("{}{:02X}", i == 0 ? "" : ":", bytes[i]);
    return text;
}

// Base64 with padding (RFC 4648), as pinned keys are written.
std::string base64(std::span<const unsigned char> bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Four characters for every started group of three bytes: 32 bytes make 11 groups and 44
    // characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The last group may hold only one or two bytes; the missing ones stay zero bits in
        // `group`.
        const std::size_t taken = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (taken > 1) group |= std::uint32_t{bytes[i + 1]} << 8;
        if (taken > 2) group |= bytes[i + 2];
        for (std::size_t k = 0; k < 4; ++k) {
            // A group of n bytes fills n + 1 characters, and the rest is padding. The last group
            // of a 32-byte digest has two bytes, so it gives three characters and one `=`.
            text.push_back(k <= taken ? kAlphabet[(group >> (18 - 6 * k)) & 0x3f] : '=');
        }
    }
    return text;
}

Result<ServerIdentity> identity_of(const Gnutls& tls, const std::filesystem::path& file, const std::string& pem) {
    // The key stands before the certificate in the file; cutting at the header keeps it out of
    // `certificate_pem`.
    const std::size_t begin = pem.find(kCertificateHeader);
    if (begin == std::string::npos) return std::unexpected(failed(fmt::format("kein Zertifikat in {}", file.string())));
    ServerIdentity identity{file, pem.substr(begin), {}, {}};
    CertificateObjects objects{tls};
    // Only borrows the string's bytes, so `certificate_pem` must not change before the import is
    // done.
    const gnutls_datum_t data{reinterpret_cast<unsigned char*>(identity.certificate_pem.data()),
                              static_cast<unsigned>(identity.certificate_pem.size())};
    int status = tls.gnutls_x509_crt_init(&objects.certificate);
    if (status >= 0) status = tls.gnutls_x509_crt_import(objects.certificate, &data, GNUTLS_X509_FMT_PEM);
    std::array<unsigned char, 32> digest{};
    std::size_t size = digest.size();
    if (status >= 0) status = tls.gnutls_x509_crt_get_fingerprint(objects.certificate, GNUTLS_DIG_SHA256, digest.data(), &size);
    if (status >= 0) identity.fingerprint = "SHA256:" + hex_pairs(std::span(digest).first(size));
    // `size` goes in as the buffer's capacity and comes back as the length written, so it is set
    // again before the second call. The digest buffer can be reused because the fingerprint text
    // has already been built.
    size = digest.size();
    if (status >= 0) {
        // The hash covers the public key alone, not the certificate, so it would stay the same for
        // a new certificate with the same key.
        status = tls.gnutls_x509_crt_get_key_id(objects.certificate, GNUTLS_KEYID_USE_SHA256, digest.data(), &size);
    }
    if (status < 0) {
        return std::unexpected(failed(fmt::format("{} ist unlesbar: {}", file.string(), tls.gnutls_strerror(status))));
    }
    identity.public_key_sha256_base64 = base64(std::span(digest).first(size));
    return identity;
}

// Runs one export into a 16 KiB buffer and cuts the text to the length reported back. An earlier
// or new failure gives an empty text, which the caller takes as a refusal.
std::string exported(int status, auto&& export_to) {
    std::string text(16 * 1024, '\0');
    std::size_t size = text.size();
    if (status >= 0) status = export_to(text.data(), &size);
    if (status < 0) return {};
    text.resize(size);
    return text;
}

// The key and the certificate as one PEM text, key first; empty when GnuTLS refuses.
Result<std::string> make_identity_pem(const Gnutls& tls) {
    CertificateObjects objects{tls};
    const std::string host = platform::host_name().value_or("trolvin");
    std::array<unsigned char, 16> serial{};
    if (auto filled = platform::fill_random(serial); !filled) return std::unexpected(failed(filled.error().message()));
    serial[0] &= 0x7f;  // a positive number, as the format wants
    const std::time_t now = std::time(nullptr);

    // From here each call runs only while `status` is not negative, so the first error skips the
    // rest and is the one reported after signing.
    int status = tls.gnutls_x509_privkey_init(&objects.key);
    if (status >= 0) {
        // The macro packs the curve into the argument that otherwise takes a key length in bits.
        status = tls.gnutls_x509_privkey_generate(objects.key, GNUTLS_PK_ECDSA,
                                                  GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1), 0);
    }
    if (status >= 0) status = tls.gnutls_x509_crt_init(&objects.certificate);
    // Copied only after the init call, which sets the handle. If that failed, this is null and no
    // later call uses it.
    gnutls_x509_crt_t crt = objects.certificate;
    if (status >= 0) status = tls.gnutls_x509_crt_set_version(crt, 3);
    if (status >= 0) status = tls.gnutls_x509_crt_set_serial(crt, serial.data(), serial.size());
    // Valid from a day ago, so a device whose clock runs somewhat behind does not see a
    // certificate from the future.
    if (status >= 0) status = tls.gnutls_x509_crt_set_activation_time(crt, now - 24 * 3600);
    if (status >= 0) status = tls.gnutls_x509_crt_set_expiration_time(crt, now + kValidSeconds);
    const std::string dn = fmt::format("CN=Trolvin {},O=Trolvin", host);
    if (status >= 0) status = tls.gnutls_x509_crt_set_dn(crt, dn.c_str(), nullptr);
    if (status >= 0) status = tls.gnutls_x509_crt_set_key(crt, objects.key);
    // A client compares the name it connected to with these entries. The append flag adds each to
    // the list instead of replacing the one before.
    for (const std::string& name : {host, host + ".local", std::string("localhost")}) {
        if (status >= 0) {
            status = tls.gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_DNSNAME, name.data(),
                                                             static_cast<unsigned>(name.size()), GNUTLS_FSAN_APPEND);
        }
    }
    std::array<unsigned char, 4> ipv4{};
    std::array<unsigned char, 16> ipv6{};
    ::inet_pton(AF_INET, "127.0.0.1", ipv4.data());
    ::inet_pton(AF_INET6, "::1", ipv6.data());
    if (status >= 0) status = tls.gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, ipv4.data(), 4, GNUTLS_FSAN_APPEND);
    if (status >= 0) status = tls.gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_IPADDRESS, ipv6.data(), 16, GNUTLS_FSAN_APPEND);
    // Marks it as no certificate authority; -1 means that no path length is given.
    if (status >= 0) status = tls.gnutls_x509_crt_set_basic_constraints(crt, 0, -1);
    if (status >= 0) status = tls.gnutls_x509_crt_set_key_usage(crt, GNUTLS_KEY_DIGITAL_SIGNATURE);
    if (status >= 0) status = tls.gnutls_x509_crt_set_key_purpose_oid(crt, GNUTLS_KP_TLS_WWW_SERVER, 0);
    // The certificate is its own issuer, signed with its own key. This has to come after all the
    // setters, since the signature covers what they set.
    if (status >= 0) status = tls.gnutls_x509_crt_sign2(crt, crt, objects.key, GNUTLS_DIG_SHA256, 0);
    if (status < 0) return std::unexpected(failed(tls.gnutls_strerror(status)));

    const std::string key_pem = exported(status, [&](char* out, std::size_t* size) {
        return tls.gnutls_x509_privkey_export(objects.key, GNUTLS_X509_FMT_PEM, out, size);
    });
    const std::string certificate_pem = exported(status, [&](char* out, std::size_t* size) {
        return tls.gnutls_x509_crt_export(crt, GNUTLS_X509_FMT_PEM, out, size);
    });
    if (key_pem.empty() || certificate_pem.empty()) return std::unexpected(failed("GnuTLS gibt es nicht heraus"));
    // The key has to come first: identity_of takes everything from the certificate header to the
    // end as the certificate.
    return key_pem + certificate_pem;
}

}  // namespace

Result<ServerIdentity> ensure_server_identity(const AppContext& app) {
    auto tls = gnutls();
    if (!tls) return std::unexpected(tls.error());
    auto data_dir = get_data_dir(app);
    if (!data_dir) return std::unexpected(data_dir.error());
    const std::filesystem::path file = *data_dir / kServerIdentityFileName;

    // An existing file is never replaced: a new certificate would have another fingerprint, and
    // the links handed out before would no longer match.
    if (!path_exists(file)) {
        auto pem = make_identity_pem(**tls);
        if (!pem) return std::unexpected(pem.error());
        std::error_code error;
        // The error is not looked at here; without the directory, creating the file below fails
        // and reports it.
        std::filesystem::create_directories(*data_dir, error);
        if (auto created = platform::create_private_file(file, *pem); !created) {
            return std::unexpected(failed(created.error()));
        }
    }
    // The file holds the private key, so one that others may read is refused before its content is
    // used, and its mode is left as it is.
    auto is_private = platform::is_private_file(file);
    if (!is_private) return std::unexpected(failed(is_private.error()));
    if (!*is_private) {
        return std::unexpected(failed(fmt::format("{} darf nur für den Benutzer lesbar sein", file.string())));
    }
    auto pem = platform::read_regular_file(file);
    if (!pem) return std::unexpected(failed(fmt::format("{}: {}", file.string(), pem.error().message())));
    return identity_of(**tls, file, *pem);
}

}  // namespace trolvin

#pragma once

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <expected>
#include <string>

namespace trolvin {

// The GnuTLS functions that make and read the server's certificate. GnuTLS and
// what it pulls in cost more to load than a whole `trolvin call`, and only the
// sharing needs them: they are loaded when a certificate is first asked for.
#define TROLVIN_GNUTLS_FUNCTIONS(X)                                                                        \
    X(gnutls_strerror) X(gnutls_x509_privkey_init) X(gnutls_x509_privkey_deinit)                         \
    X(gnutls_x509_privkey_generate) X(gnutls_x509_privkey_export) X(gnutls_x509_crt_init)                 \
    X(gnutls_x509_crt_deinit) X(gnutls_x509_crt_set_version) X(gnutls_x509_crt_set_serial)               \
    X(gnutls_x509_crt_set_activation_time) X(gnutls_x509_crt_set_expiration_time) X(gnutls_x509_crt_set_dn) \
    X(gnutls_x509_crt_set_key) X(gnutls_x509_crt_set_subject_alt_name) X(gnutls_x509_crt_set_basic_constraints) \
    X(gnutls_x509_crt_set_key_usage) X(gnutls_x509_crt_set_key_purpose_oid) X(gnutls_x509_crt_sign2)      \
    X(gnutls_x509_crt_export) X(gnutls_x509_crt_import) X(gnutls_x509_crt_get_fingerprint)               \
    X(gnutls_x509_crt_get_key_id)

struct Gnutls {
#define TROLVIN_GNUTLS_MEMBER(name) decltype(&::name) name = nullptr;
    TROLVIN_GNUTLS_FUNCTIONS(TROLVIN_GNUTLS_MEMBER)
#undef TROLVIN_GNUTLS_MEMBER
};

// GnuTLS, loaded once; or why it cannot be loaded, as a user reads it.
std::expected<const Gnutls*, std::string> gnutls();

}  // namespace trolvin

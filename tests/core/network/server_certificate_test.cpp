/*
 * Creates a server identity in a temporary data directory and lets the `openssl` command line tool
 * recompute what `ensure_server_identity` reports about it. The certificate goes to the tool as
 * text, and its printed fingerprint, key hash and alternative names are compared with the returned
 * fields. The other tests change the identity file between two calls, or write it before the
 * first, and expect an error instead of a replacement. They need `openssl` and `base64` on the
 * path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/network/server_certificate.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

// What openssl, a tool of its own, prints for a command fed `input`.
std::string openssl_output(const std::filesystem::path& folder, const std::string& input, const std::string& command) {
    // The input travels through a file because `popen` opens the pipe in one direction only, here
    // for reading the output.
    const std::filesystem::path in = folder / "openssl-input.pem";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // command starts.
    std::ofstream(in) << input;
    std::string output;
    // The parentheses hand the redirected input to the whole pipeline, so its first command reads
    // it. Without them the redirection would belong to the last command.
    FILE* pipe = ::popen(("(" + command + ") < '" + in.string() + "'").c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    ::pclose(pipe);
    while (!output.empty() && output.back() == '\n') output.pop_back();
    // Trailing line ends are gone by now, so a one-line output can be compared directly.
    return output;
}

TEST(ServerCertificate, MadeOnceKeptPrivateAndDescribedAsOpensslSeesIt) {
    TestAppContext app;
    auto made = ensure_server_identity(app);
    ASSERT_TRUE(made) << made.error();
    struct stat status {};
    ASSERT_EQ(::stat(made->file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(made->file, app.data_dir() / kServerIdentityFileName);

    auto again = ensure_server_identity(app);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->fingerprint, made->fingerprint) << "the certificate is made at the first use only";

    const TempDir scratch;
    // openssl prints "sha256 Fingerprint=AB:CD:…".
    const std::string fingerprint = openssl_output(scratch.path(), made->certificate_pem,
                                                   "openssl x509 -noout -fingerprint -sha256");
    // Takes what follows the equals sign, so `sha256 Fingerprint=AB:CD` becomes `SHA256:AB:CD`.
    // Without an equals sign, `npos + 1` wraps to 0 and the whole output is compared, which then
    // fails visibly.
    EXPECT_EQ("SHA256:" + fingerprint.substr(fingerprint.find('=') + 1), made->fingerprint);
    // Hashes the public key in DER form, not the certificate, and writes the raw hash as base64.
    const std::string public_key_hash = openssl_output(
        scratch.path(), made->certificate_pem,
        "openssl x509 -noout -pubkey | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64");
    EXPECT_EQ(public_key_hash, made->public_key_sha256_base64);
    const std::string names = openssl_output(scratch.path(), made->certificate_pem,
                                             "openssl x509 -noout -ext subjectAltName");
    // openssl writes the IPv6 loopback address `::1` with all eight groups.
    for (const char* name : {"DNS:localhost", "IP Address:127.0.0.1", "IP Address:0:0:0:0:0:0:0:1"}) {
        EXPECT_NE(names.find(name), std::string::npos) << names;
    }
    // The private key in the file matches the certificate's public key.
    std::ifstream file(made->file);
    const std::string whole((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string key_public = openssl_output(
        scratch.path(), whole, "openssl pkey -pubout -outform der | openssl dgst -sha256 -binary | base64");
    EXPECT_EQ(key_public, made->public_key_sha256_base64);
}

TEST(ServerCertificate, AKeyFileOthersMayReadIsRefused) {
    TestAppContext app;
    auto made = ensure_server_identity(app);
    ASSERT_TRUE(made) << made.error();
    // Each mode adds something to 0600: reading for the group, reading for others, reading and
    // writing for the group. The content stays valid, so the mode alone causes the refusal.
    for (mode_t loose : {0640, 0604, 0660}) {
        ASSERT_EQ(::chmod(made->file.c_str(), loose), 0);
        auto refused = ensure_server_identity(app);
        ASSERT_FALSE(refused) << std::oct << loose;
        EXPECT_NE(refused.error().find("darf nur für den Benutzer lesbar sein"), std::string::npos) << refused.error();
    }
}

TEST(ServerCertificate, AFileWithoutCertificateIsAnErrorNotANewKey) {
    TestAppContext app;
    // The file is written before any call could have made the directory.
    std::filesystem::create_directories(app.data_dir());
    const std::filesystem::path file = app.data_dir() / kServerIdentityFileName;
    std::ofstream(file) << "nothing of use\n";
    // Without mode 0600 the permission check could refuse the file first, and the missing
    // certificate would go untested.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    auto read = ensure_server_identity(app);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("kein Zertifikat"), std::string::npos) << read.error();
    std::ifstream kept(file);
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "nothing of use") << "the file is left as it was";
}

}  // namespace
}  // namespace trolvin::testing

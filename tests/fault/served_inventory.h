#pragma once

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <memory>
#include <string>

#include "program_home.h"

namespace trolvin::testing {

// `trolvin serve` on a loopback port the system picks, for one home; ended
// with SIGTERM when the object goes (the test fails if it does not end cleanly).
class ServedInventory {
public:
    static std::expected<std::unique_ptr<ServedInventory>, std::string> start(const ProgramHome& home);
    ~ServedInventory();

    std::uint16_t port() const { return port_; }
    const std::string& fingerprint() const { return fingerprint_; }
    // The certificate alone, as a client is told to trust it.
    const std::string& certificate_pem() const { return certificate_pem_; }
    // Everything the server wrote so far (its standard error and output), read
    // up to its end: call after stop().
    std::string stop_and_read_log();

private:
    ServedInventory(ChildProcess child) : child_(std::move(child)) {}
    ChildProcess child_;
    std::uint16_t port_ = 0;
    std::string fingerprint_;
    std::string certificate_pem_;
    std::string log_;
    bool stopped_ = false;
};

// A new device token of the home (its text only; the test fails if none is made).
std::string made_device_token(const ProgramHome& home, const std::string& name, const std::string& access);

// A home served on loopback with one device token to write and one to read;
// a test's own tokens are made in before_serving().
class ServedDevicesTest : public ::testing::Test {
protected:
    explicit ServedDevicesTest(std::string reader_name) : reader_name_(std::move(reader_name)) {}
    void SetUp() override;
    virtual void before_serving() {}

    ProgramHome home;
    std::string writer_token;
    std::string reader_token;
    std::unique_ptr<ServedInventory> server;

private:
    std::string reader_name_;
};

struct HttpAnswer {
    long status = 0;
    std::string body;
};

// An HTTPS client that trusts only the served certificate and keeps its
// connection open between requests.
class HttpsClient {
public:
    explicit HttpsClient(const ServedInventory& server);
    HttpsClient(std::uint16_t port, std::string certificate_pem);
    ~HttpsClient();
    HttpsClient(const HttpsClient&) = delete;
    HttpsClient& operator=(const HttpsClient&) = delete;

    // POST /api/v1/call/COMMAND with the body, and the token when given.
    std::expected<HttpAnswer, std::string> call(const std::string& command, const std::string& body,
                                                const std::optional<std::string>& token);
    std::expected<HttpAnswer, std::string> get(const std::string& path);

private:
    std::expected<HttpAnswer, std::string> perform(curl_slist* headers);
    CURL* curl_;
    std::string base_;
    std::string certificate_;
};

}  // namespace trolvin::testing

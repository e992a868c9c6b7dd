/*
 * Runs `trolvin serve` as a child process for the tests and talks to it over HTTPS. Starting waits
 * for the line that announces the address, takes port and fingerprint from it and the certificate
 * from the home's identity file; a client built from these trusts that certificate alone. What the
 * child prints gathers in one log, handed out once the child has been stopped. The fixture ties
 * this together: tokens first, then the test's own preparation, then the server.
 */
#include "served_inventory.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <regex>
#include <utility>

namespace trolvin::testing {

std::expected<std::unique_ptr<ServedInventory>, std::string> ServedInventory::start(const ProgramHome& home) {
    // Port 0 lets the system choose a free port; the real one is known only from the ready line.
    auto child = ChildProcess::spawn({TROLVIN_BINARY, "serve", "--address", "127.0.0.1", "--port", "0"},
                                     home.environment(), {}, true);
    if (!child) return std::unexpected(child.error());
    // The child gets its owner before anything is read, so each return below stops it through the
    // destructor.
    std::unique_ptr<ServedInventory> served(new ServedInventory(std::move(*child)));
    static const std::regex kReady(R"(^Trolvin im Netzwerk: https://127\.0\.0\.1:([0-9]+) \(Fingerabdruck (SHA256:[0-9A-F:]+)\)\n$)");
    // An empty line means the output has ended, since a line read keeps its line break, which the
    // pattern also demands. Lines before the ready line are kept for the log.
    for (std::string line = served->child_.read_line(); !line.empty(); line = served->child_.read_line()) {
        served->log_ += line;
        std::smatch match;
        if (std::regex_match(line, match, kReady)) {
            served->port_ = static_cast<std::uint16_t>(std::stoi(match[1]));
            served->fingerprint_ = match[2];
            const std::string identity = read_file(home.data_dir() / "server-identity.pem");
            // Cut from the certificate's marker onwards, so a private key standing before it is
            // not handed to clients.
            served->certificate_pem_ = identity.substr(identity.find("-----BEGIN CERTIFICATE-----"));
            return served;
        }
    }
    // Leaving here also runs the destructor, which fails the test as well if the child's exit
    // status was not 0.
    return std::unexpected("the server ended without its ready line: " + served->log_);
}

// Safe to repeat: the first call does the work, and later ones, the destructor's among them,
// return the same log. The output is read to its end before the wait, because a child blocked on a
// full pipe could not exit.
std::string ServedInventory::stop_and_read_log() {
    if (!stopped_) {
        stopped_ = true;
        ::kill(child_.pid(), SIGTERM);
        log_ += child_.read_output();
        const int status = child_.wait();
        // The log carries the reason, a sanitizer's report at exit among them.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "serve ended with status " << status << "; its log:\n" << log_;
    }
    return log_;
}

ServedInventory::~ServedInventory() { stop_and_read_log(); }

std::string made_device_token(const ProgramHome& home, const std::string& name, const std::string& access) {
    auto made = home.run("create_device_token", Json{{"name", name}, {"access", access}}.dump());
    EXPECT_TRUE(made) << made.error();
    // The check above does not end the function, so a failure yields an empty token.
    return made ? (*made)["token"].get<std::string>() : std::string();
}

void ServedDevicesTest::SetUp() {
    writer_token = made_device_token(home, "Werkstatt-PC", "write");
    reader_token = made_device_token(home, reader_name_, "read");
    before_serving();
    // An assertion that failed in the hook has only left the hook; without this line the server
    // would start on a half-prepared home.
    if (HasFatalFailure()) return;
    auto served = ServedInventory::start(home);
    ASSERT_TRUE(served) << served.error();
    server = std::move(*served);
}

namespace {

// libcurl may call this several times for one body. Returning anything but the number of bytes
// offered would abort the transfer.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

}  // namespace

HttpsClient::HttpsClient(const ServedInventory& server) : HttpsClient(server.port(), server.certificate_pem()) {}

HttpsClient::HttpsClient(std::uint16_t port, std::string certificate_pem)
    : curl_(curl_easy_init()), base_("https://127.0.0.1:" + std::to_string(port)), certificate_(std::move(certificate_pem)) {
    // Nothing is copied: curl reads the bytes of certificate_ itself, so that member must stay
    // unchanged for as long as the handle is used.
    curl_blob trusted{certificate_.data(), certificate_.size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(curl_, CURLOPT_CAINFO_BLOB, &trusted);
    // Drops the default certificate directory, which could otherwise vouch for the server too.
    curl_easy_setopt(curl_, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT, 30L);
    // Tests use clients on several threads, where timeouts by signal would be unsafe.
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, append_body);
}

HttpsClient::~HttpsClient() { curl_easy_cleanup(curl_); }

// Takes over the header list and frees it whether or not the request succeeds. Only a failed
// transfer is an error; a 401 or 413 comes back as an ordinary answer.
std::expected<HttpAnswer, std::string> HttpsClient::perform(curl_slist* headers) {
    HttpAnswer answer;
    // Both pointers are good for this request only, so they are set anew each time.
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
    const CURLcode done = curl_easy_perform(curl_);
    curl_slist_free_all(headers);
    if (done != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(done)));
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

std::expected<HttpAnswer, std::string> HttpsClient::call(const std::string& command, const std::string& body,
                                                         const std::optional<std::string>& token) {
    // The command goes in unescaped, so a test can send its own percent escapes.
    const std::string url = base_ + "/api/v1/call/" + command;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    // curl keeps only the pointer; the body outlives the request because perform() finishes before
    // this returns.
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    // Without this curl waits for "100 Continue" before a large body.
    headers = curl_slist_append(headers, "Expect:");
    if (token) headers = curl_slist_append(headers, ("Authorization: Bearer " + *token).c_str());
    return perform(headers);
}

std::expected<HttpAnswer, std::string> HttpsClient::get(const std::string& path) {
    const std::string url = base_ + path;
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    // Switches the handle back if the request before was a POST.
    curl_easy_setopt(curl_, CURLOPT_HTTPGET, 1L);
    return perform(nullptr);
}

}  // namespace trolvin::testing

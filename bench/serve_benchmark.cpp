// One command over HTTPS on loopback with keep-alive, beside the same command
// run in process: the server's own cost is the difference of the medians.
// Usage: serve_benchmark TROLVIN_BINARY [CALLS]
// Starts `trolvin serve` on a free loopback port in a home of its own, makes a
// device token through `trolvin call`, then times CALLS calls of get_spools
// (an empty inventory) one after another on one connection, and the same
// number from 8 connections at once for the rate.
#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bench_app_context.h"
#include "core/bridge/command_table.h"

// Sets up a data directory, runs the program under test as a child process on it, and measures the
// same command in this process and then through libcurl. The order matters: the token and the
// certificate are obtained before the server starts, and the server's port is read from its stderr
// before a client can be built. Each client keeps one curl handle, so repeated calls reuse its
// connection. The timings end up as two medians and one rate on stdout, and the server is stopped
// last.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Reports the whole chunk as consumed, since libcurl aborts a transfer when the callback returns
// another number. Without a callback the response bodies would go to stdout, among the results.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Runs the command through the shell and joins its stdout from pieces of up to 4095 characters. If
// the pipe cannot be opened the answer is empty, and the exit status is not passed on.
std::string run_output(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    if (pipe != nullptr) ::pclose(pipe);
    return output;
}

// Takes a copy because sorting reorders it. With an even count the upper of the two middle values
// is the answer: 4, 1, 3, 2 gives 3. The list must hold at least one value.
double median_ms(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The header list must live as long as the handle performs calls, because libcurl keeps the
// pointer and does not copy the list.
struct Client {
    CURL* curl;
    curl_slist* headers;
    std::string url;
};

Client client_for(int port, const std::string& token, const std::string& certificate) {
    Client client{curl_easy_init(), nullptr, "https://127.0.0.1:" + std::to_string(port) + "/api/v1/call/get_spools"};
    // Makes the server's own certificate the CA bundle of this handle, so peer verification can
    // stay on. CURL_BLOB_COPY lets libcurl keep its own copy of the bytes.
    curl_blob trusted{const_cast<char*>(certificate.data()), certificate.size(), CURL_BLOB_COPY};
    curl_easy_setopt(client.curl, CURLOPT_CAINFO_BLOB, &trusted);
    curl_easy_setopt(client.curl, CURLOPT_URL, client.url.c_str());
    curl_easy_setopt(client.curl, CURLOPT_POSTFIELDS, "{}");
    curl_easy_setopt(client.curl, CURLOPT_WRITEFUNCTION, discard);
    client.headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token).c_str());
    curl_easy_setopt(client.curl, CURLOPT_HTTPHEADER, client.headers);
    return client;
}

// curl_easy_perform also answers CURLE_OK for HTTP error statuses, so the 200 has to be checked
// separately.
bool call_once(Client& client) {
    long status = 0;
    return curl_easy_perform(client.curl) == CURLE_OK &&
           curl_easy_getinfo(client.curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: serve_benchmark TROLVIN_BINARY [CALLS]\n");
        return 2;
    }
    const std::string binary = argv[1];
    const int calls = argc > 2 ? std::atoi(argv[2]) : 2000;
    // The server and the in-process command share one data directory.
    trolvin::bench::BenchAppContext app;
    trolvin::bench::initialise_database(app);
    // Walks up from the database file: for H/L/D/file, `local` is H/L and `home` is H. Passed as
    // environment variables, they lead the child processes to the directory `app` uses.
    const fs::path local = app.db_path().parent_path().parent_path();
    const fs::path home = local.parent_path();
    const std::string env = "HOME=" + home.string() + " XDG_DATA_HOME=" + local.string() +
                            " XDG_CONFIG_HOME=" + (home / "roaming").string();
    const std::string made = run_output("env " + env + " " + binary +
                                        R"( call create_device_token '{"name":"bench","access":"read"}' 2>/dev/null)");
    std::smatch token_match;
    // The raw string needs its own delimiter `re`, because the pattern itself contains a
    // parenthesis followed by a quote.
    if (!std::regex_search(made, token_match, std::regex(R"re("token":"([0-9a-f]{64})")re"))) {
        std::fprintf(stderr, "no token: %s\n", made.c_str());
        return 1;
    }
    const std::string token = token_match[1];
    std::ifstream identity(app.db_path().parent_path() / "server-identity.pem");
    const std::string pem((std::istreambuf_iterator<char>(identity)), std::istreambuf_iterator<char>());
    // Drops whatever stands before the certificate in the file. If the marker is absent, substr
    // throws.
    const std::string certificate = pem.substr(pem.find("-----BEGIN CERTIFICATE-----"));

    int output[2];
    if (::pipe(output) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // `exec` replaces the shell, and env in turn becomes the binary, so the pid from posix_spawn
    // is the server's own and the final SIGTERM reaches it. Port 0 lets the system choose a free
    // port.
    const std::string serve = "exec env " + env + " " + binary + " serve --address 127.0.0.1 --port 0";
    const char* serve_argv[] = {"/bin/sh", "-c", serve.c_str(), nullptr};
    pid_t server = 0;
    if (posix_spawn(&server, "/bin/sh", &actions, nullptr, const_cast<char**>(serve_argv), environ) != 0) return 1;
    ::close(output[1]);
    FILE* log = ::fdopen(output[0], "r");
    char line[1024];
    int port = 0;
    while (port == 0 && std::fgets(line, sizeof line, log) != nullptr) {
        std::cmatch ready;
        if (std::regex_search(line, ready, std::regex(R"(https://127\.0\.0\.1:([0-9]+))"))) port = std::stoi(ready[1]);
    }
    if (port == 0) return 1;

    // The command itself, in process, on the same data directory.
    std::vector<double> in_process;
    for (int i = 0; i < calls; ++i) {
        const auto begun = Clock::now();
        if (!trolvin::dispatch("get_spools", "{}", app)) return 1;
        in_process.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
    }

    Client client = client_for(port, token, certificate);
    call_once(client);  // the handshake, outside the figures
    std::vector<double> over_https;
    for (int i = 0; i < calls; ++i) {
        const auto begun = Clock::now();
        if (!call_once(client)) return 1;
        over_https.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
    }

    // The rate: 8 connections at once, `calls` calls in all.
    std::vector<std::thread> threads;
    int failures = 0;
    const auto rate_begun = Clock::now();
    for (int t = 0; t < 8; ++t) {
        // Each thread needs a handle of its own, as an easy handle must not be used by two threads
        // at once. The eight handshakes count towards the rate.
        threads.emplace_back([&] {
            Client own = client_for(port, token, certificate);
            for (int i = 0; i < calls / 8; ++i) failures += call_once(own) ? 0 : 1;
        });
    }
    for (std::thread& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - rate_begun).count();

    const double command = median_ms(in_process);
    const double https = median_ms(over_https);
    std::printf("get_spools in process: median %.3f ms\n", command);
    std::printf("get_spools over HTTPS, keep-alive: median %.3f ms (server and TLS: %.3f ms)\n", https, https - command);
    // Integer division drops the remainder, so the calls really made are counted: 100 calls give
    // 12 per thread and 96 in all.
    std::printf("8 connections: %.0f requests/s (%d of %d failed)\n", (calls / 8 * 8) / seconds, failures, calls / 8 * 8);
    ::kill(server, SIGTERM);
    int status = 0;
    ::waitpid(server, &status, 0);
    return 0;
}

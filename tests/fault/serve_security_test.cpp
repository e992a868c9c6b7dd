// The real server on loopback, attacked the ways a device on the network can:
// tokens that are missing, wrong, revoked or only for reading, commands that
// are not offered, oversized and malformed bodies, idle connections, old TLS.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "served_inventory.h"
#include "testing/spool_test_support.h"

namespace trolvin::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The base fixture makes the writer and reader tokens, calls the hook below and only then starts
// the server. The third token is therefore already revoked when the server first opens the home.
class ServeSecurityTest : public ServedDevicesTest {
protected:
    ServeSecurityTest() : ServedDevicesTest("Handy") {}
    // A failed assertion here returns from this hook alone. SetUp() looks for that failure
    // afterwards and then starts no server.
    void before_serving() override {
        auto revoked = home.run("create_device_token", R"({"name": "Altes Handy", "access": "write"})");
        ASSERT_TRUE(revoked) << revoked.error();
        revoked_token = (*revoked)["token"].get<std::string>();
        ASSERT_TRUE(home.run("revoke_device_token", Json{{"id", (*revoked)["id"]}}.dump()));
    }

    // Once a working write token, so a refusal comes from its revocation and not from its shape.
    // It stays empty until before_serving() has run.
    std::string revoked_token;
};

// The cases run in order over one client, and the order counts: "a reader reads" expects an empty
// inventory and the last case expects the ID 1. A case that stores a spool can only go at the end,
// and the count after the loop must then follow.
TEST_F(ServeSecurityTest, EachCallIsAnsweredByTokenAndCommandMark) {
    const std::string spool = Json{{"spool", sample_spool()}}.dump();
    std::string wrong = writer_token;
    // Alters one character and keeps the length. An 'a' becomes 'b' and anything else becomes 'a',
    // so the result differs from the real token whatever it starts with.
    wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
    struct Case {
        const char* what;
        std::string command;
        std::string body;
        std::optional<std::string> token;
        long status;
        std::string answer;  // the whole body, or its start for a command's own answer
    };
    // The statuses separate the grounds for refusal: 401 for the token itself, 403 for a reader
    // that writes, 404 for a command not offered here even to a writer, and 422 for a command that
    // was reached but turned its arguments down.
    const Case cases[] = {
        {"no token", "get_spools", "{}", std::nullopt, 401, R"({"error":"Gerätetoken fehlt"})"},
        {"a wrong token", "get_spools", "{}", wrong, 401, R"({"error":"Gerätetoken ungültig"})"},
        {"a revoked token", "get_spools", "{}", revoked_token, 401, R"({"error":"Gerätetoken ungültig"})"},
        {"a reader writes", "save_spool", spool, reader_token, 403, R"({"error":"Dieses Gerät darf nur lesen"})"},
        {"a reader reads", "get_spools", "{}", reader_token, 200, "[]"},
        {"a path command", "export_spools", R"({"path": "/tmp/x.csv", "format": "csv"})", writer_token, 404,
         R"({"error":"Befehl im Netzwerk nicht verfügbar"})"},
        {"a restore", "restore_backup", R"({"file": "x.db"})", writer_token, 404,
         R"({"error":"Befehl im Netzwerk nicht verfügbar"})"},
        {"a new token from afar", "create_device_token", R"({"name": "x", "access": "write"})", writer_token, 404,
         R"({"error":"Befehl im Netzwerk nicht verfügbar"})"},
        {"an unknown command", "drop_everything", "{}", writer_token, 404,
         R"({"error":"Befehl im Netzwerk nicht verfügbar"})"},
        {"a command's refusal", "get_spool", R"({"id": 999})", writer_token, 422, R"({"error":"Spool ID nicht gefunden"})"},
        {"malformed JSON", "save_spool", R"({"spool": )", writer_token, 422,
         R"({"error":"invalid args for command `save_spool`: )"},
        {"a wrong type", "weigh_spool", R"({"id": "1", "gross": 300})", writer_token, 422,
         R"({"error":"invalid args `id` for command `weigh_spool`: )"},
        {"a writer writes", "save_spool", spool, writer_token, 200, R"({"id":1,)"},
    };
    HttpsClient client(*server);
    for (const Case& c : cases) {
        auto answer = client.call(c.command, c.body, c.token);
        // Without an answer there is nothing to compare, so this ends the test. The checks below
        // let the remaining cases run.
        ASSERT_TRUE(answer) << c.what << ": " << answer.error();
        EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
        EXPECT_TRUE(answer->body.starts_with(c.answer)) << c.what << ": " << answer->body;
    }
    // Only the writer's call stored anything.
    auto spools = home.run("get_spools");
    ASSERT_TRUE(spools) << spools.error();
    // Counted through the command line, so the result does not rest on what the server says about
    // itself.
    EXPECT_EQ(spools->size(), 1u);
}

TEST_F(ServeSecurityTest, AWrongTokenIsSlowedAndLoggedWithoutTheToken) {
    HttpsClient client(*server);
    // Serves twice: as the token sent and, further down, as the text searched for in the log. Its
    // length rules out a chance match.
    const std::string guess(64, 'f');
    const auto begun = Clock::now();
    auto refused = client.call("get_spools", "{}", guess);
    const auto took = Clock::now() - begun;
    ASSERT_TRUE(refused) << refused.error();
    EXPECT_EQ(refused->status, 401);
    // The refusal is held back for about a second. The bound sits a little below that, and the
    // same 900 ms is the upper bound for the right token that follows.
    EXPECT_GE(took, std::chrono::milliseconds(900));

    // A right token right after is not held up by the wrong one.
    const auto next = Clock::now();
    auto served = client.call("get_spools", "{}", reader_token);
    ASSERT_TRUE(served) << served.error();
    EXPECT_EQ(served->status, 200);
    EXPECT_LT(Clock::now() - next, std::chrono::milliseconds(900));

    // A path that would write a line of its own into the log.
    auto forged = client.call("get_spools%0ATrolvin%20im%20Netzwerk:%20forged", "{}", guess);
    // The URL escapes stand for a line break and spaces. Decoded and logged as it came, the
    // command would put "Trolvin im Netzwerk: forged" on a line of its own.
    ASSERT_TRUE(forged) << forged.error();
    EXPECT_EQ(forged->status, 401);

    // Ends the server, so every request has to come before this line.
    const std::string log = server->stop_and_read_log();
    // The closing line break is part of the text searched for: the entry must end right after the
    // command name.
    EXPECT_NE(log.find("Trolvin im Netzwerk: falsches Gerätetoken von 127.0.0.1 für get_spools\n"), std::string::npos)
        << log;
    // The leading line break makes this match only where the forged text begins a line. The next
    // check covers the same text with its spaces dropped but its line break kept.
    EXPECT_EQ(log.find("\nTrolvin im Netzwerk: forged"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nTrolvinimNetzwerk"), std::string::npos) << log;
    EXPECT_EQ(log.find(guess), std::string::npos) << log;
    EXPECT_EQ(log.find(reader_token), std::string::npos);
}

TEST_F(ServeSecurityTest, ABodyOverOneMebibyteIsRefusedUnread) {
    HttpsClient client(*server);
    // The greeting of a name that fills the body to exactly 1 MiB is answered.
    const std::string frame = R"({"name": ""})";
    // The frame is 12 bytes, so 1,048,564 letters fill the body to 1,048,576.
    const std::string at_limit = R"({"name": ")" + std::string(1024 * 1024 - frame.size(), 'n') + R"("})";
    ASSERT_EQ(at_limit.size(), 1024u * 1024u);
    auto answered = client.call("greet", at_limit, reader_token);
    ASSERT_TRUE(answered) << answered.error();
    EXPECT_EQ(answered->status, 200);

    // The first 10 characters are everything up to the opening quote of the name. The extra letter
    // lands inside the string, so the body is still valid JSON and only its size, 1,048,577 bytes,
    // can be the reason for the refusal.
    const std::string over = at_limit.substr(0, 10) + "n" + at_limit.substr(10);
    auto refused = client.call("greet", over, reader_token);
    ASSERT_TRUE(refused) << refused.error();
    EXPECT_EQ(refused->status, 413);
    EXPECT_EQ(refused->body, R"({"error":"Anfrage zu groß"})");
    // The server goes on serving.
    HttpsClient next(*server);
    // Sent over a fresh connection, so it does not matter what became of the one that carried the
    // refused body.
    auto after = next.call("get_spools", "{}", reader_token);
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ(after->status, 200);
}

// A TCP connection to the server; -1 when it cannot be made.
int connect_loopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Only the TCP connection is made and no TLS byte is sent. The caller owns the descriptor
    // returned and has to close it.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the server ends the connection within `limit`: the read sees its end.
bool closed_by_server_within(int fd, std::chrono::milliseconds limit) {
    // The deadline is fixed once, so bytes that arrive do not extend the wait.
    const auto deadline = Clock::now() + limit;
    char byte = 0;
    while (Clock::now() < deadline) {
        pollfd watched{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // A timeout and a failed poll both count as "not closed".
        if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t got = ::read(fd, &byte, 1);
        // Zero is an orderly end and a negative result a reset connection; both count as closed. A
        // byte the server sent before closing is read and dropped, and the loop goes on.
        if (got <= 0) return true;
    }
    return false;
}

TEST_F(ServeSecurityTest, IdleAndStalledConnectionsAreClosedAndDoNotStallOthers) {
    std::vector<int> idle;
    for (int i = 0; i < 20; ++i) {
        const int fd = connect_loopback(server->port());
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
    }
    // One begins a TLS handshake by hand and never finishes it.
    const char client_hello_start[] = {0x16, 0x03, 0x01, 0x00, 0x40};
    // The rest never follows, so this connection hangs in mid-handshake while the other 19 have
    // sent nothing at all.
    ASSERT_EQ(::write(idle.front(), client_hello_start, sizeof client_hello_start),
              static_cast<ssize_t>(sizeof client_hello_start));

    HttpsClient client(*server);
    const auto begun = Clock::now();
    auto served = client.call("get_spools", "{}", reader_token);
    ASSERT_TRUE(served) << served.error();
    EXPECT_EQ(served->status, 200);
    // Well below the 10 s bound, so a server that waited for the held connections to run out first
    // would fail here.
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(2)) << "the held connections stalled the server";

    // The server's bound is 10 s of a connection without a whole request.
    for (int fd : idle) {
        // The 4 s on top are slack. The connections were opened together and run out together, so
        // the loop does not take 20 times the limit: an end that came while an earlier one was
        // awaited is still there to be read.
        EXPECT_TRUE(closed_by_server_within(fd, std::chrono::seconds(14)));
        ::close(fd);
    }
}

// gnutls-cli's exit status for a handshake offering only `version`.
int handshake_with(std::uint16_t port, const std::string& version) {
    // The priority string removes all protocol versions and adds back one. Empty input ends the
    // session right after the handshake, and --insecure keeps trust in the certificate out of the
    // exit status.
    const std::string command = "gnutls-cli --priority 'NORMAL:-VERS-ALL:+" + version + "' --insecure -p " +
                                std::to_string(port) + " 127.0.0.1 < /dev/null > /dev/null 2>&1";
    return std::system(command.c_str());
}

TEST_F(ServeSecurityTest, OnlyTls12AndAboveAreSpoken) {
    for (const char* old : {"VERS-TLS1.0", "VERS-TLS1.1"}) {
        EXPECT_NE(handshake_with(server->port(), old), 0) << old << " was accepted";
    }
    // These also vouch for the loop above: if gnutls-cli could not run, each old version would
    // look refused, but the zero expected here would not come.
    for (const char* current : {"VERS-TLS1.2", "VERS-TLS1.3"}) {
        EXPECT_EQ(handshake_with(server->port(), current), 0) << current << " was refused";
    }
}

TEST_F(ServeSecurityTest, TokensAndTheKeyAreNowhereInClear) {
    HttpsClient client(*server);
    ASSERT_TRUE(client.call("get_spools", "{}", reader_token));
    ASSERT_TRUE(home.run("create_manual_backup"));
    // The server is stopped before the files are searched, so it no longer writes to them.
    const std::string log = server->stop_and_read_log();

    const std::filesystem::path identity = home.data_dir() / "server-identity.pem";
    const std::string identity_text = read_file(identity);
    // Skips the first line of the file; the key line is the whole second line. This relies on the
    // private key standing first in the file.
    const std::size_t key_begin = identity_text.find('\n') + 1;
    // A line from the middle of the key's base64: no other file holds it.
    const std::string key_line = identity_text.substr(key_begin, identity_text.find('\n', key_begin) - key_begin);
    // Guards the search below: a short text could turn up by chance, and an empty one is found in
    // every file.
    ASSERT_GE(key_line.size(), 40u);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.data_dir())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::string content = read_file(entry.path());
        for (const std::string* token : {&writer_token, &reader_token, &revoked_token}) {
            EXPECT_EQ(content.find(*token), std::string::npos) << "a token in clear in " << entry.path();
        }
        // The identity file holds the key on purpose, so it is exempt from this check but not from
        // the token search above.
        if (entry.path() != identity) {
            EXPECT_EQ(content.find(key_line), std::string::npos) << "the key in " << entry.path();
        }
    }
    EXPECT_GE(files, 3) << "the database, a backup and the key file were looked at";
    std::error_code error;
    const auto rights = std::filesystem::status(identity, error).permissions();
    // Compared for equality, so one further right for group or others fails the test. If the
    // status cannot be read, the value does not match either.
    EXPECT_EQ(rights, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    for (const std::string* token : {&writer_token, &reader_token}) EXPECT_EQ(log.find(*token), std::string::npos);
}

}  // namespace
}  // namespace trolvin::testing

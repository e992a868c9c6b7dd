// The window's forwarding of the page's commands to another PC's inventory,
// against the real `trolvin serve` on loopback: the pinned certificate, the
// device's access and the commands the server does not offer.
#include <gtest/gtest.h>

#include <optional>

#include "served_inventory.h"
#include "shell/remote_inventory.h"
#include "testing/spool_test_support.h"

namespace trolvin::testing {
namespace {

using shell::RemoteAnswer;
using shell::RemoteInventory;

// One call run to its answer on a loop of its own; bounded by the client's timeout.
RemoteAnswer call_once(RemoteInventory& remote, const std::string& command, const std::string& args) {
    GMainContext* context = g_main_context_new();
    // GLib's asynchronous calls deliver to the context that is thread-default when they start, so
    // the push has to come before remote.call; otherwise the loop below could wait on a context
    // that never gets the answer.
    g_main_context_push_thread_default(context);
    std::optional<RemoteAnswer> answer;
    // The callback writes into a local by reference, which holds because the function stays in the
    // loop until the answer is set.
    remote.call(command, args, [&answer](RemoteAnswer a) { answer = std::move(a); });
    while (!answer) g_main_context_iteration(context, TRUE);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return *answer;
}

// Another certificate's fingerprint in the same form: one hex pair changed.
std::string other_fingerprint(std::string fingerprint) {
    // The last digit turns into 1 if it is 0 and into 0 otherwise, so the result differs from the
    // input and stays hexadecimal: a final 3F becomes 30, and 30 becomes 31. The string must not
    // be empty, or size() - 1 wraps round.
    const std::size_t last = fingerprint.size() - 1;
    fingerprint[last] = fingerprint[last] == '0' ? '1' : '0';
    return fingerprint;
}

class InventoryForwardingTest : public ServedDevicesTest {
protected:
    InventoryForwardingTest() : ServedDevicesTest("Garage") {}

    InventoryAddress address(const std::string& token, std::optional<std::string> fingerprint = std::nullopt) const {
        return {"127.0.0.1", server->port(), token, fingerprint.value_or(server->fingerprint())};
    }

    // Counts through home instead of the RemoteInventory under test, so a wrong answer there
    // cannot hide a write. A failed run also returns 0, the count most cases expect; the
    // EXPECT_TRUE tells the two apart.
    std::size_t spools_on_server() const {
        auto spools = home.run("get_spools");
        EXPECT_TRUE(spools) << spools.error();
        return spools ? spools->size() : 0;
    }
};

TEST_F(InventoryForwardingTest, EachCallIsAnsweredAsThePageMustShowIt) {
    const std::string spool = Json{{"spool", sample_spool()}}.dump();
    struct Case {
        const char* what;
        bool pinned;
        bool writer;
        std::string command;
        std::string args;
        RemoteAnswer::Kind kind;
        std::string text_start;  // of the answer or the refusal
        std::size_t spools_after;
    };
    // The cases share one server, so spools_after is a running total and the order counts: the one
    // successful save comes last, and moving it up would make the later zeros wrong. The
    // certificate case uses the writer's token, so that missing write access cannot be what stops
    // it.
    const Case cases[] = {
        {"another certificate: nothing sent", false, true, "save_spool", spool, RemoteAnswer::Kind::unreachable,
         "127.0.0.1 zeigt nicht das Zertifikat des Kopplungslinks: nichts gesendet.", 0},
        {"a reader writes", true, false, "save_spool", spool, RemoteAnswer::Kind::refused,
         "Nur lesen: dieses Gerät darf das Inventar auf 127.0.0.1 nicht ändern.", 0},
        {"a reader reads", true, false, "get_spools", "{}", RemoteAnswer::Kind::answer, "[]", 0},
        {"a command only the owner runs", true, true, "create_manual_backup", "{}", RemoteAnswer::Kind::refused,
         "Nur am PC, dem das Inventar gehört.", 0},
        {"a command's own refusal", true, true, "get_spool", R"({"id": 999})", RemoteAnswer::Kind::refused,
         "Spool ID nicht gefunden", 0},
        {"a writer writes", true, true, "save_spool", spool, RemoteAnswer::Kind::answer, R"({"id":)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoteInventory remote(address(c.writer ? writer_token : reader_token,
                                       c.pinned ? std::nullopt : std::optional(other_fingerprint(server->fingerprint()))));
        const RemoteAnswer answer = call_once(remote, c.command, c.args);
        EXPECT_EQ(answer.kind, c.kind) << answer.text;
        EXPECT_TRUE(answer.text.starts_with(c.text_start)) << answer.text;
        EXPECT_EQ(spools_on_server(), c.spools_after);
    }
}

TEST_F(InventoryForwardingTest, ARevokedDeviceAndAServerGoneAreToldApart) {
    auto tokens = home.run("get_device_tokens");
    ASSERT_TRUE(tokens) << tokens.error();
    RemoteInventory remote(address(writer_token));
    // Shows that the token works before the revocation, so the refusal afterwards can be put down
    // to it.
    ASSERT_EQ(call_once(remote, "get_spools", "{}").kind, RemoteAnswer::Kind::answer);
    // Relies on the first listed device being the one that holds writer_token.
    ASSERT_TRUE(home.run("revoke_device_token", Json{{"id", (*tokens)[0]["id"]}}.dump()));
    const RemoteAnswer revoked = call_once(remote, "get_spools", "{}");
    EXPECT_EQ(revoked.kind, RemoteAnswer::Kind::refused);
    EXPECT_EQ(revoked.text, "127.0.0.1 kennt dieses Gerät nicht mehr: bitte mit einem neuen Kopplungslink verbinden.");

    server->stop_and_read_log();
    // The token is still revoked, yet the kind must change from refused to unreachable, as no
    // server is left to judge it.
    const RemoteAnswer gone = call_once(remote, "get_spools", "{}");
    EXPECT_EQ(gone.kind, RemoteAnswer::Kind::unreachable);
    EXPECT_TRUE(gone.text.starts_with("Keine Verbindung zu 127.0.0.1: ")) << gone.text;
}

}  // namespace
}  // namespace trolvin::testing

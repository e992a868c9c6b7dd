/*
 * Drives the commands `get_network_sharing` and `set_network_sharing` against an app context that
 * stands in for the window. Switching calls `network_sharing_switched`, which notes the request
 * and may refuse it; the answer and a later read then show whether the setting was kept. The
 * address in the answers comes from the one last remembered with `remember_serving_address`, which
 * the final test checks on its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/network/pair_link.h"
#include "core/network/server_certificate.h"
#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

// The window's side of the switch: records each switch and can refuse to start.
class SharingAppContext : public TestAppContext {
public:
    // Notes the request before it may refuse, so a failed start is recorded as well. Switching off
    // always succeeds.
    std::expected<void, std::string> network_sharing_switched(bool on) override {
        switches.push_back(on);
        if (on && !start_error.empty()) return std::unexpected(start_error);
        return {};
    }

    std::vector<bool> switches;
    // Empty means that a start succeeds.
    std::string start_error;
};

class SharingSettingTest : public ::testing::Test {
protected:
    void SetUp() override { init_schema(app); }

    // Uses `EXPECT_TRUE`, as gtest's fatal assertions cannot be used in a function that returns a
    // value. A failed call yields a null `Json`, so the caller's comparisons go on.
    Json sharing() {
        auto answer = call(app, "get_network_sharing", Json::object());
        EXPECT_TRUE(answer) << answer.error();
        return answer.value_or(Json());
    }

    SharingAppContext app;
};

TEST_F(SharingSettingTest, OffUntilSwitchedOnAndNoCertificateMadeMeanwhile) {
    const Json off = sharing();
    EXPECT_EQ(off["enabled"], false);
    EXPECT_TRUE(off["fingerprint"].is_null());
    EXPECT_TRUE(off["address"].get<std::string>().ends_with(":8442")) << off.dump();
    // Asking for the state may not create the identity file, nor, as checked next, call the
    // window.
    EXPECT_FALSE(std::filesystem::exists(app.data_dir() / kServerIdentityFileName));
    EXPECT_TRUE(app.switches.empty());
}

TEST_F(SharingSettingTest, SwitchingStartsAndStopsTheWindowsServerAndIsKept) {
    // Has to come before switching on, since the answer's address is built from it; 9443 differs
    // from the 8442 used when nothing is remembered.
    ASSERT_TRUE(remember_serving_address(app, "127.0.0.1", 9443));
    auto on = call(app, "set_network_sharing", {{"enabled", true}});
    ASSERT_TRUE(on) << on.error();
    // An identity that exists is returned again, so this gives the fingerprint that the command
    // must have reported.
    auto identity = ensure_server_identity(app);
    ASSERT_TRUE(identity) << identity.error();
    EXPECT_EQ(*on, (Json{{"enabled", true}, {"address", "https://127.0.0.1:9443"}, {"fingerprint", identity->fingerprint}}));
    EXPECT_EQ(sharing(), *on) << "the setting outlives the call";

    auto off = call(app, "set_network_sharing", {{"enabled", false}});
    ASSERT_TRUE(off) << off.error();
    // The address stays in the answer while sharing is off, but the fingerprint goes back to null.
    EXPECT_EQ(*off, (Json{{"enabled", false}, {"address", "https://127.0.0.1:9443"}, {"fingerprint", nullptr}}));
    EXPECT_EQ(app.switches, (std::vector<bool>{true, false}));
}

TEST_F(SharingSettingTest, AServerThatCannotStartLeavesSharingOff) {
    app.start_error = "Port 8442 ist belegt";
    auto on = call(app, "set_network_sharing", {{"enabled", true}});
    ASSERT_FALSE(on);
    // The window's message reaches the caller unchanged, and the setting read afterwards is still
    // off.
    EXPECT_EQ(on.error(), "Port 8442 ist belegt");
    EXPECT_EQ(sharing()["enabled"], false);
}

TEST_F(SharingSettingTest, TheSwitchIsDecodedStrictly) {
    // The value is missing, a string, and a number. Not even 1 is taken for true.
    for (const Json& args : {Json::object(), Json{{"enabled", "ja"}}, Json{{"enabled", 1}}}) {
        auto answer = call(app, "set_network_sharing", args);
        ASSERT_FALSE(answer) << args.dump();
        EXPECT_NE(answer.error().find("`enabled` for command `set_network_sharing`"), std::string::npos) << answer.error();
    }
    EXPECT_TRUE(app.switches.empty()) << "nothing switched on a refused call";
}

// Where the window listens: the address `trolvin serve` was last bound to
// (every interface for a wildcard) and its port; every interface and 8442 before any.
TEST_F(SharingSettingTest, TheWindowListensWhereTheServerLastListened) {
    auto before_any = last_bound_address(app);
    ASSERT_TRUE(before_any) << before_any.error();
    // An empty host stands for every interface.
    EXPECT_EQ(before_any->host, "");
    EXPECT_EQ(before_any->port, kDefaultServePort);

    struct Case {
        const char* bound;
        std::uint16_t port;
        const char* listens_on;
    };
    for (const Case& c : {Case{"127.0.0.1", 9443, "127.0.0.1"}, Case{"0.0.0.0", 8500, ""}, Case{"::1", 8501, "::1"},
                          Case{"", 8502, ""}}) {
        ASSERT_TRUE(remember_serving_address(app, c.bound, c.port));
        auto bound = last_bound_address(app);
        ASSERT_TRUE(bound) << bound.error();
        EXPECT_EQ(bound->host, c.listens_on) << c.bound;
        EXPECT_EQ(bound->port, c.port) << c.bound;
    }
}

}  // namespace
}  // namespace trolvin::testing

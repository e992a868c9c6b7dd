/*
 * Drives the device token commands by name through `call`, each test on its own app context, and
 * checks the results through `find_device`, the device list or plain SQL. The plain token is taken
 * from the answer of the creating command, since the table keeps only its hash. From there the
 * tests follow a token through lookup, revoking, the stamp of its last use and the pairing link it
 * is put into.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/network/device_tokens.h"
#include "core/network/pair_link.h"
#include "core/support/sha256.h"
#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

class DeviceTokensTest : public ::testing::Test {
protected:
    void SetUp() override { init_schema(app); }

    // A failure is only recorded here, because ASSERT macros need a function returning void. The
    // caller then gets a null Json, and reading a string field from it throws, which ends that
    // test.
    Json create(const std::string& name, const std::string& access) {
        auto made = call(app, "create_device_token", {{"name", name}, {"access", access}});
        EXPECT_TRUE(made) << made.error();
        return made.value_or(Json());
    }

    // Reads the table directly, past the commands. `group_concat` over no rows is NULL, which
    // becomes "" here, so an empty result means that no token is stored.
    std::string stored_hashes() {
        SQLite::Database db = open_db(app);
        SQLite::Statement query(db, "SELECT group_concat(token_hash, ',') FROM device_tokens");
        // An aggregate without GROUP BY yields one row even for an empty table, so the step's
        // result needs no check.
        query.executeStep();
        return query.getColumn(0).isNull() ? "" : query.getColumn(0).getString();
    }

    TestAppContext app;
};

TEST_F(DeviceTokensTest, TheTokenIsAnsweredOnceAndOnlyItsHashIsStored) {
    const Json made = create("Handy an der Werkbank", "write");
    const std::string token = made["token"].get<std::string>();
    EXPECT_EQ(token.size(), 64u) << "256 random bits as hex";
    EXPECT_EQ(made["name"], "Handy an der Werkbank");
    EXPECT_EQ(made["access"], "write");
    // Equality with a single hash also shows that there is just one row: a second one would add a
    // comma and another hash.
    EXPECT_EQ(stored_hashes(), sha256_hex(token));

    // The list never carries the token nor its hash.
    auto listed = call(app, "get_device_tokens");
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 1u);
    const Json& device = (*listed)[0];
    EXPECT_EQ(device["id"], made["id"]);
    EXPECT_EQ(device["access"], "write");
    EXPECT_TRUE(device["last_used_at"].is_null());
    EXPECT_FALSE(device["created_at"].get<std::string>().empty());
    // Searching the whole dumped answer finds a leak under any field name, not just under the
    // expected ones.
    const std::string listed_text = listed->dump();
    EXPECT_EQ(listed_text.find(token), std::string::npos);
    EXPECT_EQ(listed_text.find(sha256_hex(token)), std::string::npos);
}

TEST_F(DeviceTokensTest, TwoTokensDifferAndEachFindsItsOwnDevice) {
    const Json reader = create("Tablet", "read");
    const Json writer = create("Laptop", "write");
    ASSERT_NE(reader["token"], writer["token"]);

    auto found_reader = find_device(app, reader["token"].get<std::string>());
    // Two levels are tested in order: the outer one says whether the lookup ran, the inner one
    // whether a device matched. The inner one may only be read once the outer one holds.
    ASSERT_TRUE(found_reader && *found_reader) << "the reader's token";
    EXPECT_EQ((*found_reader)->id, reader["id"].get<std::int64_t>());
    EXPECT_EQ((*found_reader)->access, DeviceAccess::read);
    auto found_writer = find_device(app, writer["token"].get<std::string>());
    ASSERT_TRUE(found_writer && *found_writer);
    EXPECT_EQ((*found_writer)->access, DeviceAccess::write);
}

TEST_F(DeviceTokensTest, WrongTokensFindNothing) {
    const std::string token = create("Handy", "read")["token"].get<std::string>();
    std::string one_digit_off = token;
    // The last digit becomes a different one, '0' turning into '1' and anything else into '0', so
    // the length stays 64 and only the content is wrong.
    one_digit_off.back() = one_digit_off.back() == '0' ? '1' : '0';
    const std::string stored_hash = sha256_hex(token);
    for (const std::string& wrong : {std::string(), one_digit_off, token.substr(0, 63), token + "0",
                                     stored_hash /* the stored hash itself is no key */}) {
        auto found = find_device(app, wrong);
        // A token that matches nothing is a successful lookup with an empty result, not an error.
        ASSERT_TRUE(found) << found.error();
        EXPECT_FALSE(*found) << "accepted: " << wrong;
    }
}

TEST_F(DeviceTokensTest, ARevokedTokenOpensNothingAndTheOthersStay) {
    const Json gone = create("Altes Handy", "write");
    const Json kept = create("Neues Handy", "write");
    auto revoked = call(app, "revoke_device_token", {{"id", gone["id"]}});
    ASSERT_TRUE(revoked) << revoked.error();
    EXPECT_TRUE(revoked->is_null());

    auto found_gone = find_device(app, gone["token"].get<std::string>());
    ASSERT_TRUE(found_gone);
    EXPECT_FALSE(*found_gone);
    auto found_kept = find_device(app, kept["token"].get<std::string>());
    ASSERT_TRUE(found_kept);
    EXPECT_TRUE(*found_kept);
    auto listed = call(app, "get_device_tokens");
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0]["name"], "Neues Handy");

    // Revoking the same id twice is an error the second time, as the row is already gone.
    auto again = call(app, "revoke_device_token", {{"id", gone["id"]}});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "Gerät nicht gefunden");
}

TEST_F(DeviceTokensTest, NotingAUseStampsTheDevice) {
    const Json made = create("Handy", "read");
    // A new device is listed with a null `last_used_at`, so the string read below comes from this
    // call.
    ASSERT_TRUE(note_device_used(app, made["id"].get<std::int64_t>()));
    auto listed = call(app, "get_device_tokens");
    ASSERT_TRUE(listed);
    EXPECT_TRUE((*listed)[0]["last_used_at"].is_string());
}

TEST_F(DeviceTokensTest, BadArgumentsAreRefusedByKeyAndNothingIsStored) {
    struct Case {
        Json args;
        std::string error;
    };
    // One byte over the limit. The expected message spells the limit out as 100, so a change of
    // the constant has to change that text too.
    const std::string long_name(kMaxDeviceNameLength + 1, 'x');
    const Case cases[] = {
        {{{"access", "read"}}, "invalid args `name` for command `create_device_token`: missing field `name`"},
        {{{"name", ""}, {"access", "read"}}, "invalid args `name` for command `create_device_token`: empty name at field `name`"},
        {{{"name", long_name}, {"access", "read"}},
         "invalid args `name` for command `create_device_token`: longer than 100 bytes at field `name`"},
        {{{"name", "Handy"}, {"access", "admin"}},
         "invalid args `access` for command `create_device_token`: expected \"read\" or \"write\" at field `access`"},
        {{{"name", "Handy"}}, "invalid args `access` for command `create_device_token`: missing field `access`"},
    };
    for (const Case& c : cases) {
        auto made = call(app, "create_device_token", c.args);
        ASSERT_FALSE(made) << c.args.dump();
        EXPECT_EQ(made.error(), c.error);
    }
    // Checked once after the loop: a row left behind by any of the refused calls would show up
    // here.
    EXPECT_EQ(stored_hashes(), "");
}

TEST_F(DeviceTokensTest, ThePairingLinkCarriesHostPortTokenAndFingerprint) {
    const Json made = create("Handy", "write");
    const std::string url = made["pair_url"].get<std::string>();
    const std::string token = made["token"].get<std::string>();
    EXPECT_TRUE(url.starts_with("https://")) << url;
    // The host depends on the machine, so the link is matched from the port onwards. The token
    // stands after the '#', in the fragment, which a browser does not send to the server.
    EXPECT_NE(url.find(":8442/#token=" + token + "&fingerprint=SHA256:"), std::string::npos)
        << "8442 before any serve: " << url;

    // The remembered address goes into links made from now on, which is why a new device is
    // created after each change.
    ASSERT_TRUE(remember_serving_address(app, "192.168.1.20", 9443));
    const std::string bound = call(app, "create_device_token", {{"name", "b"}, {"access", "read"}})
                                  .value()["pair_url"].get<std::string>();
    EXPECT_TRUE(bound.starts_with("https://192.168.1.20:9443/#token=")) << bound;

    // The later address replaces the earlier one. An IPv6 host needs brackets in a URL, or its
    // colons would run into the port's: ::1 with 8500 becomes [::1]:8500.
    ASSERT_TRUE(remember_serving_address(app, "::1", 8500));
    const std::string six = call(app, "create_device_token", {{"name", "c"}, {"access", "read"}})
                                .value()["pair_url"].get<std::string>();
    EXPECT_TRUE(six.starts_with("https://[::1]:8500/#token=")) << six;
}

}  // namespace
}  // namespace trolvin::testing

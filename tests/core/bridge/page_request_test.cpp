/*
 * Feeds raw JSON messages to `handle_page_request` and checks which alternative of the returned
 * variant comes back. A finished answer is a `Result<std::string>` holding JSON text or an error;
 * the other alternatives are requests that the caller has to carry out, such as a dialog,
 * printing, forwarding a command or changing the connection. Tests that expect a finished answer
 * go through `answer_of`, the others look into the variant themselves. Each test builds its own
 * `TestAppContext`, and those whose commands reach the database call `init_database` first.
 */
#include "core/bridge/page_request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/json/json_strict.h"
#include "core/storage/init_database.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;

namespace trolvin {
namespace {

using testing::TestAppContext;
using testing::read_file;

// Unwraps the variant for tests that expect a finished answer. Any other alternative marks the
// test as failed and yields an error, so a case that expects a refusal cannot pass by accident
// when a request comes back. The text says "dialog" whichever alternative it was.
Result<std::string> answer_of(std::string_view message, AppContext& app) {
    auto outcome = handle_page_request(message, app);
    if (!std::holds_alternative<Result<std::string>>(outcome)) {
        ADD_FAILURE() << "expected an answer, got a dialog";
        return std::unexpected("dialog");
    }
    return std::get<Result<std::string>>(outcome);
}

TEST(PageRequestTest, InvokeRunsTheCommandAndAnswersJson) {
    TestAppContext app;
    ASSERT_TRUE(init_database(app).has_value());
    auto greeting = answer_of(R"({"op":"invoke","command":"greet","args":{"name":"Ada"}})", app);
    ASSERT_TRUE(greeting.has_value()) << greeting.error();
    // The answer is JSON text, so a greeting arrives as a quoted JSON string and is parsed before
    // the name is searched in it.
    auto parsed = parse_json_strict(*greeting);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_TRUE(parsed->is_string());
    EXPECT_NE(parsed->get<std::string>().find("Ada"), std::string::npos);

    auto spools = answer_of(R"({"op":"invoke","command":"get_spools","args":{}})", app);
    ASSERT_TRUE(spools.has_value()) << spools.error();
    // An inventory without spools answers an empty array, not null and not an error.
    EXPECT_EQ(*spools, "[]");
}

TEST(PageRequestTest, CommandErrorsAreTheErrorStringsOfDispatch) {
    // Every case fails before the command would open the database.
    TestAppContext app;
    // `named` lists words the error has to contain; the rest of the wording is left open.
    struct Case {
        const char* message;
        std::vector<const char*> named;
    };
    // The rows go from an unknown command over a negative id, an id of the wrong type and a
    // missing argument to `args` that is no object. The last has no command, so its error has to
    // name the op `invoke` instead. For the id -1, both "id" and "delete_spool" must appear.
    const Case cases[] = {
        {R"({"op":"invoke","command":"gibt_es_nicht","args":{}})", {"gibt_es_nicht"}},
        {R"({"op":"invoke","command":"delete_spool","args":{"id":-1}})", {"id", "delete_spool"}},
        {R"({"op":"invoke","command":"delete_spool","args":{"id":"7"}})", {"id", "delete_spool"}},
        {R"({"op":"invoke","command":"save_spool","args":{}})", {"spool", "save_spool"}},
        {R"({"op":"invoke","command":"greet","args":[1]})", {"greet"}},
        {R"({"op":"invoke","args":{}})", {"command", "invoke"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto answer = answer_of(c.message, app);
        // `error()` may only be read when there is no value, so a case that succeeds ends the test
        // here.
        ASSERT_FALSE(answer.has_value());
        for (const char* word : c.named) EXPECT_NE(answer.error().find(word), std::string::npos) << answer.error();
    }
}

TEST(PageRequestTest, MalformedMessagesAreRefusedWithAnError) {
    TestAppContext app;
    // In order: no JSON, no object, an `op` that is no string, no `op`, an unknown `op`, and the
    // same key given twice.
    for (const char* message : {"", "[]", "{\"op\":1}", "{}", "{\"op\":\"reload\"}", "{\"op\":\"invoke\",\"op\":\"ask\"}"}) {
        SCOPED_TRACE(message);
        auto answer = answer_of(message, app);
        ASSERT_FALSE(answer.has_value());
        EXPECT_FALSE(answer.error().empty());
    }
}

// The core opens no dialog itself; it returns the text, title and kind for the shell to show.
// `ask` tells a question from a plain message.
TEST(PageRequestTest, DialogsComeBackAsRequestsForTheShell) {
    TestAppContext app;
    auto ask = handle_page_request(R"({"op":"ask","text":"Löschen?","title":"Spule","kind":"warning"})", app);
    ASSERT_TRUE(std::holds_alternative<PageDialogRequest>(ask));
    const auto& request = std::get<PageDialogRequest>(ask);
    EXPECT_TRUE(request.ask);
    EXPECT_EQ(request.text, "Löschen?");
    EXPECT_EQ(request.title, "Spule");
    EXPECT_EQ(request.kind, DialogKind::warning);

    auto message = handle_page_request(R"({"op":"message","text":"Fertig","title":"T","kind":"error"})", app);
    ASSERT_TRUE(std::holds_alternative<PageDialogRequest>(message));
    EXPECT_FALSE(std::get<PageDialogRequest>(message).ask);
    EXPECT_EQ(std::get<PageDialogRequest>(message).kind, DialogKind::error);

    // An unknown kind is answered with an error that names the field; it does not fall back to
    // some default kind. A missing text is refused as well.
    auto bad_kind = answer_of(R"({"op":"message","text":"x","title":"T","kind":"fatal"})", app);
    ASSERT_FALSE(bad_kind.has_value());
    EXPECT_NE(bad_kind.error().find("kind"), std::string::npos);
    EXPECT_FALSE(answer_of(R"({"op":"ask","title":"T","kind":"info"})", app).has_value());
}

TEST(PageRequestTest, PrintingComesBackAsARequestForTheShell) {
    TestAppContext app;
    EXPECT_TRUE(std::holds_alternative<PagePrintRequest>(handle_page_request(R"({"op":"print"})", app)));
    // The page names no file or printer: anything else it sends is ignored.
    EXPECT_TRUE(std::holds_alternative<PagePrintRequest>(
        handle_page_request(R"({"op":"print","output":"/tmp/x.pdf"})", app)));
    // Op names are compared with their case, so "Print" is not "print".
    EXPECT_FALSE(answer_of(R"({"op":"Print"})", app).has_value());
}

TEST(PageRequestTest, FileOperationsAnswerDataAndRefuseEscapes) {
    TestAppContext app;
    auto written = answer_of(
        R"({"op":"write_text","base":"AppLocalData","path":"settings.json","contents":"{\"a\":\"\"}"})", app);
    ASSERT_TRUE(written.has_value()) << written.error();
    // Operations without a result answer the JSON value null, so the page can parse every answer
    // in this test the same way.
    EXPECT_EQ(*written, "null");
    EXPECT_EQ(read_file(app.data_dir() / "settings.json"), "{\"a\":\"\"}");

    auto read = answer_of(R"({"op":"read_text","base":"AppLocalData","path":"settings.json"})", app);
    ASSERT_TRUE(read.has_value()) << read.error();
    // The contents {"a":""} come back as one JSON string, with the inner quotes escaped, and not
    // as an object.
    EXPECT_EQ(*read, R"("{\"a\":\"\"}")");
    EXPECT_EQ(answer_of(R"({"op":"exists","base":"AppLocalData","path":"settings.json"})", app).value_or(""), "true");
    // The data directory exists already after the write above; a recursive mkdir with an empty
    // path still succeeds.
    EXPECT_EQ(answer_of(R"({"op":"mkdir","base":"AppLocalData","path":"","recursive":true})", app).value_or(""), "null");

    // Refused are a step to the parent folder, an absolute path, a folder outside, an unknown
    // base, and a write without `contents`.
    for (const char* message : {R"({"op":"write_text","base":"AppLocalData","path":"../x.txt","contents":"x"})",
                                R"({"op":"write_text","base":"AppLocalData","path":"/tmp/x.txt","contents":"x"})",
                                R"({"op":"mkdir","base":"AppLocalData","path":"../y","recursive":true})",
                                R"({"op":"exists","base":"Home","path":"x"})",
                                R"({"op":"write_text","base":"AppLocalData","path":"z.txt"})"}) {
        SCOPED_TRACE(message);
        EXPECT_FALSE(answer_of(message, app).has_value());
    }
    // An error alone would not show that nothing was written before it, so the disk is checked
    // too.
    EXPECT_FALSE(fs::exists(app.local_dir() / "x.txt"));
    EXPECT_FALSE(fs::exists(app.local_dir() / "y"));
    EXPECT_FALSE(fs::exists(app.data_dir() / "z.txt"));
}

TEST(PageRequestTest, OnAnotherPCsInventoryCommandsGoThereAndWhatOnlyTheOwnerDoesStaysRefused) {
    TestAppContext app;
    ASSERT_TRUE(init_database(app).has_value());
    // A row with a `forwarded_command` expects a `PageForwardRequest`; without one it expects an
    // answer given here, and `error` decides between failure and success.
    struct Case {
        const char* message;
        std::string forwarded_command;  // empty: answered here
        std::string forwarded_args;
        std::string error;              // of an answer here; empty: it succeeds
    };
    // Missing `args` are forwarded as {}, and given ones are written anew with sorted keys: id,
    // gross_weight becomes gross_weight, id. Commands the page may not call and unknown ones keep
    // their own messages, while those reserved for the owner get `kOwnerOnlyText`. The last row is
    // a file operation, which stays on this PC even when commands go elsewhere.
    const Case cases[] = {
        {R"({"op":"invoke","command":"get_spools"})", "get_spools", "{}", ""},
        {R"({"op":"invoke","command":"weigh_spool","args":{"id":3,"gross_weight":900}})", "weigh_spool",
         R"({"gross_weight":900,"id":3})", ""},
        {R"({"op":"invoke","command":"create_manual_backup"})", "", "", kOwnerOnlyText},
        {R"({"op":"invoke","command":"get_device_tokens"})", "", "", kOwnerOnlyText},
        {R"({"op":"invoke","command":"export_spools","args":{}})", "", "",
         "command `export_spools` is not available to the page"},
        {R"({"op":"invoke","command":"no_such"})", "", "", "command `no_such` not found"},
        {R"({"op":"export_spools","format":"csv"})", "", "", kOwnerOnlyText},
        {R"({"op":"open_backup_folder"})", "", "", kOwnerOnlyText},
        {R"({"op":"exists","base":"AppLocalData","path":"settings.json"})", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto outcome = handle_page_request(c.message, app, PageTarget::other_inventory);
        if (!c.forwarded_command.empty()) {
            const auto* forwarded = std::get_if<PageForwardRequest>(&outcome);
            ASSERT_NE(forwarded, nullptr);
            EXPECT_EQ(forwarded->command, c.forwarded_command);
            EXPECT_EQ(forwarded->args_json, c.forwarded_args);
            continue;
        }
        const auto* answer = std::get_if<Result<std::string>>(&outcome);
        ASSERT_NE(answer, nullptr);
        // Success is mapped to an empty text, so one comparison covers both outcomes. For `exists`
        // only the success counts, not whether it says true or false.
        EXPECT_EQ(answer->has_value() ? "" : answer->error(), c.error);
    }
    // On its own inventory the same command runs here.
    EXPECT_TRUE(std::holds_alternative<Result<std::string>>(
        handle_page_request(R"({"op":"invoke","command":"get_spools"})", app, PageTarget::own_inventory)));
}

TEST(PageRequestTest, TheConnectionOpsAreReadStrictly) {
    TestAppContext app;
    using Kind = PageConnectionRequest::Kind;
    // Without a `kind` the message must be refused with exactly `error`; with one, `link` and
    // `address` are what the request has to carry.
    struct Case {
        const char* message;
        std::optional<Kind> kind;
        std::string link;
        std::string address;
        std::string error;
    };
    // A left out address becomes an empty string, but an explicit null is refused as the wrong
    // type. The link is not examined at this stage: a bare "L" passes through unchanged.
    const Case cases[] = {
        {R"({"op":"connect_inventory","link":"https://pc/#x"})", Kind::connect, "https://pc/#x", "", ""},
        {R"({"op":"connect_inventory","link":"L","address":"10.0.0.2"})", Kind::connect, "L", "10.0.0.2", ""},
        {R"({"op":"connect_inventory"})", std::nullopt, "", "",
         "ungültige Nachricht `connect_inventory` an das Programm: missing field `link`"},
        {R"({"op":"connect_inventory","link":"L","address":null})", std::nullopt, "", "",
         "ungültige Nachricht `connect_inventory` an das Programm: invalid type: null, expected a string at field `address`"},
        {R"({"op":"disconnect_inventory"})", Kind::disconnect, "", "", ""},
        {R"({"op":"inventory_connection"})", Kind::state, "", "", ""},
        {R"({"op":"find_inventories"})", Kind::find, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The outcome must not depend on the target: the page has to be able to disconnect while
        // it works on another inventory.
        for (PageTarget target : {PageTarget::own_inventory, PageTarget::other_inventory}) {
            auto outcome = handle_page_request(c.message, app, target);
            if (c.kind) {
                const auto* request = std::get_if<PageConnectionRequest>(&outcome);
                ASSERT_NE(request, nullptr);
                EXPECT_EQ(request->kind, *c.kind);
                EXPECT_EQ(request->pairing_link, c.link);
                EXPECT_EQ(request->address, c.address);
            } else {
                const auto* answer = std::get_if<Result<std::string>>(&outcome);
                // The pointer is tested before it is dereferenced, so both an unexpected request
                // and an unexpected success stop the test here.
                ASSERT_TRUE(answer != nullptr && !answer->has_value());
                EXPECT_EQ(answer->error(), c.error);
            }
        }
    }
}

}  // namespace
}  // namespace trolvin

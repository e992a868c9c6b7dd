/*
 * Sends printer commands through the command table and compares the answers with what the store,
 * the secrets file and the database then hold. Saving a printer yields an id, which the later
 * calls for slots, certificates, link states and trays build on. Link states go in through
 * store_link_state, as a connected device would cause, and come back in the printer list joined
 * with the slot assignments. Refused commands are checked by their message and also by what they
 * leave unwritten. The fixture must cut off the session bus first, since the expectations on
 * secrets read the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "core/printers/printer_secrets.h"
#include "core/printers/printer_state.h"
#include "core/bridge/command_table.h"
#include "core/printers/printer_store.h"
#include "testing/usage_test_support.h"

namespace trolvin::testing {
namespace {

// Searched for as plain text in answers, in the database file and in error messages, so it has to
// be a string that would not turn up there by chance.
constexpr char kAccessCode[] = "31415926";

// No Secret Service answers in these tests: the secrets go to the 0600 file.
class PrintersTest : public UsageTest {
protected:
    // The bus address is set before the base set-up, so whatever that starts already sees the dead
    // path. The last argument 1 overwrites an address inherited from the desktop session; without
    // it the tests could write to the real keyring of whoever runs them.
    void SetUp() override {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/trolvin-test-bus", 1);
        UsageTest::SetUp();
    }

    // A complete printer that save_printer accepts. It has no id, so saving it creates a new
    // printer; tests that want to change an existing one add the id themselves.
    static Json bambu(std::string name = "X1C") {
        return Json{{"name", std::move(name)}, {"kind", "bambu"}, {"host", "192.0.2.7"}, {"serial", "01S00A000000001"}};
    }

    std::uint64_t saved_printer(Json printer = bambu()) {
        return ok("save_printer", {{"printer", printer}})["id"].get<std::uint64_t>();
    }

    // An unexpected success is a non-fatal failure that prints the answer, then returns an empty
    // text so the caller's own comparison can still run.
    std::string error_of(std::string_view command, const Json& args) {
        auto answer = call(app, command, args);
        EXPECT_FALSE(answer) << command << " answered " << answer.value_or(Json()).dump();
        return answer ? "" : answer.error();
    }

    // A file that does not exist reads as empty text, so a caller can check that a secret is
    // absent whether or not the file was ever created.
    std::string secrets_file_text() {
        auto file = printer_secrets_path(app);
        return file && std::filesystem::exists(*file) ? read_file(*file) : "";
    }

    // Goes through get_printers again instead of reusing an earlier answer, so it shows what was
    // stored. An id that is not listed records a failure and gives null.
    Json printer_in_list(std::uint64_t id) {
        for (const Json& printer : ok("get_printers")) {
            if (printer["id"] == id) return printer;
        }
        ADD_FAILURE() << "printer " << id << " not listed";
        return Json();
    }
};

TEST_F(PrintersTest, EachKindGetsItsDefaultsAndTheAnswerItsShape) {
    struct Case {
        const char* kind;
        std::uint32_t port;
        Json file_port;
        Json username;
        std::vector<std::string> labels;
    };
    // Only name, kind and host are sent, plus the serial for bambu, so the ports, username and
    // slots expected here come from the kind. A null means the key is still answered, with the
    // value null.
    const std::vector<Case> cases = {
        {"bambu", 8883, 990, nullptr, {"AMS 1 · Slot 1", "AMS 1 · Slot 2", "AMS 1 · Slot 3", "AMS 1 · Slot 4", "Extern"}},
        {"moonraker", 7125, nullptr, nullptr, {"T0"}},
        {"octoprint", 80, nullptr, nullptr, {"T0"}},
        {"prusalink", 80, nullptr, "maker", {"T0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Json sent = {{"name", std::string("Drucker ") + c.kind}, {"kind", c.kind}, {"host", "printer.local"}};
        // A bambu printer is refused without its serial; the other kinds save without one.
        if (std::string_view(c.kind) == "bambu") sent["serial"] = "01S00A000000001";
        // Uses dispatch to get the answer as text, because keys_of works on that text and the
        // comparison below depends on the order of the keys.
        auto text = dispatch("save_printer", Json{{"printer", sent}}.dump(), app);
        ASSERT_TRUE(text) << text.error();
        const Json printer = Json::parse(*text);
        EXPECT_EQ(keys_of(*text), (std::vector<std::string>{"id", "name", "kind", "host", "port", "file_port", "serial",
                                                  "username", "has_secret", "slots", "state"}));
        EXPECT_EQ(printer["port"], c.port);
        EXPECT_EQ(printer["file_port"], c.file_port);
        EXPECT_EQ(printer["username"], c.username);
        EXPECT_EQ(printer["has_secret"], false);
        std::vector<std::string> labels;
        for (const Json& slot : printer["slots"]) {
            labels.push_back(slot["label"]);
            EXPECT_TRUE(slot["spool_id"].is_null());
            EXPECT_TRUE(slot["reported"].is_null());
        }
        EXPECT_EQ(labels, c.labels);
        // Before any link state is stored the printer still answers a full state object, with the
        // link off and the rest null.
        EXPECT_EQ(printer["state"], (Json{{"link", "off"}, {"message", nullptr}, {"since", nullptr}, {"job", nullptr}}));
        // The save answer and the list entry must be the same object, so a client can use either.
        EXPECT_EQ(printer_in_list(printer["id"]), printer);
    }
}

TEST_F(PrintersTest, TheSecretIsKeptOutsideTheDatabaseAndNeverAnswered) {
    Json sent = bambu();
    sent["secret"] = kAccessCode;
    const Json saved = ok("save_printer", {{"printer", sent}});
    const auto id = saved["id"].get<std::uint64_t>();
    EXPECT_EQ(saved["has_secret"], true);
    // Searches the whole dump, so the secret would be found under any key, not just an expected
    // one.
    EXPECT_EQ(saved.dump().find(kAccessCode), std::string::npos);
    EXPECT_EQ(ok("get_printers").dump().find(kAccessCode), std::string::npos);
    // Reads the database file as raw bytes, which covers any table or column the secret could have
    // ended up in.
    EXPECT_EQ(read_file(app.db_path()).find(kAccessCode), std::string::npos);

    const auto file = printer_secrets_path(app);
    ASSERT_TRUE(file);
    struct stat info {};
    ASSERT_EQ(::stat(file->c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The result wraps an optional: a failed lookup and a missing secret are different things.
    // Here a failure may collapse to nullopt, as a value is expected and the comparison would fail
    // either way.
    EXPECT_EQ(printer_secret(app, id).value_or(std::nullopt), std::optional<std::string>(kAccessCode));

    // Left out on a save, the stored secret stays; sent again, it is replaced.
    Json renamed = bambu("Werkstatt");
    // With an id the save updates that printer instead of adding another.
    renamed["id"] = id;
    EXPECT_EQ(ok("save_printer", {{"printer", renamed}})["has_secret"], true);
    EXPECT_EQ(printer_secret(app, id).value_or(std::nullopt), std::optional<std::string>(kAccessCode));
    renamed["secret"] = "27182818";
    ok("save_printer", {{"printer", renamed}});
    EXPECT_EQ(printer_secret(app, id).value_or(std::nullopt), std::optional<std::string>("27182818"));

    ok("delete_printer", {{"id", id}});
    // Here nullopt is the expected result, so a failed lookup is turned into the text "error";
    // otherwise a failure would pass as a deleted secret.
    EXPECT_EQ(printer_secret(app, id).value_or(std::string("error")), std::nullopt);
    EXPECT_EQ(secrets_file_text().find("27182818"), std::string::npos);
}

TEST_F(PrintersTest, BadPrintersAreRefusedWithTheirKeyAndNothingIsWritten) {
    // Changes one key of an otherwise valid printer, so each refusal can only come from that key.
    const auto with = [](const char* key, Json value) {
        Json printer = bambu();
        printer[key] = std::move(value);
        return printer;
    };
    Json no_serial = bambu();
    no_serial.erase("serial");
    Json no_host = bambu();
    no_host.erase("host");
    struct Case {
        const char* what;
        Json printer;
        // A part of the message, not the whole: the test looks for it with find.
        std::string error;
    };
    // The port cases sit just outside the range at both ends, 0 and 65536. An id that does not
    // exist is refused and must not create a printer under that number.
    const std::vector<Case> cases = {
        {"bambu without serial", no_serial, "missing field `serial`"},
        {"no host", no_host, "missing field `host`"},
        {"unknown kind", with("kind", "klipper"),
         "expected \"bambu\", \"moonraker\", \"octoprint\" or \"prusalink\" at field `kind`"},
        {"port 0", with("port", 0), "expected a port 1–65535 at field `port`"},
        {"port too high", with("port", 65536), "expected a port 1–65535 at field `port`"},
        {"file port as text", with("file_port", "990"), "at field `file_port`"},
        {"blank name", with("name", "  "), "expected a name at field `name`"},
        {"blank host", with("host", ""), "expected a host name or address at field `host`"},
        {"empty secret", with("secret", ""), "expected a secret of 1–255 bytes at field `secret`"},
        {"secret as a number", with("secret", 31415926), "expected a secret of 1–255 bytes at field `secret`"},
        {"unknown id", with("id", 9), "Drucker 9 nicht gefunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = error_of("save_printer", {{"printer", c.printer}});
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Messages about a field must also name the command. The unknown id reports a missing
        // printer instead and contains no field, so it skips this check.
        if (c.error.find("field") != std::string::npos) {
            EXPECT_NE(error.find("for command `save_printer`"), std::string::npos) << error;
        }
        // Matters most for the secret sent as a number, where a message quoting the wrong value
        // would reveal it.
        EXPECT_EQ(error.find("31415926"), std::string::npos) << "the error echoes the secret";
        EXPECT_EQ(count("printers"), 0);
    }
    EXPECT_EQ(secrets_file_text(), "");
}

TEST_F(PrintersTest, ASlotHoldsOneSpoolAndASpoolSitsInOneSlot) {
    const auto printer = saved_printer();
    const auto other = saved_printer(bambu("P1S"));
    const auto spool_id = spool(800);

    struct Case {
        std::uint32_t slot;
        bool known;
    };
    // Pairs accepted slots with their nearest refused neighbours: 15 with 16, and 254 with 253 and
    // 255. Clearing with a null spool needs no spool, so only the slot number decides the outcome.
    for (const Case& c : std::vector<Case>{{0, true}, {15, true}, {254, true}, {16, false}, {253, false}, {255, false}}) {
        SCOPED_TRACE(c.slot);
        auto answer = call(app, "set_slot_spool", {{"printer_id", printer}, {"slot", c.slot}, {"spool_id", nullptr}});
        EXPECT_EQ(answer.has_value(), c.known);
    }
    Json moonraker = {{"name", "Voron"}, {"kind", "moonraker"}, {"host", "voron.local"}};
    const auto voron = saved_printer(moonraker);
    // The limit depends on the kind: slot 7 is the last one accepted here, while the bambu printer
    // above takes 15.
    EXPECT_TRUE(call(app, "set_slot_spool", {{"printer_id", voron}, {"slot", 7}, {"spool_id", nullptr}}));
    EXPECT_EQ(error_of("set_slot_spool", {{"printer_id", voron}, {"slot", 8}, {"spool_id", nullptr}}),
              "Fach 8 gibt es an diesem Drucker nicht");
    EXPECT_EQ(error_of("set_slot_spool", {{"printer_id", printer}, {"slot", 1}, {"spool_id", 99}}),
              "Spule 99 nicht gefunden");
    EXPECT_EQ(error_of("set_slot_spool", {{"printer_id", 77}, {"slot", 1}, {"spool_id", spool_id}}),
              "Drucker 77 nicht gefunden");

    // Set before any report: the slot appears with its spool.
    Json answer = ok("set_slot_spool", {{"printer_id", printer}, {"slot", 6}, {"spool_id", spool_id}});
    // Finds a slot by its number, since 254 is not a position in the array. Null means the slot is
    // not listed at all, which differs from a listed slot whose spool_id is null.
    const auto slot_of = [](const Json& printer_answer, std::uint32_t slot) {
        for (const Json& entry : printer_answer["slots"]) {
            if (entry["slot"] == slot) return entry;
        }
        return Json();
    };
    // Four slots make one unit: 6 / 4 = 1 gives the second AMS, and the remainder 2 gives its
    // third slot.
    EXPECT_EQ(slot_of(answer, 6)["label"], "AMS 2 · Slot 3");
    EXPECT_EQ(slot_of(answer, 6)["spool_id"], spool_id);

    // Moved to another printer, it leaves the first.
    ok("set_slot_spool", {{"printer_id", other}, {"slot", 254}, {"spool_id", spool_id}});
    // Slot 6 is not among the default slots and no report names it, so without its spool it
    // vanishes from the list. Slot 254 is a default one and stays listed when cleared below.
    EXPECT_TRUE(slot_of(printer_in_list(printer), 6).is_null());
    EXPECT_EQ(slot_of(printer_in_list(other), 254)["spool_id"], spool_id);
    answer = ok("set_slot_spool", {{"printer_id", other}, {"slot", 254}, {"spool_id", nullptr}});
    EXPECT_TRUE(slot_of(answer, 254)["spool_id"].is_null());

    // A deleted spool sits nowhere.
    ok("set_slot_spool", {{"printer_id", other}, {"slot", 2}, {"spool_id", spool_id}});
    ok("delete_spool", {{"id", spool_id}});
    EXPECT_TRUE(slot_of(printer_in_list(other), 2)["spool_id"].is_null());
}

TEST_F(PrintersTest, ADeletedPrinterLeavesItsPrintsWithoutPrinter) {
    const auto printer = saved_printer();
    const auto spool_id = spool(800);
    // Gives the printer a slot row, so the count of zero after the deletion shows that the row was
    // removed.
    ok("set_slot_spool", {{"printer_id", printer}, {"slot", 0}, {"spool_id", spool_id}});
    Json print = print_of({{{"spool_id", spool_id}, {"grams", 12}}});
    print["printer_id"] = printer;
    print["status"] = "cancelled";
    const Json recorded = ok("record_print", {{"print", print}});
    EXPECT_EQ(recorded["printer_id"], printer);
    EXPECT_EQ(ok("get_prints")[0]["printer_id"], printer);

    ok("delete_printer", {{"id", printer}});
    // Deleting is not repeatable: the second call reports the printer as not found.
    EXPECT_EQ(error_of("delete_printer", {{"id", printer}}), "Drucker " + std::to_string(printer) + " nicht gefunden");
    // The print keeps its status and grams; only its reference to the printer becomes null.
    const Json listed = ok("get_prints")[0];
    EXPECT_TRUE(listed["printer_id"].is_null());
    EXPECT_EQ(listed["status"], "cancelled");
    EXPECT_EQ(listed["grams"], 12.0);
    EXPECT_EQ(count("printer_slots"), 0);
    EXPECT_EQ(ok("get_printers"), Json::array());
}

TEST_F(PrintersTest, APinnedCertificateGoesWhenAcceptedOrTheDeviceChanges) {
    const auto id = saved_printer();
    // Reads the stored printers directly because the certificate is not among the answered keys.
    // Only one printer exists in this test, so the front one is it.
    const auto pinned = [&] {
        auto printers = stored_printers(app);
        EXPECT_TRUE(printers);
        return printers && !printers->empty() ? printers->front().certificate_sha256 : std::nullopt;
    };
    // As long as a SHA-256 in hex, 64 digits.
    const std::string fingerprint(64, 'a');
    ASSERT_TRUE(pin_printer_certificate(app, id, fingerprint));
    EXPECT_EQ(pinned(), fingerprint);
    // A new name is the same device.
    Json renamed = bambu("Neu");
    renamed["id"] = id;
    ok("save_printer", {{"printer", renamed}});
    EXPECT_EQ(pinned(), fingerprint);
    EXPECT_EQ(ok("accept_printer_certificate", {{"id", id}})["id"], id);
    EXPECT_EQ(pinned(), std::nullopt);

    ASSERT_TRUE(pin_printer_certificate(app, id, fingerprint));
    // Copied from the renamed printer, so the host is the only difference and must be what drops
    // the pin.
    Json moved = renamed;
    moved["host"] = "192.0.2.8";
    ok("save_printer", {{"printer", moved}});
    EXPECT_EQ(pinned(), std::nullopt);
    EXPECT_EQ(error_of("accept_printer_certificate", {{"id", 5}}), "Drucker 5 nicht gefunden");
}

// The material is fixed to PLA; a tray of another material has to be built directly. Without
// remain the tray reports no filling level.
ReportedTray tray(std::uint32_t slot, std::string product, std::string color, std::optional<std::string> tag,
                  std::optional<std::uint32_t> remain = std::nullopt) {
    return ReportedTray{slot, "PLA", std::move(color), remain, std::move(tag), std::move(product)};
}

TEST_F(PrintersTest, TheLinkStateIsAnsweredWithSinceAndItsTrays) {
    const auto id = saved_printer();
    LinkState state;
    state.link = link_status::kConnected;
    state.trays = {tray(1, "PLA Basic", "#000000", "A1B2C3D4E5F60718293A4B5C6D7E8F90", 80)};
    state.job = LiveJob{"Benchy", 42.5, 600, "running"};
    ASSERT_TRUE(store_link_state(app, id, state));
    Json printer = printer_in_list(id);
    EXPECT_EQ(printer["state"]["link"], "connected");
    EXPECT_EQ(printer["state"]["job"],
              (Json{{"name", "Benchy"}, {"progress", 42.5}, {"remaining_s", 600}, {"status", "running"}}));
    // The time comes from the clock during the test, so only its length is compared with a sample
    // timestamp.
    const std::string since = printer["state"]["since"];
    EXPECT_EQ(since.size(), std::string("2027-01-02T04:05:06Z").size());
    // Position 1 is also slot 1, because the list starts with slots 0 to 3. The exact comparison
    // also shows that the product name is not answered.
    EXPECT_EQ(printer["slots"][1]["reported"],
              (Json{{"material", "PLA"}, {"color", "#000000"}, {"remain_percent", 80},
                    {"tag", "A1B2C3D4E5F60718293A4B5C6D7E8F90"}}));

    // Since moves with the link and its message only.
    {
        // Backdates since, because timestamps count whole seconds and a wrongly renewed one could
        // equal the old within a fast test. The scope closes this connection before the next state
        // is stored.
        SQLite::Database db = open_db(app);
        db.exec("UPDATE printer_state SET since = '2000-01-01T00:00:00Z'");
    }
    state.job->progress = 50;
    ASSERT_TRUE(store_link_state(app, id, state));
    EXPECT_EQ(printer_in_list(id)["state"]["since"], "2000-01-01T00:00:00Z");
    state.link = link_status::kError;
    state.message = "Drucker nicht erreichbar";
    state.job.reset();
    ASSERT_TRUE(store_link_state(app, id, state));
    printer = printer_in_list(id);
    EXPECT_NE(printer["state"]["since"], "2000-01-01T00:00:00Z");
    EXPECT_EQ(printer["state"]["message"], "Drucker nicht erreichbar");
    EXPECT_TRUE(printer["state"]["job"].is_null());
}

TEST_F(PrintersTest, ATaggedTrayBecomesASpoolThatIsRecognisedLater) {
    const auto id = saved_printer();
    const std::string tag = "0123456789ABCDEF0123456789ABCDEF";
    LinkState state;
    state.link = link_status::kConnected;
    // Nearly black PLA Basic, three quarters left; slot 2 has no tag.
    state.trays = {tray(0, "PLA Basic", "#050505", tag, 75), tray(2, "PLA Basic", "#FFFFFF", std::nullopt)};
    ASSERT_TRUE(store_link_state(app, id, state));

    // Without a tag a spool could not be recognised again, so the command refuses the tray.
    EXPECT_NE(error_of("create_spool_from_tray", {{"printer_id", id}, {"slot", 2}}).find("keine Spule mit Kennung"),
              std::string::npos);
    const Json spool = ok("create_spool_from_tray", {{"printer_id", id}, {"slot", 0}});
    EXPECT_EQ(spool["manufacturer"], "Bambu Lab");
    EXPECT_EQ(spool["type"], "PLA Basic");
    EXPECT_EQ(spool["color_name_en"], "Black");
    // The tray's 75 percent is applied to the full weight: of 1000 g, 750 g would remain.
    EXPECT_EQ(spool["weight_remaining"], spool["weight_total"].get<double>() * 0.75);
    EXPECT_EQ(spool["location"], "X1C");
    // Creating the spool also puts it into the tray's slot, with no set_slot_spool call.
    EXPECT_EQ(printer_in_list(id)["slots"][0]["spool_id"], spool["id"]);
    EXPECT_NE(error_of("create_spool_from_tray", {{"printer_id", id}, {"slot", 0}}).find("schon angelegt"),
              std::string::npos);
    EXPECT_EQ(count("spools"), 1);

    // Moved to another tray of another printer, the tag puts it there.
    const auto other = saved_printer(bambu("P1S"));
    // The same tag reported by another printer is enough to move the spool. The lower remain of 70
    // does not make it a different one.
    state.trays = {tray(3, "PLA Basic", "#050505", tag, 70)};
    ASSERT_TRUE(store_link_state(app, other, state));
    EXPECT_EQ(printer_in_list(other)["slots"][3]["spool_id"], spool["id"]);
    // No new state was stored for the first printer, yet its slot is empty: a spool sits in one
    // slot at a time.
    EXPECT_TRUE(printer_in_list(id)["slots"][0]["spool_id"].is_null());
}

TEST_F(PrintersTest, AnUnknownProductFallsBackToTheFamilyOrIsRefused) {
    const auto id = saved_printer();
    LinkState state;
    // The first tray has no product name, leaving only its material to look up. The second is
    // built directly because its material is not PLA.
    state.trays = {tray(0, "", "#FFFFFF", "TAG-ONE"), ReportedTray{1, "Unobtainium", "#FFFFFF", 100, "TAG-TWO", ""}};
    ASSERT_TRUE(store_link_state(app, id, state));
    // "PLA" is no product of the catalogue: nothing to create from.
    EXPECT_NE(error_of("create_spool_from_tray", {{"printer_id", id}, {"slot", 0}}).find("Kein Katalogeintrag"),
              std::string::npos);
    EXPECT_NE(error_of("create_spool_from_tray", {{"printer_id", id}, {"slot", 1}}).find("Unobtainium"),
              std::string::npos);
    EXPECT_EQ(count("spools"), 0);
    // A refusal must not leave the tag behind, or a later attempt could find it already taken.
    EXPECT_EQ(count("spool_tags"), 0);
}

}  // namespace
}  // namespace trolvin::testing

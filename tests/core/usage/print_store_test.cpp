/*
 * Exercises the life of a print through the commands record_print, update_print, delete_print,
 * get_prints and get_journal, and checks what each does to spool weights, stored rows and the
 * journal. Recording takes grams from the spools, updating books the difference between old and
 * new usages, and deleting gives the grams back. A test usually keeps the print that record_print
 * answers, because it carries the id, edits that JSON and sends it back. Expected refusals go
 * through call, which returns the error, and the other commands mostly through ok.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/usage_test_support.h"

namespace trolvin::testing {
namespace {

using PrintsTest = UsageTest;

// EXPECT_EQ compares doubles without tolerance, so weights have to come out as the clean decimal.
// Plain binary subtraction can leave a tiny remainder, and such remainders would add up over many
// prints.
TEST_F(PrintsTest, RecordMoveAndDeleteRestoreEveryWeightExactly) {
    const auto a = spool(812.3);
    const auto b = spool(0.1);
    const auto c = spool(1000.7);
    // Takes 34.07 from 812.3, leaving 778.23, and 0.7 from 0.1, leaving -0.6.
    Json print = ok("record_print", {{"print", print_of({{{"spool_id", a}, {"grams", 34.07}},
                                                          {{"spool_id", b}, {"grams", 0.7}}})}});
    EXPECT_EQ(remaining(a), 778.23);
    // The estimate was wrong: the spool goes below zero and says so.
    EXPECT_EQ(remaining(b), -0.6);
    EXPECT_EQ(print["grams"], 34.77);

    // Less from a, nothing from b any more, the rest from c.
    print["usages"] = {{{"spool_id", a}, {"grams", 20.2}}, {{"spool_id", c}, {"grams", 14.01}}};
    // The new usages replace the old ones as a whole. Spool a gets 34.07 back and gives 20.2,
    // ending at 792.1. Spool b is no longer named and returns to 0.1, and c gives 14.01 for the
    // first time.
    const Json updated = ok("update_print", {{"print", print}});
    // The usages come back in the order in which they were sent.
    EXPECT_EQ(updated["usages"], print["usages"]);
    EXPECT_EQ(remaining(a), 792.1);
    EXPECT_EQ(remaining(b), 0.1);
    EXPECT_EQ(remaining(c), 986.69);

    EXPECT_EQ(ok("delete_print", {{"id", print["id"]}}), Json(nullptr));
    EXPECT_EQ(remaining(a), 812.3);
    EXPECT_EQ(remaining(b), 0.1);
    EXPECT_EQ(remaining(c), 1000.7);
    // Neither count can be negative, so a sum of zero means that both tables are empty.
    EXPECT_EQ(count("prints") + count("print_usages"), 0);

    SQLite::Database db = open_db(app);
    EXPECT_EQ(journal_mismatch(db), "");
    // Each change of a spool by the print is one "used" event naming the print.
    const Json used = ok("get_journal", {{"spool_id", a}, {"kinds", {"used"}}});
    // Recording, updating and deleting each leave one event for spool a, newest first. The deltas
    // 20.2, 13.87 and -34.07 add up to zero, which is why the weight is back at its start.
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(used[0]["grams_delta"], 20.2);
    EXPECT_EQ(used[1]["grams_delta"], 13.87);
    EXPECT_EQ(used[2]["grams_delta"], -34.07);
    // The events outlive the print: they still carry its id and name after it has been deleted.
    for (const Json& event : used) {
        EXPECT_EQ(event["print_id"], print["id"]);
        EXPECT_EQ(event["details"], (Json{{"print_name", "Benchy"}}));
    }
}

// Prints are often entered days after they ran: a "used" event carries its
// print's own time as the last key, and follows the print when it is moved.
TEST_F(PrintsTest, AUsedEventEndsWithItsPrintsOwnTime) {
    const auto id = spool(800);
    Json print = ok("record_print", {{"print", print_of({{{"spool_id", id}, {"grams", 10}}}, "Benchy",
                                                        "2026-11-03T09:15")}});
    print["printed_at"] = "2026-11-04T18:40";
    // Two more grams give the update an event of its own, so there is one event from before the
    // move and one from after it.
    print["usages"] = {{{"spool_id", id}, {"grams", 12}}};
    ok("update_print", {{"print", print}});
    ok("record_print", {{"print", print_of({{{"spool_id", id}, {"grams", 5}}}, "Gone", "2026-11-05T07:00")}});
    // Read while the second print still exists, because its time is answered only as long as it is
    // there. With a limit of 1 this is the newest event, the one just recorded.
    const Json gone = ok("get_journal", {{"spool_id", id}, {"kinds", {"used"}}, {"limit", 1}});
    // The list starts with the latest printed_at, so the first entry is the print called "Gone".
    ok("delete_print", {{"id", ok("get_prints", Json::object())[0]["id"]}});

    // Takes the answer as raw text, since Json sorts its keys and the order of the keys is checked
    // further down.
    auto answer = dispatch("get_journal", Json{{"spool_id", id}}.dump(), app);
    ASSERT_TRUE(answer) << answer.error();
    const Json events = Json::parse(*answer);
    ASSERT_EQ(events.size(), 5u);  // created, used ×2 for the update's print, used ×2 for the deleted one
    std::vector<std::string> times;
    for (const Json& event : events) {
        // The kind alone is not enough: the deleted print's two events are "used" as well, but
        // name another print.
        if (event["kind"] == "used" && event["print_id"] == print["id"]) {
            times.push_back(event["printed_at"]);
        } else {
            // Not a print's event, or its print is gone: nothing to tell.
            EXPECT_FALSE(event.contains("printed_at")) << event.dump();
        }
    }
    // Both events show the new time, including the one written before the move. The time therefore
    // follows the print as it is now and is no copy made when the event was written.
    EXPECT_EQ(times, (std::vector<std::string>{"2026-11-04T18:40", "2026-11-04T18:40"}));
    // Added at the end, so the keys before it stay where they were.
    const OrderedJson ordered = OrderedJson::parse(*answer);
    // Newest first, the deleted print's two events come at 0 and 1, so index 2 is the event of the
    // update. This check guards the key list below against looking at the wrong event.
    EXPECT_EQ(ordered[2]["print_id"], print["id"]);
    std::vector<std::string> keys;
    for (auto it = ordered[2].begin(); it != ordered[2].end(); ++it) keys.push_back(it.key());
    // Then the printer's name, which every event ends with.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "at", "spool_id", "spool_label", "kind", "grams_delta",
                                              "weight_after", "print_id", "details", "printed_at", "printer_name"}));
    EXPECT_EQ(gone[0]["printed_at"], "2026-11-05T07:00");
}

TEST_F(PrintsTest, AStoredPrintHasTheShapeAndCostOfItsUsages) {
    // 24.99 per 1000.5 g (the sample spool's weight_total).
    const auto priced = spool(500);
    // A null price makes the spool one whose price is unknown, which is different from a price of
    // zero.
    const auto unpriced = spool(500, nullptr);
    // The raw answer is needed here because keys_of checks the order of the keys.
    auto answer = dispatch("record_print",
                           Json{{"print", print_of({{{"spool_id", priced}, {"grams", 100}}})}}.dump(), app);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(keys_of(*answer), (std::vector<std::string>{"id", "name", "printed_at", "duration_s", "status", "notes",
                                                          "project_id", "usages", "grams", "cost", "printer_id"}));
    EXPECT_TRUE(Json::parse(*answer)["printer_id"].is_null());
    // The price per gram comes from price and weight_total, not from the 500 g remaining: 100 g
    // cost about 2.50.
    EXPECT_DOUBLE_EQ(Json::parse(*answer)["cost"].get<double>(), 100 * 24.99 / 1000.5);

    // Grams and cost are worked out, whatever is sent.
    Json mixed = print_of({{{"spool_id", priced}, {"grams", 10}}, {{"spool_id", unpriced}, {"grams", 5}}});
    // Both figures are wrong on purpose. If the sent values were stored, the answer would say 1
    // gram instead of 10 + 5 = 15.
    mixed["grams"] = 1;
    mixed["cost"] = 0;
    const Json stored = ok("record_print", {{"print", mixed}});
    EXPECT_EQ(stored["grams"], 15.0);
    // A partly known price is no cost: "–", never a sum that looks complete.
    EXPECT_TRUE(stored["cost"].is_null());
}

TEST_F(PrintsTest, WhatAScriptDoesNotKnowMayBeNullOrLeftOut) {
    const auto id = spool(800);
    const Json usage = {{{"spool_id", id}, {"grams", 10}}};
    Json unknown_duration = print_of(usage);
    unknown_duration["duration_s"] = nullptr;
    Json left_out = print_of(usage);
    // Leaving a key out has to work like sending null, or like an empty text in the case of the
    // notes.
    for (const char* key : {"duration_s", "notes", "project_id"}) left_out.erase(key);
    struct Case {
        const char* what;
        Json print;
        Json duration;
    };
    const std::vector<Case> cases = {
        {"a known duration", print_of(usage), 5400},
        {"an unknown duration", unknown_duration, nullptr},
        {"duration, notes and project left out", left_out, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Json recorded = ok("record_print", {{"print", c.print}});
        EXPECT_EQ(recorded["duration_s"], c.duration);
        EXPECT_EQ(recorded["notes"], "");
        EXPECT_EQ(recorded["project_id"], nullptr);
        // All cases share the same printed_at, and equal times are listed by falling id, so the
        // print just recorded is the first entry.
        const Json listed = ok("get_prints");
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(listed[0]["duration_s"], c.duration);

        // And back: an update may leave them out too, or make them known.
        Json changed = recorded;
        changed["duration_s"] = 60;
        EXPECT_EQ(ok("update_print", {{"print", changed}})["duration_s"], 60);
        // An update without duration_s does not keep the old value. The 60 stored just before
        // becomes null, so a caller who wants to keep a duration must send it again.
        for (const char* key : {"duration_s", "notes", "project_id"}) changed.erase(key);
        EXPECT_EQ(ok("update_print", {{"print", changed}})["duration_s"], nullptr);
        EXPECT_EQ(ok("get_prints")[0]["duration_s"], nullptr);
    }
    // Still strict about what is sent.
    for (const Json& bad : {Json("60"), Json(-1), Json(1.5), Json(4294967296)}) {
        Json print = print_of(usage);
        // A text, a negative number, a fraction, and 4294967296, which is one more than an
        // unsigned 32-bit integer can hold.
        print["duration_s"] = bad;
        auto answer = call(app, "record_print", {{"print", print}});
        ASSERT_FALSE(answer) << bad.dump();
        EXPECT_NE(answer.error().find("expected u32 at field `duration_s`"), std::string::npos) << answer.error();
    }
}

TEST_F(PrintsTest, BadPrintsAreRefusedWithTheirKeyAndNothingIsWritten) {
    const auto id = spool(800);
    const Json usage = {{{"spool_id", id}, {"grams", 10}}};
    struct Case {
        const char* what;
        Json print;
        std::string error;
    };
    Json no_usages = print_of(usage);
    no_usages.erase("usages");
    // The text has the right form, but February has no 30th day, so a check of the pattern alone
    // would let it pass.
    Json bad_time = print_of(usage, "Benchy", "2026-02-30T10:00");
    Json bad_status = print_of(usage);
    bad_status["status"] = "aborted";
    Json blank_name = print_of(usage, "  ");
    Json unknown_project = print_of(usage);
    // No project or printer has been created in this test, so any id is unknown.
    unknown_project["project_id"] = 2;
    Json unknown_printer = print_of(usage);
    unknown_printer["printer_id"] = 3;
    // In the case of the unknown spool the first usage is valid and only the second names spool
    // 17. The print has to be refused as a whole, without taking the first usage's gram.
    const std::vector<Case> cases = {
        {"no usages", no_usages, "invalid args `print` for command `record_print`: missing field `usages`"},
        {"empty usages", print_of(Json::array()), "expected a list of at least one usage at field `usages`"},
        {"zero grams", print_of({{{"spool_id", id}, {"grams", 0}}}), "expected grams above 0 at field `grams`"},
        {"negative grams", print_of({{{"spool_id", id}, {"grams", -3}}}), "expected grams above 0 at field `grams`"},
        {"grams as text", print_of({{{"spool_id", id}, {"grams", "3"}}}), "expected f64 at field `grams` in `usages`"},
        {"no such day", bad_time, "expected a local date and time YYYY-MM-DDTHH:MM at field `printed_at`"},
        {"unknown status", bad_status, "expected \"done\", \"failed\" or \"cancelled\" at field `status`"},
        {"blank name", blank_name, "expected a name at field `name`"},
        {"unknown spool", print_of({{{"spool_id", id}, {"grams", 1}}, {{"spool_id", 17}, {"grams", 1}}}),
         "Spule 17 nicht gefunden"},
        {"unknown project", unknown_project, "Projekt 2 nicht gefunden"},
        {"unknown printer", unknown_printer, "Drucker 3 nicht gefunden"},
    };
    // Taken before the refused commands, so that the comparison afterwards covers whole spool rows
    // and not just the remaining weight.
    const auto rows = spools_rows(app);
    const auto events = count("journal_events");
    for (const Case& c : cases) {
        auto answer = call(app, "record_print", {{"print", c.print}});
        ASSERT_FALSE(answer) << c.what;
        EXPECT_NE(answer.error().find(c.error), std::string::npos) << c.what << ": " << answer.error();
    }
    EXPECT_EQ(spools_rows(app), rows);
    // Covers three tables in one figure: no prints, no usages, and as many journal events as
    // before.
    EXPECT_EQ(count("prints") + count("print_usages") + count("journal_events") - events, 0);

    struct Unknown {
        const char* command;
        Json args;
        const char* error;
    };
    // One valid print, so that the updates below fail for their id alone. It takes 10 g from the
    // spool.
    Json stored = ok("record_print", {{"print", print_of(usage)}});
    Json missing = stored;
    missing["id"] = 4;
    Json without_id = stored;
    without_id.erase("id");
    for (const Unknown& c : std::vector<Unknown>{
             {"update_print", {{"print", missing}}, "Druck 4 nicht gefunden"},
             {"update_print", {{"print", without_id}}, "missing field `id` in `print`"},
             {"delete_print", {{"id", 4}}, "Druck 4 nicht gefunden"},
             {"get_prints", {{"before_id", 4}}, "Druck 4 nicht gefunden"},
             {"get_prints", {{"from", "15.12.2026"}}, "expected a date YYYY-MM-DD at field `from`"},
         }) {
        auto answer = call(app, c.command, c.args);
        ASSERT_FALSE(answer) << c.command;
        EXPECT_NE(answer.error().find(c.error), std::string::npos) << answer.error();
    }
    // 800 less the 10 g of the one valid print: none of the refused commands has moved any weight.
    EXPECT_EQ(remaining(id), 790);
}

TEST_F(PrintsTest, PrintsComeNewestFirstFilteredAndPaged) {
    const auto a = spool(800);
    const auto b = spool(800);
    const auto project = ok("save_project", {{"project", {{"name", "Regal"}}}})["id"];
    // Recorded out of order: the list goes by printed_at, then id.
    Json in_project = print_of({{{"spool_id", b}, {"grams", 2}}}, "zwei", "2026-12-02T08:00");
    in_project["project_id"] = project;
    const auto second = ok("record_print", {{"print", in_project}})["id"];
    const auto third = ok("record_print", {{"print", print_of({{{"spool_id", a}, {"grams", 3}}}, "drei",
                                                             "2026-12-03T08:00")}})["id"];
    const auto first = ok("record_print", {{"print", print_of({{{"spool_id", a}, {"grams", 1}}}, "eins",
                                                             "2026-12-01T23:59")}})["id"];
    // Shares its minute with the third print, so only the id can decide between the two. The
    // higher id comes first.
    const auto also_third = ok("record_print", {{"print", print_of({{{"spool_id", a}, {"grams", 4}}}, "vier",
                                                                  "2026-12-03T08:00")}})["id"];
    // Reduces an answer to its ids in the order given, so one comparison covers both the selection
    // and the sorting.
    const auto ids = [&](const Json& filter) {
        std::vector<Json> out;
        for (const Json& print : ok("get_prints", filter)) out.push_back(print["id"]);
        return out;
    };
    EXPECT_EQ(ids({}), (std::vector<Json>{also_third, third, second, first}));
    EXPECT_EQ(ids({{"limit", 1}}), (std::vector<Json>{also_third}));
    // before_id means a place in the list, not a smaller id. "eins" was recorded after "drei" and
    // has the higher id, yet it belongs on this page, while "vier" stands before "drei" and is
    // left out.
    EXPECT_EQ(ids({{"limit", 2}, {"before_id", third}}), (std::vector<Json>{second, first}));
    EXPECT_EQ(ids({{"spool_id", b}}), (std::vector<Json>{second}));
    EXPECT_EQ(ids({{"project_id", project}}), (std::vector<Json>{second}));
    // Both days included, every minute of the last.
    EXPECT_EQ(ids({{"from", "2026-12-01"}, {"to", "2026-12-02"}}), (std::vector<Json>{second, first}));
}

TEST_F(PrintsTest, UsagesOfADeletedSpoolStayButTakeNoMoreGrams) {
    const auto kept = spool(500);
    // 10.005 for 1000.5 g is 0.01 per gram, which makes this spool's share of the cost easy to
    // follow.
    const auto gone = spool(500, 10.005);
    Json print = ok("record_print", {{"print", print_of({{{"spool_id", kept}, {"grams", 10}},
                                                          {{"spool_id", gone}, {"grams", 5}}})}});
    ok("delete_spool", {{"id", gone}});
    // The print keeps its history and its cost.
    EXPECT_EQ(ok("get_prints")[0]["usages"], print["usages"]);
    EXPECT_EQ(ok("get_prints")[0]["cost"], print["cost"]);

    // Changing another usage leaves it as it was.
    print["usages"][0]["grams"] = 12;
    // The deleted spool's 5 g still count at 0.01 each. An update may send such a usage along as
    // long as its grams are unchanged.
    EXPECT_DOUBLE_EQ(ok("update_print", {{"print", print}})["cost"].get<double>(), 12 * 24.99 / 1000.5 + 5 * 0.01);
    EXPECT_EQ(remaining(kept), 488);

    // Going from 5 to 6 g would take one more gram from a spool that no longer exists, so the
    // whole update is refused.
    print["usages"][1]["grams"] = 6;
    auto more = call(app, "update_print", {{"print", print}});
    ASSERT_FALSE(more);
    EXPECT_EQ(more.error(), "Spule " + std::to_string(gone) + " nicht gefunden");

    ok("delete_print", {{"id", print["id"]}});
    // The 12 g of the last accepted update come back, 488 + 12, and the usage of the deleted spool
    // does not stop the deletion.
    EXPECT_EQ(remaining(kept), 500);
    SQLite::Database db = open_db(app);
    EXPECT_EQ(journal_mismatch(db), "");
}

}  // namespace
}  // namespace trolvin::testing

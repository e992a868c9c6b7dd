/*
 * Runs the commands that create, change, weigh and delete spools, then reads get_journal back to
 * check which events they leave. The tests share the UsageTest fixture and its app, and the paging
 * test also counts on event ids starting at 1 and rising by one. Besides the events' contents they
 * pin down that refused calls write nothing, that before_id walks the journal without gaps or
 * repeats, and that building a long answer needs little memory beyond its own text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/inventory/journal.h"
#include "testing/usage_test_support.h"

namespace trolvin::testing {
namespace {

using JournalTest = UsageTest;

// Checks the form of the time, 20 characters as in "2026-12-01T10:00:00Z", then drops it with the
// id so that events can be compared whole.
Json without_at_and_id(Json event) {
    EXPECT_TRUE(event["at"].get<std::string>().ends_with("Z")) << event["at"];
    EXPECT_EQ(event["at"].get<std::string>().size(), 20u) << event["at"];
    event.erase("at");
    event.erase("id");
    return event;
}

TEST_F(JournalTest, SavesAndDeletionsWriteTheirEvents) {
    Json sent = sample_spool();
    const Json created = ok("save_spool", {{"spool", sent}});
    const auto id = created["id"].get<std::uint64_t>();

    Json changed = created;
    changed["location"] = "Trockenbox";
    changed["in_stock_spools"] = 2;
    changed["color_name_de"] = "Dunkelrot";
    changed["weight_remaining"] = 700.5;
    changed["price"] = nullptr;
    // One save touching three sorts of field writes three events: the location as moved, the stock
    // as stock, the remaining fields together as edited.
    ok("save_spool", {{"spool", changed}});
    // Saved unchanged: nothing to say.
    ok("save_spool", {{"spool", changed}});
    ok("delete_spool", {{"id", id}});

    std::vector<Json> events;
    for (const Json& event : ok("get_journal")) events.push_back(without_at_and_id(event));
    const auto event = [&](const char* kind, double delta, double after, Json details) {
        return Json{{"spool_id", id},          {"spool_label", "PLA Basic"}, {"kind", kind},
                    {"grams_delta", delta},    {"weight_after", after},      {"print_id", nullptr},
                    {"details", details},      {"printer_name", nullptr}};
    };
    // Newest first, so the save's three events stand in reverse of their writing. Only the edited
    // one carries the weight change, 700.5 - 730.125 = -29.625; the others have a delta of 0 but
    // still the new weight. The deleted spool's events stay listed.
    const std::vector<Json> expected = {
        event("deleted", 0, 700.5, Json::object()),
        event("moved", 0, 700.5, {{"location", {{"old", "Regal 2 – oben"}, {"new", "Trockenbox"}}}}),
        event("stock", 0, 700.5, {{"in_stock_spools", {{"old", 3}, {"new", 2}}}}),
        event("edited", 700.5 - 730.125, 700.5,
              {{"color_name_de", {{"old", "Rot"}, {"new", "Dunkelrot"}}},
               {"weight_remaining", {{"old", 730.125}, {"new", 700.5}}},
               {"price", {{"old", 24.99}, {"new", nullptr}}}}),
        event("created", 730.125, 730.125, Json::object()),
    };
    EXPECT_EQ(events, expected);
}

TEST_F(JournalTest, WeighInsAndCorrectionsSetTheRemainingWeight) {
    const auto id = spool(730.125);  // empty weight 250.25
    // The remaining weight is gross less empty: 1062.55 - 250.25 = 812.3, compared exactly.
    Json weighed = ok("weigh_spool", {{"id", id}, {"gross", 1062.55}});
    EXPECT_EQ(weighed["weight_remaining"], 812.3);
    Json stored = sample_spool();
    stored["id"] = id;
    stored["weight_remaining"] = 812.3;
    // Comparing the whole record shows that weighing changed no other field.
    EXPECT_EQ(weighed, stored);
    // Zero is the lowest remainder accepted; -1 is refused below.
    EXPECT_EQ(ok("set_remaining", {{"id", id}, {"grams", 0}})["weight_remaining"], 0.0);

    const Json events = ok("get_journal", {{"spool_id", id}, {"limit", 2}});
    EXPECT_EQ(events[0]["kind"], "corrected");
    EXPECT_EQ(events[0]["grams_delta"], -812.3);
    EXPECT_EQ(events[1]["kind"], "weighed");
    EXPECT_EQ(events[1]["weight_after"], 812.3);

    struct Case {
        const char* command;
        Json args;
        std::string error;
    };
    const std::vector<Case> refused = {
        {"weigh_spool", {{"id", id}, {"gross", 180}}, "Bruttogewicht 180 g liegt unter dem Leergewicht 250,25 g"},
        {"weigh_spool", {{"id", 99}, {"gross", 900}}, "Spule 99 nicht gefunden"},
        {"weigh_spool", {{"id", id}}, "invalid args `gross` for command `weigh_spool`: missing field `gross`"},
        {"weigh_spool", {{"id", id}, {"gross", 1e300}}, "Gewicht 1e+300 g liegt außerhalb des möglichen Bereichs"},
        {"set_remaining", {{"id", id}, {"grams", -1}}, "Der Rest -1 g darf nicht negativ sein"},
        {"set_remaining", {{"id", 99}, {"grams", 1}}, "Spule 99 nicht gefunden"},
        {"set_remaining", {{"id", "1"}, {"grams", 1}}, "invalid args `id` for command `set_remaining`"},
    };
    // One snapshot serves all the refused calls, since none of them may change a spool or add an
    // event.
    const auto rows = spools_rows(app);
    const auto before = count("journal_events");
    for (const Case& c : refused) {
        auto answer = call(app, c.command, c.args);
        ASSERT_FALSE(answer) << c.command << " " << c.args;
        // Only the start of the message is compared, so an expected text may stop before the
        // details, as the last case does.
        EXPECT_EQ(answer.error().substr(0, c.error.size()), c.error);
    }
    EXPECT_EQ(spools_rows(app), rows);
    EXPECT_EQ(count("journal_events"), before);
}

TEST_F(JournalTest, TheJournalPagesNewestFirstByKindAndSpool) {
    const auto a = spool(100);
    const auto b = spool(100);
    // Even weights go to a and odd ones to b. After the two created events, a's weighings get the
    // ids 3, 5, 7, 9 and 11, and b's the even ones from 4 to 12.
    for (int gross = 300; gross < 310; ++gross) {
        ok("weigh_spool", {{"id", gross % 2 == 0 ? a : b}, {"gross", gross}});
    }
    // 2 created + 10 weighed; walk it in pages of 5.
    std::vector<std::uint64_t> walked;
    Json filter = {{"limit", 5}};
    for (;;) {
        const Json page = ok("get_journal", filter);
        for (const Json& event : page) walked.push_back(event["id"].get<std::uint64_t>());
        // A short page ends the walk: 12 events come as 5, 5 and 2. With a multiple of 5, an empty
        // page would end it.
        if (page.size() < 5) break;
        // before_id is exclusive, so passing the last id seen neither repeats nor skips an event.
        filter["before_id"] = page.back()["id"];
    }
    std::vector<std::uint64_t> expected;
    for (std::uint64_t id = 12; id >= 1; --id) expected.push_back(id);
    EXPECT_EQ(walked, expected);

    // Event 9 is itself left out by before_id, and a's created event 1 by the kinds, which leaves
    // 7, 5 and 3.
    const Json of_a = ok("get_journal", {{"spool_id", a}, {"kinds", {"weighed", "moved"}}, {"before_id", 9}});
    std::vector<std::uint64_t> ids;
    for (const Json& event : of_a) {
        EXPECT_EQ(event["spool_id"], a);
        ids.push_back(event["id"].get<std::uint64_t>());
    }
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{7, 5, 3}));

    // One unknown kind refuses the whole call, even beside a valid one.
    auto bad = call(app, "get_journal", {{"kinds", {"weighed", "gewogen"}}});
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("invalid args `kinds` for command `get_journal`: invalid value: string \"gewogen\""),
              std::string::npos)
        << bad.error();
}

// A long journal, listed whole or in a long page, must not be copied into a
// text twice its size: events of about 1 KB against the 220 bytes first guessed.
TEST_F(JournalTest, ALongListOfLongEventsTakesLittleMoreMemoryThanItsText) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps every freed block of the walk in its quarantine: the
    // peak there is the sanitizer's, not the answer's.
    GTEST_SKIP() << "peak memory is the sanitizer allocator's";
#endif
    const auto a = spool(100);
    {
        SQLite::Database db = open_db(app);
        // Writes 20000 rows in a single statement, past the journal's own commands; both bound
        // values are reused for each row.
        SQLite::Statement insert(
            db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                "INSERT INTO journal_events (at, spool_id, spool_label, kind, grams_delta, weight_after, details) "
                "SELECT '2026-12-01T10:00:00Z', ?1, 'Spule', 'weighed', -1.5, 98.5, ?2 FROM n");
        insert.bind(1, static_cast<std::int64_t>(a));
        insert.bind(2, Json{{"note", std::string(900, 'x')}}.dump());
        insert.exec();
    }
    // The whole list, a page of 15000 and a filtered list of 20000 events.
    const Json filters[] = {Json::object(), {{"limit", 15000}}, {{"spool_id", a}, {"kinds", {"weighed"}}}};
    for (const Json& filter : filters) {
        auto read = decode_record<kJournalFilterFields>(filter);
        ASSERT_TRUE(read) << read.error();
        // Reset after the filter is decoded, so that the growth measured belongs to building the
        // answer.
        const std::size_t before = reset_peak_kib();
        auto answer = get_journal_answer(app, *read);
        const std::size_t grown_kib = peak_kib() - before;
        ASSERT_TRUE(answer) << answer.error();
        // Proves the answer is long enough for the ratio to mean something: even the smallest list
        // has 15000 events of over 1000 bytes on average.
        ASSERT_GT(answer->size(), 15'000u * 1000) << filter;
        // The peak may grow by less than 1.3 times the text: under 26 MB for an answer of 20 MB. A
        // second full copy of the text would break this.
        EXPECT_LT(grown_kib * 1024, answer->size() * 13 / 10)
            << filter << ": answer of " << answer->size() << " bytes, grown " << grown_kib << " KiB";
    }
}

}  // namespace
}  // namespace trolvin::testing

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/inventory/spool_groups_cache.h"
#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

struct Stored {
    const char* manufacturer;
    const char* name_en;
    const char* type;
    const char* color_name_en;
    double weight_remaining;
    std::uint32_t spools;
    std::uint32_t refills;
    const char* location;
};

class SpoolTableWindowTest : public ::testing::Test {
protected:
    void SetUp() override { init_schema(app); }

    std::uint64_t store(const Stored& s, Json extra = Json::object()) {
        Json spool = sample_spool();
        spool["manufacturer"] = s.manufacturer;
        spool["name_en"] = s.name_en;
        spool["type"] = s.type;
        spool["color_name_en"] = s.color_name_en;
        spool["weight_remaining"] = s.weight_remaining;
        spool["in_stock_spools"] = s.spools;
        spool["in_stock_refills"] = s.refills;
        spool["location"] = s.location;
        for (const auto& [key, value] : extra.items()) spool[key] = value;
        return save_ok(app, spool)["id"].get<std::uint64_t>();
    }

    // Six spools whose order differs for every sort key: texts with a pair and
    // with U+FFFD, equal values, and (spool 4) a weight that is no finite number.
    void store_shelf() {
    store({"Bambu", "a\uFFFD", "PLA", "Red", 100, 1, 0, "Regal"});
    store({"Bambu", "a\U0001F600", "PETG", "red", 20, 0, 2, "regal"});
    store({"Anker", "aZ", "PLA", "Red", 3.5, 1, 1, "Keller"});
    store({"Bambu", "a", "ABS", "Blue", 7, 0, 0, ""});
    store({"Anker", "aZ", "PLA", "Red", 20, 2, 0, "Keller"});
    store({"Zed", "\u00e4", "PLA", "Red", -1, 0, 1, "Keller"});
    open_db(app).exec("UPDATE spools SET weight_remaining = 9e999 WHERE id = 4");
    }

    Json rows(const Json& args) {
        auto answer = call(app, "get_spool_rows", args);
        EXPECT_TRUE(answer) << answer.error();
        return answer.value_or(Json());
    }

    static Json args(std::string_view key, std::string_view direction, std::uint64_t offset = 0,
                     std::uint64_t limit = 100) {
        return {{"sort", {{"key", key}, {"direction", direction}}}, {"offset", offset}, {"limit", limit}};
    }

    // The ids of the spool rows, a group row as "g<first letter of its colour>".
    static std::vector<std::string> shown(const Json& answer) {
        std::vector<std::string> out;
        for (const Json& row : answer["rows"]) {
            if (row["kind"] == "spool") {
                out.push_back((row["member"].get<bool>() ? "m" : "") + std::to_string(row["spool"]["id"].get<int>()));
            } else {
                out.push_back("g" + row["group"]["color_name_en"].get<std::string>());
            }
        }
        return out;
    }

    TestAppContext app;
};

// The page's order: texts by UTF-16 code units (a label with a character above
// U+FFFF before one with U+FFFD, which byte order puts the other way round),
// numbers as numbers, a weight that is no finite number (null for the page)
// before every number, and equal values in get_spools' order (maker, label,
// then storage order), also when descending.
TEST_F(SpoolTableWindowTest, SortsAsThePage) {
    store_shelf();

    const Json all = *call(app, "get_spools");
    std::vector<std::string> listed;
    for (const Json& spool : all) listed.push_back(std::to_string(spool["id"].get<int>()));
    ASSERT_EQ(listed, (std::vector<std::string>{"3", "5", "4", "1", "2", "6"}));

    struct Case {
        const char* key;
        const char* direction;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"name_en", "asc", {"4", "3", "5", "2", "1", "6"}},
        {"name_en", "desc", {"6", "1", "2", "3", "5", "4"}},
        {"manufacturer", "asc", {"3", "5", "4", "1", "2", "6"}},
        {"manufacturer", "desc", {"6", "4", "1", "2", "3", "5"}},
        {"type", "asc", {"4", "2", "3", "5", "1", "6"}},
        {"color_name_en", "asc", {"4", "3", "5", "1", "6", "2"}},
        {"weight_remaining", "asc", {"4", "6", "3", "5", "2", "1"}},
        {"weight_remaining", "desc", {"1", "5", "2", "3", "6", "4"}},
        {"stock_total", "asc", {"4", "1", "6", "3", "5", "2"}},
        {"stock_total", "desc", {"3", "5", "2", "1", "6", "4"}},
        {"location", "asc", {"4", "3", "5", "6", "1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.direction);
        const Json answer = rows(args(c.key, c.direction));
        EXPECT_EQ(shown(answer), c.expected);
        EXPECT_EQ(answer["total"], 6);
        EXPECT_EQ(answer["shown"], 6);
        EXPECT_EQ(answer["spools"], 6);
    }
}

// The groups come in the order of their first member in the list, whatever
// the sort: the list's order, cut at each filament's first spool.
TEST_F(SpoolTableWindowTest, GroupsInTheOrderOfTheirFirstMemberForEverySort) {
    store_shelf();
    store({"Bambu", "b", "PLA", "Red", 100, 0, 0, "Keller"});
    store({"Zed", "\U0001F600", "PLA", "Red", -1, 0, 1, "Keller"});
    for (const char* key : {"name_en", "manufacturer", "type", "color_name_en", "weight_remaining", "stock_total",
                            "location"}) {
        for (const char* direction : {"asc", "desc"}) {
            SCOPED_TRACE(std::string(key) + " " + direction);
            std::vector<std::string> firsts;
            const Json listed = rows(args(key, direction));
            for (const Json& row : listed["rows"]) {
                const Json& spool = row["spool"];
                const std::string filament = spool["manufacturer"].get<std::string>() + "|" +
                                             spool["type"].get<std::string>() + "|" +
                                             spool["color_name_en"].get<std::string>() + "|Rot|10200|#FF0000";
                if (std::find(firsts.begin(), firsts.end(), filament) == firsts.end()) firsts.push_back(filament);
            }
            Json request = args(key, direction);
            request["grouped"] = true;
            std::vector<std::string> grouped;
            const Json answer = rows(request);
            for (const Json& row : answer["rows"]) grouped.push_back(row["group"]["key"]);
            EXPECT_EQ(grouped, firsts);
            EXPECT_EQ(grouped.size(), 5u);
        }
    }
}

TEST_F(SpoolTableWindowTest, AnswersTheSpoolsAsGetSpoolsDoes) {
    store({"Bambu", "x", "PLA", "Red", 10, 1, 0, "Regal"});
    store({"Anker", "y", "PLA", "Red", 10, 1, 0, "Regal"});
    const Json answer = rows(args("manufacturer", "asc"));
    ASSERT_EQ(answer["rows"].size(), 2u);
    const Json listed = *call(app, "get_spools");
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(answer["rows"][i]["spool"], listed[i]);
        EXPECT_EQ(answer["rows"][i]["member"], false);
    }
}

// The window over the rows: the ends, beyond the end, nothing at all.
TEST_F(SpoolTableWindowTest, CutsTheWindowAtBothEnds) {
    for (int i = 0; i < 5; ++i) store({"M", "L", "PLA", "Red", double(i), 0, 0, ""});
    struct Case {
        std::uint64_t offset;
        std::uint64_t limit;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, 2, {"1", "2"}},
        {3, 2, {"4", "5"}},
        {3, 10, {"4", "5"}},
        {5, 10, {}},
        {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max(), {}},
        {1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const Json answer = rows(args("weight_remaining", "asc", c.offset, c.limit));
        EXPECT_EQ(shown(answer), c.expected);
        EXPECT_EQ(answer["total"], 5);
    }
}

// Every word in any of the page's fields, ignoring case and accents; the
// counts are those of the filter text ("12 von 340 Spulen").
TEST_F(SpoolTableWindowTest, FiltersAsThePage) {
    store({"Bambu", "Rolle", "PLA", "Green", 10, 0, 0, "Büro"}, {{"color_name_de", "Grün"}});
    store({"Prusament", "Galaxy", "PETG", "Black", 10, 0, 0, "Keller"}, {{"color_code", "GB-12"}});
    store({"Bambu", "Ersatz", "PLA", "Green", 10, 0, 0, "Regal"}, {{"name_de", "Grün"}});
    struct Case {
        const char* filter;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"GRUN buro", {"1"}},
        {"gb-12", {"2"}},
        {"bambu", {"3", "1"}},  // the same maker: by label, as get_spools lists them
        {"  ", {"3", "1", "2"}},
        {"grun", {"1"}},  // the German label (name_de) is not searched
        {"3", {"3"}},     // the id
        {"bambu keller", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        Json request = args("manufacturer", "asc");
        request["filter"] = c.filter;
        const Json answer = rows(request);
        EXPECT_EQ(shown(answer), c.expected);
        EXPECT_EQ(answer["shown"], c.expected.size());
        EXPECT_EQ(answer["total"], c.expected.size());
        EXPECT_EQ(answer["spools"], 3);
    }
    // Windows that hold none of the kept spools still count them.
    for (const auto& [offset, limit] : {std::pair{0, 0}, std::pair{5, 10}, std::pair{1, 1}}) {
        SCOPED_TRACE(offset);
        Json request = args("manufacturer", "asc", offset, limit);
        request["filter"] = "bambu";
        EXPECT_EQ(rows(request)["shown"], 2);
    }
}

// One row per filament in the order of its first member, its sums shown to
// the tenth of a gram in every order (0.01 + 0.06 + 0.48 is 0.5499999999999999,
// 0.48 + 0.06 + 0.01 is 0.55), an open group followed by its members.
TEST_F(SpoolTableWindowTest, GroupsAsThePage) {
    const Json colours = {{"colors", Json::array({"#111111", "#222222"})}};
    store({"Bambu", "a", "PLA", "Red", 0.01, 1, 0, "Regal"}, colours);
    store({"Bambu", "b", "PLA", "Blue", 5, 0, 3, " "});
    store({"Bambu", "c", "PLA", "Red", 0.48, 2, 1, "Regal"}, {{"colors", Json::array()}});
    store({"Bambu", "d", "PLA", "Red", 0.06, 0, 0, ""});
    store({"Anker", "e", "PLA", "Green", 1, 0, 0, "Keller"});
    store({"Anker", "f", "PLA", "Green", 2, 0, 0, "Regal"});
    open_db(app).exec("UPDATE spools SET weight_total = 9e999 WHERE id = 6");

    Json request = args("weight_remaining", "asc");
    request["grouped"] = true;
    const Json answer = rows(request);
    EXPECT_EQ(shown(answer), (std::vector<std::string>{"gRed", "gGreen", "gBlue"}));
    EXPECT_EQ(answer["total"], 3);
    EXPECT_EQ(answer["open"], Json::array());
    const Json red = answer["rows"][0]["group"];
    EXPECT_EQ(red["key"], "Bambu|PLA|Red|Rot|10200|#FF0000");
    EXPECT_EQ(red["colors"], Json::array({"#111111", "#222222"}));
    EXPECT_EQ(red["totalWeightRemaining"].get<double>(), 0.6);
    EXPECT_EQ(red["totalWeightTotal"].get<double>(), 3001.5);
    EXPECT_EQ(red["spoolCount"], 3);
    EXPECT_EQ(red["stockSpools"], 3);
    EXPECT_EQ(red["stockRefills"], 1);
    EXPECT_EQ(red["placeCount"], 1);
    EXPECT_EQ(red["place"], "Regal");
    EXPECT_EQ(answer["rows"][0]["expanded"], false);
    const Json green = answer["rows"][1]["group"];
    EXPECT_EQ(green["placeCount"], 2);
    EXPECT_EQ(green["place"], nullptr);
    EXPECT_EQ(green["totalWeightTotal"].get<double>(), 1000.5);  // the infinite one counts 0, as null does
    const Json blue = answer["rows"][2]["group"];
    EXPECT_EQ(blue["placeCount"], 0);
    EXPECT_EQ(blue["place"], nullptr);

    request["sort"]["direction"] = "desc";
    const Json descending = rows(request);
    EXPECT_EQ(shown(descending), (std::vector<std::string>{"gBlue", "gGreen", "gRed"}));
    EXPECT_EQ(descending["rows"][2]["group"]["totalWeightRemaining"].get<double>(), 0.6);
    EXPECT_EQ(descending["rows"][2]["group"]["colors"], Json::array());  // spool 3 leads now
}

// The cases the page's Vitest suite checks too (spoolTable.test.js): a group's
// sums in the window are what the page shows for the same members.
TEST_F(SpoolTableWindowTest, GroupSumsAreRoundedAsThePageRoundsThem) {
    std::ifstream file(std::string(TROLVIN_TEST_FIXTURES) + "/group_weight_cases.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const Json cases = Json::parse(text)["cases"];
    ASSERT_FALSE(cases.empty());
    // One filament per case (told apart by its colour name), its members in the listed order by name.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string colour = "Case" + std::to_string(i);
        std::size_t member = 0;
        for (const Json& grams : cases[i]["members"]) {
            const std::string name = colour + "-" + std::to_string(member++);
            store({"Bambu", name.c_str(), "PLA", colour.c_str(), grams.get<double>(), 0, 0, ""},
                  {{"weight_total", grams}});
        }
    }
    Json request = args("name_en", "asc");
    request["grouped"] = true;
    const Json answer = rows(request);
    ASSERT_EQ(answer["rows"].size(), cases.size());
    for (const Json& row : answer["rows"]) {
        const Json& group = row["group"];
        const Json& c = cases[std::stoul(group["color_name_en"].get<std::string>().substr(4))];
        SCOPED_TRACE(c["label"].get<std::string>());
        EXPECT_EQ(group["totalWeightRemaining"].get<double>(), c["shown"].get<double>());
        EXPECT_EQ(group["totalWeightTotal"].get<double>(), c["shown"].get<double>());
    }
}

// Open groups with several members are followed by them, in the table's
// order; a group of one shows its arrow state but no member rows. The window
// may start or end among the members.
TEST_F(SpoolTableWindowTest, OpensGroupsAndCutsThroughTheirMembers) {
    for (int i = 0; i < 3; ++i) store({"A", "red", "PLA", "Red", double(10 - i), 0, 0, i == 1 ? "Keller" : ""});  // 1..3
    store({"B", "blue", "PLA", "Blue", 50, 0, 0, ""});                                          // 4
    for (int i = 0; i < 2; ++i) store({"C", "green", "PLA", "Green", double(60 + i), 0, 0, ""});  // 5, 6
    const std::string red = "A|PLA|Red|Rot|10200|#FF0000";
    const std::string blue = "B|PLA|Blue|Rot|10200|#FF0000";
    const std::string green = "C|PLA|Green|Rot|10200|#FF0000";

    Json request = args("weight_remaining", "asc");
    request["grouped"] = true;
    request["expanded"] = {red, blue, green, "no such filament"};
    struct Case {
        std::uint64_t offset;
        std::uint64_t limit;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, 100, {"gRed", "m3", "m2", "m1", "gBlue", "gGreen", "m5", "m6"}},
        {2, 3, {"m2", "m1", "gBlue"}},
        {6, 1, {"m5"}},
        {7, 5, {"m6"}},
        {8, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        request["offset"] = c.offset;
        request["limit"] = c.limit;
        const Json answer = rows(request);
        EXPECT_EQ(shown(answer), c.expected);
        EXPECT_EQ(answer["total"], 8);
        EXPECT_EQ(answer["shown"], 6);
        EXPECT_EQ(answer["open"], Json::parse(R"([{"key":")" + red + R"(","row":0,"members":3},{"key":")" + green +
                                              R"(","row":5,"members":2}])"));
    }
    request["offset"] = 0;
    const Json all = rows(request);
    EXPECT_EQ(all["rows"][4]["expanded"], true);  // the group of one
    EXPECT_EQ(all["rows"][1]["spool"]["id"], 3);

    // The filter narrows the groups: their members, counts and sums.
    request["filter"] = "red keller";
    const Json filtered = rows(request);
    EXPECT_EQ(shown(filtered), (std::vector<std::string>{"gRed"}));
    EXPECT_EQ(filtered["rows"][0]["group"]["spoolCount"], 1);
    EXPECT_EQ(filtered["rows"][0]["group"]["totalWeightRemaining"].get<double>(), 9);
    EXPECT_EQ(filtered["open"], Json::array());
    EXPECT_EQ(filtered["total"], 1);
}

// Strict arguments: the error names the key and the command; nothing runs.
TEST_F(SpoolTableWindowTest, RefusesArgumentsItCannotRead) {
    const Json good = args("name_en", "asc");
    struct Case {
        const char* key;
        Json value;  // null: the key is left out
        const char* fault;
    };
    const Case cases[] = {
        {"sort", nullptr, "missing field `sort`"},
        {"sort", "name_en", "invalid type: string \"name_en\", expected a map at field `sort`"},
        {"sort", {{"key", "weight"}, {"direction", "asc"}},
         "invalid value: string \"weight\", expected one of name_en, manufacturer, type, color_name_en, "
         "weight_remaining, stock_total, location at field `key`"},
        {"sort", {{"key", "name_en"}, {"direction", "up"}},
         "invalid value: string \"up\", expected one of asc, desc at field `direction`"},
        {"sort", {{"key", "name_en"}}, "missing field `direction`"},
        {"offset", -1, "invalid value: integer `-1`, expected u64 at field `offset`"},
        {"limit", nullptr, "missing field `limit`"},
        {"limit", 2.5, "invalid type: floating point `2.5`, expected u64 at field `limit`"},
        {"filter", 3, "invalid type: integer `3`, expected a string at field `filter`"},
        {"grouped", "yes", "invalid type: string \"yes\", expected a boolean at field `grouped`"},
        {"expanded", "A|PLA", "invalid type: string \"A|PLA\", expected a sequence of strings at field `expanded`"},
        {"place", 3, "invalid type: integer `3`, expected a string at field `place`"},
        {"group_by", "color", "invalid value: string \"color\", expected one of filament, place at field `group_by`"},
        {"group_by", "", "invalid value: string \"\", expected one of filament, place at field `group_by`"},
        {"group_by", true, "invalid type: boolean `true`, expected a string at field `group_by`"},
    };
    for (const Case& c : cases) {
        Json request = good;
        if (c.value.is_null()) {
            request.erase(c.key);
        } else {
            request[c.key] = c.value;
        }
        SCOPED_TRACE(request.dump());
        auto answer = call(app, "get_spool_rows", request);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), std::string("invalid args `") + c.key + "` for command `get_spool_rows`: " + c.fault);
    }
}

// The page orders and groups a short inventory by the same cases
// (tests/fixtures/spool_table_cases.json, read by spoolTable.test.js too).
TEST_F(SpoolTableWindowTest, OrdersAndGroupsByTheCasesThePageShares) {
    std::ifstream file(std::string(TROLVIN_TEST_FIXTURES) + "/spool_table_cases.json", std::ios::binary);
    ASSERT_TRUE(file);
    const Json shared = Json::parse(std::string(std::istreambuf_iterator<char>(file), {}));
    for (const Json& own : shared["spools"]) {
        Json spool = shared["base"];
        spool.update(own);
        const bool finite = !spool["weight_remaining"].is_null();
        if (!finite) spool["weight_remaining"] = -1;
        spool.erase("id");
        const std::uint64_t id = save_ok(app, spool)["id"].get<std::uint64_t>();
        ASSERT_EQ(id, own["id"].get<std::uint64_t>());
        if (!finite) open_db(app).exec("UPDATE spools SET weight_remaining = 9e999 WHERE id = " + std::to_string(id));
    }
    std::vector<std::uint64_t> listed;
    const Json all = call(app, "get_spools").value();
    for (const Json& spool : all) listed.push_back(spool["id"].get<std::uint64_t>());
    EXPECT_EQ(listed, shared["listed"].get<std::vector<std::uint64_t>>());

    const auto row_names = [](const Json& answer) {
        std::vector<std::string> names;
        for (const Json& row : answer["rows"]) {
            names.push_back(row["kind"] == "group" ? "g" + row["group"]["key"].get<std::string>()
                                                   : (row["member"].get<bool>() ? "m" : "") +
                                                         std::to_string(row["spool"]["id"].get<int>()));
        }
        return names;
    };
    for (const Json& c : shared["sorts"]) {
        SCOPED_TRACE(c["key"].get<std::string>() + " " + c["direction"].get<std::string>());
        EXPECT_EQ(row_names(rows(args(c["key"].get<std::string>(), c["direction"].get<std::string>()))),
                  c["rows"].get<std::vector<std::string>>());
    }
    // A grouped case's question and what its answer must hold.
    const auto check_grouped = [&](const Json& c, Json request) {
        request["grouped"] = true;
        request["expanded"] = c["expanded"];
        if (c.contains("by")) request["group_by"] = c["by"];
        const Json answer = rows(request);
        EXPECT_EQ(row_names(answer), c["rows"].get<std::vector<std::string>>());
        std::size_t groups = 0;
        for (const Json& row : answer["rows"]) {
            if (row["kind"] != "group") continue;
            ++groups;
            const Json& group = row["group"];
            const Json& expected = c.at("groups").at(group.at("key").get<std::string>());
            for (const auto& [figure, value] : expected.items()) EXPECT_EQ(group.at(figure), value) << figure;
        }
        EXPECT_EQ(groups, c.at("groups").size());
        return answer;
    };
    for (const Json& c : shared["grouped"]) {
        SCOPED_TRACE("grouped " + c["key"].get<std::string>() + " " + c["direction"].get<std::string>() + " by " +
                     c.value("by", "filament"));
        check_grouped(c, args(c["key"].get<std::string>(), c["direction"].get<std::string>()));
    }
    for (const Json& c : shared["placed"]) {
        SCOPED_TRACE("place " + c["place"].get<std::string>() + " " + c["key"].get<std::string>() + " " +
                     c["direction"].get<std::string>() + (c["grouped"].get<bool>() ? " grouped" : ""));
        Json request = args(c["key"].get<std::string>(), c["direction"].get<std::string>());
        request["place"] = c["place"];
        if (c.contains("filter")) request["filter"] = c["filter"];
        const Json answer = c["grouped"].get<bool>() ? check_grouped(c, request) : rows(request);
        if (!c["grouped"].get<bool>()) EXPECT_EQ(row_names(answer), c["rows"].get<std::vector<std::string>>());
        EXPECT_EQ(answer["shown"], c["shown"]);
        EXPECT_EQ(answer["spools"], shared["spools"].size());
    }
}

// Another process writes the file: a child opens it with SQLite alone.
void write_from_another_process(const std::string& database, const char* sql) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        sqlite3* db = nullptr;
        const bool written = sqlite3_open(database.c_str(), &db) == SQLITE_OK &&
                             sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        _exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The groups are kept between questions: after each kind of change the next
// question answers what a question with nothing kept answers, never the
// groups found before it; a question with another sort or filter does not
// get the groups of the last one.
TEST_F(SpoolTableWindowTest, KeptGroupsFollowEveryChange) {
    store({"A", "red", "PLA", "Red", 10, 1, 0, "Regal"});    // 1
    store({"A", "red", "PLA", "Red", 20, 0, 1, "Regal"});    // 2
    store({"B", "blue", "PLA", "Blue", 30, 0, 0, "Keller"});  // 3
    const std::string red = "A|PLA|Red|Rot|10200|#FF0000";

    Json request = args("weight_remaining", "asc");
    request["grouped"] = true;
    request["expanded"] = {red};
    Json filtered = request;
    filtered["filter"] = "red";
    Json descending = request;
    descending["sort"]["direction"] = "desc";
    Json placed = request;
    placed["place"] = "Regal";
    Json by_place = request;
    by_place["group_by"] = "place";

    struct Case {
        const char* change;
        std::function<void()> apply;
        Json question;  // asked after the change; the groups kept are those of `request`
    };
    const Case cases[] = {
        {"a new spool in a group", [&] { store({"A", "red", "PLA", "Red", 5, 2, 0, "Keller"}); }, request},
        {"a spool saved again",
         [&] {
             Json spool = rows(request)["rows"][1]["spool"];
             spool["weight_remaining"] = 99;
             save_ok(app, spool);
         },
         request},
        {"a deleted spool",
         [&] { ASSERT_TRUE(call(app, "delete_spool", {{"id", 2}})); },
         request},
        {"another process's write",
         [&] {
             write_from_another_process(app.db_path().string(),
                                        "UPDATE spools SET location = 'Dach', weight_remaining = 1 WHERE id = 3");
         },
         request},
        {"another filter, nothing written", [] {}, filtered},
        {"another direction, nothing written", [] {}, descending},
        {"another place, nothing written", [] {}, placed},
        {"grouped by place, nothing written", [] {}, by_place},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        forget_spool_groups();
        const Json before = rows(c.question);
        ASSERT_EQ(rows(request), rows(request));  // the groups of `request` are kept now
        c.apply();
        const Json after = rows(c.question);
        forget_spool_groups();
        const Json fresh = rows(c.question);
        EXPECT_EQ(after, fresh);
        if (c.question == request) EXPECT_NE(after, before);
        // Asked right after `request` found its groups, the question gets its own.
        forget_spool_groups();
        rows(request);
        EXPECT_EQ(rows(c.question), fresh);
    }
}

}  // namespace
}  // namespace trolvin::testing

/*
 * Tests the totals built from recorded prints: per project, and per time bucket and material.
 * Prints, grams and cost of a project are worked out from its prints, and deleting the project
 * releases them instead of removing them. The statistics are checked with one set of prints around
 * week and month borders, read through three bucket sizes. The two suite names are aliases of the
 * same fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/usage_test_support.h"

namespace trolvin::testing {
namespace {

using ProjectsTest = UsageTest;
using UsageStatsTest = UsageTest;

TEST_F(ProjectsTest, ProjectsAddUpTheirPrintsAndLetThemGo) {
    const auto priced = spool(800);
    const auto unpriced = spool(800, nullptr);
    // The sent cost of 3 is ignored: a project without prints answers with 0 grams and a null
    // cost.
    const Json regal = ok("save_project", {{"project", {{"name", "Regal"}, {"notes", "Keller"}, {"cost", 3}}}});
    EXPECT_EQ(regal, (Json{{"id", regal["id"]}, {"name", "Regal"}, {"notes", "Keller"}, {"prints", 0}, {"grams", 0.0},
                           {"cost", nullptr}}));
    const Json box = ok("save_project", {{"project", {{"name", "Box"}}}});
    // Regal gets 10.5 + 2.0 = 12.5 g, all priced. Box gets one priced and one unpriced print,
    // which is enough to leave its cost null.
    for (const auto& [project, spool_id, grams] : {std::tuple{regal, priced, 10.5}, std::tuple{regal, priced, 2.0},
                                                   std::tuple{box, priced, 1.0}, std::tuple{box, unpriced, 1.0}}) {
        Json print = print_of({{{"spool_id", spool_id}, {"grams", grams}}});
        print["project_id"] = project["id"];
        ok("record_print", {{"print", print}});
    }
    const Json projects = ok("get_projects");
    ASSERT_EQ(projects.size(), 2u);
    // Box is listed first although it was saved second, so the indexes below do not follow the
    // order of saving.
    EXPECT_EQ(projects[0]["name"], "Box");
    EXPECT_EQ(projects[0]["prints"], 2);
    EXPECT_TRUE(projects[0]["cost"].is_null());
    EXPECT_EQ(projects[1]["prints"], 2);
    EXPECT_EQ(projects[1]["grams"], 12.5);
    EXPECT_DOUBLE_EQ(projects[1]["cost"].get<double>(), 12.5 * 24.99 / 1000.5);

    // This copy dates from before the prints and still says 0. The answer of 2 shows that the
    // count comes from the stored prints and that renaming keeps them attached.
    Json renamed = regal;
    renamed["name"] = "Wandregal";
    EXPECT_EQ(ok("save_project", {{"project", renamed}})["prints"], 2);

    ok("delete_project", {{"id", regal["id"]}});
    EXPECT_EQ(ok("get_projects").size(), 1u);
    const Json prints = ok("get_prints");
    EXPECT_EQ(prints.size(), 4u);
    // Of the four remaining prints, the two from Regal have lost their project and the two from
    // Box keep theirs.
    int without = 0;
    for (const Json& print : prints) without += print["project_id"].is_null() ? 1 : 0;
    EXPECT_EQ(without, 2);

    // A project sent with an id is an update, so the unknown id 77 is an error and does not create
    // a project.
    for (const auto& [command, args, error] : std::vector<std::tuple<std::string, Json, std::string>>{
             {"delete_project", {{"id", regal["id"]}}, "Projekt " + regal["id"].dump() + " nicht gefunden"},
             {"save_project", {{"project", {{"id", 77}, {"name", "x"}}}}, "Projekt 77 nicht gefunden"},
             {"save_project", {{"project", {{"name", " "}}}},
              "invalid args `project` for command `save_project`: invalid value: string \" \", expected a name"},
         }) {
        auto answer = call(app, command, args);
        ASSERT_FALSE(answer) << command;
        // Compares just the beginning, so the message may go on after the expected text.
        EXPECT_EQ(answer.error().substr(0, error.size()), error);
    }
    // Box is the one left; neither refused save added a row.
    EXPECT_EQ(count("projects"), 1);
}

// The amounts are chosen so that each expected sum points to its prints: 10 can only be 2 + 8, and
// 24 only 8 + 16. The 32 g lie one day after the end of the range and must not appear in any
// bucket.
TEST_F(UsageStatsTest, GramsAddUpPerBucketAndMaterial) {
    const auto pla = spool(5000);
    const auto petg = spool(5000, 20, "PETG");
    // Sunday 2026-11-29, Monday 2026-11-30, Tuesday 2026-12-01, Monday 2026-12-07.
    for (const auto& [spool_id, grams, at] :
         {std::tuple{pla, 1.25, "2026-11-29T23:59"}, std::tuple{pla, 2.0, "2026-11-30T00:00"},
          std::tuple{petg, 4.0, "2026-12-01T10:00"}, std::tuple{pla, 8.0, "2026-12-01T11:00"},
          std::tuple{pla, 16.0, "2026-12-07T09:00"}, std::tuple{pla, 32.0, "2026-12-08T09:00"}}) {
        ok("record_print", {{"print", print_of({{{"spool_id", spool_id}, {"grams", grams}}}, "p", at)}});
    }
    // Keeps the order of the answer, so the comparisons also check the sorting by bucket start and
    // then by material.
    const auto stats = [&](const char* bucket) {
        std::vector<std::tuple<std::string, std::string, double>> out;
        for (const Json& row : ok("get_usage_stats", {{"from", "2026-11-29"}, {"to", "2026-12-07"}, {"bucket", bucket}})) {
            out.emplace_back(row["bucket_start"], row["material"], row["grams"]);
        }
        return out;
    };
    using Rows = std::vector<std::tuple<std::string, std::string, double>>;
    // Weeks start on Monday. The Sunday print therefore falls into the week of 2026-11-23, which
    // begins before the requested range, while the one a minute later opens the next week.
    EXPECT_EQ(stats("week"), (Rows{{"2026-11-23", "PLA", 1.25}, {"2026-11-30", "PETG", 4.0},
                                   {"2026-11-30", "PLA", 10.0}, {"2026-12-07", "PLA", 16.0}}));
    // November holds 1.25 + 2.0 = 3.25. A bucket is named after the first of its month even where
    // the range starts later.
    EXPECT_EQ(stats("month"), (Rows{{"2026-11-01", "PLA", 3.25}, {"2026-12-01", "PETG", 4.0},
                                    {"2026-12-01", "PLA", 24.0}}));
    // Days without prints, such as 2026-12-02, give no row at all instead of one with 0 grams.
    EXPECT_EQ(stats("day"), (Rows{{"2026-11-29", "PLA", 1.25}, {"2026-11-30", "PLA", 2.0}, {"2026-12-01", "PETG", 4.0},
                                  {"2026-12-01", "PLA", 8.0}, {"2026-12-07", "PLA", 16.0}}));

    // One bad value per case: an unknown bucket, a day that November does not have, and a missing
    // end of the range.
    for (const auto& [args, error] : std::vector<std::pair<Json, std::string>>{
             {{{"from", "2026-11-29"}, {"to", "2026-12-07"}, {"bucket", "year"}}, "`bucket`"},
             {{{"from", "2026-11-31"}, {"to", "2026-12-07"}, {"bucket", "day"}}, "`from`"},
             {{{"from", "2026-11-01"}, {"bucket", "day"}}, "missing field `to`"},
         }) {
        auto answer = call(app, "get_usage_stats", args);
        ASSERT_FALSE(answer) << args;
        EXPECT_NE(answer.error().find("for command `get_usage_stats`"), std::string::npos) << answer.error();
        EXPECT_NE(answer.error().find(error), std::string::npos) << answer.error();
    }
}

}  // namespace
}  // namespace trolvin::testing

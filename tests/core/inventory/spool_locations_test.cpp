#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

class SpoolLocationsTest : public ::testing::Test {
protected:
    void SetUp() override { init_schema(app); }

    void save_at(const std::string& location) {
        Json spool = sample_spool();
        spool["location"] = location;
        ASSERT_TRUE(call(app, "save_spool", {{"spool", spool}}));
    }

    TestAppContext app;
};

// Each place once, in the order of its bytes; blanks are no place.
TEST_F(SpoolLocationsTest, AnswersEachPlaceOnceWithoutBlanks) {
    EXPECT_EQ(call(app, "get_locations").value(), Json::array());
    for (const char* location : {"Regal 2", "", "Keller", "  ", "Regal 2", "regal 2", "Trockenbox"}) save_at(location);
    const auto answer = dispatch("get_locations", "{}", app);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, R"(["Keller","Regal 2","Trockenbox","regal 2"])");
}

// What another program wrote into the column as a blob is left out.
TEST_F(SpoolLocationsTest, LeavesOutLocationsThatAreNoText) {
    save_at("Keller");
    save_at("Regal");
    SQLite::Database db = open_db(app);
    db.exec("UPDATE spools SET location = x'52656761' WHERE location = 'Regal'");
    EXPECT_EQ(call(app, "get_locations").value(), Json::array({"Keller"}));
}

}  // namespace
}  // namespace trolvin::testing

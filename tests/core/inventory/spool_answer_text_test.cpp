#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/inventory/spool_store.h"
#include "core/json/json_strict.h"
#include "testing/spool_test_support.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

// The list written directly must be the very bytes of the tree written by
// dump_json, since the page and scripts read the same answer either way.
std::string through_the_tree(const std::vector<Spool>& spools) {
    // The ordered type keeps the fields as to_answer adds them; a sorting one would give other
    // bytes.
    OrderedJson list = OrderedJson::array();
    for (const Spool& spool : spools) list.push_back(to_answer(spool));
    return dump_json(list);
}

// A base with ordinary values, so that a difference points to the field a test has changed. The
// optional fields not set here stay at their defaults.
Spool plain_spool() {
    Spool spool;
    spool.id = 7;
    spool.manufacturer = "Bambu Lab";
    spool.name_en = "PLA #1";
    spool.type = "PLA";
    spool.color = "#000000";
    spool.color_name_en = "Black";
    spool.color_name_de = "Schwarz";
    spool.diameter = 1.75;
    spool.weight_total = 1000;
    spool.weight_empty = 250;
    spool.weight_remaining = 730.125;
    spool.location = "Regal 1";
    return spool;
}

TEST(SpoolAnswerText, EmptyListIsAnEmptyArray) { EXPECT_EQ(answer_text({}), "[]"); }

TEST(SpoolAnswerText, MatchesTheTreeForTextsThatNeedEscapingOrReplacing) {
    // The first six need at most escaping. The length of 12 is given because a plain literal would
    // end at the NUL. The last five are not valid UTF-8: a stray byte, a sequence cut short, an
    // overlong form, the surrogate U+D800 and U+110000, one past the last code point.
    const std::vector<std::string> texts = {
        "",
        "Weiß – Grün 🎨",
        "quote \" and backslash \\",
        "controls \b\f\n\r\t \x01 \x1f end",
        std::string("nul \0 inside", 12),
        "delete \x7f",
        "invalid \xff byte",
        "cut \xc3",
        "overlong \xc0\xaf",
        "surrogate \xed\xa0\x80",
        "\xf4\x90\x80\x80 beyond U+10FFFF",
    };
    std::vector<Spool> spools;
    for (const std::string& text : texts) {
        Spool spool = plain_spool();
        spool.manufacturer = text;
        spool.name_de = text;
        spool.color_code = text;
        spool.colors = {text, "#FFFFFF"};
        spool.location = text;
        spool.purchase_date = text;
        spools.push_back(spool);
    }
    EXPECT_EQ(answer_text(spools), through_the_tree(spools));
}

TEST(SpoolAnswerText, MatchesTheTreeForNumbersAndAbsentValues) {
    const double inf = std::numeric_limits<double>::infinity();
    // Covers negative zero, the smallest positive double and values where the notation may switch
    // to an exponent. Infinities and NaN have no JSON number, so both writers must agree on a
    // substitute.
    const std::vector<double> numbers = {0.0,    -0.0,   1.0,     1000.0, 1.75,     0.1,  1e300,
                                         5e-324, -2.85,  1e21,    1e-7,   123456789012345678.0,
                                         inf,    -inf,   std::numeric_limits<double>::quiet_NaN()};
    std::vector<Spool> spools;
    for (const double number : numbers) {
        Spool spool = plain_spool();
        spool.diameter = number;
        spool.weight_total = number;
        spool.price = number;
        spools.push_back(spool);
    }
    Spool extremes = plain_spool();
    // The largest 64-bit id cannot be held exactly by a double, so it would show a writer that
    // takes that detour.
    extremes.id = std::numeric_limits<std::uint64_t>::max();
    extremes.in_stock_spools = std::numeric_limits<std::uint32_t>::max();
    extremes.in_stock_refills = 0;
    spools.push_back(extremes);
    Spool absent = plain_spool();
    absent.id.reset();
    absent.name_de.reset();
    absent.color_code.reset();
    absent.price.reset();
    absent.purchase_date.reset();
    absent.colors.clear();
    spools.push_back(absent);
    EXPECT_EQ(answer_text(spools), through_the_tree(spools));
}

// get_spools answers with the text written row by row; it must read as the
// list does, rows that need escaping or hold odd numbers included.
TEST(SpoolAnswerText, RowByRowAnswerMatchesTheListRead) {
    TestAppContext app;
    init_schema(app);
    // The fallback text is no valid answer, so a failed call cannot pass as an empty list.
    EXPECT_EQ(get_spools_answer(app).value_or("<error>"), "[]");

    ASSERT_TRUE(call(app, "save_spool", {{"spool", sample_spool()}}));
    {
        SQLite::Database db = open_db(app);
        // Plain SQL brings in what the writers must cope with: a text starting with the invalid
        // byte FF, colors that are no JSON, a line break in the location, and 1e999, which
        // overflows to infinity.
        db.exec("INSERT INTO spools (manufacturer, name_en, name_de, material, color, color_code, colors, diameter, "
                "weight_total, weight_empty, weight_remaining, location, price) VALUES "
                "(CAST(X'FF41' AS TEXT), 'Zeile \"1\"', NULL, 'PLA', '#000000', NULL, 'kein JSON', 1.75, 1e999, "
                "-0.0, 0.1, 'Keller' || char(10) || 'unten', NULL), "
                "('Ä', '', 'Grün', 'PETG', '#FFFFFF', '', '[\"#FFFFFF\",\"#000000\"]', 2.85, 1000, 250, 12, '', 9)");
    }
    auto listed = get_spools(app);
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 3u);
    EXPECT_EQ(get_spools_answer(app).value_or("<error>"), answer_text(*listed));

    // An unreadable row fails both the same way.
    SQLite::Database(app.db_path().string(), SQLite::OPEN_READWRITE).exec("UPDATE spools SET in_stock_spools = -1 WHERE id = 2");
    // The count of -1 in row 2 does not fit an unsigned field. Rows 1 and 3 are still readable,
    // but both calls must give up the whole answer, not return a part of it.
    auto failed_list = get_spools(app);
    auto failed_answer = get_spools_answer(app);
    ASSERT_FALSE(failed_list);
    ASSERT_FALSE(failed_answer);
    EXPECT_EQ(failed_answer.error(), failed_list.error());
}

// A list whose records are longer than the room first guessed for them must
// not be copied into a text twice its size: the answer's peak stays near the
// answer itself. Records of about 1 KB, against the guess of 400 bytes.
TEST(SpoolAnswerText, ALongListOfLongRecordsTakesLittleMoreMemoryThanItsText) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps every freed block of the walk in its quarantine: the
    // peak there is the sanitizer's, not the answer's.
    GTEST_SKIP() << "peak memory is the sanitizer allocator's";
#endif
    TestAppContext app;
    init_schema(app);
    Json spool = sample_spool();
    spool["location"] = std::string(600, 'x');
    save_ok(app, spool);
    {
        SQLite::Database db = open_db(app);
        const std::string columns =
            db.execAndGet("SELECT group_concat(name, ',') FROM pragma_table_info('spools') WHERE name <> 'id'")
                .getString();
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) INSERT INTO spools(" +
                columns + ") SELECT " + columns + " FROM spools, n WHERE spools.id = 1");
    }
    const std::size_t before = reset_peak_kib();
    auto answer = get_spools_answer(app);
    const std::size_t grown_kib = peak_kib() - before;
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_GT(answer->size(), 20'000u * 1000);
    EXPECT_LT(grown_kib * 1024, answer->size() * 13 / 10)
        << "answer of " << answer->size() << " bytes, grown " << grown_kib << " KiB";
}

}  // namespace
}  // namespace trolvin::testing

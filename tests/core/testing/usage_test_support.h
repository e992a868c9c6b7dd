#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/spool_test_support.h"

namespace trolvin::testing {

// The journal's invariant for every spool in `db`: in event order, each
// event's weight after is the one before plus its change (in whole
// micrograms, the unit of the arithmetic), starting from 0 at "created" (a
// spool from before the journal starts where its first event says), and the
// newest event's weight after is the spool's remaining weight. Answers the first
// violation, or "" when it holds.
inline std::string journal_mismatch(SQLite::Database& db) {
    const auto micrograms = [](double grams) { return std::llround(grams * 1e6); };
    SQLite::Statement spools(db, "SELECT id, weight_remaining FROM spools");
    while (spools.executeStep()) {
        const std::int64_t id = spools.getColumn(0).getInt64();
        SQLite::Statement events(db, "SELECT id, grams_delta, weight_after, kind FROM journal_events "
                                     "WHERE spool_id = ?1 ORDER BY id");
        events.bind(1, id);
        long long after = 0;
        bool any = false;
        while (events.executeStep()) {
            if (!any && events.getColumn(3).getString() != "created") {
                after = micrograms(events.getColumn(2).getDouble()) - micrograms(events.getColumn(1).getDouble());
            }
            any = true;
            const long long expected = after + micrograms(events.getColumn(1).getDouble());
            after = micrograms(events.getColumn(2).getDouble());
            if (after != expected) {
                return "spool " + std::to_string(id) + ": event " + std::to_string(events.getColumn(0).getInt64()) +
                       " does not add up";
            }
        }
        if (!any || after != micrograms(spools.getColumn(1).getDouble())) {
            return "spool " + std::to_string(id) + ": the journal does not end at the remaining weight";
        }
    }
    return "";
}

// A fresh database with spools for the usage commands.
class UsageTest : public ::testing::Test {
protected:
    void SetUp() override { init_schema(app); }

    // A spool with the given remaining weight; price and weight_total as the
    // sample unless `price` is null. Answers its id.
    std::uint64_t spool(double remaining, const Json& price = 24.99, std::string material = "PLA") {
        Json sent = sample_spool();
        sent["weight_remaining"] = remaining;
        sent["price"] = price;
        sent["type"] = std::move(material);
        auto saved = call(app, "save_spool", {{"spool", sent}});
        EXPECT_TRUE(saved) << saved.error();
        return saved ? (*saved)["id"].get<std::uint64_t>() : 0;
    }

    double remaining(std::uint64_t id) {
        SQLite::Database db = open_db(app);
        SQLite::Statement query(db, "SELECT weight_remaining FROM spools WHERE id = ?1");
        query.bind(1, static_cast<std::int64_t>(id));
        EXPECT_TRUE(query.executeStep()) << "no spool " << id;
        return query.getColumn(0).getDouble();
    }

    std::int64_t count(const std::string& table) {
        SQLite::Database db = open_db(app);
        return db.execAndGet("SELECT count(*) FROM " + table).getInt64();
    }

    Json ok(std::string_view command, const Json& args = Json::object()) {
        auto answer = call(app, command, args);
        EXPECT_TRUE(answer) << command << ": " << answer.error();
        return answer.value_or(Json());
    }

    TestAppContext app;
};

// The keys of an answer's object in the order it wrote them.
inline std::vector<std::string> keys_of(const std::string& text) {
    const OrderedJson parsed = OrderedJson::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : parsed.items()) keys.push_back(key);
    return keys;
}

inline Json print_of(const Json& usages, std::string name = "Benchy", std::string printed_at = "2026-12-15T14:30") {
    return Json{{"name", std::move(name)}, {"printed_at", std::move(printed_at)}, {"duration_s", 5400},
                {"status", "done"},      {"notes", ""},                          {"project_id", nullptr},
                {"usages", usages}};
}

}  // namespace trolvin::testing

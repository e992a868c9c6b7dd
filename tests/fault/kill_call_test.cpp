// `trolvin call` killed with SIGKILL at random moments: during the conversion of
// a first-layout catalogue, and during a run of saves. The next start must
// complete, the file must be sound, and every acknowledged save must be there.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "core/json/json_strict.h"
#include "core/storage/data_dir.h"
#include "core/storage/schema.h"
#include "testing/fault_test_support.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;

namespace trolvin::testing {
namespace {

constexpr int kV1Templates = 6000;
constexpr int kV1Spools = 25;

// The template table as the first layout wrote it.
constexpr char kV1TemplateTable[] = R"(CREATE TABLE filament_templates (
    id INTEGER PRIMARY KEY AUTOINCREMENT, manufacturer TEXT NOT NULL, name TEXT NOT NULL,
    color_name TEXT NOT NULL DEFAULT '', color TEXT, material TEXT NOT NULL, diameter REAL NOT NULL,
    empty_weight INTEGER NOT NULL, initial_weight INTEGER NOT NULL, price REAL, product_code TEXT,
    is_system BOOLEAN NOT NULL DEFAULT 0, created_at DATETIME DEFAULT CURRENT_TIMESTAMP,
    UNIQUE(manufacturer, name, material, diameter)))";

// A home of its own for each run of the program.
class ProgramHome {
public:
    fs::path data_dir() const { return root_.path() / "local" / "Trolvin"; }
    fs::path db_path() const { return data_dir() / "trolvin.db"; }
    fs::path error_log() const { return root_.path() / "stderr.txt"; }

    // With `diagnostics_into_output` the start-up's lines can be followed as they come.
    std::expected<ChildProcess, std::string> start(const std::string& command, const std::string& args,
                                                   bool diagnostics_into_output = false) const {
        return ChildProcess::spawn({TROLVIN_BINARY, "call", command, args},
                                   {"HOME=" + root_.path().string(),
                                    "XDG_DATA_HOME=" + (root_.path() / "local").string(),
                                    "XDG_CONFIG_HOME=" + (root_.path() / "roaming").string()},
                                   error_log(), diagnostics_into_output);
    }

    // Runs to the end; the answer on success.
    std::expected<Json, std::string> run(const std::string& command, const std::string& args = "{}") const {
        auto child = start(command, args);
        if (!child) return std::unexpected(child.error());
        const std::string out = child->read_output();
        const int status = child->wait();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return std::unexpected("status " + std::to_string(status) + ": " + read_file(error_log()));
        }
        auto answer = parse_json_strict(out);
        if (!answer) return std::unexpected("answer is no JSON: " + out);
        return *answer;
    }

private:
    TempDir root_;
};

std::int64_t count(const fs::path& db_file, const std::string& sql) {
    SQLite::Database db(db_file.string(), SQLite::OPEN_READONLY);
    return db.execAndGet(sql).getInt64();
}

void write_v1_database(const fs::path& file) {
    fs::create_directories(file.parent_path());
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(schema::kCreateSpools);
    db.exec(kV1TemplateTable);
    db.exec("BEGIN");
    SQLite::Statement add_template(db, "INSERT INTO filament_templates (manufacturer, name, color_name, color, "
                                       "material, diameter, empty_weight, initial_weight) VALUES "
                                       "('Test Maker', ?, ?, ?, 'PLA', 1.75, 250, 1000)");
    for (int i = 0; i < kV1Templates; ++i) {
        add_template.bind(1, "Produkt " + std::to_string(i / 20) + " (Farbe " + std::to_string(i) + ")");
        add_template.bind(2, "Farbe " + std::to_string(i));
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%06X", i);
        add_template.bind(3, hex);
        add_template.exec();
        add_template.reset();
    }
    SQLite::Statement add_spool(db, "INSERT INTO spools (manufacturer, name_en, material, color, diameter, "
                                    "weight_total, weight_empty, weight_remaining, location) VALUES "
                                    "('Test Maker', 'PLA', 'PLA', '#000000', 1.75, 1000, 250, 500, ?)");
    for (int i = 0; i < kV1Spools; ++i) {
        add_spool.bind(1, "Fach " + std::to_string(i));
        add_spool.exec();
        add_spool.reset();
    }
    db.exec("COMMIT");
    db.exec("PRAGMA user_version = 1");
}

// Everything the first layout held, in the current layout.
void expect_converted(const ProgramHome& home) {
    EXPECT_EQ(integrity_check(home.db_path()), "ok");
    EXPECT_EQ(count(home.db_path(), "PRAGMA user_version"), 4);
    EXPECT_EQ(count(home.db_path(), "SELECT COUNT(DISTINCT v.color_hex) FROM filament_variants v "
                                    "JOIN filament_products p ON p.id = v.product_id WHERE p.manufacturer = 'Test Maker'"),
              kV1Templates);
    EXPECT_EQ(count(home.db_path(), "SELECT COUNT(*) FROM filament_templates_old"), kV1Templates);
    EXPECT_EQ(count(home.db_path(), "SELECT COUNT(*) FROM spools"), kV1Spools);
}

constexpr char kConversionBegins[] = "🔄 Migration v2: Creating Product + Variant tables...\n";
constexpr char kConversionEnds[] = "✅ Migration v2 complete\n";
constexpr char kStartUpDone[] = "✅ DB initialisiert (Schema-Version: 4)\n";

// Reads the program's lines until `line`; false when the output ends first.
bool wait_for_line(ChildProcess& child, std::string_view line) {
    for (std::string got = child.read_line(); !got.empty(); got = child.read_line()) {
        if (got == line) return true;
    }
    return false;
}

TEST(FaultKillTest, KilledDuringTemplateConversionTheNextStartCompletes) {
    TempDir originals;
    const fs::path v1 = originals.path() / "v1.db";
    write_v1_database(v1);

    // One undisturbed start shows how long the conversion takes; the kills fall into that span.
    std::chrono::steady_clock::duration conversion{};
    {
        ProgramHome home;
        fs::create_directories(home.data_dir());
        fs::copy_file(v1, home.db_path());
        auto child = home.start("get_spools", "{}", true);
        ASSERT_TRUE(child) << child.error();
        ASSERT_TRUE(wait_for_line(*child, kConversionBegins));
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(wait_for_line(*child, kConversionEnds));
        conversion = std::chrono::steady_clock::now() - began;
        child->read_output();
        const int status = child->wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        expect_converted(home);
    }

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> delay_us(
        0, std::chrono::duration_cast<std::chrono::microseconds>(conversion).count() * 5 / 4);
    int interrupted = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ProgramHome home;
        fs::create_directories(home.data_dir());
        fs::copy_file(v1, home.db_path());

        auto child = home.start("get_custom_templates", "{}", true);
        ASSERT_TRUE(child) << child.error();
        ASSERT_TRUE(wait_for_line(*child, kConversionBegins));
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ::kill(child->pid(), SIGKILL);
        child->wait();
        // A hot journal means the kill came inside the conversion's transaction; without one,
        // the old table, renamed in that transaction, shows whether it was committed.
        std::error_code ec;
        const fs::path journal = companion_path(home.db_path(), "db-journal");
        if ((fs::exists(journal, ec) && fs::file_size(journal, ec) > 0) ||
            count(home.db_path(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'filament_templates'") == 1) {
            ++interrupted;
        }

        auto answer = home.run("get_spools");
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(answer->size(), static_cast<std::size_t>(kV1Spools));
        expect_converted(home);
    }
    EXPECT_GT(interrupted, 0) << "no kill came before the conversion was committed";
}

TEST(FaultKillTest, KilledDuringSavesEveryAcknowledgedSaveRemains) {
    ProgramHome home;
    auto first = home.run("get_spools");
    ASSERT_TRUE(first) << first.error();

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, 3000);
    std::set<std::string> acknowledged;
    int killed = 0;
    for (int i = 0; i < 40; ++i) {
        const std::string location = "Fach " + std::to_string(i);
        Json spool = {{"manufacturer", "Test Maker"}, {"name_en", "PLA"},     {"type", "PLA"},
                      {"color", "#000000"},           {"color_name_en", ""}, {"color_name_de", ""},
                      {"diameter", 1.75},             {"weight_total", 1000}, {"weight_empty", 250},
                      {"weight_remaining", 500},      {"location", location}, {"in_stock_spools", 1},
                      {"in_stock_refills", 0}};
        auto child = home.start("save_spool", Json{{"spool", spool}}.dump(), i % 2 == 1);
        ASSERT_TRUE(child) << child.error();
        if (i % 2 == 1) {
            // Killed soon after the start-up, around the save itself. Whether it got
            // its answer out first or not, it counts as unacknowledged.
            ASSERT_TRUE(wait_for_line(*child, kStartUpDone));
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
            ::kill(child->pid(), SIGKILL);
            if (WIFSIGNALED(child->wait())) ++killed;
        } else {
            const std::string out = child->read_output();
            const int status = child->wait();
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(home.error_log());
            ASSERT_TRUE(parse_json_strict(out)) << out;
            acknowledged.insert(location);
        }
    }

    auto listed = home.run("get_spools");
    ASSERT_TRUE(listed) << listed.error();
    std::set<std::string> present;
    for (const Json& spool : *listed) present.insert(spool["location"].get<std::string>());
    for (const std::string& location : acknowledged) EXPECT_TRUE(present.contains(location)) << location;
    EXPECT_EQ(integrity_check(home.db_path()), "ok");
    EXPECT_GT(killed, 0) << "no save ended with the kill";
}

}  // namespace
}  // namespace trolvin::testing

#include "spool_seeding.h"

#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

namespace trolvin::bench {

namespace {

struct Colour {
    std::string_view hex;
    std::string_view name_en;
    std::string_view name_de;
};

constexpr std::array<std::string_view, 5> kMakers = {"Bambu Lab", "Prusament", "Polymaker", "eSun", "Extrudr"};
constexpr std::array<std::string_view, 6> kMaterials = {"PLA", "PETG", "ABS", "ASA", "TPU", "PLA-CF"};
constexpr std::array<Colour, 8> kColours = {{
    {"#000000", "Black", "Schwarz"},
    {"#FFFFFF", "White", "Weiß"},
    {"#C12E1F", "Red", "Rot"},
    {"#0A2989", "Blue", "Blau"},
    {"#00AE42", "Green", "Grün"},
    {"#F4EE2A", "Yellow", "Gelb"},
    {"#8E9089", "Gray", "Grau"},
    {"#F5B6CD", "Pink", "Rosa"},
}};
constexpr std::array<std::string_view, 4> kPlaces = {"Regal 1", "Regal 2", "Trockenbox", ""};

void check(int rc, sqlite3* db, std::string_view what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    std::fprintf(stderr, "%.*s failed: %s\n", static_cast<int>(what.size()), what.data(), sqlite3_errmsg(db));
    std::exit(1);
}

void bind_text(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

const Colour& colour_of(int n) { return kColours[static_cast<std::size_t>(n) % kColours.size()]; }
std::string_view maker_of(int n) { return kMakers[static_cast<std::size_t>(n / 7) % kMakers.size()]; }
std::string_view material_of(int n) { return kMaterials[static_cast<std::size_t>(n / 3) % kMaterials.size()]; }
// Every fifth spool is a gradient of two colours.
bool has_gradient(int n) { return n % 5 == 0; }
double remaining_of(int n) { return static_cast<double>((n * 37) % 1001); }

}  // namespace

void bind_spool_row(sqlite3_stmt* insert, int n) {
    const Colour& colour = colour_of(n);
    const std::string label = fmt::format("{} #{}", material_of(n), n + 1);
    const std::string colors =
        has_gradient(n) ? fmt::format(R"(["{}","{}"])", colour.hex, colour_of(n + 3).hex) : std::string();
    bind_text(insert, 1, maker_of(n));
    bind_text(insert, 2, label);
    if (n % 4 == 0) {
        bind_text(insert, 3, "Basis");
    } else {
        sqlite3_bind_null(insert, 3);
    }
    bind_text(insert, 4, material_of(n));
    bind_text(insert, 5, colour.hex);
    bind_text(insert, 6, colour.name_en);
    bind_text(insert, 7, colour.name_de);
    if (n % 3 == 0) {
        bind_text(insert, 8, fmt::format("{}", 10100 + n % 900));
    } else {
        sqlite3_bind_null(insert, 8);
    }
    bind_text(insert, 9, colors);
    sqlite3_bind_double(insert, 10, n % 10 == 9 ? 2.85 : 1.75);
    sqlite3_bind_double(insert, 11, 1000);
    sqlite3_bind_double(insert, 12, 250);
    sqlite3_bind_double(insert, 13, remaining_of(n));
    bind_text(insert, 14, kPlaces[static_cast<std::size_t>(n) % kPlaces.size()]);
    sqlite3_bind_int64(insert, 15, n % 4);
    sqlite3_bind_int64(insert, 16, n % 3);
    if (n % 2 == 0) {
        sqlite3_bind_double(insert, 17, 19.99 + n % 10);
    } else {
        sqlite3_bind_null(insert, 17);
    }
    if (n % 6 == 0) {
        bind_text(insert, 18, fmt::format("2024-{:02}-{:02}", 1 + n % 12, 1 + n % 28));
    } else {
        sqlite3_bind_null(insert, 18);
    }
}

void seed_spools(const std::filesystem::path& db_file, int count) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, kInsertSpoolRowSql, -1, &insert, nullptr), db, "prepare insert");
    for (int n = 0; n < count; ++n) {
        bind_spool_row(insert, n);
        check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "COMMIT");
    sqlite3_close(db);
}

std::int64_t insert_spool_row(sqlite3* db, int n) {
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, kInsertSpoolRowSql, -1, &insert, nullptr), db, "prepare insert");
    bind_spool_row(insert, n);
    check(sqlite3_step(insert), db, "insert");
    sqlite3_finalize(insert);
    return sqlite3_last_insert_rowid(db);
}

std::string save_spool_args(int n) {
    const Colour& colour = colour_of(n);
    nlohmann::ordered_json spool = {
        {"id", nullptr},
        {"manufacturer", maker_of(n)},
        {"name_en", fmt::format("{} #{}", material_of(n), n + 1)},
        {"name_de", nullptr},
        {"type", material_of(n)},
        {"color", colour.hex},
        {"color_name_en", colour.name_en},
        {"color_name_de", colour.name_de},
        {"color_code", nullptr},
        {"colors", has_gradient(n) ? nlohmann::ordered_json::array({colour.hex, colour_of(n + 3).hex})
                                   : nlohmann::ordered_json::array()},
        {"diameter", 1.75},
        {"weight_total", 1000},
        {"weight_empty", 250},
        {"weight_remaining", remaining_of(n)},
        {"location", kPlaces[static_cast<std::size_t>(n) % kPlaces.size()]},
        {"in_stock_spools", n % 4},
        {"in_stock_refills", n % 3},
        {"price", nullptr},
        {"purchase_date", nullptr},
    };
    return nlohmann::ordered_json({{"spool", spool}}).dump();
}

}  // namespace trolvin::bench

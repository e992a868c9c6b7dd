/*
 * Derives spool records from a running number and writes them to SQLite or turns them into command
 * arguments. The same number gives the same record, since no clock or random source is involved.
 * synthetic_spool feeds both paths: bind_spool_row hands its record to the insert, and
 * save_spool_args trims it and dumps it as JSON. A SQLite error on a checked call ends the
 * process, so callers get no error to handle.
 */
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

// Accepts the three codes that mean success, because sqlite3_step reports SQLITE_DONE or
// SQLITE_ROW where other calls report SQLITE_OK.
void check(int rc, sqlite3* db, std::string_view what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    std::fprintf(stderr, "%.*s failed: %s\n", static_cast<int>(what.size()), what.data(), sqlite3_errmsg(db));
    std::exit(1);
}

const Colour& colour_of(int n) { return kColours[static_cast<std::size_t>(n) % kColours.size()]; }
// Seven neighbours share a maker and three share a material, so the two change at different
// places: n = 20 gives maker 20 / 7 = 2 and material 20 / 3 = 6, wrapped to 0.
std::string_view maker_of(int n) { return kMakers[static_cast<std::size_t>(n / 7) % kMakers.size()]; }
std::string_view material_of(int n) { return kMaterials[static_cast<std::size_t>(n / 3) % kMaterials.size()]; }
// Every fifth spool is a gradient of two colours.
bool has_gradient(int n) { return n % 5 == 0; }
// 37 and 1001 share no factor, so 1001 successive numbers give each whole weight from 0 to 1000
// once; n = 28 gives 1036 % 1001 = 35.
double remaining_of(int n) { return static_cast<double>((n * 37) % 1001); }

}  // namespace

Spool synthetic_spool(int n) {
    const Colour& colour = colour_of(n);
    Spool spool;
    spool.manufacturer = maker_of(n);
    spool.name_en = fmt::format("{} #{}", material_of(n), n + 1);
    if (n % 4 == 0) spool.name_de = "Basis";
    spool.type = material_of(n);
    spool.color = colour.hex;
    spool.color_name_en = colour.name_en;
    spool.color_name_de = colour.name_de;
    if (n % 3 == 0) spool.color_code = fmt::format("{}", 10100 + n % 900);
    // An offset of 3 within eight colours cannot land on the same one: n = 5 pairs index 5 with
    // index 0.
    if (has_gradient(n)) spool.colors = {std::string(colour.hex), std::string(colour_of(n + 3).hex)};
    spool.diameter = n % 10 == 9 ? 2.85 : 1.75;
    spool.weight_total = 1000;
    spool.weight_empty = 250;
    spool.weight_remaining = remaining_of(n);
    spool.location = kPlaces[static_cast<std::size_t>(n) % kPlaces.size()];
    spool.in_stock_spools = static_cast<std::uint32_t>(n % 4);
    spool.in_stock_refills = static_cast<std::uint32_t>(n % 3);
    if (n % 2 == 0) spool.price = 19.99 + n % 10;
    // The day stays within 1 to 28, valid in every month; n = 30 gives 2024-07-03.
    if (n % 6 == 0) spool.purchase_date = fmt::format("2024-{:02}-{:02}", 1 + n % 12, 1 + n % 28);
    return spool;
}

void bind_spool_row(sqlite3_stmt* insert, int n) { InsertSpool::bind(insert, synthetic_spool(n)); }

void seed_spools(const std::filesystem::path& db_file, int count) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
    check(sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, InsertSpool::sql.c_str(), -1, &insert, nullptr), db, "prepare insert");
    for (int n = 0; n < count; ++n) {
        bind_spool_row(insert, n);
        check(sqlite3_step(insert), db, "insert");
        // A stepped statement must be reset before it can take the next row's bindings.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "COMMIT");
    sqlite3_close(db);
}

std::int64_t insert_spool_row(sqlite3* db, int n) {
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, InsertSpool::sql.c_str(), -1, &insert, nullptr), db, "prepare insert");
    bind_spool_row(insert, n);
    check(sqlite3_step(insert), db, "insert");
    sqlite3_finalize(insert);
    // The row id belongs to this connection, so inserts made through others cannot change it.
    return sqlite3_last_insert_rowid(db);
}

std::string save_spool_args(int n) {
    // A new record as the page sends it, without the optional texts and the price.
    Spool spool = synthetic_spool(n);
    spool.name_de.reset();
    spool.color_code.reset();
    spool.diameter = 1.75;
    spool.price.reset();
    spool.purchase_date.reset();
    return nlohmann::ordered_json({{"spool", to_answer(spool)}}).dump();
}

}  // namespace trolvin::bench

// The spool commands through dispatch, each beside its floor: the same SQL
// through the SQLite C API on a fresh connection, without the command table,
// the row mapping or JSON.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_inventory.h"
#include "command_table.h"
#include "spool_seeding.h"

namespace trolvin::bench {

namespace {

// The statement get_spools runs.
constexpr char kSelectSpoolsSql[] = R"(SELECT id, manufacturer, name_en, name_de, material, color,
    color_name_en, color_name_de, color_code, colors, diameter, weight_total, weight_empty,
    weight_remaining, location, in_stock_spools, in_stock_refills, price, purchase_date
    FROM spools ORDER BY manufacturer, name_en)";
constexpr char kDeleteSpoolSql[] = "DELETE FROM spools WHERE id = ?1";

// Base of the save and delete benchmarks.
constexpr int kWriteInventorySize = 1000;

// The writing benchmarks grow and shrink their inventory, so they get one of
// their own instead of the one the reading benchmarks of that size share.
BenchAppContext& write_inventory() {
    static BenchAppContext& app = []() -> BenchAppContext& {
        static BenchAppContext own;
        initialise_database(own);
        seed_spools(own.db_path(), kWriteInventorySize);
        return own;
    }();
    return app;
}

sqlite3* open_raw(const BenchAppContext& app) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(app.db_path().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "open failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

void dispatch_or_abort(benchmark::State& state, std::string_view command, const std::string& args, BenchAppContext& app) {
    auto answer = dispatch(command, args, app);
    if (!answer) {
        state.SkipWithError(answer.error().c_str());
        return;
    }
    benchmark::DoNotOptimize(answer->data());
}

void BM_GetSpools(benchmark::State& state) {
    const int spools = static_cast<int>(state.range(0));
    BenchAppContext& app = inventory_of(spools);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto answer = dispatch("get_spools", "{}", app);
        if (!answer) {
            state.SkipWithError(answer.error().c_str());
            break;
        }
        bytes = answer->size();
        benchmark::DoNotOptimize(answer->data());
    }
    state.counters["answer_bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * spools);
}

// Every column of every row read in its stored kind; texts are touched so the
// reads cannot be skipped.
void BM_GetSpoolsFloor(benchmark::State& state) {
    const int spools = static_cast<int>(state.range(0));
    BenchAppContext& app = inventory_of(spools);
    for (auto _ : state) {
        sqlite3* db = open_raw(app);
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, kSelectSpoolsSql, -1, &query, nullptr);
        std::uint64_t checksum = 0;
        int rows = 0;
        while (sqlite3_step(query) == SQLITE_ROW) {
            ++rows;
            const int columns = sqlite3_column_count(query);
            for (int column = 0; column < columns; ++column) {
                switch (sqlite3_column_type(query, column)) {
                    case SQLITE_INTEGER: checksum += static_cast<std::uint64_t>(sqlite3_column_int64(query, column)); break;
                    case SQLITE_FLOAT: checksum += static_cast<std::uint64_t>(sqlite3_column_double(query, column)); break;
                    case SQLITE_TEXT: {
                        const unsigned char* text = sqlite3_column_text(query, column);
                        const int size = sqlite3_column_bytes(query, column);
                        checksum += static_cast<std::uint64_t>(size) + (size > 0 ? text[size - 1] : 0);
                        break;
                    }
                    default: break;
                }
            }
        }
        sqlite3_finalize(query);
        sqlite3_close(db);
        if (rows != spools) {
            state.SkipWithError("the floor read a different number of rows");
            break;
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(state.iterations() * spools);
}

void BM_SaveSpool(benchmark::State& state) {
    BenchAppContext& app = write_inventory();
    int n = kWriteInventorySize;
    for (auto _ : state) dispatch_or_abort(state, "save_spool", save_spool_args(n++), app);
}

void BM_SaveSpoolFloor(benchmark::State& state) {
    BenchAppContext& app = write_inventory();
    int n = kWriteInventorySize;
    for (auto _ : state) {
        sqlite3* db = open_raw(app);
        benchmark::DoNotOptimize(insert_spool_row(db, n++));
        sqlite3_close(db);
    }
}

// Each deletion removes a row added while the clock was stopped.
void BM_DeleteSpool(benchmark::State& state) {
    BenchAppContext& app = write_inventory();
    sqlite3* feeder = open_raw(app);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t id = insert_spool_row(feeder, n++);
        const std::string args = "{\"id\":" + std::to_string(id) + "}";
        state.ResumeTiming();
        dispatch_or_abort(state, "delete_spool", args, app);
    }
    sqlite3_close(feeder);
}

void BM_DeleteSpoolFloor(benchmark::State& state) {
    BenchAppContext& app = write_inventory();
    sqlite3* feeder = open_raw(app);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t id = insert_spool_row(feeder, n++);
        state.ResumeTiming();
        sqlite3* db = open_raw(app);
        sqlite3_stmt* remove = nullptr;
        sqlite3_prepare_v2(db, kDeleteSpoolSql, -1, &remove, nullptr);
        sqlite3_bind_int64(remove, 1, id);
        if (sqlite3_step(remove) != SQLITE_DONE || sqlite3_changes(db) != 1) state.SkipWithError("floor delete failed");
        sqlite3_finalize(remove);
        sqlite3_close(db);
    }
    sqlite3_close(feeder);
}

}  // namespace

BENCHMARK(BM_GetSpools)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetSpoolsFloor)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveSpool)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SaveSpoolFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DeleteSpool)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DeleteSpoolFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace trolvin::bench

// Writing and reading a CSV table of spool-like rows in memory, for the
// export and import figures to be set against later.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "bench_failure.h"
#include "core/exchange/csv_dialect.h"
#include "core/exchange/csv_reader.h"
#include "core/exchange/csv_writer.h"

namespace trolvin::bench {

namespace {

constexpr std::array<std::string_view, 10> kColumns = {
    "id", "manufacturer", "material", "color_name", "color_hex", "diameter", "weight", "remaining", "price", "notes"};

// The second benchmark argument picks the dialect: 0 is RFC 4180, anything else the German one.
const CsvDialect& dialect_of(const benchmark::State& state) {
    return state.range(1) == 0 ? kCsvRfc4180 : kCsvGerman;
}

// Every value follows from the row index alone, so the same dialect and row count give the same
// text on each call.
std::string write_table(const CsvDialect& dialect, std::int64_t rows) {
    std::ostringstream out;
    CsvWriter writer(out, dialect, kColumns);
    for (std::int64_t i = 0; i < rows; ++i) {
        writer.whole(i + 1);
        writer.text("Bambu Lab");
        writer.text("PLA Basic");
        // Two rows in three hold a comma inside the field, which a comma-separated dialect has to
        // quote.
        writer.text(i % 3 == 0 ? "Jade White" : "Schwarz, matt");
        writer.text("#FF6A13");
        writer.number(1.75);
        writer.number(1000);
        // Runs from 0.25 to 999.25 and starts again: row index 1234 gives 234.25.
        writer.number(static_cast<double>(i % 1000) + 0.25);
        writer.optional_number(i % 4 == 0 ? std::nullopt : std::optional<double>(24.99));
        // Every tenth row has quotes and a line break inside one field, so a line end in the text
        // is not always the end of a row.
        writer.text(i % 10 == 0 ? "offen seit \"März\"\nzweite Zeile" : "");
        writer.end_row();
    }
    return out.str();
}

void BM_CsvWrite(benchmark::State& state) {
    const CsvDialect& dialect = dialect_of(state);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = write_table(dialect, state.range(0));
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_CsvRead(benchmark::State& state) {
    const std::string text = write_table(dialect_of(state), state.range(0));
    for (auto _ : state) {
        // A read uses the stream up, so each iteration makes a new one; its copy of the text is
        // part of the measured time.
        std::istringstream in(text);
        auto reader = CsvReader::from_stream(in, std::nullopt);
        if (!reader) fail_benchmark(reader.error().message());
        CsvRow row;
        std::int64_t rows = 0;
        while (true) {
            // Two answers in one: an error, or a flag that turns false once the table has no more
            // rows.
            auto next = reader->next(row);
            if (!next) fail_benchmark(next.error().message());
            if (!*next) break;
            ++rows;
        }
        // Guards the figure: a quoted line break taken for a row end would raise the count above
        // the rows written.
        if (rows != state.range(0)) fail_benchmark("the reader gave a different number of rows");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_CsvWrite)->Args({10'000, 0})->Args({10'000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvRead)->Args({10'000, 0})->Args({10'000, 1})->Unit(benchmark::kMillisecond);

}  // namespace trolvin::bench

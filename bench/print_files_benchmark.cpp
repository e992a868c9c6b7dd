// Reading a print file's summary beside the floor of the bytes it has to read:
// the first and last window of a large G-code file, and the slice information
// entry of a large 3MF read through libzip (what `unzip -p` does).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_failure.h"
#include "print_file_generation.h"
#include "core/print_files/print_file_limits.h"
#include "core/print_files/print_file_reader.h"

namespace trolvin::bench {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kLargeGcodeBytes = 500ull << 20;
constexpr std::uint64_t kLargeThreeMfBytes = 50ull << 20;

// The generated files, in a temporary folder removed at exit.
class PrintFiles {
public:
    PrintFiles() : dir_(fs::temp_directory_path() / fs::path("trolvin-bench-print-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~PrintFiles() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    const fs::path& gcode() {
        if (gcode_.empty()) {
            gcode_ = dir_ / "gross.gcode";
            write_large_gcode(gcode_, kLargeGcodeBytes, SummaryPlace::head_and_tail);
        }
        return gcode_;
    }
    const fs::path& gcode_without_materials() {
        if (gcode_without_materials_.empty()) {
            gcode_without_materials_ = dir_ / "ohne_material.gcode";
            write_large_gcode(gcode_without_materials_, kLargeGcodeBytes, SummaryPlace::head_and_tail_without_materials);
        }
        return gcode_without_materials_;
    }
    const fs::path& three_mf() {
        if (three_mf_.empty()) {
            three_mf_ = dir_ / "gross.gcode.3mf";
            write_large_three_mf(three_mf_, kLargeThreeMfBytes);
        }
        return three_mf_;
    }

private:
    fs::path dir_;
    fs::path gcode_;
    fs::path gcode_without_materials_;
    fs::path three_mf_;
};

PrintFiles& print_files() {
    static PrintFiles files;
    return files;
}

void report_size(benchmark::State& state, const fs::path& file) {
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
}

void time_summary(benchmark::State& state, const fs::path& file) {
    for (auto _ : state) {
        auto summary = summarise_print_file(file);
        if (!summary || summary->filaments.size() != 2) fail_benchmark(summary ? "unexpected summary" : summary.error().c_str());
        benchmark::DoNotOptimize(summary);
    }
    report_size(state, file);
}

// Summary at both ends: the first look at them finds everything.
void BM_GcodeSummary(benchmark::State& state) { time_summary(state, print_files().gcode()); }

// No materials in the file: the whole head and tail windows are read.
void BM_GcodeSummaryWholeWindows(benchmark::State& state) {
    time_summary(state, print_files().gcode_without_materials());
}

// Opening the file and reading its first and last window, nothing else.
void BM_GcodeHeadTailFloor(benchmark::State& state) {
    const fs::path& file = print_files().gcode();
    const std::size_t window = PrintFileLimits().window_bytes;
    const auto size = static_cast<off_t>(fs::file_size(file));
    std::vector<char> buffer(window);
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const bool read = ::pread(fd, buffer.data(), window, 0) == static_cast<ssize_t>(window) &&
                          ::pread(fd, buffer.data(), window, size - static_cast<off_t>(window)) ==
                              static_cast<ssize_t>(window);
        ::close(fd);
        if (!read) fail_benchmark("the floor could not read the windows");
        benchmark::DoNotOptimize(buffer.data());
    }
    report_size(state, file);
}

void BM_ThreeMfSummary(benchmark::State& state) { time_summary(state, print_files().three_mf()); }

// `unzip -p FILE Metadata/slice_info.config` through libzip: open the archive,
// find the entry by name and inflate it into memory.
void BM_ThreeMfMetadataFloor(benchmark::State& state) {
    const fs::path& file = print_files().three_mf();
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        int error = 0;
        zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
        zip_file_t* entry = archive != nullptr ? zip_fopen(archive, kSliceInfoEntry, 0) : nullptr;
        zip_int64_t total = 0;
        for (zip_int64_t got = 0; entry != nullptr && (got = zip_fread(entry, buffer.data(), buffer.size())) > 0;) {
            total += got;
        }
        if (entry != nullptr) zip_fclose(entry);
        if (archive != nullptr) zip_discard(archive);
        if (total == 0) fail_benchmark("the floor read no slice information");
        benchmark::DoNotOptimize(total);
    }
    report_size(state, file);
}

}  // namespace

BENCHMARK(BM_GcodeSummary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GcodeSummaryWholeWindows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GcodeHeadTailFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeMfSummary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreeMfMetadataFloor)->Unit(benchmark::kMicrosecond);

}  // namespace trolvin::bench

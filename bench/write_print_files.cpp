// Writes the large print files of the benchmarks into a folder, for the
// whole-process figures of run_process_benchmarks.sh (peak memory by file size).
//   write_print_files FOLDER
#include <cstdio>
#include <filesystem>

#include "print_file_generation.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_print_files FOLDER\n");
        return 2;
    }
    using trolvin::bench::SummaryPlace;
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    trolvin::bench::write_large_gcode(dir / "klein.gcode", 5ull << 20, SummaryPlace::head_and_tail);
    trolvin::bench::write_large_gcode(dir / "gross.gcode", 500ull << 20, SummaryPlace::head_and_tail);
    trolvin::bench::write_large_gcode(dir / "gross_mitte.gcode", 500ull << 20, SummaryPlace::middle);
    trolvin::bench::write_large_gcode_gz(dir / "gross.gcode.gz", 500ull << 20);
    trolvin::bench::write_large_three_mf(dir / "gross.gcode.3mf", 50ull << 20);
    return 0;
}

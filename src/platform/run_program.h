#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <vector>

namespace trolvin::platform {

struct ProgramOutcome {
    int exit_code = -1;
    std::string output;  // standard output, at most a few kilobytes
};

// Runs `argv` (found on PATH) with no input and standard error discarded and
// waits for it; one that outlasts `limit` is killed and reported as failed.
std::expected<ProgramOutcome, std::string> run_program(const std::vector<std::string>& argv,
                                                       std::chrono::milliseconds limit);

// Runs the file `program` itself (no PATH search, no shell) with `args`
// after its name, the same way. Standard output beyond `max_output` bytes
// makes it failed: nothing cut short is taken for an answer.
std::expected<ProgramOutcome, std::string> run_program_file(const std::string& program,
                                                            const std::vector<std::string>& args,
                                                            std::chrono::milliseconds limit,
                                                            std::size_t max_output);

// The file of the running program (/proc/self/exe), as its modules are found.
std::expected<std::string, std::string> own_program_file();

}  // namespace trolvin::platform

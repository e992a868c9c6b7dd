#pragma once

#include <chrono>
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

}  // namespace trolvin::platform

#include "core/support/secret_lookup_apart.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/run_program.h"

namespace trolvin {

namespace {

// The child's answer: kFound and the secret, kNone alone, or nothing and
// kUnavailableExit.
constexpr char kFound = '+';
constexpr char kNone = '-';
constexpr int kUnavailableExit = 3;
constexpr int kUsageExit = 2;

// The child's start and the service's second, with room to spare.
constexpr std::chrono::milliseconds kChildAnswersWithin{3000};
// Far more than any printer's secret.
constexpr std::size_t kMaxAnswerBytes = 4096;

// A child that ran out of time is not started again by this process: every
// later lookup would wait as long.
bool g_child_silent = false;

}  // namespace

std::pair<SecretServiceOutcome, std::optional<std::string>> lookup_in_secret_service_apart(
    const SecretAttributes& attributes) {
    const auto program = platform::own_program_file();
    if (!program) return {SecretServiceOutcome::unavailable, std::nullopt};
    return lookup_in_secret_service_apart(attributes, *program);
}

std::pair<SecretServiceOutcome, std::optional<std::string>> lookup_in_secret_service_apart(
    const SecretAttributes& attributes, const std::string& program) {
    if (g_child_silent || attributes.empty()) return {SecretServiceOutcome::unavailable, std::nullopt};
    std::vector<std::string> args{kSecretLookupArgument};
    for (const auto& [name, value] : attributes) {
        args.push_back(name);
        args.push_back(value);
    }
    const auto started = std::chrono::steady_clock::now();
    const auto answer = platform::run_program_file(program, args, kChildAnswersWithin, kMaxAnswerBytes);
    if (!answer) {
        if (std::chrono::steady_clock::now() - started >= kChildAnswersWithin) g_child_silent = true;
        return {SecretServiceOutcome::unavailable, std::nullopt};
    }
    const std::string& output = answer->output;
    if (answer->exit_code != 0 || output.empty()) return {SecretServiceOutcome::unavailable, std::nullopt};
    if (output.front() == kNone && output.size() == 1) return {SecretServiceOutcome::done, std::nullopt};
    if (output.front() == kFound) return {SecretServiceOutcome::done, output.substr(1)};
    return {SecretServiceOutcome::unavailable, std::nullopt};
}

int run_secret_lookup(std::span<const std::string_view> args) {
    if (args.empty() || args.size() % 2 != 0) return kUsageExit;
    SecretAttributes attributes;
    for (std::size_t i = 0; i < args.size(); i += 2) attributes.emplace_back(args[i], args[i + 1]);
    const auto [outcome, found] = lookup_in_secret_service(attributes);
    if (outcome != SecretServiceOutcome::done) return kUnavailableExit;
    const std::string answer = found ? kFound + *found : std::string(1, kNone);
    if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() || std::fflush(stdout) != 0) {
        return kUnavailableExit;
    }
    return 0;
}

}  // namespace trolvin

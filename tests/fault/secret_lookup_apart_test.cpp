// A monitor looks a printer's secret up through a child of the program: it
// answers as the lookup in the process would, and a child that fails or
// answers anything else is "unavailable", never a wrong secret.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/support/secret_lookup_apart.h"
#include "testing/test_support.h"

namespace trolvin::testing {
namespace {

using Answer = std::pair<SecretServiceOutcome, std::optional<std::string>>;

const SecretAttributes kAttributes{{"data_dir", "/nowhere/Trolvin"}, {"printer", "7"}};
const Answer kUnavailable{SecretServiceOutcome::unavailable, std::nullopt};

// Compares the two lookups with each other instead of with a fixed result, so the test does not
// depend on whether the machine has a secret service running.
TEST(SecretLookupApartTest, AnswersAsTheLookupInTheProcess) {
    EXPECT_EQ(lookup_in_secret_service_apart(kAttributes, TROLVIN_BINARY), lookup_in_secret_service(kAttributes));
}

TEST(SecretLookupApartTest, WithoutASessionBusTheServiceIsUnavailable) {
    TempDir runtime;
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied into a string, because the pointer from getenv may no longer be valid once the
    // environment is changed below.
    const std::optional<std::string> saved_bus = bus ? std::optional<std::string>(bus) : std::nullopt;
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    // The second variable matters because D-Bus clients without an address can fall back to a
    // socket named bus in this folder; an empty folder closes that way too.
    const std::optional<std::string> saved_runtime =
        runtime_dir ? std::optional<std::string>(runtime_dir) : std::nullopt;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const Answer answer = lookup_in_secret_service_apart(kAttributes, TROLVIN_BINARY);
    // The environment belongs to the whole process, so later tests need it back. The bus address
    // was only removed and needs no else branch; the runtime folder was set and has to be removed
    // if it was absent before.
    if (saved_bus) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved_bus->c_str(), 1);
    if (saved_runtime) ::setenv("XDG_RUNTIME_DIR", saved_runtime->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(answer, kUnavailable);
}

// Children that stand in for the program and answer as written.
TEST(SecretLookupApartTest, OnlyAWholeAnswerIsTaken) {
    TempDir dir;
    // The stream is a temporary that closes at the end of its statement, before the script is run;
    // Linux refuses to execute a file still open for writing.
    const auto script = [&](const std::string& name, const std::string& body) {
        const std::filesystem::path file = dir.path() / name;
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        ::chmod(file.c_str(), 0700);
        return file.string();
    };
    // A plus sign leads a secret and a lone minus means there is none. "found" prints
    // +/nowhere/Trolvin-7 from its third and fifth arguments, the two attribute values, and the
    // lookup drops only the leading plus. "failed_after_answering" shows that the exit status
    // outweighs a well-formed answer, and "endless" that the lookup must stop reading by itself.
    const struct {
        std::string program;
        Answer expected;
    } cases[] = {
        {script("found", R"(printf '+%s-%s' "$3" "$5")"), {SecretServiceOutcome::done, "/nowhere/Trolvin-7"}},
        {script("none", "printf -- -"), {SecretServiceOutcome::done, std::nullopt}},
        {script("more_than_none", "printf -- -x"), kUnavailable},
        {script("failed_after_answering", "printf +s; exit 3"), kUnavailable},
        {script("silent", "exit 0"), kUnavailable},
        {script("endless", "yes +s"), kUnavailable},
        {"/bin/echo", kUnavailable},
        {(dir.path() / "absent").string(), kUnavailable},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lookup_in_secret_service_apart(kAttributes, c.program), c.expected) << c.program;
    }
}

}  // namespace
}  // namespace trolvin::testing

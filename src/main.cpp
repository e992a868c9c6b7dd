#include <cstdio>
#include <string_view>
#include <vector>

#include "call_command.h"
#include "version.h"

namespace {

constexpr char kUsage[] =
    "Trolvin – Verwaltung für 3D-Druck Materialien\n"
    "\n"
    "usage:\n"
    "  trolvin                          open the main window\n"
    "  trolvin call COMMAND [ARGS_JSON] run one backend command and print its JSON answer\n"
    "  trolvin --help                   show this help\n"
    "  trolvin --version                show the version\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "call") {
        return trolvin::run_call_command(std::span(args).subspan(1));
    }
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        std::printf("%s %s\n", trolvin::kProductName, trolvin::kVersion);
        return 0;
    }
    std::fputs(kUsage, stderr);
    return 2;
}

#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "core/json/json_strict.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// The arguments of one call. Every read names the key and the command in its
// error, so a decoding failure always says what was wrong and where.
class CommandArgs {
public:
    CommandArgs(std::string_view command, const Json& object) : command_(command), object_(object) {}

    // decoder: (const Json& object, std::string_view key) -> std::expected<T, std::string>
    template <typename Decoder>
    auto read(std::string_view key, Decoder decoder) const {
        auto decoded = decoder(object_, key);
        if (!decoded) decoded = std::unexpected(decoding_error(key, decoded.error()));
        return decoded;
    }

private:
    std::string decoding_error(std::string_view key, std::string_view fault) const;

    std::string_view command_;
    const Json& object_;
};

// What a device other than this computer may do with a command, through the
// server: call it as a reader, call it only with a token that may write, or
// not reach it at all (paths of this computer's files, backups and restores,
// the device tokens themselves, secrets).
enum class OverNetwork { not_offered, reads, writes };

// Declared by every entry: it has no default, so a new command cannot be
// offered to other devices without saying so.
struct NetworkUse {
    OverNetwork value;
    constexpr NetworkUse(OverNetwork use) : value(use) {}  // NOLINT: entries name the use alone
};

struct CommandEntry {
    std::string_view name;
    Result<std::string> (*run)(const CommandArgs& args, AppContext& app);
    NetworkUse network;
    // False for a command that takes a path of the user's files: the page never
    // names one (the window's own file chooser does), scripts through `call` may.
    bool page_may_call = true;
};

std::span<const CommandEntry> command_table();

// Whether the page may invoke the command; unknown names are left to dispatch.
bool page_may_call(std::string_view command);

// The entry of that name, or null.
const CommandEntry* find_command(std::string_view command);

// Looks the command up, decodes its arguments and runs it. Success is the
// answer as JSON text; failure is the error string for the page.
Result<std::string> dispatch(std::string_view command, std::string_view args_json, AppContext& app);

// The greeting the page asks for to show that the program answers.
std::string greet(std::string_view name);

}  // namespace trolvin

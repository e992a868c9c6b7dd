#pragma once

#include <fmt/format.h>

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "core/json/json_strict.h"
#include "core/records/record_fields.h"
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

    // The arguments as one declared record (record_fields.h), field by field
    // in declaration order, each fault named as `read` names it; a key the
    // record does not declare is refused, so a misspelt key never passes as
    // an absent one.
    template <const auto& Fields>
    Result<typename std::remove_cvref_t<decltype(Fields)>::RecordType> read_record() const {
        typename std::remove_cvref_t<decltype(Fields)>::RecordType record;
        std::string fault;
        const bool decoded = std::apply(
            [&](const auto&... field) { return (take_field(read(field.key, field.decode), record.*(field.member), fault) && ...); },
            Fields.fields);
        if (!decoded) return std::unexpected(std::move(fault));
        for (const auto& [key, value] : object_.items()) {
            if (!declares<Fields>(key)) return std::unexpected(decoding_error(key, unknown_key_fault<Fields>(key)));
        }
        return record;
    }

private:
    template <const auto& Fields>
    static bool declares(std::string_view key) {
        return std::apply([&](const auto&... field) { return ((field.key == key) || ...); }, Fields.fields);
    }
    template <const auto& Fields>
    static std::string unknown_key_fault(std::string_view key) {
        std::string expected;
        for_each_field(Fields, [&](const auto& field, int position) {
            expected += fmt::format("{}`{}`", position == 0 ? "" : ", ", field.key);
        });
        return fmt::format("unknown field `{}`, expected one of {}", key, expected);
    }

    std::string decoding_error(std::string_view key, std::string_view fault) const;

    std::string_view command_;
    const Json& object_;
};

// What a device other than this computer may do with a command, through the
// server: call it as a reader, call it only with a token that may write, or
// not reach it at all (paths of this computer's files, backups and restores,
// the device tokens themselves, printers' secrets and trust, this computer's services).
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
    // Only a command the page calls says so. One that takes a path of the
    // user's files never does: the page never names one (the window's own file
    // chooser does), scripts through `call` may.
    bool page_may_call = false;
};

std::span<const CommandEntry> command_table();

// Whether the page may invoke the command; unknown names are left to dispatch.
bool page_may_call(std::string_view command);

// The entry of that name, or null.
const CommandEntry* find_command(std::string_view command);

// Looks the command up, decodes its arguments and runs it. Success is the
// answer as JSON text; failure is the error string for the page.
Result<std::string> dispatch(std::string_view command, std::string_view args_json, AppContext& app);
// The same with the arguments already parsed (strictly): they must be an object.
Result<std::string> dispatch_args(std::string_view command, const Json& args, AppContext& app);

// The greeting: the one command without a database, the probe that shows the
// bridge answers (its tests send it, the page never does).
std::string greet(std::string_view name);

}  // namespace trolvin

/*
 * Decodes one JSON message from the page and routes it by its `op`. Commands and file operations
 * finish here and yield a result; dialogs, shell operations, printing and connection changes come
 * back as request values for the shell to carry out. For a shell operation on a file, control
 * returns later through `run_on_chosen_file`, which uses the row and format stored in the request.
 * Malformed input becomes an error string inside the outcome, so the page gets an answer either
 * way.
 */
#include "core/bridge/page_request.h"

#include <fmt/format.h>

#include "core/bridge/command_table.h"
#include "core/bridge/page_files.h"
#include "core/json/json_fields.h"
#include "core/json/json_strict.h"

namespace trolvin {

namespace {

std::string bad_message(std::string_view op, std::string_view fault) {
    return fmt::format("ungültige Nachricht `{}` an das Programm: {}", op, fault);
}

// Renders a file operation's result as JSON text: `true` for a bool, a quoted and escaped string
// for text. A void success has no value to dump, so it becomes the literal `null`, which is still
// valid JSON.
template <typename T>
Result<std::string> to_answer(Result<T> result) {
    if (!result) return std::unexpected(std::move(result.error()));
    if constexpr (std::is_void_v<T>) {
        return std::string("null");
    } else {
        return dump_json(OrderedJson(*result));
    }
}

PageRequestOutcome invoke(const Json& message, AppContext& app, PageTarget target) {
    auto command = required_string(message, "command");
    if (!command) return Result<std::string>(std::unexpected(bad_message("invoke", command.error())));
    // This check passes unknown names through, so the entry looked up below can still be null.
    if (!page_may_call(*command)) {
        return Result<std::string>(std::unexpected(fmt::format("command `{}` is not available to the page", *command)));
    }
    const auto found = message.find("args");
    // Absent and null `args` both become an empty object, so a command without arguments can be
    // sent without the key. The conditional yields a temporary, whose lifetime the reference
    // extends to the end of the function.
    const Json& args = found == message.end() || found->is_null() ? Json::object() : *found;
    // An unknown name is refused here as dispatch words it.
    const CommandEntry* entry = find_command(*command);
    // The null test must come before `entry->network` is read. With the own inventory the network
    // mark plays no part, so commands not offered to other devices still run here.
    if (target == PageTarget::own_inventory || entry == nullptr) return dispatch_args(*command, args, app);
    if (entry->network.value == OverNetwork::not_offered) {
        return Result<std::string>(std::unexpected(std::string(kOwnerOnlyText)));
    }
    return PageForwardRequest{*command, args.dump()};
}

PageRequestOutcome connection_request(std::string_view op, const Json& message) {
    using Kind = PageConnectionRequest::Kind;
    if (op == "disconnect_inventory") return PageConnectionRequest{Kind::disconnect, {}, {}};
    if (op == "inventory_connection") return PageConnectionRequest{Kind::state, {}, {}};
    if (op == "find_inventories") return PageConnectionRequest{Kind::find, {}, {}};
    // Reached by elimination: the three operations above need no fields, so whatever is left is
    // treated as a connect. A new connection operation needs its own branch above this line, or it
    // would be asked for a `link`.
    auto link = required_string(message, "link");
    if (!link) return Result<std::string>(std::unexpected(bad_message(op, link.error())));
    auto address = string_or_empty(message, "address");
    if (!address) return Result<std::string>(std::unexpected(bad_message(op, address.error())));
    return PageConnectionRequest{Kind::connect, std::move(*link), std::move(*address)};
}

PageRequestOutcome dialog(std::string_view op, const Json& message) {
    auto text = required_string(message, "text");
    if (!text) return Result<std::string>(std::unexpected(bad_message(op, text.error())));
    auto title = optional_string(message, "title");
    if (!title) return Result<std::string>(std::unexpected(bad_message(op, title.error())));
    auto kind_name = optional_string(message, "kind");
    if (!kind_name) return Result<std::string>(std::unexpected(bad_message(op, kind_name.error())));

    PageDialogRequest request;
    request.ask = op == "ask";
    request.text = std::move(*text);
    request.title = title->value_or("Trolvin");
    // An absent kind counts as `info`, but an unrecognised one is refused rather than shown as
    // something milder.
    const std::string kind = kind_name->value_or("info");
    if (kind == "info") {
        request.kind = DialogKind::info;
    } else if (kind == "warning") {
        request.kind = DialogKind::warning;
    } else if (kind == "error") {
        request.kind = DialogKind::error;
    } else {
        return Result<std::string>(std::unexpected(
            bad_message(op, fmt::format("unknown variant `{}`, expected one of `info`, `warning`, `error` at field `kind`", kind))));
    }
    return request;
}

Result<std::string> file_operation(std::string_view op, const Json& message, AppContext& app) {
    auto base = required_string(message, "base");
    if (!base) return std::unexpected(bad_message(op, base.error()));
    auto path = required_string(message, "path");
    if (!path) return std::unexpected(bad_message(op, path.error()));

    if (op == "exists") return to_answer(page_exists(app, *base, *path));
    if (op == "read_text") return to_answer(page_read_text(app, *base, *path));
    if (op == "mkdir") {
        // A missing `recursive` means true, while a present one must be a bool. `page_mkdir`
        // ignores the value, so this decides just whether the message is well formed.
        auto recursive = message.contains("recursive") ? required_bool(message, "recursive") : true;
        if (!recursive) return std::unexpected(bad_message(op, recursive.error()));
        return to_answer(page_mkdir(app, *base, *path, *recursive));
    }
    // What remains is `write_text`, because the caller admits four operation names and the other
    // three have returned. Another name added there without a branch here would end up writing a
    // file.
    auto contents = required_string(message, "contents");
    if (!contents) return std::unexpected(bad_message(op, contents.error()));
    return to_answer(page_write_text(app, *base, *path, *contents));
}

PageRequestOutcome shell_request(const ShellOperation& operation, const Json& message) {
    // The request keeps a pointer to the row, not a copy. Rows live in the constexpr table
    // `kShellOperations`, so the pointer stays valid while the shell shows its dialog.
    PageShellRequest request{&operation, {}};
    if (operation.takes_format) {
        auto format = required_string(message, "format");
        if (!format) return Result<std::string>(std::unexpected(bad_message(operation.op, format.error())));
        request.format = std::move(*format);
    }
    return request;
}

}  // namespace

Result<std::string> run_on_chosen_file(const PageShellRequest& request, const std::filesystem::path& file,
                                       AppContext& app) {
    const ShellOperation& operation = *request.operation;
    // The `open_backup_folder` row has no command and ends here.
    if (operation.command.empty()) return std::unexpected(std::string("kein Befehl für eine gewählte Datei"));
    Json args{{"path", file.string()}};
    if (operation.takes_format) args["format"] = request.format;
    // Unset differs from false: the key is then left out, since `CommandArgs::read_record` refuses
    // keys a record does not declare. `preview_import` and `import_chosen` run the same command
    // and differ here by true and false.
    if (operation.dry_run) args["dry_run"] = *operation.dry_run;
    auto answer = dispatch_args(operation.command, args, app);
    if (!answer) return answer;
    // The command's own answer text, with the file's name put in front.
    const std::string named = "{\"file\":" + dump_json(OrderedJson(file.filename().string()));
    // The texts are spliced without parsing the answer again. For a file a.csv, the answer `12`
    // gives {"file":"a.csv","count":12} and `{"rows":3}` gives {"file":"a.csv","rows":3}. The
    // empty object needs its own case, as dropping its brace would leave a trailing comma:
    // {"file":"a.csv",}.
    if (!answer->starts_with('{')) return named + ",\"count\":" + *answer + "}";
    if (*answer == "{}") return named + "}";
    return named + "," + answer->substr(1);
}

PageRequestOutcome handle_page_request(std::string_view message_json, AppContext& app, PageTarget target) {
    auto message = parse_json_strict(message_json);
    // Until `op` has been read there is no operation to name, so these first errors carry an empty
    // one.
    if (!message) return Result<std::string>(std::unexpected(bad_message("", message.error())));
    if (auto is_object = expect_object(*message, "a message object"); !is_object) {
        return Result<std::string>(std::unexpected(bad_message("", is_object.error())));
    }
    auto op = required_string(*message, "op");
    if (!op) return Result<std::string>(std::unexpected(bad_message("", op.error())));

    if (*op == "invoke") return invoke(*message, app, target);
    if (*op == "message" || *op == "ask") return dialog(*op, *message);
    if (const ShellOperation* operation = find_shell_operation(*op)) {
        // Refused before the format is read, so on another inventory even a message lacking its
        // format gets the owner-only text.
        if (target == PageTarget::other_inventory) return Result<std::string>(std::unexpected(std::string(kOwnerOnlyText)));
        return shell_request(*operation, *message);
    }
    if (*op == "connect_inventory" || *op == "disconnect_inventory" || *op == "inventory_connection" ||
        *op == "find_inventories") {
        return connection_request(*op, *message);
    }
    if (*op == "print") return PagePrintRequest{};
    if (*op == "exists" || *op == "mkdir" || *op == "read_text" || *op == "write_text") {
        return file_operation(*op, *message, app);
    }
    return Result<std::string>(std::unexpected(fmt::format("unbekannte Operation `{}`", *op)));
}

}  // namespace trolvin

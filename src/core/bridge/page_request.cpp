/*
 * Turns one JSON message from the page into an outcome: either a finished answer or a typed
 * request that the caller carries out. handle_page_request parses the text strictly, reads `op`
 * and passes the message to the helper for that group of operations. Commands and file operations
 * finish here, while dialogs, shell requests and printing go back as values. For a shell request
 * that needs a file, run_on_chosen_file is the second half: it takes the request back together
 * with a path and runs the matching command. Nothing is kept between the two halves, so the
 * request has to carry what the second one needs, such as the export format.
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

// Encodes a success as JSON text, so a bool becomes true or false, a string is quoted and escaped,
// and a success without a value becomes null. An error passes through as plain text, not as JSON.
template <typename T>
Result<std::string> to_answer(Result<T> result) {
    if (!result) return std::unexpected(std::move(result.error()));
    if constexpr (std::is_void_v<T>) {
        return std::string("null");
    } else {
        return dump_json(OrderedJson(*result));
    }
}

Result<std::string> invoke(const Json& message, AppContext& app) {
    auto command = required_string(message, "command");
    if (!command) return std::unexpected(bad_message("invoke", command.error()));
    // This check comes before dispatch, so a refused command never has its arguments decoded.
    // run_on_chosen_file does not make it, which is how a command that takes a path still runs for
    // the page once the shell has supplied the file.
    if (!page_may_call(*command)) {
        return std::unexpected(fmt::format("command `{}` is not available to the page", *command));
    }
    // A missing `args` and a null one both count as an empty object. Any other value, even an
    // array, is passed on as it is for dispatch to judge.
    std::string args_json = "{}";
    if (auto args = message.find("args"); args != message.end() && !args->is_null()) args_json = args->dump();
    return dispatch(*command, args_json, app);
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
    // With only a text given, as in {"op":"ask","text":"Weiter?"}, the request gets ask = true,
    // the default title and the kind info.
    request.title = title->value_or("Trolvin");
    const std::string kind = kind_name->value_or("info");
    if (kind == "info") {
        request.kind = DialogKind::info;
    } else if (kind == "warning") {
        request.kind = DialogKind::warning;
    } else if (kind == "error") {
        request.kind = DialogKind::error;
    } else {
        // An unknown kind is answered as an error and no dialog is requested; it does not fall
        // back to info.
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
        // Leaving `recursive` out means true, but a value that is present must be a bool, or the
        // operation ends here.
        auto recursive = message.contains("recursive") ? required_bool(message, "recursive") : true;
        if (!recursive) return std::unexpected(bad_message(op, recursive.error()));
        return to_answer(page_mkdir(app, *base, *path, *recursive));
    }
    // What remains is write_text, without a test of its own. An operation added to the list in
    // handle_page_request needs a branch above this line, or it would be treated as a write.
    auto contents = required_string(message, "contents");
    if (!contents) return std::unexpected(bad_message(op, contents.error()));
    return to_answer(page_write_text(app, *base, *path, *contents));
}

PageRequestOutcome shell_request(std::string_view op, const Json& message) {
    PageShellRequest request;
    if (op == "export_spools" || op == "export_prints" || op == "export_journal") {
        auto format = required_string(message, "format");
        if (!format) return Result<std::string>(std::unexpected(bad_message(op, format.error())));
        // Only the presence and type of the format are checked here; its value reaches the export
        // command through run_on_chosen_file. For export_spools the kind is already right by
        // default.
        request.format = std::move(*format);
        if (op == "export_prints") request.kind = PageShellRequest::Kind::export_prints;
        if (op == "export_journal") request.kind = PageShellRequest::Kind::export_journal;
    } else if (op == "preview_import") {
        request.kind = PageShellRequest::Kind::preview_import;
    } else if (op == "import_chosen") {
        request.kind = PageShellRequest::Kind::import_chosen;
    } else if (op == "choose_print_file") {
        request.kind = PageShellRequest::Kind::read_print_file;
    } else if (op == "read_dropped_file") {
        request.kind = PageShellRequest::Kind::read_dropped_file;
    } else {
        // As the last branch, this takes whatever `op` the tests above did not match, so the
        // caller's list decides what can arrive here.
        request.kind = PageShellRequest::Kind::open_backup_folder;
    }
    return request;
}

}  // namespace

Result<std::string> run_on_chosen_file(const PageShellRequest& request, const std::filesystem::path& file,
                                       AppContext& app) {
    Json args{{"path", file.string()}};
    // Both import cases keep this command and differ only in `dry_run`; the other cases replace it
    // or return.
    std::string_view command = "import_spools";
    switch (request.kind) {
        case PageShellRequest::Kind::export_spools:
        case PageShellRequest::Kind::export_prints:
        case PageShellRequest::Kind::export_journal:
            command = request.kind == PageShellRequest::Kind::export_spools   ? "export_spools"
                      : request.kind == PageShellRequest::Kind::export_prints ? "export_prints"
                                                                              : "export_journal";
            args["format"] = request.format;
            break;
        case PageShellRequest::Kind::preview_import:
            args["dry_run"] = true;
            break;
        case PageShellRequest::Kind::import_chosen:
            args["dry_run"] = false;
            break;
        case PageShellRequest::Kind::read_print_file:
        case PageShellRequest::Kind::read_dropped_file:
            command = "read_print_file";
            break;
        case PageShellRequest::Kind::open_backup_folder:
            // Opening the folder involves no file. Without this return the default above would
            // start an import.
            return std::unexpected(std::string("kein Befehl für eine gewählte Datei"));
    }
    auto answer = dispatch(command, args.dump(), app);
    if (!answer) return answer;
    OrderedJson named = OrderedJson::object();
    named["file"] = file.filename().string();
    // An object is merged next to the file name, and any other answer goes under `count`. For
    // /tmp/a.csv the answer 12 becomes {"file":"a.csv","count":12}, so the page sees the name but
    // not the folder.
    OrderedJson result = OrderedJson::parse(*answer);
    if (result.is_object()) {
        named.update(result);
    } else {
        named["count"] = std::move(result);
    }
    return dump_json(named);
}

PageRequestOutcome handle_page_request(std::string_view message_json, AppContext& app) {
    auto message = parse_json_strict(message_json);
    // Until `op` has been read, errors carry an empty operation name.
    if (!message) return Result<std::string>(std::unexpected(bad_message("", message.error())));
    if (auto is_object = expect_object(*message, "a message object"); !is_object) {
        return Result<std::string>(std::unexpected(bad_message("", is_object.error())));
    }
    auto op = required_string(*message, "op");
    if (!op) return Result<std::string>(std::unexpected(bad_message("", op.error())));

    if (*op == "invoke") return invoke(*message, app);
    if (*op == "message" || *op == "ask") return dialog(*op, *message);
    if (*op == "export_spools" || *op == "export_prints" || *op == "export_journal" || *op == "preview_import" ||
        *op == "import_chosen" || *op == "open_backup_folder" || *op == "choose_print_file" ||
        *op == "read_dropped_file") {
        return shell_request(*op, *message);
    }
    if (*op == "print") return PagePrintRequest{};
    if (*op == "exists" || *op == "mkdir" || *op == "read_text" || *op == "write_text") {
        return file_operation(*op, *message, app);
    }
    return Result<std::string>(std::unexpected(fmt::format("unbekannte Operation `{}`", *op)));
}

}  // namespace trolvin

#include "core/bridge/command_table.h"

#include <fmt/format.h>

#include <array>

#include "core/catalogue/templates.h"
#include "core/inventory/inventory_summary.h"
#include "core/inventory/legacy_import.h"
#include "core/print_files/read_print_file.h"
#include "core/inventory/restock.h"
#include "core/inventory/spool_store.h"
#include "core/json/json_fields.h"
#include "core/storage/backup.h"

namespace trolvin {

namespace {

OrderedJson to_answer(const std::string& text) { return OrderedJson(text); }

OrderedJson to_answer(const InventorySummary& summary) {
    OrderedJson answer = OrderedJson::object();
    answer["spools"] = summary.spools;
    answer["nearly_empty"] = summary.nearly_empty;
    answer["change_token"] = summary.change_token;
    return answer;
}

std::expected<std::string, std::string> required_path(const Json& object, std::string_view key) {
    auto path = required_string(object, key);
    if (path && path->empty()) return std::unexpected(fmt::format("empty path at field `{}`", key));
    return path;
}

template <typename T>
Result<std::string> answer(Result<T> result) {
    if (!result) return std::unexpected(std::move(result.error()));
    if constexpr (std::is_void_v<T>) {
        return dump_json(OrderedJson(nullptr));
    } else {
        return dump_json(to_answer(*result));
    }
}

// One list: name, then the body that decodes its arguments by key and runs.
constexpr std::array kCommands = {
    CommandEntry{"greet",
                 [](const CommandArgs& args, AppContext&) -> Result<std::string> {
                     auto name = args.read("name", required_string);
                     if (!name) return std::unexpected(name.error());
                     return dump_json(OrderedJson(greet(*name)));
                 }},
    CommandEntry{"get_spools",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> { return get_spools_answer(app); }},
    CommandEntry{"get_inventory_summary",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(get_inventory_summary(app));
                 }},
    CommandEntry{"get_change_token",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(get_change_token(app));
                 }},
    CommandEntry{"save_spool",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto spool = args.read("spool", required_spool);
                     if (!spool) return std::unexpected(spool.error());
                     return answer(save_spool(app, *spool));
                 }},
    CommandEntry{"delete_spool",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     return answer(delete_spool(app, *id));
                 }},
    CommandEntry{"set_stock",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     auto spools = args.read("spools", required_u32);
                     if (!spools) return std::unexpected(spools.error());
                     auto refills = args.read("refills", required_u32);
                     if (!refills) return std::unexpected(refills.error());
                     return answer(set_stock(app, *id, *spools, *refills));
                 }},
    CommandEntry{"duplicate_spool",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     return answer(duplicate_spool(app, *id));
                 }},
    CommandEntry{"set_min_stock",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto key = args.read("key", required_string);
                     if (!key) return std::unexpected(key.error());
                     auto min = args.read("min", required_u32);
                     if (!min) return std::unexpected(min.error());
                     return answer(set_min_stock(app, *key, *min));
                 }},
    CommandEntry{"get_min_stocks",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> { return answer(get_min_stocks(app)); }},
    CommandEntry{"get_restock_list",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(get_restock_list(app));
                 }},
    CommandEntry{"manual_migrate_json",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(manual_migrate_json(app));
                 }},
    CommandEntry{"create_manual_backup",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(create_manual_backup(app));
                 }},
    CommandEntry{"get_backup_dir_path",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(get_backup_dir_path(app));
                 }},
    CommandEntry{"get_custom_templates",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(get_custom_templates(app));
                 }},
    CommandEntry{"search_custom_templates",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto query = args.read("query", required_string);
                     if (!query) return std::unexpected(query.error());
                     auto limit = args.read("limit", optional_i64);
                     if (!limit) return std::unexpected(limit.error());
                     return answer(search_custom_templates(app, *query, *limit));
                 }},
    CommandEntry{"save_custom_template",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto item = args.read("template", required_template);
                     if (!item) return std::unexpected(item.error());
                     return answer(save_custom_template(app, *item));
                 }},
    CommandEntry{"delete_custom_template",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_i64);
                     if (!id) return std::unexpected(id.error());
                     return answer(delete_custom_template(app, *id));
                 }},
    CommandEntry{"read_print_file",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto path = args.read("path", required_path);
                     if (!path) return std::unexpected(path.error());
                     return answer(read_print_file(app, *path));
                 },
                 false},
};

}  // namespace

std::string CommandArgs::decoding_error(std::string_view key, std::string_view fault) const {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, fault);
}

std::span<const CommandEntry> command_table() { return kCommands; }

std::string greet(std::string_view name) {
    return fmt::format("Hey, {}! Dieser Gruß kommt direkt aus dem Trolvin-Backend.", name);
}

bool page_may_call(std::string_view command) {
    for (const CommandEntry& entry : kCommands) {
        if (entry.name == command) return entry.page_may_call;
    }
    return true;
}

Result<std::string> dispatch(std::string_view command, std::string_view args_json, AppContext& app) {
    const CommandEntry* entry = nullptr;
    for (const CommandEntry& candidate : kCommands) {
        if (candidate.name == command) entry = &candidate;
    }
    if (entry == nullptr) return std::unexpected(fmt::format("command `{}` not found", command));

    auto args = parse_json_strict(args_json.empty() ? std::string_view("{}") : args_json);
    if (!args) return std::unexpected(fmt::format("invalid args for command `{}`: {}", command, args.error()));
    if (args->is_null()) *args = Json::object();
    if (auto is_object = expect_object(*args, "a map of named arguments"); !is_object) {
        return std::unexpected(fmt::format("invalid args for command `{}`: {}", command, is_object.error()));
    }

    return entry->run(CommandArgs(command, *args), app);
}

}  // namespace trolvin

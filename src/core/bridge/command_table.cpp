#include "core/bridge/command_table.h"

#include <fmt/format.h>

#include <array>

#include "core/catalogue/templates.h"
#include "core/inventory/inventory_summary.h"
#include "core/inventory/legacy_import.h"
#include "core/print_files/read_print_file.h"
#include "core/transfer/spool_export.h"
#include "core/transfer/spool_import.h"
#include "core/transfer/usage_export.h"
#include "core/inventory/restock.h"
#include "core/inventory/spool_store.h"
#include "core/inventory/spool_table_window.h"
#include "core/json/json_fields.h"
#include "core/inventory/journal.h"
#include "core/inventory/remaining_weight.h"
#include "core/storage/backup.h"
#include "core/storage/backup_restore.h"
#include "core/usage/local_dates.h"
#include "core/usage/print_store.h"
#include "core/usage/project_store.h"
#include "core/usage/usage_stats.h"

namespace trolvin {

namespace {

OrderedJson to_answer(const std::string& text) { return OrderedJson(text); }
OrderedJson to_answer(std::uint64_t count) { return OrderedJson(count); }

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

// The exports: a file and a format, answered by the number written.
using ExportBody = Result<std::uint64_t> (*)(const AppContext&, const std::filesystem::path&, std::string_view);

Result<std::string> run_export(const CommandArgs& args, AppContext& app, ExportBody run) {
    auto path = args.read("path", required_path);
    if (!path) return std::unexpected(path.error());
    auto format = args.read("format", required_string);
    if (!format) return std::unexpected(format.error());
    return answer(run(app, *path, *format));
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
    CommandEntry{"get_spool",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     return answer(get_spool(app, *id));
                 }},
    CommandEntry{"get_spool_rows",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     SpoolTableView view;
                     auto sort = args.read("sort", required_table_sort);
                     if (!sort) return std::unexpected(sort.error());
                     view.sort_key = std::move(sort->key);
                     view.descending = sort->descending;
                     auto filter = args.read("filter", string_or_empty);
                     if (!filter) return std::unexpected(filter.error());
                     view.filter = std::move(*filter);
                     auto grouped = args.read("grouped", bool_or_false);
                     if (!grouped) return std::unexpected(grouped.error());
                     view.grouped = *grouped;
                     auto expanded = args.read("expanded", string_array_or_empty);
                     if (!expanded) return std::unexpected(expanded.error());
                     view.expanded = std::move(*expanded);
                     auto offset = args.read("offset", required_u64);
                     if (!offset) return std::unexpected(offset.error());
                     view.offset = *offset;
                     auto limit = args.read("limit", required_u64);
                     if (!limit) return std::unexpected(limit.error());
                     view.limit = *limit;
                     return get_spool_rows_answer(app, view);
                 }},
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
                     auto base = args.read("base", optional_spool);
                     if (!base) return std::unexpected(base.error());
                     return answer(save_spool(app, *spool, *base));
                 }},
    CommandEntry{"delete_spool",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     return answer(delete_spool(app, *id));
                 }},
    CommandEntry{"weigh_spool",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     auto gross = args.read("gross", required_f64);
                     if (!gross) return std::unexpected(gross.error());
                     return answer(weigh_spool(app, *id, *gross));
                 }},
    CommandEntry{"set_remaining",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     auto grams = args.read("grams", required_f64);
                     if (!grams) return std::unexpected(grams.error());
                     return answer(set_remaining(app, *id, *grams));
                 }},
    CommandEntry{"get_journal",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     JournalFilter filter;
                     auto spool_id = args.read("spool_id", optional_u64);
                     if (!spool_id) return std::unexpected(spool_id.error());
                     auto kinds = args.read("kinds", event_kinds);
                     if (!kinds) return std::unexpected(kinds.error());
                     auto limit = args.read("limit", optional_u64);
                     if (!limit) return std::unexpected(limit.error());
                     auto before_id = args.read("before_id", optional_u64);
                     if (!before_id) return std::unexpected(before_id.error());
                     return get_journal_answer(app, {*spool_id, *kinds, *limit, *before_id});
                 }},
    CommandEntry{"record_print",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto print = args.read("print", required_print);
                     if (!print) return std::unexpected(print.error());
                     return answer(record_print(app, *print));
                 }},
    CommandEntry{"update_print",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto print = args.read("print", required_stored_print);
                     if (!print) return std::unexpected(print.error());
                     return answer(update_print(app, *print));
                 }},
    CommandEntry{"delete_print",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     return answer(delete_print(app, *id));
                 }},
    CommandEntry{"get_prints",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto from = args.read("from", optional_local_date);
                     if (!from) return std::unexpected(from.error());
                     auto to = args.read("to", optional_local_date);
                     if (!to) return std::unexpected(to.error());
                     auto spool_id = args.read("spool_id", optional_u64);
                     if (!spool_id) return std::unexpected(spool_id.error());
                     auto project_id = args.read("project_id", optional_u64);
                     if (!project_id) return std::unexpected(project_id.error());
                     auto limit = args.read("limit", optional_u64);
                     if (!limit) return std::unexpected(limit.error());
                     auto before_id = args.read("before_id", optional_u64);
                     if (!before_id) return std::unexpected(before_id.error());
                     return answer(get_prints(app, {*from, *to, *spool_id, *project_id, *limit, *before_id}));
                 }},
    CommandEntry{"get_usage_stats",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto from = args.read("from", required_local_date);
                     if (!from) return std::unexpected(from.error());
                     auto to = args.read("to", required_local_date);
                     if (!to) return std::unexpected(to.error());
                     auto bucket = args.read("bucket", required_bucket);
                     if (!bucket) return std::unexpected(bucket.error());
                     return answer(get_usage_stats(app, *from, *to, *bucket));
                 }},
    CommandEntry{"get_projects",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> { return answer(get_projects(app)); }},
    CommandEntry{"save_project",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto project = args.read("project", required_project);
                     if (!project) return std::unexpected(project.error());
                     return answer(save_project(app, *project));
                 }},
    CommandEntry{"delete_project",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     return answer(delete_project(app, *id));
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
    CommandEntry{"export_spools",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     return run_export(args, app, export_spools);
                 },
                 false},
    CommandEntry{"export_prints",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     return run_export(args, app, export_prints);
                 },
                 false},
    CommandEntry{"export_journal",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     return run_export(args, app, export_journal);
                 },
                 false},
    CommandEntry{"import_spools",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto path = args.read("path", required_path);
                     if (!path) return std::unexpected(path.error());
                     auto format = args.read("format", optional_string);
                     if (!format) return std::unexpected(format.error());
                     auto dry_run = args.read("dry_run", required_bool);
                     if (!dry_run) return std::unexpected(dry_run.error());
                     const auto format_name = *format ? std::optional<std::string_view>(**format) : std::nullopt;
                     return answer(import_spools(app, *path, format_name, *dry_run));
                 },
                 false},
    CommandEntry{"list_backups",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(list_backups(app));
                 }},
    CommandEntry{"restore_backup",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto file = args.read("file", required_string);
                     if (!file) return std::unexpected(file.error());
                     return answer(restore_backup(app, *file));
                 }},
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

/*
 * Maps command names to the functions of the core and carries each call from JSON arguments to
 * JSON answer. Text enters at `dispatch`, which parses it and passes the value to `dispatch_args`;
 * that one finds the entry in the table and runs its body. A body decodes its arguments, calls one
 * core function and has the result written as JSON text. Errors travel back the same way as plain
 * strings, so a caller gets either an answer or one sentence to show. The table is constant, and
 * the state a command works on comes in through the `AppContext`.
 */
#include "core/bridge/command_table.h"


#include <fmt/format.h>

#include <array>

#include "core/catalogue/templates.h"
#include "core/inventory/inventory_summary.h"
#include "core/inventory/spool_locations.h"
#include "core/inventory/legacy_import.h"
#include "core/print_files/read_print_file.h"
#include "core/printers/monitor_service.h"
#include "core/printers/printer_store.h"
#include "core/printers/printer_test.h"
#include "core/storage/layout_check.h"
#include "core/transfer/spool_export.h"
#include "core/transfer/spool_import.h"
#include "core/transfer/usage_export.h"
#include "core/inventory/restock.h"
#include "core/inventory/spool_store.h"
#include "core/inventory/spool_table_window.h"
#include "core/json/json_fields.h"
#include "core/inventory/journal.h"
#include "core/inventory/remaining_weight.h"
#include "core/network/device_tokens.h"
#include "core/network/sharing_setting.h"
#include "core/storage/backup.h"
#include "core/storage/backup_restore.h"
#include "core/usage/local_dates.h"
#include "core/support/unicode_text.h"
#include "core/usage/print_store.h"
#include "core/usage/project_store.h"
#include "core/usage/usage_stats.h"

namespace trolvin {

namespace {

// `answer` picks one of these overloads by the type of the result. Those for standard types (text,
// count, list of texts) have to stand above that template: argument-dependent lookup searches the
// namespace of the argument's type, which for them is not trolvin, so an overload declared further
// down would not be found.
OrderedJson to_answer(const std::string& text) { return OrderedJson(text); }
OrderedJson to_answer(std::uint64_t count) { return OrderedJson(count); }
OrderedJson to_answer(const OrderedJson& answer) { return answer; }
OrderedJson to_answer(const std::vector<std::string>& texts) { return OrderedJson(texts); }

OrderedJson to_answer(const MonitorService& service) {
    OrderedJson answer = OrderedJson::object();
    answer["installed"] = service.installed;
    answer["enabled"] = service.enabled;
    answer["active"] = service.active;
    return answer;
}

OrderedJson to_answer(const NetworkSharing& sharing) {
    OrderedJson answer = OrderedJson::object();
    answer["enabled"] = sharing.enabled;
    answer["address"] = sharing.address;
    // The key is written in both cases, with `null` for a missing fingerprint, so a reader can
    // rely on it being there.
    answer["fingerprint"] = sharing.fingerprint ? OrderedJson(*sharing.fingerprint) : OrderedJson(nullptr);
    return answer;
}

OrderedJson to_answer(const InventorySummary& summary) {
    OrderedJson answer = OrderedJson::object();
    answer["spools"] = summary.spools;
    answer["nearly_empty"] = summary.nearly_empty;
    answer["change_token"] = summary.change_token;
    answer["on_shelf"] = summary.on_shelf;
    return answer;
}

// Decodes as `required_string` does and refuses an empty text as well: `{"path": ""}` gives "empty
// path at field `path`". Emptiness is all that is added; whether the file exists shows only when
// the command opens it.
std::expected<std::string, std::string> required_path(const Json& object, std::string_view key) {
    auto path = required_string(object, key);
    if (path && path->empty()) return std::unexpected(fmt::format("empty path at field `{}`", key));
    return path;
}

// The last step of most bodies. An error is moved on with its wording unchanged. A success without
// a value becomes the JSON text `null`, so that the caller still receives valid JSON. The choice
// has to be `if constexpr`: for a void result there is no value to hand to `to_answer`, and the
// other branch would not compile.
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

// The shared body of the three export commands. `path` is read before `format`, so a call that
// lacks both is told about the path. The format goes on as plain text, which leaves it to `run` to
// know the formats. The number that comes back is written as a bare JSON number.
Result<std::string> run_export(const CommandArgs& args, AppContext& app, ExportBody run) {
    auto path = args.read("path", required_path);
    if (!path) return std::unexpected(path.error());
    auto format = args.read("format", required_string);
    if (!format) return std::unexpected(format.error());
    return answer(run(app, *path, *format));
}

// The page calls the commands so marked; every other one only `trolvin call`
// and the shell's own file operations reach.
constexpr bool kPage = true;

// The arguments of the commands of more than two keys that have no record of
// their own elsewhere.
struct UsageRange {
    std::string from;
    std::string to;
    BucketSize bucket = BucketSize::day;
};
// Ties each member to its JSON key and to the decoder that reads it; a new argument needs a member
// above and a line here. It has to stay `constexpr`, because `read_record` takes the table as a
// template argument.
constexpr auto kUsageRangeFields = record_fields<UsageRange>("get_usage_stats arguments",
                                                             field(&UsageRange::from, "from", required_local_date),
                                                             field(&UsageRange::to, "to", required_local_date),
                                                             field(&UsageRange::bucket, "bucket", required_bucket));

struct StockCounts {
    std::uint64_t id = 0;
    std::uint32_t spools = 0;
    std::uint32_t refills = 0;
};
// `spools` and `refills` share one type, so exchanging their keys here would still compile and
// would silently store each count as the other.
constexpr auto kStockCountsFields = record_fields<StockCounts>("set_stock arguments",
                                                               field(&StockCounts::id, "id", required_u64),
                                                               field(&StockCounts::spools, "spools", required_u32),
                                                               field(&StockCounts::refills, "refills", required_u32));

struct SlotSpool {
    std::uint64_t printer_id = 0;
    std::uint32_t slot = 0;
    // May stay empty and is then passed to `set_slot_spool` as an empty optional, while the
    // printer and the slot have to be named.
    std::optional<std::uint64_t> spool_id;
};
constexpr auto kSlotSpoolFields = record_fields<SlotSpool>("set_slot_spool arguments",
                                                           field(&SlotSpool::printer_id, "printer_id", required_u64),
                                                           field(&SlotSpool::slot, "slot", required_u32),
                                                           field(&SlotSpool::spool_id, "spool_id", optional_u64));

struct ImportFile {
    std::string path;
    // Optional here, whereas the exports insist on a format: an import without one passes that
    // absence on to `import_spools`.
    std::optional<std::string> format;
    // The decoder below is the required one, so a caller has to say whether the run is a dry one;
    // this initial value does not stand in for a missing key.
    bool dry_run = false;
};
constexpr auto kImportFileFields = record_fields<ImportFile>("import_spools arguments",
                                                             field(&ImportFile::path, "path", required_path),
                                                             field(&ImportFile::format, "format", optional_string),
                                                             field(&ImportFile::dry_run, "dry_run", required_bool));

constexpr NetworkUse kReads = OverNetwork::reads;
constexpr NetworkUse kWrites = OverNetwork::writes;
// Carried by the commands that take a file path, handle backups or the old JSON data, save or test
// a printer or accept its certificate, or govern the monitor service, the device tokens and the
// sharing itself. A new command of these kinds belongs here too. Listing or deleting printers and
// setting a slot's spool are offered.
constexpr NetworkUse kNotOffered = OverNetwork::not_offered;

// One list: name, the body that decodes its arguments by key and runs, what
// other devices may do with it, and whether the page may call it.
constexpr std::array kCommands = {
    CommandEntry{"greet",
                 [](const CommandArgs& args, AppContext&) -> Result<std::string> {
                     // The pattern of the bodies that take arguments: read one key, return at the
                     // first fault, and call the core only once everything is decoded. A call with
                     // two bad arguments therefore reports the first one read, and a call refused
                     // for its arguments has not reached the core function.
                     auto name = args.read("name", required_string);
                     if (!name) return std::unexpected(name.error());
                     return dump_json(OrderedJson(greet(*name)));
                 },
                 kReads, kPage},
    CommandEntry{"get_spools",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> { return get_spools_answer(app); },
                 kReads, kPage},
    CommandEntry{"get_spool",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     return answer(get_spool(app, *id));
                 },
                 kReads, kPage},
    CommandEntry{"get_spool_rows",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     // Decodes the whole argument object as one record instead of key by key. The
                     // field table comes from the module that owns the view, so the keys are
                     // changed there and not in this list.
                     auto view = args.read_record<kSpoolTableViewFields>();
                     if (!view) return std::unexpected(view.error());
                     // This is finished JSON text and is returned as it is. Passed through
                     // `answer` it would count as a plain string and be quoted a second time: `[]`
                     // would arrive as `"[]"`. The other functions whose names end in `_answer`
                     // are returned directly for the same reason.
                     return get_spool_rows_answer(app, *view);
                 },
                 kReads, kPage},
    CommandEntry{"get_inventory_summary",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(get_inventory_summary(app));
                 },
                 kReads, kPage},
    CommandEntry{"get_locations",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> { return answer(get_locations(app)); },
                 kReads, kPage},
    CommandEntry{"get_change_token",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(get_change_token(app));
                 },
                 kReads, kPage},
    CommandEntry{"save_spool",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto spool = args.read("spool", required_spool);
                     if (!spool) return std::unexpected(spool.error());
                     // Read with an optional decoder: a call with `spool` alone is accepted, while
                     // a `base` that is given but cannot be decoded ends the command before
                     // anything is saved.
                     auto base = args.read("base", optional_spool);
                     if (!base) return std::unexpected(base.error());
                     return answer(save_spool(app, *spool, *base));
                 },
                 kWrites, kPage},
    CommandEntry{"delete_spool",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     return answer(delete_spool(app, *id));
                 },
                 kWrites, kPage},
    CommandEntry{"weigh_spool",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     auto gross = args.read("gross", required_f64);
                     if (!gross) return std::unexpected(gross.error());
                     // The number is passed on as decoded; this body sets no range of its own.
                     // `gross` is handed over as it was given, without subtracting anything,
                     // whereas `set_remaining` below takes the remaining grams directly.
                     return answer(weigh_spool(app, *id, *gross));
                 },
                 kWrites, kPage},
    CommandEntry{"set_remaining",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     auto grams = args.read("grams", required_f64);
                     if (!grams) return std::unexpected(grams.error());
                     return answer(set_remaining(app, *id, *grams));
                 },
                 kWrites, kPage},
    CommandEntry{"get_journal",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto filter = args.read_record<kJournalFilterFields>();
                     if (!filter) return std::unexpected(filter.error());
                     return get_journal_answer(app, *filter);
                 },
                 kReads, kPage},
    CommandEntry{"record_print",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto print = args.read("print", required_print);
                     if (!print) return std::unexpected(print.error());
                     return answer(record_print(app, *print));
                 },
                 kWrites, kPage},
    CommandEntry{"update_print",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     // The same key as in `record_print` but another decoder, since this command
                     // changes a print that already exists. The two decoders are not
                     // interchangeable, even though both calls carry their record under `print`.
                     auto print = args.read("print", required_stored_print);
                     if (!print) return std::unexpected(print.error());
                     return answer(update_print(app, *print));
                 },
                 kWrites, kPage},
    CommandEntry{"delete_print",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     return answer(delete_print(app, *id));
                 },
                 kWrites, kPage},
    CommandEntry{"get_prints",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto filter = args.read_record<kPrintFilterFields>();
                     if (!filter) return std::unexpected(filter.error());
                     return answer(get_prints(app, *filter));
                 },
                 kReads, kPage},
    CommandEntry{"get_usage_stats",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto range = args.read_record<kUsageRangeFields>();
                     if (!range) return std::unexpected(range.error());
                     // The two dates are decoded each by itself and not compared with one another
                     // here, so `get_usage_stats` receives the range exactly as the caller gave
                     // it.
                     return answer(get_usage_stats(app, range->from, range->to, range->bucket));
                 },
                 kReads, kPage},
    CommandEntry{"get_projects",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> { return answer(get_projects(app)); },
                 kReads, kPage},
    CommandEntry{"save_project",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto project = args.read("project", required_project);
                     if (!project) return std::unexpected(project.error());
                     return answer(save_project(app, *project));
                 },
                 kWrites, kPage},
    CommandEntry{"delete_project",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     return answer(delete_project(app, *id));
                 },
                 kWrites, kPage},
    CommandEntry{"set_stock",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto stock = args.read_record<kStockCountsFields>();
                     if (!stock) return std::unexpected(stock.error());
                     // The record is taken apart in the order of the parameters. The last two are
                     // both 32-bit counts, so the compiler would not notice if they were swapped.
                     return answer(set_stock(app, stock->id, stock->spools, stock->refills));
                 },
                 kWrites, kPage},
    CommandEntry{"duplicate_spool",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     return answer(duplicate_spool(app, *id));
                 },
                 kWrites, kPage},
    CommandEntry{"set_min_stock",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto key = args.read("key", required_string);
                     if (!key) return std::unexpected(key.error());
                     auto min = args.read("min", required_u32);
                     if (!min) return std::unexpected(min.error());
                     return answer(set_min_stock(app, *key, *min));
                 },
                 kWrites, kPage},
    CommandEntry{"get_min_stocks",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> { return answer(get_min_stocks(app)); },
                 kReads, kPage},
    CommandEntry{"get_restock_list",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(get_restock_list(app));
                 },
                 kReads, kPage},
    CommandEntry{"manual_migrate_json",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(manual_migrate_json(app));
                 }, kNotOffered, kPage},
    CommandEntry{"create_manual_backup",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(create_manual_backup(app));
                 },
                 kNotOffered, kPage},
    CommandEntry{"get_backup_dir_path",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(get_backup_dir_path(app));
                 },
                 kNotOffered, kPage},
    CommandEntry{"get_custom_templates",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(get_custom_templates(app));
                 },
                 kReads, kPage},
    CommandEntry{"search_custom_templates",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto query = args.read("query", required_string);
                     if (!query) return std::unexpected(query.error());
                     // A missing limit is not replaced by a number here; it goes on as an empty
                     // optional, and `search_custom_templates` decides what that means.
                     auto limit = args.read("limit", optional_i64);
                     if (!limit) return std::unexpected(limit.error());
                     return answer(search_custom_templates(app, *query, *limit));
                 },
                 kReads, kPage},
    CommandEntry{"save_custom_template",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     // The variable cannot share the name of its key, because `template` is a C++
                     // keyword; callers still send `template`.
                     auto item = args.read("template", required_template);
                     if (!item) return std::unexpected(item.error());
                     return answer(save_custom_template(app, *item));
                 },
                 kWrites, kPage},
    CommandEntry{"delete_custom_template",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     // Ids of templates and device tokens are read as signed 64-bit numbers, those
                     // of spools, prints, projects and printers as unsigned ones. Keep the decoder
                     // in step with the parameter of the function called, or the id is converted
                     // silently on the way.
                     auto id = args.read("id", required_i64);
                     if (!id) return std::unexpected(id.error());
                     return answer(delete_custom_template(app, *id));
                 },
                 kWrites, kPage},
    CommandEntry{"read_print_file",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto path = args.read("path", required_path);
                     if (!path) return std::unexpected(path.error());
                     return answer(read_print_file(app, *path));
                 }, kNotOffered},
    CommandEntry{"export_spools",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     // Passed as a plain function pointer, so an export has to match `ExportBody`
                     // exactly: const context, path, format view, and a count as the result.
                     return run_export(args, app, export_spools);
                 }, kNotOffered},
    CommandEntry{"export_prints",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     return run_export(args, app, export_prints);
                 }, kNotOffered},
    CommandEntry{"export_journal",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     return run_export(args, app, export_journal);
                 }, kNotOffered},
    CommandEntry{"import_spools",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto import = args.read_record<kImportFileFields>();
                     if (!import) return std::unexpected(import.error());
                     // The view points into the text held by `import`, which lives until the body
                     // returns, so it stays valid throughout the call below. A missing format
                     // stays an empty optional and does not turn into an empty text.
                     const auto format = import->format ? std::optional<std::string_view>(*import->format) : std::nullopt;
                     return answer(import_spools(app, import->path, format, import->dry_run));
                 }, kNotOffered},
    CommandEntry{"save_printer",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto printer = args.read("printer", required_printer);
                     if (!printer) return std::unexpected(printer.error());
                     return answer(save_printer(app, *printer));
                 },
                 kNotOffered, kPage},
    CommandEntry{"test_printer",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     // Takes the whole printer record rather than an id, decoded just as for
                     // `save_printer`, so the page can send the same object to either command.
                     auto printer = args.read("printer", required_printer);
                     if (!printer) return std::unexpected(printer.error());
                     return answer(test_printer(app, *printer));
                 },
                 kNotOffered, kPage},
    CommandEntry{"get_printers",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> { return answer(get_printers(app)); },
                 kReads, kPage},
    CommandEntry{"delete_printer",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     return answer(delete_printer(app, *id));
                 },
                 kWrites, kPage},
    CommandEntry{"set_slot_spool",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto slot = args.read_record<kSlotSpoolFields>();
                     if (!slot) return std::unexpected(slot.error());
                     return answer(set_slot_spool(app, slot->printer_id, slot->slot, slot->spool_id));
                 },
                 kWrites, kPage},
    CommandEntry{"accept_printer_certificate",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_u64);
                     if (!id) return std::unexpected(id.error());
                     return answer(accept_printer_certificate(app, *id));
                 },
                 kNotOffered, kPage},
    CommandEntry{"create_spool_from_tray",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto printer_id = args.read("printer_id", required_u64);
                     if (!printer_id) return std::unexpected(printer_id.error());
                     auto slot = args.read("slot", required_u32);
                     if (!slot) return std::unexpected(slot.error());
                     // Two keys are few enough to be read one by one; the argument records further
                     // up are for commands with more than two.
                     return answer(create_spool_from_tray(app, *printer_id, *slot));
                 },
                 kWrites, kPage},
    CommandEntry{"get_monitor_service",
                 [](const CommandArgs&, AppContext&) -> Result<std::string> { return answer(get_monitor_service()); },
                 kNotOffered, kPage},
    CommandEntry{"set_monitor_service",
                 [](const CommandArgs& args, AppContext&) -> Result<std::string> {
                     auto enabled = args.read("enabled", required_bool);
                     // Nothing is switched unless the flag decodes. The context is left unnamed in
                     // both service commands, because the functions they call take nothing from
                     // it.
                     if (!enabled) return std::unexpected(enabled.error());
                     return answer(set_monitor_service(*enabled));
                 },
                 kNotOffered, kPage},
    CommandEntry{"list_backups",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(list_backups(app));
                 },
                 kNotOffered, kPage},
    CommandEntry{"restore_backup",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto file = args.read("file", required_string);
                     if (!file) return std::unexpected(file.error());
                     return answer(restore_backup(app, *file));
                 },
                 kNotOffered, kPage},
    CommandEntry{"create_device_token",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     // Name and access each have a decoder of their own, so a value these refuse
                     // ends the command before a token is created.
                     auto name = args.read("name", required_device_name);
                     if (!name) return std::unexpected(name.error());
                     auto access = args.read("access", required_device_access);
                     if (!access) return std::unexpected(access.error());
                     return answer(create_device_token(app, *name, *access));
                 },
                 kNotOffered, kPage},
    CommandEntry{"get_device_tokens",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return get_device_tokens_answer(app);
                 },
                 kNotOffered, kPage},
    CommandEntry{"revoke_device_token",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto id = args.read("id", required_i64);
                     if (!id) return std::unexpected(id.error());
                     return answer(revoke_device_token(app, *id));
                 },
                 kNotOffered, kPage},
    CommandEntry{"get_network_sharing",
                 [](const CommandArgs&, AppContext& app) -> Result<std::string> {
                     return answer(get_network_sharing(app));
                 },
                 kNotOffered, kPage},
    CommandEntry{"set_network_sharing",
                 [](const CommandArgs& args, AppContext& app) -> Result<std::string> {
                     auto enabled = args.read("enabled", required_bool);
                     if (!enabled) return std::unexpected(enabled.error());
                     return answer(set_network_sharing(app, *enabled));
                 },
                 kNotOffered, kPage},
};

}  // namespace

// Gives argument faults one wording that names both key and command. For key `id` of
// `delete_spool` the message begins "invalid args `id` for command `delete_spool`: " and ends with
// the decoder's fault.
std::string CommandArgs::decoding_error(std::string_view key, std::string_view fault) const {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, fault);
}

// The span looks at an array with static storage, so it and the entries stay valid for the whole
// run and need no copy.
std::span<const CommandEntry> command_table() { return kCommands; }

// The name is an argument of the format and not part of it, so braces in it are printed as they
// are.
std::string greet(std::string_view name) {
    return fmt::format("Hey, {}! Dieser Gruß kommt direkt aus dem Trolvin-Backend.", name);
}

namespace {

// Shared by both dispatch functions, so an unknown name reads the same whichever way the call came
// in.
std::string command_not_found(std::string_view command) { return fmt::format("command `{}` not found", command); }

}  // namespace

// Compares the exact name, case included, from the top of the list. The first match wins, so a
// second entry of the same name would never be reached. The pointer leads into the static table
// and is null for an unknown name, which callers have to check.
const CommandEntry* find_command(std::string_view command) {
    for (const CommandEntry& entry : kCommands) {
        if (entry.name == command) return &entry;
    }
    return nullptr;
}

bool page_may_call(std::string_view command) {
    const CommandEntry* entry = find_command(command);
    // An unknown name counts as allowed: this function only holds back commands that exist but are
    // not meant for the page. For "greet" the entry's own mark decides; for "nope" the result is
    // true, and `dispatch` then refuses it with "command `nope` not found".
    return entry == nullptr || entry->page_may_call;
}

// The way in for arguments that are still text, as `trolvin call` has them. The name is looked up
// before the text is parsed, so an unknown command with broken JSON is reported as unknown and not
// as badly written.
Result<std::string> dispatch(std::string_view command, std::string_view args_json, AppContext& app) {
    if (find_command(command) == nullptr) return std::unexpected(command_not_found(command));
    // Empty text stands for no arguments; without this the strict parser would be given nothing to
    // parse.
    auto args = parse_json_strict(args_json.empty() ? std::string_view("{}") : args_json);
    if (!args) return std::unexpected(fmt::format("invalid args for command `{}`: {}", command, args.error()));
    // A JSON `null` also means no arguments, so `null` for `get_spools` runs and `null` for
    // `greet` is told about the missing `name`. Other values that are not objects, such as `[1]`,
    // are left for `dispatch_args` to refuse.
    if (args->is_null()) *args = Json::object();
    return dispatch_args(command, *args, app);
}

// The way in for arguments already parsed. It looks the name up itself because it can be called
// without `dispatch`, and it does not turn `null` into an empty object: that happens only in the
// text version. The object check comes before the body runs, so the decoders can look up keys
// without testing the shape first.
Result<std::string> dispatch_args(std::string_view command, const Json& args, AppContext& app) {
    const CommandEntry* entry = find_command(command);
    if (entry == nullptr) return std::unexpected(command_not_found(command));
    if (auto is_object = expect_object(args, "a map of named arguments"); !is_object) {
        return std::unexpected(fmt::format("invalid args for command `{}`: {}", command, is_object.error()));
    }
    Result<std::string> answer;
    try {
        // The `CommandArgs` is a temporary that lives until this statement ends; a body must not
        // keep it or anything that points into it. Only `UnicodeUnavailable` is turned into an
        // error below, and any other exception goes on to the caller.
        answer = entry->run(CommandArgs(command, args), app);
    } catch (const UnicodeUnavailable& e) {
        // Unwound before its commit: the command has written nothing.
        return std::unexpected(std::string(e.what()));
    }
    // A file a failed start-up left in an older layout has no place yet for
    // what a later step's table holds: the command is refused in words, and
    // its transaction has written nothing.
    if (!answer) {
        // Only an error this function recognises is replaced by the refusal; every other one keeps
        // the wording the command gave it.
        if (auto refusal = refusal_for_a_table_not_made_yet(answer.error())) return std::unexpected(std::move(*refusal));
    }
    return answer;
}

}  // namespace trolvin

/*
 * Decodes prints and their usages from JSON, checks them and turns them back into answers.
 * required_stored_print builds on required_print, which first decodes by kPrintFields, where
 * required_usages reads the usage list, and then has print_fault check the values. The first fault
 * found ends the decoding, and its text names the field.
 */
#include "core/usage/print_record.h"

#include <fmt/format.h>

#include "core/support/text_keys.h"
#include "core/inventory/grams.h"
#include "core/usage/local_dates.h"

namespace trolvin {

namespace {

std::string invalid_value(const Json& value, std::string_view expected, std::string_view key) {
    return fmt::format("invalid value: {}, expected {} at field `{}`", describe_json_value(value), expected, key);
}

// Keeps only the reason of the fault, which already names the field.
Result<void> check_print(const Json& sent, const Print& print) {
    if (auto fault = print_fault(sent, print)) return std::unexpected(fault->reason);
    return {};
}

}  // namespace

// `sent` must be the object `print` was decoded from: the messages quote its value with at(),
// which throws when the key is missing. Name, time and status are checked in this order, and only
// the first fault is reported.
std::optional<RecordFault> print_fault(const Json& sent, const Print& print) {
    if (is_blank(print.name)) return RecordFault{"name", invalid_value(sent.at("name"), "a name", "name")};
    if (!is_local_date_time(print.printed_at)) {
        return RecordFault{"printed_at",
                           invalid_value(sent.at("printed_at"), "a local date and time YYYY-MM-DDTHH:MM", "printed_at")};
    }
    if (print.status != "done" && print.status != "failed" && print.status != "cancelled") {
        return RecordFault{"status",
                           invalid_value(sent.at("status"), "\"done\", \"failed\" or \"cancelled\"", "status")};
    }
    return std::nullopt;
}

OrderedJson answer_value(const std::vector<PrintUsage>& usages) {
    // Starting from an array makes an empty list answer [] and not null.
    OrderedJson out = OrderedJson::array();
    for (const PrintUsage& usage : usages) out.push_back(record_answer<kPrintUsageFields>(usage));
    return out;
}

Result<std::vector<PrintUsage>> required_usages(const Json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return std::unexpected(fmt::format("missing field `{}`", key));
    // An empty list is refused like a value that is no list; a missing key has its own message
    // above.
    if (!it->is_array() || it->empty()) {
        return std::unexpected(invalid_value(*it, "a list of at least one usage", key));
    }
    std::vector<PrintUsage> usages;
    for (const Json& item : *it) {
        auto usage = decode_record<kPrintUsageFields>(item);
        if (!usage) return std::unexpected(fmt::format("{} in `{}`", usage.error(), key));
        // Written as a negated comparison so that NaN is refused too, which `grams <= 0` would let
        // through.
        if (!(usage->grams > 0) || !is_weight_in_range(usage->grams)) {
            return std::unexpected(
                fmt::format("{} in `{}`", invalid_value(item.at("grams"), "grams above 0", "grams"), key));
        }
        // Usages keep the order sent, and two of the same spool stay separate entries.
        usages.push_back(*usage);
    }
    return usages;
}

Result<Print> required_print(const Json& object, std::string_view key) {
    auto print = required_record<kPrintFields>(object, key);
    if (!print) return print;
    // at() cannot miss here, since decoding the record under `key` has just succeeded.
    if (auto checked = check_print(object.at(key), *print); !checked) return std::unexpected(checked.error());
    return print;
}

Result<Print> required_stored_print(const Json& object, std::string_view key) {
    auto print = required_print(object, key);
    // The id is optional when decoding, as a new print has none yet, so its presence is tested
    // here.
    if (print && !print->id) return std::unexpected(fmt::format("missing field `id` in `{}`", key));
    return print;
}

OrderedJson to_answer(const Print& print) { return record_answer<kPrintFields>(print); }

}  // namespace trolvin

namespace trolvin {

// Keeps the order of `prints`; no prints give an empty array.
OrderedJson to_answer(const std::vector<Print>& prints) {
    OrderedJson out = OrderedJson::array();
    for (const Print& print : prints) out.push_back(to_answer(print));
    return out;
}

}  // namespace trolvin

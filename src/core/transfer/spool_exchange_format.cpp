/*
 * Turns a format name into an ExchangeFormat, trying "json" first and then the CSV dialects, and
 * refuses anything else with a message.
 */
#include "core/transfer/spool_exchange_format.h"

#include <fmt/format.h>

namespace trolvin {

Result<ExchangeFormat> exchange_format_named(std::string_view name) {
    if (name == "json") return ExchangeFormat{};
    if (auto dialect = csv_dialect_named(name)) return ExchangeFormat{*dialect};
    return std::unexpected(fmt::format("Unbekanntes Format „{}“; möglich sind „csv“, „csv-de“ und „json“", name));
}

}  // namespace trolvin

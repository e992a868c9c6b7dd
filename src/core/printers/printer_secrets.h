#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// A printer's secret (access code, API key, password) lives in the desktop's
// Secret Service; where none answers within a second (headless, CI), in
// `printer_secrets_path` readable by the user alone. Never in the database.
Result<void> store_printer_secret(const AppContext& app, std::uint64_t printer_id, std::string_view secret);
Result<std::optional<std::string>> printer_secret(const AppContext& app, std::uint64_t printer_id);
Result<void> forget_printer_secret(const AppContext& app, std::uint64_t printer_id);

// "<data dir>/printer-secrets.json", mode 0600.
Result<std::filesystem::path> printer_secrets_path(const AppContext& app);

}  // namespace trolvin

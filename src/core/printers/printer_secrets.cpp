#include "core/printers/printer_secrets.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "core/json/json_strict.h"
#include "core/support/secret_lookup_apart.h"
#include "core/support/secret_service.h"
#include "core/storage/data_dir.h"
#include "platform/private_file.h"

namespace trolvin {

namespace {

constexpr char kSecretsFileName[] = "printer-secrets.json";
// Far more than any set of printers needs: a file beyond it is not read.
constexpr std::uintmax_t kMaxSecretsFileBytes = 1 << 20;

Result<SecretAttributes> attributes_of(const AppContext& app, std::uint64_t printer_id) {
    auto dir = get_data_dir(app);
    if (!dir) return std::unexpected(dir.error());
    return SecretAttributes{{"data_dir", dir->string()}, {"printer", std::to_string(printer_id)}};
}

// The fallback file: printer id (as text) → secret.
Result<Json> read_secrets_file(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return Json::object();
    if (std::filesystem::file_size(file, ec) > kMaxSecretsFileBytes || ec) {
        return std::unexpected(fmt::format("Die Datei {} ist unlesbar", file.string()));
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = parse_json_strict(text.str());
    if (!parsed || !parsed->is_object()) return std::unexpected(fmt::format("Die Datei {} ist unlesbar", file.string()));
    for (const auto& [key, value] : parsed->items()) {
        if (!value.is_string()) return std::unexpected(fmt::format("Die Datei {} ist unlesbar", file.string()));
    }
    return std::move(*parsed);
}

Result<void> change_secrets_file(const AppContext& app, std::uint64_t printer_id,
                                 const std::optional<std::string_view>& secret) {
    auto file = printer_secrets_path(app);
    if (!file) return std::unexpected(file.error());
    auto secrets = read_secrets_file(*file);
    if (!secrets) return std::unexpected(secrets.error());
    const std::string key = std::to_string(printer_id);
    if (secret) {
        (*secrets)[key] = std::string(*secret);
    } else {
        if (!secrets->contains(key)) return {};
        secrets->erase(key);
    }
    return platform::write_private_file(*file, secrets->dump());
}

}  // namespace

Result<std::filesystem::path> printer_secrets_path(const AppContext& app) {
    auto dir = get_data_dir(app);
    if (!dir) return std::unexpected(dir.error());
    return *dir / kSecretsFileName;
}

Result<void> store_printer_secret(const AppContext& app, std::uint64_t printer_id, std::string_view secret) {
    auto attributes = attributes_of(app, printer_id);
    if (!attributes) return std::unexpected(attributes.error());
    const std::string label = fmt::format("Trolvin: Drucker {}", printer_id);
    if (store_in_secret_service(*attributes, label, secret) == SecretServiceOutcome::done) {
        // An older copy in the file would outlive the one just stored.
        return change_secrets_file(app, printer_id, std::nullopt);
    }
    return change_secrets_file(app, printer_id, secret);
}

// The file first: a secret is kept in one place only (stored in the service,
// its copy in the file is removed), and where the file holds it no service
// answered when it was saved. A monitor then never loads libsecret and GIO.
Result<std::optional<std::string>> printer_secret(const AppContext& app, std::uint64_t printer_id) {
    auto file = printer_secrets_path(app);
    if (!file) return std::unexpected(file.error());
    auto secrets = read_secrets_file(*file);
    if (secrets) {
        if (const auto it = secrets->find(std::to_string(printer_id)); it != secrets->end()) {
            return std::optional<std::string>(it->get<std::string>());
        }
    }
    auto attributes = attributes_of(app, printer_id);
    if (!attributes) return std::unexpected(attributes.error());
    auto [outcome, found] = app.looks_up_secrets_apart() ? lookup_in_secret_service_apart(*attributes)
                                                         : lookup_in_secret_service(*attributes);
    if (outcome == SecretServiceOutcome::done && found) return found;
    // An unreadable file is said only where the service does not have the secret either.
    if (!secrets) return std::unexpected(secrets.error());
    return std::optional<std::string>();
}

Result<void> forget_printer_secret(const AppContext& app, std::uint64_t printer_id) {
    auto attributes = attributes_of(app, printer_id);
    if (!attributes) return std::unexpected(attributes.error());
    clear_in_secret_service(*attributes);
    return change_secrets_file(app, printer_id, std::nullopt);
}

}  // namespace trolvin

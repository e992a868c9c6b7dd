/*
 * Keeps one connection to another PC's inventory, split between a JSON file and the desktop's
 * Secret Service. The file decides whether there is a connection at all; a file without a token
 * means that the token has to be looked up in the Secret Service. Keeping, reading and forgetting
 * build the same lookup attributes from the data directory, so each finds what the others stored.
 */
#include "core/network/inventory_connection.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "core/json/json_fields.h"
#include "core/json/json_strict.h"
#include "core/support/secret_service.h"
#include "core/storage/data_dir.h"
#include "platform/private_file.h"

namespace trolvin {

namespace {

constexpr char kConnectionFileName[] = "inventory-connection.json";
constexpr std::uintmax_t kMaxConnectionFileBytes = 16 * 1024;

// The data directory is part of the key, so two data directories of one user do not overwrite each
// other's token. Changing these attributes would make tokens already stored impossible to find.
Result<SecretAttributes> token_attributes(const AppContext& app) {
    auto dir = get_data_dir(app);
    if (!dir) return std::unexpected(dir.error());
    return SecretAttributes{{"data_dir", dir->string()}, {"inventory_connection", "token"}};
}

std::string unreadable(const std::filesystem::path& file) { return fmt::format("Die Datei {} ist unlesbar", file.string()); }

// The file as written by keep_inventory_connection, read back strictly.
Result<std::optional<InventoryAddress>> read_connection_file(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::optional<InventoryAddress>();
    // The size is checked before anything is read, so an oversized file is never loaded into
    // memory. `ec` is set by the call on the left, so it has to be tested after it.
    if (std::filesystem::file_size(file, ec) > kMaxConnectionFileBytes || ec) return std::unexpected(unreadable(file));
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = parse_json_strict(text.str());
    if (!parsed || !parsed->is_object()) return std::unexpected(unreadable(file));
    auto host = required_string(*parsed, "host");
    auto port = required_u32(*parsed, "port");
    auto fingerprint = required_string(*parsed, "fingerprint");
    // May be empty: keep_inventory_connection leaves the token out when the Secret Service took
    // it.
    auto token = string_or_empty(*parsed, "token");
    // The range is checked before the cast to 16 bits, which would turn 65536 into 0 and 65537
    // into 1.
    if (!host || !port || *port == 0 || *port > 65535 || !fingerprint || !token) return std::unexpected(unreadable(file));
    return std::optional<InventoryAddress>(
        InventoryAddress{*host, static_cast<std::uint16_t>(*port), std::move(*token), std::move(*fingerprint)});
}

}  // namespace

Result<std::filesystem::path> inventory_connection_path(const AppContext& app) {
    auto dir = get_data_dir(app);
    if (!dir) return std::unexpected(dir.error());
    return *dir / kConnectionFileName;
}

Result<void> keep_inventory_connection(const AppContext& app, const InventoryAddress& connection) {
    auto file = inventory_connection_path(app);
    if (!file) return std::unexpected(file.error());
    auto attributes = token_attributes(app);
    if (!attributes) return std::unexpected(attributes.error());
    Json kept = {{"host", connection.host}, {"port", connection.port}, {"fingerprint", connection.fingerprint}};
    const std::string label = fmt::format("Trolvin: Inventar auf {}", connection.host);
    // The token goes into the file only when the Secret Service did not confirm that it holds it,
    // so this has to run before the file is written.
    if (store_in_secret_service(*attributes, label, connection.token) != SecretServiceOutcome::done) {
        kept["token"] = connection.token;
    }
    return platform::write_private_file(*file, kept.dump());
}

Result<std::optional<InventoryAddress>> kept_inventory_connection(const AppContext& app) {
    auto file = inventory_connection_path(app);
    if (!file) return std::unexpected(file.error());
    auto kept = read_connection_file(*file);
    // An error, no kept connection, and a connection whose token was in the file are all final
    // answers; only a file without a token goes on to the Secret Service.
    if (!kept || !*kept || !(*kept)->token.empty()) return kept;
    auto attributes = token_attributes(app);
    if (!attributes) return std::unexpected(attributes.error());
    auto [outcome, token] = lookup_in_secret_service(*attributes);
    // Without its token the connection cannot be used: the window works on its own inventory.
    if (outcome != SecretServiceOutcome::done || !token) return std::optional<InventoryAddress>();
    (*kept)->token = std::move(*token);
    return kept;
}

Result<void> forget_inventory_connection(const AppContext& app) {
    auto file = inventory_connection_path(app);
    if (!file) return std::unexpected(file.error());
    auto attributes = token_attributes(app);
    if (!attributes) return std::unexpected(attributes.error());
    clear_in_secret_service(*attributes);
    std::error_code ec;
    // Removing a file that does not exist sets no error, so forgetting twice succeeds.
    std::filesystem::remove(*file, ec);
    if (ec) return std::unexpected(fmt::format("{} lässt sich nicht löschen: {}", file->string(), ec.message()));
    return {};
}

}  // namespace trolvin

/*
 * Makes, lists, checks and revokes the tokens by which devices are let in, one row of
 * device_tokens each. The table holds the SHA-256 of a token, never its text, so the text leaves
 * only in the result of create_device_token and cannot be listed later. find_device hashes what a
 * device presents and looks for that hash among the stored ones. The functions that use the table
 * open a connection of their own and turn exceptions into error texts.
 */
#include "core/network/device_tokens.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <array>

#include "core/storage/sqlite_helpers.h"
#include "core/json/json_fields.h"
#include "core/json/json_text_writer.h"
#include "core/network/pair_link.h"
#include "core/storage/data_dir.h"
#include "core/storage/write_transaction.h"
#include "core/support/sha256.h"
#include "platform/random_bytes.h"

namespace trolvin {

namespace {

// Every byte is looked at whatever the ones before it were, so the time taken
// tells nothing of where two texts of one length first differ.
bool equal_in_constant_time(std::string_view a, std::string_view b) {
    volatile unsigned char difference = 0;
    // The length comes from a alone, so b must be at least as long; find_device compares the sizes
    // first. The volatile result keeps the compiler from leaving the loop early.
    for (std::size_t i = 0; i < a.size(); ++i) difference = difference | (a[i] ^ b[i]);
    return difference == 0;
}

// The two time columns are not named here, so a new row gets whatever the table defines for them.
constexpr char kInsertTokenSql[] = "INSERT INTO device_tokens (name, access, token_hash) VALUES (?1, ?2, ?3)";
constexpr char kListTokensSql[] =
    "SELECT id, name, access, created_at, last_used_at FROM device_tokens ORDER BY id";
constexpr char kDeleteTokenSql[] = "DELETE FROM device_tokens WHERE id = ?1";
constexpr char kTokenHashesSql[] = "SELECT id, access, token_hash FROM device_tokens";
constexpr char kNoteUsedSql[] = "UPDATE device_tokens SET last_used_at = CURRENT_TIMESTAMP WHERE id = ?1";

constexpr char kDeviceNotFound[] = "Gerät nicht gefunden";

// These words are what the access column stores and what find_device reads back, so a change here
// must be made there too, and for the rows already written.
std::string_view access_name(DeviceAccess access) { return access == DeviceAccess::write ? "write" : "read"; }

// One statement on one device's row in a write transaction; the number of rows changed.
Result<int> change_device_row(const AppContext& app, const char* sql, std::int64_t id) {
    // The statement must take the row's id as its first parameter.
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db);
        SQLite::Statement change(*db, sql);
        change.bind(1, id);
        // Zero when no row has this id, which the callers judge differently.
        const int changed = change.exec();
        transaction.commit();
        return changed;
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

std::string hex(std::span<const unsigned char> bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    // Two digits for each byte keep the leading zero: 10 becomes "0a", and 32 bytes become 64
    // characters.
    for (unsigned char byte : bytes) text += fmt::format("{:02x}", byte);
    return text;
}

}  // namespace

std::expected<DeviceAccess, std::string> required_device_access(const Json& object, std::string_view key) {
    auto text = required_string(object, key);
    if (!text) return std::unexpected(text.error());
    // The match is exact, so "Write" or an empty text ends in the error below.
    if (*text == "read") return DeviceAccess::read;
    if (*text == "write") return DeviceAccess::write;
    return std::unexpected(fmt::format("expected \"read\" or \"write\" at field `{}`", key));
}

std::expected<std::string, std::string> required_device_name(const Json& object, std::string_view key) {
    auto text = required_string(object, key);
    if (!text) return text;
    if (text->empty()) return std::unexpected(fmt::format("empty name at field `{}`", key));
    // Counted in bytes of the text, not characters: an umlaut in UTF-8 takes two. A name of
    // exactly the maximum passes.
    if (text->size() > kMaxDeviceNameLength) {
        return std::unexpected(fmt::format("longer than {} bytes at field `{}`", kMaxDeviceNameLength, key));
    }
    return text;
}

// The answer holds the token in clear, unlike the device list.
OrderedJson to_answer(const NewDeviceToken& token) {
    OrderedJson answer = OrderedJson::object();
    answer["id"] = token.id;
    answer["name"] = token.name;
    answer["access"] = access_name(token.access);
    answer["token"] = token.token;
    answer["pair_url"] = token.pair_url;
    return answer;
}

Result<NewDeviceToken> create_device_token(const AppContext& app, const std::string& name, DeviceAccess access) {
    std::array<unsigned char, 32> secret{};
    if (auto filled = platform::fill_random(secret); !filled) {
        return std::unexpected(fmt::format("Kein Zufall für das Gerätetoken: {}", filled.error().message()));
    }
    // The id stays 0 until the insert has given the row one.
    NewDeviceToken made{0, name, access, hex(secret), {}};
    // The link is made before the row is written, so a failure here leaves no token in the table
    // that nobody was ever given.
    auto link = pair_url(app, made.token);
    if (!link) return std::unexpected(link.error());
    made.pair_url = std::move(*link);

    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db);
        SQLite::Statement insert(*db, kInsertTokenSql);
        insert.bind(1, name);
        insert.bind(2, std::string(access_name(access)));
        // The hash is taken over the 64 hex characters, not the 32 raw bytes. find_device hashes
        // the presented text the same way, and no token would match if the two differed.
        insert.bind(3, sha256_hex(made.token));
        insert.exec();
        // SQLite keeps this value per connection, so inserts made over other connections cannot
        // change it.
        made.id = db->getLastInsertRowid();
        transaction.commit();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return made;
}

Result<std::string> get_device_tokens_answer(const AppContext& app) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        SQLite::Statement list(*db, kListTokensSql);
        OrderedJson answer = OrderedJson::array();
        while (list.executeStep()) {
            OrderedJson device = OrderedJson::object();
            device["id"] = list.getColumn(0).getInt64();
            device["name"] = list.getColumn(1).getString();
            device["access"] = list.getColumn(2).getString();
            device["created_at"] = list.getColumn(3).getString();
            // NULL goes out as JSON null, which keeps a device without a recorded use apart from
            // one with a time.
            device["last_used_at"] =
                list.getColumn(4).isNull() ? OrderedJson(nullptr) : OrderedJson(list.getColumn(4).getString());
            answer.push_back(std::move(device));
        }
        return dump_json(answer);
    } catch (const std::exception& e) {
        // A database without the table is answered as one without devices; other errors are passed
        // on.
        if (names_a_missing_table(e.what())) return std::string("[]");
        return std::unexpected(std::string(e.what()));
    }
}

Result<void> revoke_device_token(const AppContext& app, std::int64_t id) {
    auto removed = change_device_row(app, kDeleteTokenSql, id);
    if (!removed) return std::unexpected(removed.error());
    // A second call for the same id ends here, as the first one removed the row.
    if (*removed == 0) return std::unexpected(std::string(kDeviceNotFound));
    return {};
}

// An empty optional means that no device has this token; an error means that the table could not
// be read.
Result<std::optional<AuthorizedDevice>> find_device(const AppContext& app, std::string_view token) {
    const std::string presented = sha256_hex(token);
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        SQLite::Statement hashes(*db, kTokenHashesSql);
        std::optional<AuthorizedDevice> found;
        // Every row is compared, and each comparison takes the same time
        // whatever the bytes, so the answer's timing tells nothing of how
        // close a guess came.
        while (hashes.executeStep()) {
            const std::string stored = hashes.getColumn(2).getString();
            // The size check must come first, as the comparison indexes both texts by the length
            // of the first.
            if (stored.size() == presented.size() &&
                equal_in_constant_time(stored, presented)) {
                // Any stored word other than "write" gives read access, the lesser right.
                const bool writes = hashes.getColumn(1).getString() == "write";
                found = AuthorizedDevice{hashes.getColumn(0).getInt64(), writes ? DeviceAccess::write : DeviceAccess::read};
            }
        }
        return found;
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
}

Result<void> note_device_used(const AppContext& app, std::int64_t id) {
    auto noted = change_device_row(app, kNoteUsedSql, id);
    // Zero changed rows is no error here, unlike in revoke_device_token: the device may have been
    // revoked since it was found.
    if (!noted) return std::unexpected(noted.error());
    return {};
}

}  // namespace trolvin

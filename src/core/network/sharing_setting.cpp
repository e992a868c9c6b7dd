/*
 * Couples a stored on/off flag in sharing_state with the server that the app context starts and
 * stops. Reading the state joins the flag, the last serving address and, while sharing is on, the
 * certificate's fingerprint. Switching changes server and flag in an order that depends on the
 * direction, then reads the state back for the caller.
 */
#include "core/network/sharing_setting.h"

#include <SQLiteCpp/Statement.h>

#include "core/network/pair_link.h"
#include "core/network/server_certificate.h"
#include "core/storage/data_dir.h"
#include "core/storage/sqlite_helpers.h"
#include "core/storage/write_transaction.h"

namespace trolvin {

namespace {

constexpr char kReadEnabledSql[] = "SELECT value FROM sharing_state WHERE name = 'enabled'";
constexpr char kWriteEnabledSql[] = "INSERT OR REPLACE INTO sharing_state (name, value) VALUES ('enabled', ?1)";

Result<void> store_enabled(const AppContext& app, bool enabled) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        WriteTransaction transaction(*db);
        SQLite::Statement write(*db, kWriteEnabledSql);
        write.bind(1, enabled ? "1" : "0");
        write.exec();
        transaction.commit();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

}  // namespace

Result<bool> network_sharing_enabled(const AppContext& app) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        SQLite::Statement read(*db, kReadEnabledSql);
        // No row reads as off, and so does a value other than "1".
        return read.executeStep() && read.getColumn(0).getString() == "1";
    } catch (const std::exception& e) {
        // A file whose start-up failed before the table was made has never shared.
        if (names_a_missing_table(e.what())) return false;
        return std::unexpected(std::string(e.what()));
    }
}

Result<NetworkSharing> get_network_sharing(const AppContext& app) {
    auto enabled = network_sharing_enabled(app);
    if (!enabled) return std::unexpected(enabled.error());
    auto address = last_serving_address(app);
    if (!address) return std::unexpected(address.error());
    NetworkSharing sharing{*enabled, origin_of(*address), std::nullopt};
    if (*enabled) {
        auto identity = ensure_server_identity(app);
        // Without an identity the whole query fails, so a result with sharing on carries a
        // fingerprint.
        if (!identity) return std::unexpected(identity.error());
        sharing.fingerprint = identity->fingerprint;
    }
    return sharing;
}

Result<NetworkSharing> set_network_sharing(AppContext& app, bool enabled) {
    if (enabled) {
        if (auto started = app.network_sharing_switched(true); !started) return std::unexpected(started.error());
        // The server already runs at this point, so a failed write switches it off again; the
        // caller gets the write's error, and the outcome of that switch is dropped.
        if (auto stored = store_enabled(app, true); !stored) {
            (void)app.network_sharing_switched(false);
            return std::unexpected(stored.error());
        }
    } else {
        // Here the flag goes first: a failed write returns before the server is touched, and a
        // failed stop returns its error with the flag already stored as off.
        if (auto stored = store_enabled(app, false); !stored) return std::unexpected(stored.error());
        if (auto stopped = app.network_sharing_switched(false); !stopped) return std::unexpected(stopped.error());
    }
    return get_network_sharing(app);
}

}  // namespace trolvin

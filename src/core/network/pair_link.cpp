/*
 * Remembers where the server last listened, as a `port` and a `host` row in `sharing_state`, and
 * builds the pairing link from it. A missing host row means every interface: last_serving_address
 * then answers this computer's name, which a device can be sent to, while last_bound_address
 * answers an empty host, which the server can listen on. pair_url joins the serving address with
 * the token and the certificate's fingerprint.
 */
#include "core/network/pair_link.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <charconv>

#include "core/network/server_certificate.h"
#include "core/storage/data_dir.h"
#include "core/storage/sqlite_helpers.h"
#include "core/storage/write_transaction.h"
#include "platform/host_name.h"

namespace trolvin {

namespace {

constexpr char kReadStateSql[] = "SELECT name, value FROM sharing_state WHERE name IN ('host', 'port')";
constexpr char kWriteStateSql[] = "INSERT OR REPLACE INTO sharing_state (name, value) VALUES (?1, ?2)";
constexpr char kDeleteStateSql[] = "DELETE FROM sharing_state WHERE name = ?1";

// These say where to listen but are no address that a device could connect to.
bool is_wildcard(std::string_view address) { return address.empty() || address == "0.0.0.0" || address == "::"; }

}  // namespace

ServingAddress first_serving_address() { return {platform::host_name().value_or("localhost"), kDefaultServePort}; }

Result<ServingAddress> last_serving_address(const AppContext& app) {
    // Starts with the defaults and lets the rows replace them, so a missing row keeps its default.
    ServingAddress address = first_serving_address();
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        SQLite::Statement read(*db, kReadStateSql);
        while (read.executeStep()) {
            const std::string name = read.getColumn(0).getString();
            const std::string value = read.getColumn(1).getString();
            if (name == "host") address.host = value;
            std::uint16_t port = 0;
            // A value that does not start with a number, does not fit 16 bits or is 0 leaves the
            // port at its default.
            if (name == "port" && std::from_chars(value.data(), value.data() + value.size(), port).ec == std::errc{} &&
                port != 0) {
                address.port = port;
            }
        }
    } catch (const std::exception& e) {
        // A file a failed start left without the table was never served from.
        if (names_a_missing_table(e.what())) return address;
        return std::unexpected(std::string(e.what()));
    }
    return address;
}

Result<ServingAddress> last_bound_address(const AppContext& app) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    // Used for its port only. Its host will not do here, because a missing row has already become
    // this computer's name there.
    auto served = last_serving_address(app);
    if (!served) return std::unexpected(served.error());
    try {
        SQLite::Statement read(*db, kReadStateSql);
        while (read.executeStep()) {
            if (read.getColumn(0).getString() == "host") return ServingAddress{read.getColumn(1).getString(), served->port};
        }
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return ServingAddress{"", served->port};
}

Result<void> remember_serving_address(const AppContext& app, std::string_view bound, std::uint16_t port) {
    auto db = connect_db(app);
    if (!db) return std::unexpected(db.error());
    try {
        // Both rows change in one transaction, so a reader cannot see the port of one serve with
        // the host of another.
        WriteTransaction transaction(*db);
        SQLite::Statement port_row(*db, kWriteStateSql);
        port_row.bind(1, "port");
        port_row.bind(2, std::to_string(port));
        port_row.exec();
        // The row is deleted, not just left alone: otherwise the address of an earlier serve would
        // still be answered after the server moved to every interface.
        if (is_wildcard(bound)) {
            SQLite::Statement host_row(*db, kDeleteStateSql);
            host_row.bind(1, "host");
            host_row.exec();
        } else {
            SQLite::Statement host_row(*db, kWriteStateSql);
            host_row.bind(1, "host");
            host_row.bind(2, std::string(bound));
            host_row.exec();
        }
        transaction.commit();
    } catch (const std::exception& e) {
        return std::unexpected(std::string(e.what()));
    }
    return {};
}

std::string origin_of(const ServingAddress& address) {
    const bool ipv6 = address.host.find(':') != std::string::npos;
    return fmt::format("https://{}{}{}:{}", ipv6 ? "[" : "", address.host, ipv6 ? "]" : "", address.port);
}

Result<std::string> pair_url(const AppContext& app, std::string_view token) {
    // This can create the certificate file on the first call. The link needs the fingerprint of
    // the certificate that is kept, so a failure here means no link.
    auto identity = ensure_server_identity(app);
    if (!identity) return std::unexpected(identity.error());
    auto address = last_serving_address(app);
    if (!address) return std::unexpected(address.error());
    return fmt::format("{}/#token={}&fingerprint={}", origin_of(*address), token, identity->fingerprint);
}

}  // namespace trolvin

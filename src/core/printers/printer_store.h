#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/json_strict.h"
#include "core/printers/printer_record.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// A printer as stored, its secret aside (`has_secret` says whether one is kept).
struct StoredPrinter {
    std::uint64_t id = 0;
    std::string name;
    std::string kind;
    std::string host;
    std::uint32_t port = 0;
    std::optional<std::uint32_t> file_port;
    std::optional<std::string> serial;
    std::optional<std::string> username;
    bool has_secret = false;
    // The SHA-256 of the certificate pinned at the first connection.
    std::optional<std::string> certificate_sha256;
};

// The printer commands answer a printer as {id, name, kind, host, port,
// file_port, serial, username, has_secret, slots, state}.

// Creates or changes a printer; a secret left out keeps the stored one.
Result<OrderedJson> save_printer(const AppContext& app, const PrinterDraft& draft);
Result<OrderedJson> get_printers(const AppContext& app);
// Its prints stay, without printer; its secret goes.
Result<void> delete_printer(const AppContext& app, std::uint64_t id);
// `spool_id` null unloads the slot.
Result<OrderedJson> set_slot_spool(const AppContext& app, std::uint64_t printer_id, std::uint32_t slot,
                                   std::optional<std::uint64_t> spool_id);
// Forgets the pinned certificate: the next connection pins the one it meets.
Result<OrderedJson> accept_printer_certificate(const AppContext& app, std::uint64_t id);
// A spool from the catalogue variant the tray names, its tag kept beside it,
// loaded into the slot: the new spool.
Result<OrderedJson> create_spool_from_tray(const AppContext& app, std::uint64_t printer_id, std::uint32_t slot);

// For the links: every printer, and pinning the certificate met first.
Result<std::vector<StoredPrinter>> stored_printers(const AppContext& app);
Result<void> pin_printer_certificate(const AppContext& app, std::uint64_t id, const std::string& sha256);

}  // namespace trolvin

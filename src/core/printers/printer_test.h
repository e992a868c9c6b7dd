#pragma once

#include <optional>
#include <string>

#include "core/json/json_strict.h"
#include "core/printers/printer_record.h"
#include "core/printers/printer_state.h"
#include "core/printers/printer_store.h"
#include "core/support/app_context.h"
#include "core/support/result.h"

namespace trolvin {

// `test_printer {printer}` (the shape of save_printer's): one connection with
// the secret given, else the stored one, through the links module; answers
// {link, message, slots: [{slot, label, reported}]} as found. Nothing is
// stored, not even the certificate.
Result<OrderedJson> test_printer(AppContext& app, const PrinterDraft& draft);

// The links module's entry for it.
inline constexpr char kTestPrinterSymbol[] = "trolvin_links_test_printer";
using TestPrinterFunction = void (*)(AppContext* app, const StoredPrinter* printer,
                                     const std::optional<std::string>* secret, LinkState* found);

}  // namespace trolvin

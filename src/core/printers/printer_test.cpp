/*
 * Tries one connection for a drafted printer and turns what was found into a JSON answer. A draft
 * with an id starts from the stored printer, the draft's own fields are laid over it, and the
 * links module's entry fills the LinkState from which the answer is built.
 */
#include "core/printers/printer_test.h"

#include <algorithm>

#include "core/usage/print_store.h"
#include "platform/program_module.h"

namespace trolvin {

Result<OrderedJson> test_printer(AppContext& app, const PrinterDraft& draft) {
    StoredPrinter printer;
    if (draft.id) {
        auto printers = stored_printers(app);
        if (!printers) return std::unexpected(printers.error());
        const auto stored = std::find_if(printers->begin(), printers->end(),
                                         [&](const StoredPrinter& p) { return p.id == *draft.id; });
        if (stored == printers->end()) return std::unexpected(printer_not_found(*draft.id));
        printer = *stored;
    }
    // For a draft with an id, the stored id, has_secret and pinned certificate survive these
    // assignments; without one they keep their defaults: id 0, no secret, no pin.
    printer.name = draft.name;
    printer.kind = draft.kind;
    printer.host = draft.host;
    printer.port = draft.port;
    printer.file_port = draft.file_port;
    printer.serial = draft.serial;
    printer.username = draft.username;
    auto entry = platform::program_module_symbol(TROLVIN_LINKS_MODULE_FILE_NAME, kTestPrinterSymbol);
    if (!entry) return std::unexpected(entry.error());
    LinkState found;
    // Nothing checks this cast: TestPrinterFunction must match the signature of the module's entry
    // exactly.
    reinterpret_cast<TestPrinterFunction>(*entry)(&app, &printer, &draft.secret, &found);

    OrderedJson answer = OrderedJson::object();
    answer["link"] = found.link;
    answer["message"] = found.message ? OrderedJson(*found.message) : OrderedJson(nullptr);
    OrderedJson slots = OrderedJson::array();
    for (const ReportedTray& tray : found.trays) {
        OrderedJson slot = OrderedJson::object();
        slot["slot"] = tray.slot;
        slot["label"] = slot_label(printer.kind, tray.slot);
        slot["reported"] = reported_answer(tray);
        slots.push_back(std::move(slot));
    }
    answer["slots"] = std::move(slots);
    return answer;
}

}  // namespace trolvin

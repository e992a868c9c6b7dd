/*
 * Converts spools from and to JSON by handing kSpoolFields to the shared record templates, so
 * reading and answering follow the same field list.
 */
#include "core/inventory/spool_record.h"

namespace trolvin {

Result<Spool> decode_spool(const Json& value) { return decode_record<kSpoolFields>(value); }

Result<Spool> required_spool(const Json& object, std::string_view key) {
    return required_record<kSpoolFields>(object, key);
}

Result<std::optional<Spool>> optional_spool(const Json& object, std::string_view key) {
    return optional_record<kSpoolFields>(object, key);
}

OrderedJson to_answer(const Spool& spool) { return record_answer<kSpoolFields>(spool); }

void write_answer(JsonTextWriter& out, const Spool& spool) { write_record<kSpoolFields>(out, spool); }

std::string answer_text(const std::vector<Spool>& spools) {
    // Room for 1,000 spools is 400,000 bytes; an empty list asks for none and still gives an empty
    // array.
    JsonTextWriter out(spools.size() * kAnswerBytesPerSpool);
    out.begin_array();
    for (const Spool& spool : spools) write_answer(out, spool);
    out.end_array();
    return out.take();
}

}  // namespace trolvin

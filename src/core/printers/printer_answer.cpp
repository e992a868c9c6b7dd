/*
 * Checks the raw text of an answer, parses it to one JSON object, and then picks typed members out
 * of it. Callers run `parse` first and pass its object to the member readers, which return a fault
 * as text instead of throwing. An absent or null member is no fault, so the caller decides whether
 * it was required. Host and answer are held as views and must outlive this reader.
 */
#include "core/printers/printer_answer.h"

#include <fmt/format.h>

#include <cmath>

namespace trolvin {

Result<Json> PrinterAnswer::parse(std::string_view text) const {
    const auto unexpected = [&](std::string_view why) { return std::unexpected(refusal(why)); };
    // Size and nesting are checked on the raw text, before the parser spends memory or stack on
    // it.
    if (text.size() > kMaxPrinterAnswerBytes) return unexpected("zu groß");
    if (!json_nesting_within(text, kMaxPrinterAnswerDepth)) return unexpected("zu tief verschachtelt");
    auto parsed = parse_json_strict(text);
    if (!parsed) return unexpected(fmt::format("kein JSON ({})", parsed.error()));
    if (!parsed->is_object()) return unexpected("kein Objekt");
    return std::move(*parsed);
}

std::string PrinterAnswer::refusal(std::string_view why) const {
    return fmt::format("Unerwartete Antwort von {} auf `{}`: {}", host_, answer_, why);
}

std::string PrinterAnswer::fault(std::string_view key, std::string_view expected) const {
    return fmt::format("Unerwartete Antwort von {} auf `{}`: ungültiger Wert bei `{}`, erwartet {}", host_, answer_,
                       key, expected);
}

Result<std::optional<std::string>> PrinterAnswer::text(const Json& object, std::string_view key) const {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<std::string>();
    // The limit counts bytes, not characters: 1024 bytes pass, 1025 give the same fault as a wrong
    // type.
    if (!it->is_string() || it->get_ref<const std::string&>().size() > kMaxPrinterText) {
        return std::unexpected(fault(key, "ein Text"));
    }
    return std::optional<std::string>(it->get<std::string>());
}

Result<std::optional<double>> PrinterAnswer::number(const Json& object, std::string_view key, double low,
                                                    double high) const {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<double>();
    if (!it->is_number()) return std::unexpected(fault(key, "eine Zahl"));
    const double value = it->get<double>();
    // NaN compares false with both bounds, so the range test alone would let it through.
    if (!std::isfinite(value) || value < low || value > high) {
        return std::unexpected(fault(key, fmt::format("eine Zahl von {} bis {}", low, high)));
    }
    return std::optional<double>(value);
}

Result<std::optional<std::int64_t>> PrinterAnswer::whole(const Json& object, std::string_view key, std::int64_t low,
                                                         std::int64_t high) const {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<std::int64_t>();
    const auto out_of_range = [&] { return std::unexpected(fault(key, fmt::format("eine ganze Zahl von {} bis {}", low, high))); };
    if (!it->is_number_integer()) return out_of_range();
    // Compared unsigned before the conversion: 18446744073709551615 would turn into -1 as a signed
    // value and could pass a range that includes -1.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(high)) return out_of_range();
    const std::int64_t value = it->get<std::int64_t>();
    if (value < low || value > high) return out_of_range();
    return std::optional<std::int64_t>(value);
}

Result<const Json*> PrinterAnswer::object(const Json& object, std::string_view key) const {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return static_cast<const Json*>(nullptr);
    if (!it->is_object()) return std::unexpected(fault(key, "ein Objekt"));
    // The pointer leads into the caller's `object` and is valid as long as that stays alive and
    // unchanged.
    return &*it;
}

}  // namespace trolvin

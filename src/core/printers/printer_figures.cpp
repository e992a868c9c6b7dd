/*
 * Cuts a text at each separator and trims spaces, keeping empty parts so that positions still
 * match: "PLA;;PETG" gives "PLA", "" and "PETG", while a blank text gives no parts.
 */
#include "core/printers/printer_figures.h"

namespace trolvin {

std::vector<std::string> split_list(std::string_view text, char separator) {
    std::vector<std::string> parts;
    if (text.find_first_not_of(' ') == std::string_view::npos) return parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const auto first = part.find_first_not_of(' ');
        part = first == std::string_view::npos ? std::string_view() : part.substr(first, part.find_last_not_of(' ') - first + 1);
        parts.emplace_back(part);
        // Tested after the part is added, so "PLA;" ends with an empty second part.
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

}  // namespace trolvin

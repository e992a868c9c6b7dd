/*
 * Matches file names against the table of print file extensions and lists that table for messages.
 * Upper and lower case are treated alike for ASCII letters, whatever the locale.
 */
#include "core/print_files/print_file_formats.h"

namespace trolvin {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ends_with_extension(std::string_view name, std::string_view extension) {
    // A name that is nothing but the extension, such as ".gcode", does not match.
    if (name.size() <= extension.size()) return false;
    const std::string_view tail = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < extension.size(); ++i) {
        // Only the name is lowered, so the table's entries must be in lower case.
        if (lower(tail[i]) != extension[i]) return false;
    }
    return true;
}

}  // namespace

const PrintFileExtension* print_file_extension_of(std::string_view file_name) {
    const PrintFileExtension* longest = nullptr;
    for (const PrintFileExtension& extension : kPrintFileExtensions) {
        // The longest match wins whatever the table's order, so an extension that ends in a
        // shorter one is still found as itself.
        if (ends_with_extension(file_name, extension.text) &&
            (longest == nullptr || extension.text.size() > longest->text.size())) {
            longest = &extension;
        }
    }
    return longest;
}

std::string listed_extensions(bool three_mf) {
    std::string list;
    for (const PrintFileExtension& extension : kPrintFileExtensions) {
        if ((extension.format == PrintFileFormat::three_mf) != three_mf) continue;
        if (!list.empty()) list += ", ";
        list += extension.text;
    }
    return list;
}

}  // namespace trolvin

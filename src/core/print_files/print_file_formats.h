#pragma once

#include <array>
#include <string>
#include <string_view>

namespace trolvin {

enum class PrintFileFormat { gcode, gzip_gcode, three_mf };

struct PrintFileExtension {
    std::string_view text;  // lower case, with its dot
    PrintFileFormat format;
};

// Every name ending the reader takes, G-code first, in the order a user reads them.
inline constexpr std::array kPrintFileExtensions = {
    PrintFileExtension{".gcode", PrintFileFormat::gcode},
    PrintFileExtension{".gco", PrintFileFormat::gcode},
    PrintFileExtension{".g", PrintFileFormat::gcode},
    PrintFileExtension{".gcode.gz", PrintFileFormat::gzip_gcode},
    PrintFileExtension{".gco.gz", PrintFileFormat::gzip_gcode},
    PrintFileExtension{".3mf", PrintFileFormat::three_mf},
    PrintFileExtension{".gcode.3mf", PrintFileFormat::three_mf},
};

// The longest extension that ends the name, without regard to case; a name
// that is nothing but the extension has none. Null when none does.
const PrintFileExtension* print_file_extension_of(std::string_view file_name);

// The extensions of G-code ("gcode", gzip included) or of 3MF, as a list for
// people: ".gcode, .gco, .g, .gcode.gz, .gco.gz".
std::string listed_extensions(bool three_mf);

}  // namespace trolvin

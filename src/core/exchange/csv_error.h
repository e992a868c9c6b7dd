#pragma once

#include <cstddef>
#include <string>

namespace trolvin {

// Why a CSV file or one of its rows cannot be read, and where. The parts stay
// apart so that a preview can list them; message() is the German text.
struct CsvError {
    std::size_t line = 0;           // physical line, from 1; 0 for the file as a whole
    std::string column;             // the column's header name, if the column has one
    std::size_t column_number = 0;  // from 1; 0 when the fault is the row as a whole
    std::string reason;
    // Reading cannot go on after it (the file ends inside a quote, a record is
    // too long, the file cannot be read). Otherwise the next row can be read.
    bool fatal = false;

    // "Zeile 12, Spalte „price“: …", "Zeile 7, Spalte 9: …", "Zeile 7: …", or the reason alone.
    std::string message() const;
};

}  // namespace trolvin

#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace trolvin::platform {

// The error of an operation that expected a regular file and found something
// else there: a named pipe, a device or a socket (a folder is EISDIR). Its
// message is "keine reguläre Datei".
std::error_code not_a_regular_file();

// Reads a whole file that the user names or may have replaced. Only a regular
// file is read: the file is opened without waiting (a named pipe would wait
// for a writer forever) and what was opened is checked before reading.
std::expected<std::string, std::error_code> read_regular_file(const std::filesystem::path& file);

}  // namespace trolvin::platform

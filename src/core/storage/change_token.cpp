/*
 * Builds a comparable text from the four counter bytes in a database's header and the file's
 * modification time. One overload opens the file by path, the other reads through the handle of an
 * open SQLite connection. Both decode and format through the same helpers, so an unchanged file
 * gives the same text either way.
 */
#include "core/storage/change_token.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <system_error>

#include "platform/regular_file.h"

namespace trolvin {

namespace {

// Where the header keeps the change counter: four bytes, big-endian.
constexpr std::uint64_t kChangeCounterOffset = 24;

// The cast keeps a byte of 0x80 or more from sign-extending where char is signed, which would set
// every higher bit. Bytes 00 00 01 02 give 1 * 256 + 2 = 258.
std::uint32_t counter_from(const std::array<char, 4>& bytes) {
    std::uint32_t counter = 0;
    for (char byte : bytes) counter = (counter << 8) | static_cast<unsigned char>(byte);
    return counter;
}

Result<std::string> token_with_time(const std::filesystem::path& database, std::uint32_t counter) {
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(database, ec);
    if (ec) return std::unexpected(fmt::format("Datenbank nicht lesbar: {}", ec.message()));
    return fmt::format("{}-{}", counter, modified.time_since_epoch().count());
}

}  // namespace

Result<std::string> read_change_token(const std::filesystem::path& database) {
    auto file = platform::RegularFile::open(database);
    if (!file) {
        // Without a dash, so a missing file differs from an empty one, whose token is "0-" and its
        // time.
        if (file.error() == std::errc::no_such_file_or_directory) return std::string("0");
        return std::unexpected(fmt::format("Datenbank nicht lesbar: {}", file.error().message()));
    }
    std::array<char, 4> bytes{};
    // A file shorter than its header is an empty database: its counter is 0.
    const std::uint32_t counter = file->read_at(kChangeCounterOffset, bytes) ? counter_from(bytes) : 0;
    return token_with_time(database, counter);
}

Result<std::string> read_change_token(sqlite3* db, const std::filesystem::path& database) {
    sqlite3_file* file = nullptr;
    // pMethods stays null while no file is open behind the handle, so xRead can be reached only
    // after this test.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
        file->pMethods == nullptr) {
        return std::unexpected(std::string("Datenbank nicht lesbar: keine Datei"));
    }
    std::array<char, 4> bytes{};
    const int read = file->pMethods->xRead(file, bytes.data(), static_cast<int>(bytes.size()),
                                           static_cast<sqlite3_int64>(kChangeCounterOffset));
    // A file ending before byte 28 counts as 0 here too, matching the path overload.
    if (read == SQLITE_IOERR_SHORT_READ) return token_with_time(database, 0);
    if (read != SQLITE_OK) return std::unexpected(fmt::format("Datenbank nicht lesbar: {}", sqlite3_errstr(read)));
    return token_with_time(database, counter_from(bytes));
}

}  // namespace trolvin

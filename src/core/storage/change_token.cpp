#include "core/storage/change_token.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <system_error>

#include "platform/regular_file.h"

namespace trolvin {

namespace {

// Where the header keeps the change counter: four bytes, big-endian.
constexpr std::uint64_t kChangeCounterOffset = 24;

}  // namespace

Result<std::string> read_change_token(const std::filesystem::path& database) {
    auto file = platform::RegularFile::open(database);
    if (!file) {
        if (file.error() == std::errc::no_such_file_or_directory) return std::string("0");
        return std::unexpected(fmt::format("Datenbank nicht lesbar: {}", file.error().message()));
    }
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(database, ec);
    if (ec) return std::unexpected(fmt::format("Datenbank nicht lesbar: {}", ec.message()));
    std::array<char, 4> bytes{};
    std::uint32_t counter = 0;
    // A file shorter than its header is an empty database: its counter is 0.
    if (file->read_at(kChangeCounterOffset, bytes)) {
        for (char byte : bytes) counter = (counter << 8) | static_cast<unsigned char>(byte);
    }
    return fmt::format("{}-{}", counter, modified.time_since_epoch().count());
}

}  // namespace trolvin

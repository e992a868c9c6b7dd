#include "core/storage/change_counter.h"

#include <fmt/format.h>

#include <array>
#include <system_error>

#include "platform/regular_file.h"

namespace trolvin {

namespace {

// Where the header keeps the counter: four bytes, big-endian.
constexpr std::uint64_t kChangeCounterOffset = 24;

}  // namespace

Result<std::uint32_t> read_change_counter(const std::filesystem::path& database) {
    auto file = platform::RegularFile::open(database);
    if (!file) {
        if (file.error() == std::errc::no_such_file_or_directory) return 0u;
        return std::unexpected(fmt::format("Datenbank nicht lesbar: {}", file.error().message()));
    }
    std::array<char, 4> bytes{};
    // A file shorter than its header is an empty database.
    if (!file->read_at(kChangeCounterOffset, bytes)) return 0u;
    std::uint32_t counter = 0;
    for (char byte : bytes) counter = (counter << 8) | static_cast<unsigned char>(byte);
    return counter;
}

}  // namespace trolvin

#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/print_files/libzip.h"
#include "core/print_files/print_file_limits.h"

namespace trolvin {

// A ZIP archive opened for reading entries by name into memory, never onto
// disk. Every amount inflated is capped: an archive with more entries than
// allowed is refused whole, an entry that claims or inflates to more than its
// cap is refused with an error naming it.
class ZipArchive {
public:
    // Takes the source over in every case. `file` names the archive in errors.
    static std::expected<ZipArchive, std::string> open(const Libzip& zip, zip_source_t* source, std::string_view file,
                                                       const PrintFileLimits& limits);

    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&&) = delete;
    ZipArchive(const ZipArchive&) = delete;
    ~ZipArchive();

    std::optional<zip_uint64_t> find(std::string_view name) const;
    // The names of all entries, in the archive's order.
    std::vector<std::string> names() const;

    // The whole entry, at most `max_bytes`.
    std::expected<std::string, std::string> read_entry(zip_uint64_t index, std::uint64_t max_bytes) const;

    // An open entry read chunk by chunk; what it inflates counts against
    // `budget`, which several entries may share. Beyond the budget (claimed or
    // inflated) it is refused as `what` being larger than `limit`.
    class EntryStream {
    public:
        EntryStream(EntryStream&& other) noexcept;
        EntryStream& operator=(EntryStream&&) = delete;
        EntryStream(const EntryStream&) = delete;
        ~EntryStream();
        std::expected<std::size_t, std::string> read(std::span<char> buffer);

    private:
        friend class ZipArchive;
        EntryStream(const Libzip& zip, zip_file_t* entry, std::string name, std::string file, std::uint64_t& budget,
                    std::string what, std::uint64_t limit);
        const Libzip* zip_;
        zip_file_t* entry_;
        std::string name_;
        std::string file_;
        std::uint64_t& budget_;
        std::string what_;
        std::uint64_t limit_;
    };
    std::expected<EntryStream, std::string> stream_entry(zip_uint64_t index, std::uint64_t& budget,
                                                         std::string_view what, std::uint64_t limit) const;

private:
    ZipArchive(const Libzip& zip, zip_t* archive, std::string file) : zip_(&zip), archive_(archive), file_(std::move(file)) {}

    const Libzip* zip_;
    zip_t* archive_;
    std::string file_;
};

}  // namespace trolvin

/*
 * Opens a ZIP through libzip and inflates its entries under a byte budget, turning libzip's error
 * codes into German messages that name the file. Opening checks the number of entries before the
 * archive is handed out. Reading a whole entry is built on the chunked stream, so both enforce the
 * limit in the same place. The archive and each stream own one libzip handle, which a move passes
 * on and the destructor releases.
 */
#include "core/print_files/zip_archive.h"

#include <fmt/format.h>

#include "core/print_files/print_file_errors.h"

namespace trolvin {

namespace {

std::string entry_label(std::string_view name) { return fmt::format("der Eintrag „{}“", name); }

// Sorts libzip's codes into kinds of message: a wrong checksum, encryption and anything unknown
// count as a damaged file, while failed reads and seeks are reported as trouble reading the file
// itself.
std::string entry_error(std::string_view file, std::string_view name, int error_code) {
    switch (error_code) {
        case ZIP_ER_CRC: return damaged_file_error(file, fmt::format("die Prüfsumme von „{}“ stimmt nicht", name));
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
        case ZIP_ER_ENCRNOTSUPP: return damaged_file_error(file, fmt::format("„{}“ ist verschlüsselt", name));
        case ZIP_ER_READ:
        case ZIP_ER_SEEK: return read_error(file);
        default: return damaged_file_error(file, fmt::format("„{}“ lässt sich nicht entpacken", name));
    }
}

}  // namespace

std::expected<ZipArchive, std::string> ZipArchive::open(const Libzip& zip, zip_source_t* source, std::string_view file,
                                                        const PrintFileLimits& limits) {
    zip_error_t error;
    zip.zip_error_init(&error);
    zip_t* archive = zip.zip_open_from_source(source, ZIP_RDONLY, &error);
    // The code is copied out before the error is finalised, since it decides the message further
    // down.
    const int code = zip.zip_error_code_zip(&error);
    zip.zip_error_fini(&error);
    const std::string not_an_archive = damaged_file_error(file, "kein lesbares ZIP-Archiv (unvollständig oder kein 3MF)");
    if (archive == nullptr) {
        // On failure libzip leaves the source with the caller, so it is freed here to keep the
        // promise of taking it over. After a successful open it belongs to the archive.
        zip.zip_source_free(source);
        switch (code) {
            case ZIP_ER_READ:
            case ZIP_ER_SEEK:
            case ZIP_ER_MEMORY: return std::unexpected(read_error(file));
            default: return std::unexpected(not_an_archive);
        }
    }
    // Wrapped before the checks below, so that each refusal discards the handle through the
    // destructor.
    ZipArchive opened(zip, archive, std::string(file));
    const zip_int64_t entries = zip.zip_get_num_entries(archive, 0);
    // libzip opens an empty file as an empty archive; neither is a 3MF.
    if (entries == 0) return std::unexpected(not_an_archive);
    // The limit itself is still allowed: with 1000, an archive of 1000 entries opens and one of
    // 1001 is refused. The sign is tested before the cast to unsigned.
    if (entries < 0 || static_cast<std::uint64_t>(entries) > limits.max_zip_entries) {
        return std::unexpected(fmt::format(
            "Die Datei „{}“ wird nicht entpackt: sie enthält {} Einträge, erlaubt sind höchstens {} (mögliche ZIP-Bombe)",
            file, entries, limits.max_zip_entries));
    }
    return opened;
}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept : zip_(other.zip_), archive_(other.archive_), file_(std::move(other.file_)) {
    // The emptied handle marks the other object as no longer the owner; otherwise both destructors
    // would discard the same archive.
    other.archive_ = nullptr;
}

ZipArchive::~ZipArchive() {
    // Discarding closes the archive without writing anything back.
    if (archive_ != nullptr) zip_->zip_discard(archive_);
}

std::optional<zip_uint64_t> ZipArchive::find(std::string_view name) const {
    // libzip wants a terminated string, which a string_view does not promise, hence the copy.
    const std::string key(name);
    const zip_int64_t index = zip_->zip_name_locate(archive_, key.c_str(), 0);
    if (index < 0) return std::nullopt;
    return static_cast<zip_uint64_t>(index);
}

std::vector<std::string> ZipArchive::names() const {
    std::vector<std::string> names;
    const zip_int64_t entries = zip_->zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_->zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
        // An entry without a readable name becomes an empty string instead of being left out, so
        // position i in the result stays libzip's index i.
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

std::expected<std::string, std::string> ZipArchive::read_entry(zip_uint64_t index, std::uint64_t max_bytes) const {
    const char* name = zip_->zip_get_name(archive_, index, 0);
    // A budget of its own for this entry. It is declared before the stream, which keeps a
    // reference to it and must not outlive it.
    std::uint64_t budget = max_bytes;
    auto stream = stream_entry(index, budget, entry_label(name != nullptr ? name : ""), max_bytes);
    if (!stream) return std::unexpected(stream.error());
    std::string content;
    char buffer[64 * 1024];
    while (true) {
        auto got = stream->read(buffer);
        if (!got) return std::unexpected(got.error());
        // Zero bytes mean the end of the entry. Content is returned only from here, so an error in
        // a later chunk drops what was gathered before.
        if (*got == 0) return content;
        content.append(buffer, *got);
    }
}

std::expected<ZipArchive::EntryStream, std::string> ZipArchive::stream_entry(zip_uint64_t index,
                                                                             std::uint64_t& budget,
                                                                             std::string_view what,
                                                                             std::uint64_t limit) const {
    const char* raw_name = zip_->zip_get_name(archive_, index, 0);
    const std::string name = raw_name != nullptr ? raw_name : "";
    zip_stat_t status;
    zip_->zip_stat_init(&status);
    if (zip_->zip_stat_index(archive_, index, 0, &status) != 0) {
        return std::unexpected(entry_error(file_, name, zip_->zip_error_code_zip(zip_->zip_get_error(archive_))));
    }
    // Refuses by the claimed size before anything is inflated. The claim may be absent or too low,
    // so read() counts the real bytes as well.
    if ((status.valid & ZIP_STAT_SIZE) != 0 && status.size > budget) {
        return std::unexpected(inflation_refused_error(file_, what, limit));
    }
    zip_file_t* entry = zip_->zip_fopen_index(archive_, index, 0);
    if (entry == nullptr) return std::unexpected(entry_error(file_, name, zip_->zip_error_code_zip(zip_->zip_get_error(archive_))));
    return EntryStream(*zip_, entry, name, file_, budget, std::string(what), limit);
}

ZipArchive::EntryStream::EntryStream(const Libzip& zip, zip_file_t* entry, std::string name, std::string file, std::uint64_t& budget,
                                     std::string what, std::uint64_t limit)
    : zip_(&zip),
      entry_(entry),
      name_(std::move(name)),
      file_(std::move(file)),
      budget_(budget),
      what_(std::move(what)),
      limit_(limit) {}

// The reference is bound to the same budget as before, so a moved stream goes on counting where it
// left off.
ZipArchive::EntryStream::EntryStream(EntryStream&& other) noexcept
    : zip_(other.zip_),
      entry_(other.entry_),
      name_(std::move(other.name_)),
      file_(std::move(other.file_)),
      budget_(other.budget_),
      what_(std::move(other.what_)),
      limit_(other.limit_) {
    // Leaves the entry to be closed once, by the new owner.
    other.entry_ = nullptr;
}

ZipArchive::EntryStream::~EntryStream() {
    if (entry_ != nullptr) zip_->zip_fclose(entry_);
}

std::expected<std::size_t, std::string> ZipArchive::EntryStream::read(std::span<char> buffer) {
    const zip_int64_t got = zip_->zip_fread(entry_, buffer.data(), buffer.size());
    if (got < 0) return std::unexpected(entry_error(file_, name_, zip_->zip_error_code_zip(zip_->zip_file_get_error(entry_))));
    const auto produced = static_cast<std::uint64_t>(got);
    // Compared before subtracting, as the unsigned budget would wrap. With 100 bytes left, a chunk
    // of 60 leaves 40 and a second chunk of 60 is refused. The chunk is already in the buffer by
    // then, but the caller gets an error instead of its length.
    if (produced > budget_) return std::unexpected(inflation_refused_error(file_, what_, limit_));
    budget_ -= produced;
    return static_cast<std::size_t>(got);
}

}  // namespace trolvin

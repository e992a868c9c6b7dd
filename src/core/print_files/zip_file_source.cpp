/*
 * Lets libzip read an open file through a callback that answers its source commands. The state
 * made for each source holds the read position and the last error; libzip hands it back with every
 * command until the free command deletes it.
 */
#include "core/print_files/zip_file_source.h"

#include <algorithm>
#include <cerrno>

namespace trolvin {

namespace {

struct SourceState {
    const Libzip* zip;
    const platform::RegularFile* file;
    zip_uint64_t offset = 0;
    zip_error_t error{};
};

// A failing command returns -1 and leaves its reason in the state, where libzip fetches it with
// ZIP_SOURCE_ERROR.
zip_int64_t serve(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* state = static_cast<SourceState*>(userdata);
    const Libzip& zip = *state->zip;
    const zip_uint64_t size = state->file->size();
    switch (command) {
        case ZIP_SOURCE_OPEN:
            // Each opening starts again at the beginning, whatever an earlier pass left.
            state->offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Cut to what is left of the file. With a size of 100 and an offset of 90, a request
            // for 64 gives 10 bytes. The inner minimum keeps the subtraction from wrapping if the
            // offset lies past the end; the count is then 0, which means end of file.
            const zip_uint64_t count = std::min(length, size - std::min(size, state->offset));
            if (!state->file->read_at(state->offset, std::span<char>(static_cast<char*>(data), count))) {
                zip.zip_error_set(&state->error, ZIP_ER_READ, errno);
                return -1;
            }
            state->offset += count;
            return static_cast<zip_int64_t>(count);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* status = static_cast<zip_stat_t*>(data);
            zip.zip_stat_init(status);
            status->size = size;
            // Marks only the size as known, so libzip does not rely on the other fields.
            status->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_SEEK: {
            // libzip works out the target from the start, the current position or the end, and
            // sets the error itself when it falls outside the file.
            const zip_int64_t offset =
                zip.zip_source_seek_compute_offset(state->offset, size, data, length, &state->error);
            if (offset < 0) return -1;
            state->offset = static_cast<zip_uint64_t>(offset);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return static_cast<zip_int64_t>(state->offset);
        case ZIP_SOURCE_ERROR:
            return zip.zip_error_to_data(&state->error, data, length);
        // The last command for this state; nothing may use it afterwards.
        case ZIP_SOURCE_FREE:
            zip.zip_error_fini(&state->error);
            delete state;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Must match the cases above, with -1 ending the list. No write command is named, so
            // the source is read-only.
            return zip.zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                  ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip.zip_error_set(&state->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

}  // namespace

zip_source_t* zip_source_for(const Libzip& zip, const platform::RegularFile& file) {
    auto* state = new SourceState{&zip, &file};
    zip.zip_error_init(&state->error);
    zip_error_t error;
    zip.zip_error_init(&error);
    zip_source_t* source = zip.zip_source_function_create(serve, state, &error);
    zip.zip_error_fini(&error);
    // Without a source no free command will ever come, so the state is released here.
    if (source == nullptr) {
        zip.zip_error_fini(&state->error);
        delete state;
    }
    return source;
}

}  // namespace trolvin

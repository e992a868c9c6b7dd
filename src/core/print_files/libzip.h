#pragma once

#include <zip.h>

#include <expected>
#include <string>

namespace trolvin {

// The libzip functions the 3MF reader calls. libzip and the libraries it pulls
// in (a crypto library among them) cost more to load than the rest of a
// `trolvin call`, and only reading a 3MF needs them: they are loaded on the
// first read, not at every start.
#define TROLVIN_LIBZIP_FUNCTIONS(X)                                                                       \
    X(zip_discard) X(zip_error_code_zip) X(zip_error_fini) X(zip_error_init) X(zip_error_set)             \
    X(zip_error_to_data) X(zip_fclose) X(zip_file_get_error) X(zip_fopen_index) X(zip_fread)              \
    X(zip_get_error) X(zip_get_name) X(zip_get_num_entries) X(zip_name_locate) X(zip_open_from_source)    \
    X(zip_source_buffer_create) X(zip_source_free) X(zip_source_function_create)                          \
    X(zip_source_make_command_bitmap) X(zip_source_seek_compute_offset) X(zip_stat_index) X(zip_stat_init)

struct Libzip {
#define TROLVIN_LIBZIP_MEMBER(name) decltype(&::name) name = nullptr;
    TROLVIN_LIBZIP_FUNCTIONS(TROLVIN_LIBZIP_MEMBER)
#undef TROLVIN_LIBZIP_MEMBER
};

// libzip, loaded once; or why it cannot be loaded, as a user reads it.
std::expected<const Libzip*, std::string> libzip();

}  // namespace trolvin

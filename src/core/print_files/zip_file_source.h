#pragma once

#include "core/print_files/libzip.h"
#include "platform/regular_file.h"

namespace trolvin {

// A libzip source reading `file` by offset: no stream of its own, no copy of
// the descriptor, one read per request. The file must outlive the source and
// every archive opened from it. Null when libzip cannot make the source.
zip_source_t* zip_source_for(const Libzip& zip, const platform::RegularFile& file);

}  // namespace trolvin

/*
 * Collects random bytes from the kernel until the span is full; an empty span succeeds without a
 * call.
 */
#include "platform/random_bytes.h"

#include <sys/random.h>

#include <cerrno>

namespace trolvin::platform {

std::expected<void, std::error_code> fill_random(std::span<unsigned char> out) {
    for (std::size_t filled = 0; filled < out.size();) {
        const ssize_t n = ::getrandom(out.data() + filled, out.size() - filled, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
        // One call may give fewer bytes than asked, so the next continues behind them.
        filled += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace trolvin::platform

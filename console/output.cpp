/*
 * Drains the buffer to its descriptor across partial writes, interrupted calls and full
 * non-blocking descriptors, until it is empty or a write fails.
 */
#include "output.hpp"

#include <cerrno>

#include "wait.hpp"

namespace console {

void Output::flush()
{
    std::size_t written = 0;
    while (written < used_ && !failed_) {
        const ssize_t result = ::write(fd_, buffer_.data() + written, used_ - written);
        if (result > 0) {
            written += static_cast<std::size_t>(result);
        } else if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking descriptor that is full: its reader is behind.
            if (!wait_until_ready(fd_, POLLOUT))
                failed_ = true;
        } else if (result == 0 || errno != EINTR) {
            failed_ = true;
        }
    }
    // Cleared after a failure too: the unwritten rest is dropped, and print has room for its next
    // parts.
    used_ = 0;
}

}  // namespace console

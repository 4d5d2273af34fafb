/*
 * Empties the buffer through os::write, going on after a partial write; a failure sticks, and each
 * flush from then on drops its text and calls the handler, if any.
 */
#include "streams/output.hpp"

#include "os/os.hpp"
#include "streams/finish.hpp"

namespace streams {

constinit Output standard_output{os::standard_output, end_after_write_failure};

void Output::flush()
{
    std::size_t written = 0;
    while (written < used_ && !failed_) {
        const std::ptrdiff_t result = os::write(fd_, buffer_.data() + written, used_ - written);
        if (result > 0)
            written += static_cast<std::size_t>(result);
        else
            failed_ = true;
    }
    // Reset after a failure too, so that print still finds room.
    used_ = 0;
    if (failed_ && when_failed_ != nullptr)
        when_failed_();
}

}  // namespace streams

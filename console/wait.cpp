/*
 * Blocks in poll with no time limit, and waits again whenever a signal interrupts it.
 */
#include "wait.hpp"

#include <cerrno>
#include <poll.h>

namespace console {

bool wait_until_ready(int fd, short events)
{
    pollfd descriptor{fd, events, 0};
    while (::poll(&descriptor, 1, -1) < 0)
        if (errno != EINTR)
            return false;
    return true;
}

}  // namespace console

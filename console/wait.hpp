// Waiting on a descriptor in non-blocking mode, in which a parent or a shell
// may leave standard input or output: there a read or a write that would have
// to wait fails with EAGAIN instead.
#pragma once

#include <poll.h>

namespace console {

// Waits until `fd` is ready for `events` (POLLIN or POLLOUT), or has hung up or
// failed, which the next read or write then reports. False if it can't wait.
bool wait_until_ready(int fd, short events);

}  // namespace console

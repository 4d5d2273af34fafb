// The POSIX system calls that posix.cpp makes, reached through one table so
// that the tests can put in their place calls that fail as a system's can:
// interrupted by a signal, cut short, asked to wait, or failing outright.
#pragma once

#include <poll.h>
#include <sys/types.h>

namespace os {

struct Posix_calls {
    ssize_t (*read)(int fd, void* buffer, size_t size);
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*poll)(pollfd* descriptors, nfds_t count, int timeout);
    off_t (*lseek)(int fd, off_t offset, int whence);
};

// The system's own calls, unless a test has replaced them.
extern Posix_calls posix_calls;

}  // namespace os

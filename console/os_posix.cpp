// The system calls behind os.hpp on POSIX systems.

// File offsets of 64 bits on 32-bit systems too, for inputs beyond 2 GiB.
#define _FILE_OFFSET_BITS 64

#include "os.hpp"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace console::os {

namespace {

// A parent or a shell may leave standard input or output in non-blocking
// mode: there a read or a write that would have to wait fails with EAGAIN
// instead. Waits until `fd` is ready for `events`, or has hung up or failed,
// which the next call then reports. False if it can't wait.
bool wait_until_ready(int fd, short events)
{
    pollfd descriptor{fd, events, 0};
    while (::poll(&descriptor, 1, -1) < 0)
        if (errno != EINTR)
            return false;
    return true;
}

bool would_block()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

}  // namespace

std::ptrdiff_t read(int fd, char* buffer, std::size_t size)
{
    while (true) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0)
            return got;
        if (would_block() ? !wait_until_ready(fd, POLLIN) : errno != EINTR)
            return -1;
    }
}

std::ptrdiff_t write(int fd, const char* data, std::size_t size)
{
    while (true) {
        const ssize_t written = ::write(fd, data, size);
        if (written > 0)
            return written;
        if (written == 0 || (would_block() ? !wait_until_ready(fd, POLLOUT) : errno != EINTR))
            return -1;
    }
}

// As the C library does for its input streams when a program ends. The call
// fails on what can't seek, which is then left alone.
void give_back(int fd, std::uint64_t count)
{
    if (count > 0)
        ::lseek(fd, -static_cast<off_t>(count), SEEK_CUR);
}

}  // namespace console::os

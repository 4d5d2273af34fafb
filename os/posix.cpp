// The system calls behind os.hpp on POSIX systems and in the web page, whose
// JavaScript library answers them there.

#include "os/os.hpp"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "os/posix_calls.hpp"

namespace os {

Posix_calls posix_calls{::read, ::write, ::poll, ::lseek};

namespace {

// A parent or a shell may leave standard input or output in non-blocking
// mode: there a read or a write that would have to wait fails with EAGAIN
// instead. Waits until `fd` is ready for `events`, or has hung up or failed,
// which the next call then reports. False if it can't wait.
bool wait_until_ready(int fd, short events)
{
    pollfd descriptor{fd, events, 0};
    while (posix_calls.poll(&descriptor, 1, -1) < 0)
        if (errno != EINTR)
            return false;
    return true;
}

// Whether a call that failed with errno may be made again: after a signal,
// or once the descriptor is ready for `events`.
bool may_retry(int fd, short events)
{
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return wait_until_ready(fd, events);
    return errno == EINTR;
}

}  // namespace

std::ptrdiff_t read(int fd, char* buffer, std::size_t size)
{
    while (true) {
        const ssize_t got = posix_calls.read(fd, buffer, size);
        if (got >= 0)
            return got;
        if (!may_retry(fd, POLLIN))
            return -1;
    }
}

std::ptrdiff_t write(int fd, const char* data, std::size_t size)
{
    while (true) {
        const ssize_t written = posix_calls.write(fd, data, size);
        if (written > 0)
            return written;
        if (written == 0 || !may_retry(fd, POLLOUT))
            return -1;
    }
}

// As the C library does for its input streams when a program ends. The call
// fails on what can't seek, which is then left alone.
void give_back(int fd, std::uint64_t count)
{
    if (count > 0)
        posix_calls.lseek(fd, -static_cast<off_t>(count), SEEK_CUR);
}

void exit(int status)
{
    std::_Exit(status);
}

}  // namespace os

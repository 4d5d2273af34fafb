// The C runtime's descriptor calls behind os.hpp on Windows. Standard input
// and output are in text mode, as the C library's own streams are there: the
// runtime turns "\r\n" into "\n" and ends the input at a Ctrl-Z byte as it
// reads, and writes each "\n" as "\r\n". Windows handles never ask a caller to
// try again later, so nothing here waits.
#include "os/os.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <io.h>

namespace os {

namespace {

// The runtime counts in unsigned int and answers in int.
unsigned int clamped(std::size_t size)
{
    return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

std::ptrdiff_t read(int fd, char* buffer, std::size_t size)
{
    return ::_read(fd, buffer, clamped(size));
}

std::ptrdiff_t write(int fd, const char* data, std::size_t size)
{
    const int written = ::_write(fd, data, clamped(size));
    return written > 0 ? written : -1;
}

// Windows' C library leaves its input where its buffer took it, and in text
// mode the bytes a program uses are not the bytes of the file, so the input
// stays as it is here.
void give_back(int, std::uint64_t) {}

void exit(int status)
{
    std::_Exit(status);
}

}  // namespace os

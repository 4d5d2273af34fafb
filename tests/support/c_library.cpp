/*
 * Reads numbers with the C library's own strtol and strtod, and keeps bytes in files that live
 * only in memory. A read gives the length consumed, whether it succeeded, and the value. A
 * Memory_file owns its descriptor until destruction; reading it back leaves the file offset alone.
 */
#include "c_library.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// `from` must not pass the end of the text, or the subtraction wraps round.
std::size_t whitespace_length(std::string_view text, std::size_t from)
{
    const std::size_t end = text.find_first_not_of(whitespace, from);
    return (end == std::string_view::npos ? text.size() : end) - from;
}

C_library_read<int> strtol_read(const char* text)
{
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it: a stale ERANGE would refuse a good
    // number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    const auto length = static_cast<std::size_t>(end - text);
    // With a 64-bit long, "2147483648" raises no ERANGE, so int's bounds are tested too: length
    // 10, refused, value 0.
    const bool in_range = errno != ERANGE && value >= INT_MIN && value <= INT_MAX;
    return {length, length > 0 && in_range, in_range ? static_cast<int>(value) : 0};
}

C_library_read<double> strtod_read(const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    const auto length = static_cast<std::size_t>(end - text);
    return {length, length > 0, value};
}

bool same_as_printed(double a, double b)
{
    // NaN equals nothing, itself included, and 0.0 == -0.0 although their signs print differently.
    return (std::isnan(a) ? std::isnan(b) : a == b) && std::signbit(a) == std::signbit(b);
}

Memory_file::Memory_file(std::string_view contents) : fd_(::memfd_create("test_file", MFD_CLOEXEC))
{
    if (fd_ < 0)
        throw std::runtime_error(std::string("memfd_create: ") + std::strerror(errno));
    // One write may take only part of the bytes, so the loop drops those and goes on.
    while (!contents.empty()) {
        const ssize_t written = ::write(fd_, contents.data(), contents.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw std::runtime_error(std::string("write: ") + std::strerror(errno));
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    ::lseek(fd_, 0, SEEK_SET);
}

Memory_file::~Memory_file()
{
    ::close(fd_);
}

std::string Memory_file::contents(std::size_t from) const
{
    std::string text;
    char chunk[1 << 16];
    for (auto at = static_cast<off_t>(from);;) {
        const ssize_t got = ::pread(fd_, chunk, sizeof chunk, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return text;
        text.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
}

std::size_t Memory_file::size() const
{
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        throw std::runtime_error(std::string("fstat: ") + std::strerror(errno));
    return static_cast<std::size_t>(status.st_size);
}

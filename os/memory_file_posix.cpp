// Memory_file on Linux: a memfd.
#include "os/memory_file.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

// Keeps text in an anonymous file whose descriptor others can read and write. The constructor
// fills it and rewinds, so the first reader starts at byte 0. That offset belongs to the open
// file, shared with every duplicate: position() reports it, while contents() and size() leave it
// alone.
Memory_file::Memory_file(std::string_view contents) : fd_(::memfd_create("memory_file", MFD_CLOEXEC))
{
    if (fd_ < 0)
        throw std::runtime_error(std::string("memfd_create: ") + std::strerror(errno));
    while (!contents.empty()) {
        const ssize_t written = ::write(fd_, contents.data(), contents.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw std::runtime_error(std::string("write: ") + std::strerror(errno));
        // A write may take only part: if 4 of 10 bytes went, the next round offers the remaining
        // 6.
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
    // pread takes its own offset, so no reader's place moves. From 0, 100000 bytes come as 65536,
    // then 34464, then 0, which ends the loop; a start past the end gives "".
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

std::size_t Memory_file::position() const
{
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0)
        throw std::runtime_error(std::string("lseek: ") + std::strerror(errno));
    return static_cast<std::size_t>(at);
}

std::FILE* Memory_file::text_stream(const char* mode) const
{
    // The stream gets its own descriptor, so fclose on it leaves fd_ open.
    const int own = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    std::FILE* const stream = own < 0 ? nullptr : ::fdopen(own, mode);
    // fdopen takes over the descriptor only when it succeeds.
    if (stream == nullptr && own >= 0)
        ::close(own);
    return stream;
}

}  // namespace os

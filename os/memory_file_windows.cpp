// Memory_file on Windows: a temporary file, deleted when it is closed, and
// left out of the handles that a started program inherits unless it is handed
// over.
#include "os/memory_file.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <stdexcept>
#include <sys/stat.h>
#include <windows.h>

namespace os {

namespace {

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

int temporary_file()
{
    char folder[MAX_PATH + 1];
    char name[MAX_PATH + 1];
    const DWORD length = ::GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > sizeof folder || ::GetTempFileNameA(folder, "tst", 0, name) == 0)
        throw std::runtime_error("no temporary file name");
    const int fd = ::_open(name, _O_RDWR | _O_BINARY | _O_TRUNC | _O_TEMPORARY | _O_NOINHERIT);
    if (fd < 0) {
        ::DeleteFileA(name);
        fail("_open");
    }
    return fd;
}

unsigned int clamped(std::size_t size)
{
    return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

Memory_file::Memory_file(std::string_view contents) : fd_(temporary_file())
{
    while (!contents.empty()) {
        const int written = ::_write(fd_, contents.data(), clamped(contents.size()));
        if (written <= 0)
            fail("_write");
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    ::_lseeki64(fd_, 0, SEEK_SET);
}

Memory_file::~Memory_file()
{
    ::_close(fd_);
}

// The descriptor's place in the file is its own and the file's readers' and
// writers', so it is put back.
std::string Memory_file::contents(std::size_t from) const
{
    const long long place = ::_lseeki64(fd_, 0, SEEK_CUR);
    std::string text;
    char chunk[1 << 16];
    if (::_lseeki64(fd_, static_cast<long long>(from), SEEK_SET) >= 0)
        for (int got; (got = ::_read(fd_, chunk, sizeof chunk)) > 0;)
            text.append(chunk, static_cast<std::size_t>(got));
    ::_lseeki64(fd_, place, SEEK_SET);
    return text;
}

// Asked of the file itself, not through the descriptor's offset, which a
// program that writes the file at the same time shares.
std::size_t Memory_file::size() const
{
    LARGE_INTEGER length{};
    if (!::GetFileSizeEx(reinterpret_cast<HANDLE>(::_get_osfhandle(fd_)), &length))
        throw std::runtime_error("GetFileSizeEx failed with Windows error " + std::to_string(::GetLastError()));
    return static_cast<std::size_t>(length.QuadPart);
}

std::size_t Memory_file::position() const
{
    const long long at = ::_telli64(fd_);
    if (at < 0)
        fail("_telli64");
    return static_cast<std::size_t>(at);
}

std::FILE* Memory_file::text_stream(const char* mode) const
{
    const int own = ::_dup(fd_);
    if (own < 0)
        return nullptr;
    ::_setmode(own, _O_TEXT);
    std::FILE* const stream = ::_fdopen(own, mode);
    if (stream == nullptr)
        ::_close(own);
    return stream;
}

}  // namespace os

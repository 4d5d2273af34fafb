// A file that holds a given text, read and written through a descriptor: the
// standard input and output that the checker and the tests give a program
// they start, and the C library's view of a text through a stream in text
// mode. A memory file where the system has them (memfd), a temporary file
// that goes when it is closed on Windows.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace os {

// Its descriptor (of the C runtime, on Windows) reads and writes bytes as they
// are (binary mode), from the start of `contents`. A program started with it
// gets it only where it is handed over as a standard descriptor.
class Memory_file {
public:
    explicit Memory_file(std::string_view contents = {});
    ~Memory_file();
    Memory_file(const Memory_file&) = delete;
    Memory_file& operator=(const Memory_file&) = delete;

    int fd() const { return fd_; }
    // What the file holds now from byte `from` on, whatever has been read or
    // written through fd().
    std::string contents(std::size_t from = 0) const;
    std::size_t size() const;
    // Where the descriptor's offset stands: how far a reader through it, or a
    // program given it, has got.
    std::size_t position() const;
    // A stream of its own on the file, from the descriptor's place in it, in
    // text mode; the caller closes it.
    std::FILE* text_stream(const char* mode) const;

private:
    int fd_;
};

}  // namespace os

// The operating system as the layers above meet it: the standard
// descriptors, reading and writing them, giving back unread input, and the
// end of the process. Each platform has one file that implements this
// (posix.cpp, which the web page's build uses too, and windows.cpp); no other
// file of the programs calls the system.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

// The same numbers on every platform the programs run on.
constexpr int standard_input = 0;
constexpr int standard_output = 1;

// Reads at most `size` bytes (at least 1) from `fd` into `buffer`, waiting
// for them if need be: how many it read, 0 at the end of the input, or -1 if
// reading failed.
std::ptrdiff_t read(int fd, char* buffer, std::size_t size);

// Writes at most `size` bytes (at least 1) from `data` to `fd`, waiting for
// room if need be: how many it wrote, at least 1, or -1 if writing failed.
std::ptrdiff_t write(int fd, const char* data, std::size_t size);

// Moves the position of `fd` back by `count` bytes, which were read but not
// used, so that whoever reads the input after the program gets them. Where
// the input can't be repositioned (a pipe, a terminal) it stays as it is.
void give_back(int fd, std::uint64_t count);

// Ends the process at once with `status`, running nothing registered to run
// at its end.
[[noreturn]] void exit(int status);

}  // namespace os

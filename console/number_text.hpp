// Numbers written as text, the way printf writes them, into a caller's buffer.
// Each writer needs the room its `..._longest` constant names and returns the
// end of what it wrote.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>

namespace console {

// "-2147483648"
constexpr std::size_t int_longest = 11;
// "18446744073709551615"
constexpr std::size_t uint64_longest = 20;
// "0x" and sixteen hexadecimal digits
constexpr std::size_t pointer_longest = 18;
// "-2.2e-308"
constexpr std::size_t general_2_longest = 9;

// "%d"
inline char* write_decimal(char* first, int value)
{
    return std::to_chars(first, first + int_longest, value).ptr;
}

// "%lu"
char* write_decimal(char* first, std::uint64_t value);

// "%p" as glibc writes it: "0x" and lower-case hexadecimal digits, "(nil)" for
// the null pointer.
char* write_pointer(char* first, const void* pointer);

// "%.2g"
char* write_general_2(char* first, double value);

}  // namespace console

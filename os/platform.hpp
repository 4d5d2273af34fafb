// What the programs' text looks like on the platform they run on, where its
// C library decides: the layers above write and read as this says.
#pragma once

#include <cstddef>
#include <string_view>

namespace os {

// "%p" as the platform's printf writes it: a prefix, the digits, and the
// text of the null pointer.
struct Pointer_notation {
    std::string_view prefix;
    int fewest_digits;        // leading zeros pad the digits to this count
    std::string_view digits;  // the sixteen hexadecimal digits, in their case
    std::string_view null;
};

#ifdef _WIN32
// mingw-w64's printf: every digit of the pointer's width, with no prefix, the
// null pointer included; Microsoft's own C runtime writes the same in upper
// case.
inline constexpr Pointer_notation pointer_notation{"", 2 * sizeof(void*), "0123456789abcdef",
                                                   std::string_view("0000000000000000", 2 * sizeof(void*))};
#elif defined(__EMSCRIPTEN__)
// Emscripten's: "0x" and the digits the value needs, as glibc writes them, but
// "0" for the null pointer.
inline constexpr Pointer_notation pointer_notation{"0x", 1, "0123456789abcdef", "0"};
#else
// glibc's: "0x" and the digits the value needs, "(nil)" for the null pointer.
inline constexpr Pointer_notation pointer_notation{"0x", 1, "0123456789abcdef", "(nil)"};
#endif

// Whether the platform's C runtimes differ in the case of the digits that
// "%p" writes: on Windows, Microsoft's writes them in upper case, and
// mingw-w64's own printf, which the programs follow, in lower case.
#ifdef _WIN32
inline constexpr bool pointer_digits_in_either_case = true;
#else
inline constexpr bool pointer_digits_in_either_case = false;
#endif

// What the platform's printf writes for the doubles that have no digits.
struct Nonfinite_notation {
    std::string_view infinity;
    std::string_view negative_infinity;
    std::string_view nan;
    std::string_view negative_nan;  // a NaN whose sign bit is set
};

#ifdef _WIN32
// mingw-w64's printf writes a NaN without its sign.
inline constexpr Nonfinite_notation nonfinite_notation{"inf", "-inf", "nan", "nan"};
#else
// glibc's, and musl's, which emscripten's C library is.
inline constexpr Nonfinite_notation nonfinite_notation{"inf", "-inf", "nan", "-nan"};
#endif

// Whether the platform's scanf("%lf") takes the parenthesised group that may
// follow "nan", as strtod does: emscripten's does, while glibc's and
// mingw-w64's stop after "nan" and leave the group for the next read.
#ifdef __EMSCRIPTEN__
inline constexpr bool scanf_reads_nan_group = true;
#else
inline constexpr bool scanf_reads_nan_group = false;
#endif

}  // namespace os

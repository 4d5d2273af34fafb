// Doubles as text, written as printf writes "%.2g" and "%10.2g", with no
// call of the C library.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>

#include "numbers/integer_text.hpp"
#include "os/compiler.hpp"

namespace numbers {

// With a width of w, general_2_longest + w: the field's padding is one store
// of 16 spaces, and the longest text, "-2.2e-308", has 9 characters.
constexpr std::size_t general_2_longest = 16;

// write_general_2 by one scaling to two digits, for every double
// (general_2.cpp).
char* write_general_2_scaled(char* first, double value, std::size_t width);

// "%*.2g" with `width` at most 16, exactly as the platform's printf writes
// it, for every double; 0 gives "%.2g". A whole number below 100 in
// magnitude, as small integers and zeros are typed, is its own one or two
// digits, with its sign ("-0" too): those are written here, inline, and
// everything else is scaled to its two digits out of line.
ALWAYS_INLINE char* write_general_2(char* first, double value, std::size_t width = 0)
{
    // One branch decides, so that a listing that mixes small and large
    // values doesn't mispredict a second one: a value out of that range (or
    // a NaN) is replaced by a fraction before it is converted.
    const auto whole = static_cast<int>(std::fabs(value) < 100 ? value : 0.5);
    if (whole != value)
        return write_general_2_scaled(first, value, width);
    const std::size_t sign = std::signbit(value) ? 1 : 0;
    const auto magnitude = static_cast<std::size_t>(whole < 0 ? -whole : whole);
    const std::size_t digits = magnitude < 10 ? 1 : 2;
    const std::size_t length = sign + digits;
    std::memcpy(first, "                ", 16);
    char* at = first + (length < width ? width - length : 0);
    *at = '-';
    at += sign;
    // A one-digit number is the second digit of its pair: the first is '0'.
    std::memcpy(at, &digit_pairs[2 * magnitude + 2 - digits], 2);
    return at + digits;
}

}  // namespace numbers

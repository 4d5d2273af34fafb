// Decimals as text, read as strtod reads them: the short forms that most
// numbers take, in one pass and inline, so that every build compiles the read
// into its caller.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "numbers/fast_float_adapter.hpp"
#include "numbers/integer_text.hpp"
#include "numbers/powers_of_ten.hpp"
#include "os/compiler.hpp"

namespace numbers {

// The number at `first` of the form [+-]?[0-9]*(\.[0-9]*)?([eE][+-]?[0-9]+)?,
// with at least one digit and at most 19 (which an unsigned 64-bit integer
// holds), read in one pass as strtod reads it; eight bytes must be readable
// from each byte of it. Where the digits make a whole
// number no larger than 2^53 and the power of ten is one that a double holds
// exactly, one IEEE multiplication or division gives the value (Clinger's
// fast path); otherwise nearest_double decides. The text must end with a
// byte that is no digit; whether strtod takes more than this text, as in
// "0x1p3", is the caller's to decide. Returns the end of the text, or nullptr
// where the number is not of this kind. It may store a value even then.
ALWAYS_INLINE const char* parse_decimal(const char* first, double& value)
{
    const bool negative = *first == '-';
    const char* at = first + (negative || *first == '+' ? 1 : 0);
    const auto digit = [](const char* c) { return static_cast<unsigned>(*c - '0'); };
    std::uint64_t mantissa = 0;
    // Eight digits at a time while there are as many, then one at a time.
    const auto take_digits = [&mantissa, &at, digit] {
        for (std::uint64_t eight = 0; parse_eight_digits(at, eight); at += 8)
            mantissa = mantissa * 100'000'000 + eight;
        for (; digit(at) < 10; ++at)
            mantissa = mantissa * 10 + digit(at);
    };
    const char* const whole_start = at;
    take_digits();
    std::ptrdiff_t digits = at - whole_start;
    std::int64_t exponent = 0;
    if (*at == '.') {
        const char* const fraction_start = ++at;
        take_digits();
        exponent = fraction_start - at;
        digits += at - fraction_start;
    }
    // A twentieth digit may have wrapped the mantissa around; the count says so.
    if (digits == 0 || digits > 19)
        return nullptr;
    // An exponent is part of the number where a digit follows the "e" and its
    // sign; one of more than four digits is left to the caller.
    if ((*at | 0x20) == 'e') {
        const char* e = at + 1;
        const bool negative_exponent = *e == '-';
        e += *e == '-' || *e == '+' ? 1 : 0;
        const char* const exponent_start = e;
        std::int64_t written = 0;
        for (; digit(e) < 10; ++e) {
            if (e - exponent_start == 4)
                return nullptr;
            written = written * 10 + digit(e);
        }
        if (e != exponent_start) {
            exponent += negative_exponent ? -written : written;
            at = e;
        }
    }
    constexpr std::int64_t exact_power = std::size(exact_powers_of_ten) - 1;
    if (compiler::double_arithmetic_in_double && mantissa <= std::uint64_t{1} << 53 && exponent >= -exact_power &&
        exponent <= exact_power) {
        const auto whole = static_cast<double>(mantissa);
        const double magnitude = exponent < 0 ? whole / exact_powers_of_ten[-exponent]
                                              : whole * exact_powers_of_ten[exponent];
        value = std::copysign(magnitude, negative ? -1.0 : 1.0);
        return at;
    }
    return nearest_double(mantissa, exponent, negative, value) ? at : nullptr;
}

}  // namespace numbers

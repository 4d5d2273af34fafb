// Decimals as text, read as strtod reads them: the short forms that most
// numbers take, in one pass and inline, so that every build compiles the read
// into its caller.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "numbers/fast_float_adapter.hpp"
#include "numbers/integer_text.hpp"
#include "numbers/powers_of_ten.hpp"
#include "os/compiler.hpp"

namespace numbers {

// The number at `first` of the form [+-]?[0-9]*(\.[0-9]*)?([eE][+-]?[0-9]+)?,
// with at least one digit, read in one pass as strtod reads it; eight bytes
// must be readable from each byte of it. Leading zeros are passed over, and
// the first 19 significant digits, which an unsigned 64-bit integer holds,
// make the mantissa. Where those digits are all the number has, make a whole
// number no larger than 2^53, and the power of ten is one that a double
// holds exactly, one IEEE multiplication or division gives the value
// (Clinger's fast path); otherwise nearest_double decides. Where non-zero
// digits follow the 19, the number lies between the mantissa and the
// mantissa plus one, and is read when both round to the same double. The
// text must end with a byte that is no digit; whether strtod takes more than
// this text, as in "0x1p3", is the caller's to decide. Returns the end of
// the text, or nullptr where the number is not of this kind or its value
// can't be settled so (an exponent of more than four digits, say). It may
// store a value even then.
ALWAYS_INLINE const char* parse_decimal(const char* first, double& value)
{
    const bool negative = *first == '-';
    const char* at = first + (negative || *first == '+' ? 1 : 0);
    const auto digit = [](const char* c) { return static_cast<unsigned>(*c - '0'); };
    std::uint64_t mantissa = 0;
    std::ptrdiff_t room = 19;  // for significant digits in the mantissa
    bool dropped_non_zero = false;
    // Takes digits into the mantissa while it has room, eight at a time while
    // there are as many, then one at a time; then passes over the digits
    // beyond its room. Returns how many it passed over.
    const auto take_digits = [&] {
        const char* const start = at;
        for (std::uint64_t eight = 0; room - (at - start) >= 8 && parse_eight_digits(at, eight); at += 8)
            mantissa = mantissa * 100'000'000 + eight;
        for (; at - start < room && digit(at) < 10; ++at)
            mantissa = mantissa * 10 + digit(at);
        room -= at - start;
        const char* const dropped = at;
        for (; digit(at) < 10; ++at)
            dropped_non_zero |= *at != '0';
        return at - dropped;
    };
    const char* const digits_start = at;
    while (*at == '0')
        ++at;
    std::int64_t exponent = take_digits();  // a whole digit passed over is a power of ten
    bool has_digits = at != digits_start;
    if (*at == '.') {
        const char* const fraction_start = ++at;
        if (mantissa == 0)  // zeros before the first significant digit
            while (*at == '0')
                ++at;
        const std::int64_t dropped = take_digits();
        exponent -= (at - fraction_start) - dropped;
        has_digits = has_digits || at != fraction_start;
    }
    if (!has_digits)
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
    if (dropped_non_zero) {
        double above = 0;
        const bool settled = nearest_double(mantissa, exponent, negative, value) &&
                             nearest_double(mantissa + 1, exponent, negative, above) && value == above;
        return settled ? at : nullptr;
    }
    constexpr std::int64_t exact_power = largest_exact_power_of_ten;
    if (compiler::double_arithmetic_in_double && mantissa <= std::uint64_t{1} << 53 && exponent >= -exact_power &&
        exponent <= exact_power) {
        const auto whole = static_cast<double>(mantissa);
        const double magnitude = exponent < 0 ? whole / powers_of_ten[-exponent] : whole * powers_of_ten[exponent];
        value = std::copysign(magnitude, negative ? -1.0 : 1.0);
        return at;
    }
    return nearest_double(mantissa, exponent, negative, value) ? at : nullptr;
}

}  // namespace numbers

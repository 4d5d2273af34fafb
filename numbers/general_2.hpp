// Doubles as text, written as printf writes "%.2g" and "%10.2g", with no
// call of the C library.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "numbers/integer_text.hpp"
#include "numbers/powers_of_ten.hpp"
#include "os/compiler.hpp"

namespace numbers {

// The widest field the writers pad: the padding is one store of this many
// spaces, which the text then partly covers.
constexpr std::size_t general_2_widest = 16;

// The room a writer may touch in a field of `width`, up to the widest: the
// padding, or where more, the field and two bytes past it, which the stores
// of a short text's digits may reach. The longest text, "-2.2e-308", and
// those two bytes fit in the padding.
constexpr std::size_t general_2_room(std::size_t width)
{
    return std::max(general_2_widest, width + 2);
}

// The rare forms, out of line (general_2.cpp): infinities and NaNs, and the
// digits d or d + 1 of a double whose scaled value lies at or close to the
// midpoint d + 0.5.
OUT_OF_LINE char* write_nonfinite(char* first, double value, std::size_t width);
OUT_OF_LINE int rounded_at_midpoint(double value, int digits, int exponent);

// Writes the padding of the widest field at `first`.
ALWAYS_INLINE void pad_field(char* first)
{
    constexpr char spaces[] = "                ";
    static_assert(sizeof spaces - 1 == general_2_widest);
    std::memcpy(first, spaces, general_2_widest);
}

// Where a text of `length` characters starts, right-aligned in a field of
// `width`.
ALWAYS_INLINE char* field_start(char* first, std::size_t width, std::size_t length)
{
    return first + (length < width ? width - length : 0);
}

// `magnitude` times 10^power, for power in [-308, 330]: one multiplication or
// division, by the double nearest to the power, two below the smallest
// normal doubles' powers.
ALWAYS_INLINE double scaled_by_power_of_ten(double magnitude, int power)
{
    if (power < 0)
        return magnitude / powers_of_ten[-power];
    if (power <= 308)
        return magnitude * powers_of_ten[power];
    return magnitude * powers_of_ten[largest_exact_power_of_ten] * powers_of_ten[power - largest_exact_power_of_ten];
}

// Two significant digits come from one multiplication or division by a power
// of ten, which brings the magnitude into [10, 100) (a second one when the
// estimate of the exponent was one too low): the digits are the whole part,
// rounded up when the fraction is above one half. Only where the fraction is
// one half, or by an inexact power within 1e-12 of it, is the double's exact
// value compared with the midpoint (numbers/midpoint.cpp), and a tie goes to
// the even digit, as the C libraries' printf rounds in the default rounding
// mode. Why that is exact: DESIGN.md, "The two digits of %.2g, exactly". The
// text is written at the end of its field, whose length is known before it
// is written. Inline, with the rare forms out of line, so that a listing's
// call costs no stack frame.
ALWAYS_INLINE char* write_general_2_scaled(char* first, double value, std::size_t width)
{
    // The field's padding, written whole and then partly covered by the text.
    pad_field(first);
    const auto padded = [first, width](std::size_t length) { return field_start(first, width, length); };

    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = bits >> 63 != 0;
    const auto biased_exponent = static_cast<int>(bits >> 52 & 0x7ff);
    const std::uint64_t fraction_bits = bits & ((std::uint64_t{1} << 52) - 1);
    // The magnitude lies in [2^leading_bit, 2^(leading_bit + 1)).
    int leading_bit = biased_exponent - 1023;
    if (biased_exponent == 0x7ff) [[unlikely]]
        return write_nonfinite(first, value, width);
    if (biased_exponent == 0) [[unlikely]]  // a subnormal (zeros are whole: write_general_2 writes them)
        leading_bit = static_cast<int>(std::bit_width(fraction_bits)) - 1075;

    // The decimal exponent of the leading digit: that of the power of two
    // below the magnitude, or one more. (315653 / 2^20 lies above log10(2) by
    // 1.6e-7, which moves its product with a double's binary exponent, -1074
    // to 1023, by less than 1.8e-4; and no product of log10(2) with one of
    // them but 0 lies within 4.5e-4 of a whole number, so the floor is the
    // same.)
    const double magnitude = std::fabs(value);
    int exponent = leading_bit * 315653 >> 20;
    double two_digits = scaled_by_power_of_ten(magnitude, 1 - exponent);
    if (two_digits >= 100)
        two_digits = scaled_by_power_of_ten(magnitude, 1 - ++exponent);

    auto digits = static_cast<int>(two_digits);
    const double fraction = two_digits - digits;
    const bool by_exact_power = std::abs(exponent - 1) <= largest_exact_power_of_ten;
    if (fraction == 0.5 || (!by_exact_power && std::fabs(fraction - 0.5) <= 1e-12)) [[unlikely]] {
        digits = rounded_at_midpoint(value, digits, exponent);
    } else {
        digits += fraction > 0.5 ? 1 : 0;
    }
    if (digits == 100) {
        digits = 10;
        ++exponent;
    }

    const std::size_t sign = negative ? 1 : 0;
    const char* const pair = &digit_pairs[2 * static_cast<std::size_t>(digits)];
    const std::size_t significant = pair[1] == '0' ? 1 : 2;
    if (exponent < -4 || exponent >= 2) {
        // Exponent form: "d.de+XX" or "d.de-XXX", without a fraction of zero.
        const unsigned exponent_magnitude = static_cast<unsigned>(std::abs(exponent));
        const std::size_t exponent_digits = exponent_magnitude >= 100 ? 3 : 2;
        char* at = padded(sign + 2 * significant - 1 + 2 + exponent_digits);
        *at = '-';
        at += sign;
        at[0] = pair[0];
        at[1] = '.';
        at[2] = pair[1];
        at += 2 * significant - 1;
        at[0] = 'e';
        at[1] = exponent < 0 ? '-' : '+';
        at[2] = static_cast<char>('0' + exponent_magnitude / 100);
        at += exponent_digits - 2;
        std::memcpy(at + 2, &digit_pairs[2 * (exponent_magnitude % 100)], 2);
        return at + 4;
    }
    if (exponent == 1) {
        char* at = padded(sign + 2);
        *at = '-';
        std::memcpy(at + sign, pair, 2);
        return at + sign + 2;
    }
    // Fixed form below 10: "d.d" or "0.000dd", without trailing zeros.
    const std::size_t zeros = exponent < 0 ? static_cast<std::size_t>(-exponent) : 0;  // "0." counts as one
    const std::size_t point = exponent < 0 || significant == 2 ? 1 : 0;
    char* at = padded(sign + zeros + point + significant);
    *at = '-';
    at += sign;
    if (exponent < 0) {
        std::memcpy(at, "0.000", 5);
        std::memcpy(at + zeros + 1, pair, 2);
        return at + zeros + 1 + significant;
    }
    at[0] = pair[0];
    at[1] = '.';
    at[2] = pair[1];
    return at + point + significant;
}

// "%*.2g" with `width` at most general_2_widest, exactly as the platform's
// printf writes it, for every double; 0 gives "%.2g". A whole number below
// 100 in magnitude, as small integers and zeros are typed, is its own one or
// two digits, with its sign ("-0" too): those are written here, inline, and
// everything else is scaled to its two digits (write_general_2_scaled).
ALWAYS_INLINE char* write_general_2(char* first, double value, std::size_t width = 0)
{
    // One branch decides, so that a listing that mixes small and large
    // values doesn't mispredict a second one: a value out of that range (or
    // a NaN) has its bits masked to those of 0 before it is converted, and 0
    // then differs from it. (A mask, not a choice: the compilers make a
    // choice a branch again.)
    // (memcpy, not std::bit_cast, which emscripten's libc++ lacks.)
    constexpr std::uint64_t magnitude_bits = ~(std::uint64_t{1} << 63);
    constexpr std::uint64_t bits_of_100 = 0x4059'0000'0000'0000;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint64_t in_range = (bits & magnitude_bits) < bits_of_100 ? 1 : 0;
    bits &= 0 - in_range;
    double in_range_or_zero = 0;
    std::memcpy(&in_range_or_zero, &bits, sizeof bits);
    const auto whole = static_cast<int>(in_range_or_zero);
    if (whole != value)
        return write_general_2_scaled(first, value, width);
    const std::size_t sign = std::signbit(value) ? 1 : 0;
    const auto magnitude = static_cast<std::size_t>(whole < 0 ? -whole : whole);
    const std::size_t digits = magnitude < 10 ? 1 : 2;
    const std::size_t length = sign + digits;
    pad_field(first);
    char* at = field_start(first, width, length);
    *at = '-';
    at += sign;
    // A one-digit number is the second digit of its pair: the first is '0'.
    std::memcpy(at, &digit_pairs[2 * magnitude + 2 - digits], 2);
    return at + digits;
}

}  // namespace numbers

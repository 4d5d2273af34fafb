#include "numbers/general_2.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "numbers/integer_text.hpp"
#include "numbers/midpoint.hpp"
#include "numbers/powers_of_ten.hpp"
#include "os/platform.hpp"

namespace numbers {

namespace {

// Where a text of `length` characters starts, right-aligned in a field of `width`.
char* field_start(char* first, std::size_t width, std::size_t length)
{
    return first + (length < width ? width - length : 0);
}

char* write_text(char* first, std::size_t width, std::string_view text)
{
    char* const at = field_start(first, width, text.size());
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// `magnitude` times 10^power, for power in [-308, 330]: one multiplication or
// division, by the double nearest to the power, two below the smallest
// normal doubles' powers.
double scaled(double magnitude, int power)
{
    if (power < 0)
        return magnitude / powers_of_ten[-power];
    if (power <= 308)
        return magnitude * powers_of_ten[power];
    return magnitude * powers_of_ten[largest_exact_power_of_ten] * powers_of_ten[power - largest_exact_power_of_ten];
}

}  // namespace

// Two significant digits come from one multiplication or division by a power
// of ten, which brings the magnitude into [10, 100) (a second one when the
// estimate of the exponent was one too low): the digits are the whole part,
// rounded up when the fraction is above one half.
//
// By an exact power of ten (up to 10^22) that operation is correctly rounded,
// and rounding is monotonic: since every whole number and every d + 0.5 below
// 100 is a double, the rounded result lies on the same side of each of them
// as the exact one, or on it. So its digits are those of the exact product
// unless its fraction is exactly one half. By any other power the result
// holds at most three roundings, each of at most half a unit in the last
// place (the power's own, the product's, and below 10^-308 a second
// product's): it is within 4e-14 of the exact product, and its digits are
// the exact product's unless its fraction lies within 1e-12 of one half.
//
// Only there is the exact value compared with the midpoint between the two
// candidates, in whole numbers: 128-bit ones up to 10^27, where the ties lie;
// beyond, where no double is a tie or comes close to one, by the power of
// ten to 128 bits, which decides unless the double lies within 2^-126 of the
// midpoint, and none lies within 2^-70. (Only doubles from 0.01 to 10^24
// can be ties: the midpoint (2d + 1) * 5^p * 2^(p - 1) is a double only
// where 5^p divides the mantissa, p <= 22, or 5^-p divides 2d + 1 < 200,
// p >= -3.)
// (numbers/midpoint.cpp). A tie goes to the even digit, as the C libraries'
// printf rounds in the default rounding mode. The text is written at the end of its field, whose length is
// known before it is written.
char* write_general_2_scaled(char* first, double value, std::size_t width)
{
    constexpr os::Nonfinite_notation notation = os::nonfinite_notation;
    // The field's padding, written whole and then partly covered by the text.
    std::memcpy(first, "                ", 16);
    const auto padded = [first, width](std::size_t length) { return field_start(first, width, length); };

    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = bits >> 63 != 0;
    const auto biased_exponent = static_cast<int>(bits >> 52 & 0x7ff);
    const std::uint64_t fraction_bits = bits & ((std::uint64_t{1} << 52) - 1);
    // The magnitude lies in [2^leading_bit, 2^(leading_bit + 1)).
    int leading_bit = biased_exponent - 1023;
    if (biased_exponent == 0x7ff) [[unlikely]] {
        if (fraction_bits == 0)
            return write_text(first, width, negative ? notation.negative_infinity : notation.infinity);
        return write_text(first, width, negative ? notation.negative_nan : notation.nan);
    }
    if (biased_exponent == 0) [[unlikely]] {
        if (fraction_bits == 0)
            return write_text(first, width, negative ? "-0" : "0");
        leading_bit = static_cast<int>(std::bit_width(fraction_bits)) - 1075;
    }

    // The decimal exponent of the leading digit: that of the power of two
    // below the magnitude, or one more. (315653 / 2^20 lies below log10(2) by
    // less than 10^-6, and for no binary exponent of a double does that change
    // the floor of their product.)
    const double magnitude = std::fabs(value);
    int exponent = leading_bit * 315653 >> 20;
    double two_digits = scaled(magnitude, 1 - exponent);
    if (two_digits >= 100)
        two_digits = scaled(magnitude, 1 - ++exponent);

    auto digits = static_cast<int>(two_digits);
    const double fraction = two_digits - digits;
    const bool by_exact_power = std::abs(exponent - 1) <= largest_exact_power_of_ten;
    if (fraction == 0.5 || (!by_exact_power && std::fabs(fraction - 0.5) <= 1e-12)) [[unlikely]] {
        // The double is mantissa * 2^binary_point exactly.
        const std::uint64_t mantissa = biased_exponent == 0 ? fraction_bits : fraction_bits | std::uint64_t{1} << 52;
        const int binary_point = (biased_exponent == 0 ? 1 : biased_exponent) - 1075;
        const int side = compare_with_midpoint(mantissa, binary_point, digits, exponent - 1);
        digits += side > 0 || (side == 0 && digits % 2 == 1) ? 1 : 0;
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

}  // namespace numbers

#include "numbers/general_2.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "numbers/integer_text.hpp"
#include "numbers/powers_of_ten.hpp"
#include "os/compiler.hpp"

namespace numbers {

namespace {

// Where a text of `length` characters starts, right-aligned in a field of `width`.
char* field_start(char* first, std::size_t width, std::size_t length)
{
    return first + (length < width ? width - length : 0);
}

// What write_general_2 leaves to the C library's own "%.2g", which the
// programs never change the locale of.
OUT_OF_LINE char* write_general_2_exactly(char* first, double value, std::size_t width)
{
    char text[32];
    const auto length = static_cast<std::size_t>(std::snprintf(text, sizeof text, "%.2g", value));
    char* const at = field_start(first, width, length);
    std::memcpy(at, text, length);
    return at + length;
}

}  // namespace

// Two significant digits come from one multiplication or division by an exact
// power of ten, which brings the magnitude into [10, 100) (a second one when
// the estimate of the exponent was one too low): the digits are the whole
// part, rounded up when the fraction is above one half. That operation is
// correctly rounded, and rounding is monotonic: since every whole number and
// every d + 0.5 below 100 is a double, the rounded result lies on the same
// side of each of them as the exact one, or on it. So its digits are those of
// the exact product unless its fraction is exactly one half. Only there, as
// for magnitudes beyond the powers of ten that a double holds exactly, and for
// zero, infinities and NaNs, does the C library's snprintf decide, exactly but several times
// slower. The text is written at the end of its field, whose length is known
// before it is written.
char* write_general_2(char* first, double value, std::size_t width)
{
    // The field's padding, written whole and then partly covered by the text.
    std::memcpy(first, "                ", 16);
    const auto padded = [first, width](std::size_t length) { return field_start(first, width, length); };
    const auto exactly = [&] { return write_general_2_exactly(first, value, width); };

    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-20 && magnitude < 1e21))  // also false for NaN
        return exactly();

    // The decimal exponent of the leading digit: that of the power of two
    // below the magnitude, or one more. (315653 / 2^20 lies below log10(2) by
    // less than 10^-6, and for no binary exponent of a double does that change
    // the floor of their product.) In the range above it lies in
    // [-21, 20], so the powers of ten used are those of the table.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binary_exponent = static_cast<int>(bits >> 52) - 1023;
    int exponent = binary_exponent * 315653 >> 20;
    const auto scaled = [magnitude](int power) {
        return power >= 0 ? magnitude * exact_powers_of_ten[power] : magnitude / exact_powers_of_ten[-power];
    };
    double two_digits = scaled(1 - exponent);
    if (two_digits >= 100)
        two_digits = scaled(1 - ++exponent);

    auto digits = static_cast<int>(two_digits);
    const double fraction = two_digits - digits;
    if (fraction == 0.5)
        return exactly();
    digits += fraction > 0.5 ? 1 : 0;
    if (digits == 100) {
        digits = 10;
        ++exponent;
    }

    const std::size_t sign = value < 0 ? 1 : 0;
    const char* const pair = &digit_pairs[2 * static_cast<std::size_t>(digits)];
    const std::size_t significant = pair[1] == '0' ? 1 : 2;
    if (exponent < -4 || exponent >= 2) {
        // Exponent form: "d.de+XX", without a fraction of zero.
        char* at = padded(sign + 2 * significant - 1 + 4);
        *at = '-';
        at += sign;
        at[0] = pair[0];
        at[1] = '.';
        at[2] = pair[1];
        at += 2 * significant - 1;
        at[0] = 'e';
        at[1] = exponent < 0 ? '-' : '+';
        std::memcpy(at + 2, &digit_pairs[2 * static_cast<std::size_t>(std::abs(exponent))], 2);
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

#include "number_text.hpp"

#include <array>
#include <bit>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace console {

// to_chars makes the digits of a 64-bit number two at a time, dividing by 100
// with a 128-bit product whose latency each step waits for; an address has
// fourteen digits or more. Below 10^8 the number is written by 32-bit
// arithmetic, above it as its leading part and then eight digits, which are
// independent of each other.
char* write_decimal(char* first, std::uint64_t value)
{
    constexpr std::uint64_t eight_digits = 100'000'000;
    if (value < eight_digits)
        return std::to_chars(first, first + uint64_longest, static_cast<std::uint32_t>(value)).ptr;
    char* const low_part = write_decimal(first, value / eight_digits);
    static constexpr auto pairs = [] {
        std::array<char, 200> digits{};
        for (int k = 0; k < 100; ++k) {
            digits[static_cast<std::size_t>(2 * k)] = static_cast<char>('0' + k / 10);
            digits[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
        }
        return digits;
    }();
    auto low = static_cast<std::uint32_t>(value % eight_digits);
    for (int k = 6; k >= 0; k -= 2, low /= 100)
        std::memcpy(low_part + k, &pairs[2 * (low % 100)], 2);
    return low_part + 8;
}

char* write_pointer(char* first, const void* pointer)
{
    if (pointer == nullptr) {
        std::memcpy(first, "(nil)", 5);
        return first + 5;
    }
    std::memcpy(first, "0x", 2);
    return std::to_chars(first + 2, first + pointer_longest, reinterpret_cast<std::uintptr_t>(pointer), 16).ptr;
}

// Two significant digits come from one multiplication or division by an exact
// power of ten, which brings the number into [10, 100) with a relative error
// of at most 2^-53, so an absolute error below 2e-14: the digits are the whole
// part, rounded up when the fraction is above one half. Only a fraction within
// that error of one half could be rounded the wrong way. The guard below is
// kept far wider, at 1e-9, since it costs next to nothing: values typed as
// short decimals, such as 9.95 or 0.125, lie within 1e-15 of a midpoint and
// take the exact path whatever the margin, and others rarely come that close.
// There, as for magnitudes beyond the powers of ten that a double holds
// exactly, and for zero, infinities and NaNs, to_chars decides, exactly but
// several times slower.
char* write_general_2(char* first, double value)
{
    static constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const auto exactly = [first, value] {
        return std::to_chars(first, first + general_2_longest, value, std::chars_format::general, 2).ptr;
    };

    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-20 && magnitude < 1e21))  // also false for NaN
        return exactly();

    // The decimal exponent of the leading digit: that of the power of two
    // below the magnitude, or one more. In the range above it lies in
    // [-21, 20], so the powers of ten used are those of the table.
    const int binary_exponent = static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
    int exponent = static_cast<int>(std::floor(binary_exponent * 0.30102999566398120));
    const auto scaled = [magnitude](int power) {
        return power >= 0 ? magnitude * powers_of_ten[power] : magnitude / powers_of_ten[-power];
    };
    double two_digits = scaled(1 - exponent);
    if (two_digits >= 100)
        two_digits = scaled(1 - ++exponent);

    auto digits = static_cast<int>(two_digits);
    const double fraction = two_digits - digits;
    if (std::fabs(fraction - 0.5) < 1e-9)
        return exactly();
    if (fraction > 0.5 && ++digits == 100) {
        digits = 10;
        ++exponent;
    }

    char* at = first;
    if (value < 0)
        *at++ = '-';
    const char leading = static_cast<char>('0' + digits / 10);
    const char second = static_cast<char>('0' + digits % 10);
    if (exponent < -4 || exponent >= 2) {
        // Exponent form: "d.de+XX", without a fraction of zero.
        *at++ = leading;
        if (second != '0') {
            *at++ = '.';
            *at++ = second;
        }
        *at++ = 'e';
        *at++ = exponent < 0 ? '-' : '+';
        const int decimal_exponent = std::abs(exponent);
        *at++ = static_cast<char>('0' + decimal_exponent / 10);
        *at++ = static_cast<char>('0' + decimal_exponent % 10);
    } else if (exponent == 1) {
        *at++ = leading;
        *at++ = second;
    } else {
        // Fixed form below 10: "d.d" or "0.000dd", without trailing zeros.
        if (exponent < 0) {
            *at++ = '0';
            *at++ = '.';
            for (int zeros = -exponent - 1; zeros > 0; --zeros)
                *at++ = '0';
        }
        *at++ = leading;
        if (second != '0') {
            if (exponent == 0)
                *at++ = '.';
            *at++ = second;
        }
    }
    return at;
}

void Long_number::add_digit(char digit, bool before_point)
{
    if (count_ == 0 && digit == '0') {
        point_ -= before_point ? 0 : 1;
        return;
    }
    if (count_ < kept_digits)
        digits_[count_++] = digit;
    else
        more_ = more_ || digit != '0';
    point_ += before_point ? 1 : 0;
}

void Long_number::add_exponent_digit(char digit)
{
    written_exponent_ = std::min<std::int64_t>(written_exponent_ * 10 + (digit - '0'), 1'000'000'000'000'000);
}

double Long_number::value(bool negative, bool negative_exponent) const
{
    const std::int64_t exponent =
        (hexadecimal_ ? 4 * point_ : point_) + (negative_exponent ? -written_exponent_ : written_exponent_);
    char text[kept_digits + 64];
    std::snprintf(text, sizeof text, "%s0%s.%.*s%s%c%lld", negative ? "-" : "", hexadecimal_ ? "x0" : "",
                  static_cast<int>(count_), digits_, more_ ? "1" : "", hexadecimal_ ? 'p' : 'e',
                  static_cast<long long>(exponent));
    return std::strtod(text, nullptr);
}

}  // namespace console

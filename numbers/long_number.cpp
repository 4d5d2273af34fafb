/*
 * Digits must arrive in reading order; the text is built only when the value is asked for, and
 * strtod rounds it.
 */
#include "numbers/long_number.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace numbers {

void Long_number::add_digit(char digit, bool before_point)
{
    // Leading zeros take no room: 0.05 keeps just 5 with point_ at -1, giving 0.5e-1.
    if (count_ == 0 && digit == '0') {
        point_ -= before_point ? 0 : 1;
        return;
    }
    if (count_ < kept_digits)
        digits_[count_++] = digit;
    else
        more_ = more_ || digit != '0';
    // Digits before the point count here even when they are no longer kept.
    point_ += before_point ? 1 : 0;
}

void Long_number::add_exponent_digit(char digit)
{
    written_exponent_ = std::min<std::int64_t>(written_exponent_ * 10 + (digit - '0'), 1'000'000'000'000'000);
}

double Long_number::value(bool negative, bool negative_exponent) const
{
    // A hexadecimal digit spans four binary places, and p counts powers of two.
    const std::int64_t exponent =
        (hexadecimal_ ? 4 * point_ : point_) + (negative_exponent ? -written_exponent_ : written_exponent_);
    char text[kept_digits + 64];
    std::snprintf(text, sizeof text, "%s0%s.%.*s%s%c%lld", negative ? "-" : "", hexadecimal_ ? "x0" : "",
                  static_cast<int>(count_), digits_, more_ ? "1" : "", hexadecimal_ ? 'p' : 'e',
                  static_cast<long long>(exponent));
    return std::strtod(text, nullptr);
}

}  // namespace numbers

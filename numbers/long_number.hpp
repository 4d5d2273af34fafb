// Decimals and hexadecimals of any length, read as strtod reads them, in
// bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace numbers {

// The value that strtod gives a decimal or hexadecimal number, from its digits
// and its exponent as they arrive, in bounded memory however long the text:
// what is kept is the first significant digits, a digit 1 in place of any
// non-zero digits after them, and the exponent. Enough digits are kept that
// every double, and every midpoint between two doubles, has all its
// significant digits among them, so strtod rounds the short text as it would
// round the whole.
class Long_number {
public:
    explicit Long_number(bool hexadecimal) : hexadecimal_(hexadecimal) {}

    // A digit of the mantissa, before or after its point.
    void add_digit(char digit, bool before_point);
    // A digit of the exponent written after the mantissa.
    void add_exponent_digit(char digit);
    // What strtod makes of the number, with the signs of the mantissa and the exponent.
    double value(bool negative, bool negative_exponent) const;

private:
    static constexpr std::size_t kept_digits = 800;  // 767 would do for decimals, 15 for hexadecimals

    bool hexadecimal_;
    char digits_[kept_digits];
    std::size_t count_ = 0;
    bool more_ = false;  // a non-zero digit follows those kept
    // The mantissa is 0.digits_, times 10 or 16 to this power.
    std::int64_t point_ = 0;
    // Kept up to 10^15, which no count of digits in an input can offset:
    // beyond it the number is infinite or zero anyway.
    std::int64_t written_exponent_ = 0;
};

}  // namespace numbers

#include "numbers/midpoint.hpp"

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>

#include "numbers/integer_text.hpp"
#include "os/compiler.hpp"

namespace numbers {

namespace {

using compiler::multiply_128;
using compiler::Unsigned_128;

// `value` shifted left by `shift` < 128 bits, which must not overflow.
Unsigned_128 shifted_left(Unsigned_128 value, int shift)
{
    if (shift >= 64)
        return {value.low << (shift - 64), 0};
    if (shift == 0)
        return value;
    return {value.high << shift | value.low >> (64 - shift), value.low << shift};
}

int bit_width(Unsigned_128 value)
{
    return value.high != 0 ? 64 + static_cast<int>(std::bit_width(value.high))
                           : static_cast<int>(std::bit_width(value.low));
}

int sign_of(std::strong_ordering order)
{
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The sign of a * 2^shift - b, for a and b below 2^120.
int compare_shifted(Unsigned_128 a, int shift, Unsigned_128 b)
{
    if (shift >= 0) {
        if (bit_width(a) + shift > 127)
            return 1;
        return sign_of(shifted_left(a, shift) <=> b);
    }
    if (bit_width(b) - shift > 127)
        return -1;
    return sign_of(a <=> shifted_left(b, -shift));
}

// 10^k as F * 2^g, for the k that write_general_2 scales by and a few more:
// F is the whole part of 10^k / 2^g, of 128 bits, below the exact value by
// less than one.
struct Power_of_ten_128 {
    std::uint64_t high;
    std::uint64_t low;
    int binary_exponent;
};
constexpr int first_power_128 = -310;
constexpr int last_power_128 = 330;

// Whole numbers of up to 1344 bits, the lowest limb first: enough for 10^330
// (1097 bits), and for 2^1343 / 10^310, which has 128 bits and more.
using Big = std::array<std::uint64_t, 21>;
constexpr int big_top_bit = 64 * 21 - 1;

constexpr void multiply_by_ten(Big& x)
{
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : x) {
        const std::uint64_t low = (limb & 0xffffffff) * 10 + carry;
        const std::uint64_t high = (limb >> 32) * 10 + (low >> 32);
        limb = high << 32 | (low & 0xffffffff);
        carry = high >> 32;
    }
}

// x becomes the whole part of x / 10, a half limb at a time.
constexpr void divide_by_ten(Big& x)
{
    std::uint64_t remainder = 0;
    for (std::size_t k = x.size(); k-- > 0;) {
        const std::uint64_t high = remainder << 32 | x[k] >> 32;
        remainder = high % 10;
        const std::uint64_t low = remainder << 32 | (x[k] & 0xffffffff);
        remainder = low % 10;
        x[k] = (high / 10) << 32 | low / 10;
    }
}

// The 128 leading bits of x, not zero, as F * 2^(g + scale).
constexpr Power_of_ten_128 leading_128(const Big& x, int scale)
{
    std::size_t top = x.size() - 1;
    while (x[top] == 0)
        --top;
    const int g = static_cast<int>(64 * top) + 63 - std::countl_zero(x[top]) - 127;
    const auto limb = [&x](int k) {
        return k >= 0 && k < static_cast<int>(x.size()) ? x[static_cast<std::size_t>(k)] : std::uint64_t{0};
    };
    // Bits g to g + 127 of x; below bit 0 there are zeros.
    const auto bits_from = [&limb](int first) {
        const int word = first >= 0 ? first / 64 : -((-first + 63) / 64);
        const int bit = first - 64 * word;
        return bit == 0 ? limb(word) : limb(word) >> bit | limb(word + 1) << (64 - bit);
    };
    return {bits_from(g + 64), bits_from(g), g + scale};
}

// 10^k for k >= 0 from 10^k written out; for k < 0 from 2^1343 / 10^-k, whose
// whole part has the same leading bits as the exact quotient.
constexpr auto powers_of_ten_128 = [] {
    std::array<Power_of_ten_128, last_power_128 - first_power_128 + 1> powers{};
    Big x{1};
    for (int k = 0; k <= last_power_128; ++k, multiply_by_ten(x))
        powers[static_cast<std::size_t>(k - first_power_128)] = leading_128(x, 0);
    x = Big{};
    x.back() = std::uint64_t{1} << 63;
    for (int k = -1; k >= first_power_128; --k) {
        divide_by_ten(x);
        powers[static_cast<std::size_t>(k - first_power_128)] = leading_128(x, -big_top_bit);
    }
    return powers;
}();

// The sign of m * 2^q * 10^k - (2d + 1) / 2, by 10^k to 128 bits: m * F,
// of up to 181 bits, against the midpoint in the same unit, 2^(q + g). For
// every k beyond 27 it is the exact sign: DESIGN.md, "The two digits of
// %.2g, exactly".
int compare_with_far_midpoint(std::uint64_t m, int q, std::uint64_t odd, int k)
{
    const Power_of_ten_128& power = powers_of_ten_128[static_cast<std::size_t>(k - first_power_128)];
    const Unsigned_128 low_product = multiply_128(m, power.low);
    const Unsigned_128 high_product = multiply_128(m, power.high);
    std::uint64_t product[3] = {low_product.low, low_product.high + high_product.low, high_product.high};
    product[2] += product[1] < low_product.high ? 1 : 0;
    // The midpoint is (2d + 1) * 2^shift in that unit; with the product near
    // 10 to 100 times 2^(-q - g), the shift lies between 120 and 176.
    const int shift = -1 - q - power.binary_exponent;
    std::uint64_t midpoint[3] = {};
    midpoint[shift / 64] = odd << (shift % 64);
    if (shift % 64 != 0 && shift / 64 < 2)
        midpoint[shift / 64 + 1] = odd >> (64 - shift % 64);
    for (int limb = 2; limb >= 0; --limb)
        if (product[limb] != midpoint[limb])
            return product[limb] < midpoint[limb] ? -1 : 1;
    return 0;
}

}  // namespace

// The sign of m * 2^q - (2d + 1) / 2 * 10^p: on which side of the midpoint
// between the digits d and d + 1 at the place of 10^p the exact value of the
// double m * 2^q lies, or 0 on it. Both sides are brought to whole numbers:
// the midpoint is (2d + 1) * 5^p * 2^(p - 1).
int compare_with_midpoint(std::uint64_t m, int q, int d, int p)
{
    const std::uint64_t odd = 2 * static_cast<std::uint64_t>(d) + 1;
    const int shift = q - p + 1;
    // Where 5^|p| fits in 64 bits, so do both sides in 128.
    constexpr const auto& powers_of_5 = integer_powers<5, 28>;
    constexpr int fitting = static_cast<int>(powers_of_5.size()) - 1;
    if (p >= 0 && p <= fitting)
        return compare_shifted({0, m}, shift, multiply_128(odd, powers_of_5[static_cast<std::size_t>(p)]));
    if (p < 0 && p >= -fitting)
        return compare_shifted(multiply_128(m, powers_of_5[static_cast<std::size_t>(-p)]), shift, {0, odd});
    return compare_with_far_midpoint(m, q, odd, -p);
}

}  // namespace numbers

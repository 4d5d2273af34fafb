/*
 * Handles the doubles that the inline writers leave aside: infinities and NaNs, copied as the
 * platform spells them, and values too near a rounding midpoint for floating-point arithmetic to
 * decide, settled from their exact bits.
 */
#include "numbers/general_2.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "numbers/midpoint.hpp"
#include "os/platform.hpp"

namespace numbers {

char* write_nonfinite(char* first, double value, std::size_t width)
{
    constexpr os::Nonfinite_notation notation = os::nonfinite_notation;
    const bool negative = std::signbit(value);
    const std::string_view text = std::isinf(value) ? (negative ? notation.negative_infinity : notation.infinity)
                                                    : (negative ? notation.negative_nan : notation.nan);
    pad_field(first);
    char* const at = field_start(first, width, text.size());
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The double is mantissa * 2^binary_point exactly; a tie goes to the even digit.
int rounded_at_midpoint(double value, int digits, int exponent)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto biased_exponent = static_cast<int>(bits >> 52 & 0x7ff);
    const std::uint64_t fraction_bits = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t mantissa = biased_exponent == 0 ? fraction_bits : fraction_bits | std::uint64_t{1} << 52;
    // 1075 is the bias of 1023 plus the 52 fraction bits. Subnormals share the scale of biased
    // exponent 1 but lack the implicit bit.
    const int binary_point = (biased_exponent == 0 ? 1 : biased_exponent) - 1075;
    const int side = compare_with_midpoint(mantissa, binary_point, digits, exponent - 1);
    // 12.5 ties and stays 12, while 13.5 becomes 14. From 99 the result can be 100, which the
    // caller carries into the exponent.
    return digits + (side > 0 || (side == 0 && digits % 2 == 1) ? 1 : 0);
}

}  // namespace numbers

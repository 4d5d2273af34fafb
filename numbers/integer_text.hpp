// Integers as text: written as printf writes "%d" and "%u", into a caller's
// buffer, and read as strtol reads them, eight digits at a time. Each writer
// touches no more room than the longest text of its type, and returns the end
// of what it wrote; what it touches past that end is for the next text to
// cover.
//
// What runs once per number in bulk input or output is inline here, so that
// every build, with or without link-time optimisation, compiles it into its
// caller.
#pragma once

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "os/compiler.hpp"

namespace numbers {

// "18446744073709551615"
constexpr std::size_t uint64_longest = 20;
// "00" "01" ... "99": the digits of a number are written two at a time.
inline constexpr auto digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (int k = 0; k < 100; ++k) {
        pairs[static_cast<std::size_t>(2 * k)] = static_cast<char>('0' + k / 10);
        pairs[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
    }
    return pairs;
}();

// base^0 to base^(count - 1), as 64-bit integers.
template <std::uint64_t base, std::size_t count>
inline constexpr auto integer_powers = [] {
    std::array<std::uint64_t, count> powers{};
    powers[0] = 1;
    for (std::size_t k = 1; k < count; ++k)
        powers[k] = powers[k - 1] * base;
    return powers;
}();

// How many decimal digits `value` has.
ALWAYS_INLINE int decimal_length(std::uint64_t value)
{
    constexpr const auto& powers = integer_powers<10, 20>;
    // 1233 / 4096 is just below log10(2): from the bit length this is the
    // digit count or one less, which the comparison settles.
    value |= 1;  // 0 has a digit, as 1 has; no power of ten is odd but 1
    const auto shorter = static_cast<std::size_t>(std::bit_width(value)) * 1233 >> 12;
    return static_cast<int>(shorter) + (value >= powers[shorter] ? 1 : 0);
}

// The eight decimal digits of `value` < 10^8, leading zeros included, as eight
// characters in one integer, the first digit in its lowest byte. Each step
// divides all the parts of the number at once, by a multiplication and a shift
// that are exact for the parts' ranges: into two halves of four digits, then
// four quarters of two, then eight single digits.
ALWAYS_INLINE std::uint64_t eight_digits(std::uint32_t value)
{
    const std::uint64_t fours = value / 10000 | std::uint64_t{value % 10000} << 32;
    const std::uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007f'0000007f;
    const std::uint64_t twos = hundreds | (fours - hundreds * 100) << 16;
    const std::uint64_t tens = (twos * 103 >> 10) & 0x000f000f'000f000f;
    const std::uint64_t digits = tens | (twos - tens * 10) << 8;
    return digits + 0x30303030'30303030;
}

// The eight bytes of `value` in the opposite order, for big-endian machines.
constexpr std::uint64_t byte_reversed(std::uint64_t value)
{
    value = (value & 0x00ff00ff'00ff00ff) << 8 | (value >> 8 & 0x00ff00ff'00ff00ff);
    value = (value & 0x0000ffff'0000ffff) << 16 | (value >> 16 & 0x0000ffff'0000ffff);
    return value << 32 | value >> 32;
}

// Stores the eight characters of `text` at `first`, its lowest byte first.
ALWAYS_INLINE void store_eight(char* first, std::uint64_t text)
{
    if constexpr (std::endian::native == std::endian::big)
        text = byte_reversed(text);
    std::memcpy(first, &text, sizeof text);
}

// "%u". The digits are made eight at a time; a shorter number is the end of
// its eight digits, whose leading zeros a shift drops, and is stored as all
// eight bytes.
ALWAYS_INLINE char* write_decimal(char* first, std::uint32_t value)
{
    constexpr std::uint32_t ten_to_8 = 100'000'000;
    if (value < ten_to_8) {
        const int length = decimal_length(value);
        store_eight(first, eight_digits(value) >> (8 * (8 - length)));
        return first + length;
    }
    // Nine or ten digits: the leading one or two come from the table, whose
    // pair for a number below 10 begins with a '0' to skip.
    const std::uint32_t leading = value / ten_to_8;
    const std::size_t skip = leading < 10 ? 1 : 0;
    std::memcpy(first, &digit_pairs[2 * leading + skip], 2);
    char* const rest = first + 2 - skip;
    store_eight(rest, eight_digits(value % ten_to_8));
    return rest + 8;
}

// The sign of `value`, then its magnitude as `write_magnitude` writes it:
// "%d", where that writes "%u".
template <typename Write_magnitude>
ALWAYS_INLINE char* write_signed(char* first, int value, Write_magnitude write_magnitude)
{
    *first = '-';
    const auto bits = static_cast<std::uint32_t>(value);
    return write_magnitude(first + (value < 0 ? 1 : 0), value < 0 ? 0U - bits : bits);
}

// "%lu": the leading part, then eight digits at a time.
inline char* write_decimal(char* first, std::uint64_t value)
{
    constexpr std::uint64_t ten_to_8 = 100'000'000;
    if (value <= UINT32_MAX)
        return write_decimal(first, static_cast<std::uint32_t>(value));
    char* const rest = write_decimal(first, value / ten_to_8);
    store_eight(rest, eight_digits(static_cast<std::uint32_t>(value % ten_to_8)));
    return rest + 8;
}

// "%u" or "%lu" of any other unsigned type, by its width: unsigned long, say,
// has 32 bits on some platforms and 64 on others.
template <std::unsigned_integral Unsigned>
ALWAYS_INLINE char* write_decimal(char* first, Unsigned value)
{
    static_assert(sizeof(Unsigned) <= sizeof(std::uint64_t));
    using Same_width = std::conditional_t<sizeof(Unsigned) <= sizeof(std::uint32_t), std::uint32_t, std::uint64_t>;
    return write_decimal(first, static_cast<Same_width>(value));
}

// Whether the eight characters at `first` are all digits, and if so their
// value: the digits in the bytes of one integer are paired, the pairs paired
// and those paired again, each step one multiplication for all its parts.
ALWAYS_INLINE bool parse_eight_digits(const char* first, std::uint64_t& value)
{
    std::uint64_t text;
    std::memcpy(&text, first, sizeof text);
    if constexpr (std::endian::native == std::endian::big)
        text = byte_reversed(text);  // the first digit in the lowest byte
    // Every byte 0x30 to 0x39: its high half 3, and 6 more than it still so.
    constexpr std::uint64_t high_halves = 0xf0f0f0f0'f0f0f0f0;
    constexpr std::uint64_t threes = 0x30303030'30303030;
    if ((text & high_halves) != threes || ((text + 0x06060606'06060606) & high_halves) != threes)
        return false;
    const std::uint64_t digits = text - threes;
    const std::uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00ff00ff'00ff00ff;
    const std::uint64_t fours = (pairs * 100 + (pairs >> 16)) & 0x0000ffff'0000ffff;
    value = (fours * 10000 + (fours >> 32)) & 0xffffffff;
    return true;
}

// The integer at `first` of the form [+-]?[0-9]+, when it has at most ten
// digits and lies in the range of int. The text must end with a byte that is
// no digit, and eight bytes must be readable from each of its first two.
// Returns its end, or nullptr where the number is not of this kind. It may
// store a value even then.
ALWAYS_INLINE const char* parse_short_integer(const char* first, int& value)
{
    const bool negative = *first == '-';
    const char* const digits_start = first + (negative || *first == '+' ? 1 : 0);
    const char* at = digits_start;
    std::uint64_t magnitude = 0;
    if (parse_eight_digits(at, magnitude))
        at += 8;
    // Digits past the tenth may wrap the magnitude around; the count says so.
    for (unsigned digit; (digit = static_cast<unsigned>(*at - '0')) < 10; ++at)
        magnitude = magnitude * 10 + digit;
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    if (at == digits_start || at - digits_start > 10 || magnitude > limit)
        return nullptr;
    const auto low_bits = static_cast<std::uint32_t>(magnitude);
    value = static_cast<int>(negative ? 0U - low_bits : low_bits);
    return at;
}

}  // namespace numbers

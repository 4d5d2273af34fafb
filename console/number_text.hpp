// Numbers as text: written the way printf writes them, into a caller's
// buffer, and read the way strtod and strtol read them. Each writer may touch
// the room its `..._longest` constant names and returns the end of what it
// wrote; what it touches past that end is for the next text to cover.
//
// What runs once per number in bulk input or output is inline here, so that
// every build, with or without link-time optimisation, compiles it into its
// caller.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "inlining.hpp"

namespace console {

// "4294967295"
constexpr std::size_t uint32_longest = 10;
// "-2147483648"
constexpr std::size_t int_longest = 11;
// "18446744073709551615"
constexpr std::size_t uint64_longest = 20;
// With a width of w, general_2_longest + w: the field's padding is one store
// of 16 spaces, and the longest text, "-2.2e-308", has 9 characters.
constexpr std::size_t general_2_longest = 16;

// "00" "01" ... "99": the digits of a number are written two at a time.
inline constexpr auto digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (int k = 0; k < 100; ++k) {
        pairs[static_cast<std::size_t>(2 * k)] = static_cast<char>('0' + k / 10);
        pairs[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
    }
    return pairs;
}();

inline constexpr char hexadecimal_digits[] = "0123456789abcdef";

// How many decimal digits `value` has.
ALWAYS_INLINE int decimal_length(std::uint64_t value)
{
    static constexpr auto powers = [] {
        std::array<std::uint64_t, 20> ten_to{};
        ten_to[0] = 1;
        for (std::size_t k = 1; k < ten_to.size(); ++k)
            ten_to[k] = ten_to[k - 1] * 10;
        return ten_to;
    }();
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

// The sign of `value`, then its magnitude as `write_magnitude` writes it.
template <typename Write_magnitude>
ALWAYS_INLINE char* write_signed(char* first, int value, Write_magnitude write_magnitude)
{
    *first = '-';
    const auto bits = static_cast<std::uint32_t>(value);
    return write_magnitude(first + (value < 0 ? 1 : 0), value < 0 ? 0U - bits : bits);
}

// "%d"
ALWAYS_INLINE char* write_decimal(char* first, int value)
{
    return write_signed(first, value, [](char* at, std::uint32_t magnitude) { return write_decimal(at, magnitude); });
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

// "%lx": lower-case hexadecimal digits, as many as the value needs and at
// least `fewest`.
ALWAYS_INLINE char* write_hexadecimal(char* first, std::uint64_t value, int fewest = 1, const char* digits = hexadecimal_digits)
{
    const int length = std::max(fewest, static_cast<int>(std::bit_width(value) + 3) / 4);
    for (int k = length - 1; k >= 0; --k, value >>= 4)
        first[k] = digits[value & 15];
    return first + length;
}

// "%p" as the platform's printf writes it, chosen here at compile time: a
// prefix, the digits, and the text of the null pointer.
struct Pointer_notation {
    std::string_view prefix;
    int fewest_digits;  // leading zeros pad the digits to this count
    const char* digits;
    std::string_view null;
};

#ifdef _WIN32
// mingw-w64's printf: every digit of the pointer's width, with no prefix, the
// null pointer included; Microsoft's own C runtime writes the same in upper
// case ("0123456789ABCDEF").
inline constexpr Pointer_notation pointer_notation{"", 2 * sizeof(void*), hexadecimal_digits,
                                                   "0000000000000000"};
#elif defined(__EMSCRIPTEN__)
// Emscripten's: "0x" and the digits the value needs, as glibc writes them, but
// "0" for the null pointer.
inline constexpr Pointer_notation pointer_notation{"0x", 1, hexadecimal_digits, "0"};
#else
// glibc's: "0x" and the digits the value needs, "(nil)" for the null pointer.
inline constexpr Pointer_notation pointer_notation{"0x", 1, hexadecimal_digits, "(nil)"};
#endif

// The prefix and sixteen digits, or the null pointer's text
constexpr std::size_t pointer_longest = std::max(pointer_notation.null.size(), pointer_notation.prefix.size() + 16);

// The digits of the pointer whose value is `value`, in the platform's notation.
ALWAYS_INLINE char* write_pointer_digits(char* first, std::uint64_t value)
{
    return write_hexadecimal(first, value, pointer_notation.fewest_digits, pointer_notation.digits);
}

// "%p", its digits written by `write_digits(first, value)`: write_pointer_digits,
// or one that reuses the text of the last address (output.hpp).
template <typename Write_digits>
ALWAYS_INLINE char* write_pointer(char* first, const void* pointer, Write_digits write_digits)
{
    constexpr std::string_view null = pointer_notation.null;
    constexpr std::string_view prefix = pointer_notation.prefix;
    if (pointer == nullptr) {
        std::memcpy(first, null.data(), null.size());
        return first + null.size();
    }
    std::memcpy(first, prefix.data(), prefix.size());
    return write_digits(first + prefix.size(), reinterpret_cast<std::uintptr_t>(pointer));
}

inline char* write_pointer(char* first, const void* pointer)
{
    return write_pointer(first, pointer, write_pointer_digits);
}

// "%*.2g" with `width` at most 16; 0 gives "%.2g".
char* write_general_2(char* first, double value, std::size_t width = 0);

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

// The powers of ten that a double holds exactly.
inline constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Whether the compiler rounds double arithmetic to double. x87 code, as a
// 32-bit x86 build without SSE2 makes, divides in extended precision, and the
// second rounding, to double, can miss the correctly rounded value.
inline constexpr bool double_arithmetic_in_double = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

// The double nearest to `mantissa` times ten to `exponent`, with the sign
// that `negative` gives it, by Eisel and Lemire's method: false in the rare
// case where that can't decide between two doubles (number_text.cpp).
bool nearest_double(std::uint64_t mantissa, std::int64_t exponent, bool negative, double& value);

// The number at `first` of the form [+-]?[0-9]*(\.[0-9]*)?([eE][+-]?[0-9]+)?,
// with at least one digit and at most 19 (which an unsigned 64-bit integer
// holds), read in one pass as strtod reads it; eight bytes must be readable
// from each byte of it. Where the digits make a whole
// number no larger than 2^53 and the power of ten is one that a double holds
// exactly, one IEEE multiplication or division gives the value (Clinger's
// fast path); otherwise nearest_double decides. The text must end with a
// byte that is no digit; whether strtod takes more than this text, as in
// "0x1p3", is the caller's to decide. Returns the end of the text, or nullptr
// where the number is not of this kind. It may store a value even then.
ALWAYS_INLINE const char* parse_decimal(const char* first, double& value)
{
    const bool negative = *first == '-';
    const char* at = first + (negative || *first == '+' ? 1 : 0);
    const auto digit = [](const char* c) { return static_cast<unsigned>(*c - '0'); };
    std::uint64_t mantissa = 0;
    // Eight digits at a time while there are as many, then one at a time.
    const auto take_digits = [&mantissa, &at, digit] {
        for (std::uint64_t eight = 0; parse_eight_digits(at, eight); at += 8)
            mantissa = mantissa * 100'000'000 + eight;
        for (; digit(at) < 10; ++at)
            mantissa = mantissa * 10 + digit(at);
    };
    const char* const whole_start = at;
    take_digits();
    std::ptrdiff_t digits = at - whole_start;
    std::int64_t exponent = 0;
    if (*at == '.') {
        const char* const fraction_start = ++at;
        take_digits();
        exponent = fraction_start - at;
        digits += at - fraction_start;
    }
    // A twentieth digit may have wrapped the mantissa around; the count says so.
    if (digits == 0 || digits > 19)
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
    constexpr std::int64_t exact_power = std::size(exact_powers_of_ten) - 1;
    if (double_arithmetic_in_double && mantissa <= std::uint64_t{1} << 53 && exponent >= -exact_power &&
        exponent <= exact_power) {
        const auto whole = static_cast<double>(mantissa);
        const double magnitude = exponent < 0 ? whole / exact_powers_of_ten[-exponent]
                                              : whole * exact_powers_of_ten[exponent];
        value = std::copysign(magnitude, negative ? -1.0 : 1.0);
        return at;
    }
    return nearest_double(mantissa, exponent, negative, value) ? at : nullptr;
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

}  // namespace console

// Addresses as text, written as printf writes "%p" on the platform
// (os/platform.hpp says how), into a caller's buffer.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "os/compiler.hpp"
#include "os/platform.hpp"

namespace numbers {

// Hexadecimal digits, `digits` giving their case: as many as the value needs
// and at least `fewest`.
ALWAYS_INLINE char* write_hexadecimal(char* first, std::uint64_t value, int fewest, std::string_view digits)
{
    const int length = std::max(fewest, static_cast<int>(std::bit_width(value) + 3) / 4);
    for (int k = length - 1; k >= 0; --k, value >>= 4)
        first[k] = digits[value & 15];
    return first + length;
}

// Every digit of a 64-bit value: the most that write_pointer_digits writes,
// the platform's leading zeros included.
constexpr std::size_t pointer_digits_longest = 16;
static_assert(os::pointer_notation.fewest_digits <= static_cast<int>(pointer_digits_longest));

// The room that write_pointer may touch where its digits take at most
// pointer_digits_longest, as both writers of them do: the prefix and the
// digits, or the null pointer's text.
constexpr std::size_t pointer_longest =
    std::max(os::pointer_notation.null.size(), os::pointer_notation.prefix.size() + pointer_digits_longest);

// The digits of the pointer whose value is `value`, in the platform's notation.
ALWAYS_INLINE char* write_pointer_digits(char* first, std::uint64_t value)
{
    return write_hexadecimal(first, value, os::pointer_notation.fewest_digits, os::pointer_notation.digits);
}

// "%p", its digits written by `write_digits(first, value)`: write_pointer_digits,
// or one that reuses the text of the last address (streams/reused_text.hpp).
template <typename Write_digits>
ALWAYS_INLINE char* write_pointer(char* first, const void* pointer, Write_digits write_digits)
{
    constexpr std::string_view null = os::pointer_notation.null;
    constexpr std::string_view prefix = os::pointer_notation.prefix;
    if (pointer == nullptr) {
        std::memcpy(first, null.data(), null.size());
        return first + null.size();
    }
    std::memcpy(first, prefix.data(), prefix.size());
    return write_digits(first + prefix.size(), reinterpret_cast<std::uintptr_t>(pointer));
}

}  // namespace numbers

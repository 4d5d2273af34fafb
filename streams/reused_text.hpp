// Numbers written one after another at the same place of a line, as the
// listings write positions and addresses, where most of each text is the
// text of the number before it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numbers/integer_text.hpp"
#include "numbers/pointer_text.hpp"
#include "os/compiler.hpp"
#include "os/platform.hpp"

namespace streams {

// Decimal numbers, or the digits of addresses as "%p" writes them.
enum class Radix : unsigned { decimal = 10, hexadecimal = 16 };

// The text of a number written at one place of a line, which the next
// numbers there reuse while they differ from it only in their last two
// digits: positions (1, 2, 3, ...) do so 99 times in 100, the decimal
// addresses of the elements of an int array (4 apart) 24 times in 25, and
// their hexadecimal form 63 times in 64. Then only those two digits are
// written, over a copy of the text.
template <Radix radix>
class Reused_text {
    static constexpr auto base = static_cast<unsigned>(radix);

public:
    // The room that write() may touch.
    static constexpr std::size_t longest =
        radix == Radix::decimal ? numbers::uint64_longest : numbers::pointer_digits_longest;

    // Writes `value` in its radix and returns the end.
    template <typename Unsigned>
    ALWAYS_INLINE char* write(char* first, Unsigned value)
    {
        constexpr Unsigned pair_radix = base * base;
        const std::uint64_t high = value / pair_radix;
        if (high != high_)
            return write_afresh(first, value, high);
        std::memcpy(first, text_.data(), kept_length);
        char* const end = first + length_;
        const auto low = static_cast<std::size_t>(value - high * pair_radix);
        if constexpr (radix == Radix::decimal) {
            std::memcpy(end - 2, &numbers::digit_pairs[2 * low], 2);
        } else {
            end[-2] = os::pointer_notation.digits[low / 16];
            end[-1] = os::pointer_notation.digits[low % 16];
        }
        return end;
    }

private:
    // Texts are kept for numbers of three digits or more, whose last two
    // digits have digits before them, and of at most 16, which one copy moves.
    static constexpr std::size_t kept_length = 16;
    static_assert(kept_length <= longest, "a copy of the text must stay inside the room write() claims");

    // The text is made for the second number of its hundred, so that numbers
    // that have nothing in common cost no more than writing them.
    template <typename Unsigned>
    char* write_afresh(char* first, Unsigned value, std::uint64_t high)
    {
        const bool too_long = radix == Radix::decimal && high >= 100'000'000'000'000;
        if (high != last_high_ || high == 0 || too_long) {
            last_high_ = high;
            return write_digits(first, value);
        }
        high_ = high;
        length_ = static_cast<std::size_t>(write_digits(text_.data(), value) - text_.data());
        std::memcpy(first, text_.data(), kept_length);
        return first + length_;
    }

    template <typename Unsigned>
    static char* write_digits(char* first, Unsigned value)
    {
        if constexpr (radix == Radix::decimal) {
            // A number below 100, which small matrices' positions all are, is
            // its pair of digits, the first skipped if a '0'.
            if (value < 100) {
                const std::size_t skip = value < 10 ? 1 : 0;
                std::memcpy(first, &numbers::digit_pairs[2 * static_cast<std::size_t>(value) + skip], 2);
                return first + 2 - skip;
            }
            return numbers::write_decimal(first, value);
        } else {
            return numbers::write_pointer_digits(first, value);
        }
    }

    static constexpr std::uint64_t no_text = UINT64_MAX;  // no quotient of a 64-bit value by 100 or 256
    std::uint64_t high_ = no_text;                        // the value of the text but its last two digits
    std::uint64_t last_high_ = no_text;                   // the same of the last number written
    std::size_t length_ = 0;
    std::array<char, longest> text_{};
};

}  // namespace streams

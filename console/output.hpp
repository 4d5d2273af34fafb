// Buffered output to a file descriptor, and the standard output that both
// programs print to. Output is written out only when the buffer is full, when
// the input tied to it reads (see Input's constructor), and at the end of the
// run, so bulk input is answered without a write per prompt.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include "finish.hpp"
#include "number_text.hpp"
#include "os.hpp"

namespace console {

// A double as printf writes it with "%10.2g".
struct General_10_2 {
    double value;
};

// An address as printf writes it with "%p".
struct Address {
    const void* pointer;
};

// The text of a number written at one place of a line, which the next
// numbers there reuse while they differ from it only in their last two
// digits: positions (1, 2, 3, ...) do so 99 times in 100, the decimal
// addresses of the elements of an int array (4 apart) 24 times in 25, and
// their hexadecimal form 63 times in 64. Then only those two digits are
// written, over a copy of the text.
template <unsigned radix>
class Recent_number {
    static_assert(radix == 10 || radix == 16);

public:
    // The room that write() may touch.
    static constexpr std::size_t longest = radix == 10 ? uint64_longest : 16;

    // Writes `value` in `radix` and returns the end.
    template <typename Unsigned>
    ALWAYS_INLINE char* write(char* first, Unsigned value)
    {
        constexpr Unsigned pair_radix = radix * radix;
        const std::uint64_t high = value / pair_radix;
        if (high != high_)
            return write_afresh(first, value, high);
        std::memcpy(first, text_.data(), kept_length);
        char* const end = first + length_;
        const auto low = static_cast<std::size_t>(value - high * pair_radix);
        if constexpr (radix == 10) {
            std::memcpy(end - 2, &digit_pairs[2 * low], 2);
        } else {
            end[-2] = pointer_notation.digits[low / 16];
            end[-1] = pointer_notation.digits[low % 16];
        }
        return end;
    }

private:
    // Texts are kept for numbers of three digits or more, whose last two
    // digits have digits before them, and of at most 16, which one copy moves.
    static constexpr std::size_t kept_length = 16;

    // The text is made for the second number of its hundred, so that numbers
    // that have nothing in common cost no more than writing them.
    template <typename Unsigned>
    char* write_afresh(char* first, Unsigned value, std::uint64_t high)
    {
        const bool too_long = radix == 10 && high >= 100'000'000'000'000;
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
        if constexpr (radix == 10)
            return write_decimal(first, value);
        else
            return write_pointer_digits(first, value);
    }

    static constexpr std::uint64_t no_text = UINT64_MAX;  // no quotient of a 64-bit value by 100 or 256
    std::uint64_t high_ = no_text;                        // the value of the text but its last two digits
    std::uint64_t last_high_ = no_text;                   // the same of the last number written
    std::size_t length_ = 0;
    std::array<char, longest> text_{};
};

// The room each part of a line may touch: a literal its text (the programs'
// literals hold no NUL), a number all that its writer may touch.
template <typename Part>
inline constexpr std::size_t longest_part = 0;  // no other kind of part is printed
template <std::size_t size>
inline constexpr std::size_t longest_part<char[size]> = size - 1;
template <>
inline constexpr std::size_t longest_part<char> = 1;
template <>
inline constexpr std::size_t longest_part<int> = 1 + Recent_number<10>::longest;
template <std::unsigned_integral Unsigned>
inline constexpr std::size_t longest_part<Unsigned> = Recent_number<10>::longest;
template <>
inline constexpr std::size_t longest_part<Address> = pointer_longest;
template <>
inline constexpr std::size_t longest_part<General_10_2> = general_2_longest + 10;

class Output {
public:
    // `when_failed`, if given, is called when a write to `fd` fails, and
    // doesn't return.
    constexpr explicit Output(int fd, void (*when_failed)() = nullptr) : fd_(fd), when_failed_(when_failed) {}
    // What is still buffered is written out, whichever way the run ends.
    ~Output() { flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Writes the parts in turn: text literals, characters, ints, unsigned
    // integers of any width (an address as a number), Address and
    // General_10_2. The buffer's room is checked once, for the longest the
    // parts can be together. Inline, since a prompt or a listing line is made
    // of several short parts.
    template <typename... Parts>
    ALWAYS_INLINE void print(const Parts&... parts)
    {
        static_assert(((longest_part<Parts> > 0) && ...), "a part of a kind that print does not write");
        static_assert(sizeof...(Parts) <= std::tuple_size_v<decltype(recent_)>);
        constexpr std::size_t longest = (longest_part<Parts> + ...);
        static_assert(longest <= std::tuple_size_v<decltype(buffer_)>);
        if (buffer_.size() - used_ < longest)
            flush();
        char* const end = write_parts(buffer_.data() + used_, std::index_sequence_for<Parts...>{}, parts...);
        used_ = static_cast<std::size_t>(end - buffer_.data());
    }

    // Writes out what is buffered. Once the descriptor has failed, what
    // follows is dropped.
    void flush();
    bool failed() const { return failed_; }

private:
    // The numbers last written at one place of a line: a decimal one and a
    // hexadecimal one, since a place holds the same kind in every line of a
    // listing.
    struct Recent {
        Recent_number<10> decimal;
        Recent_number<16> hexadecimal;
    };

    // Writes the parts at `at`, each with the numbers last written at its
    // place, and returns their end.
    template <std::size_t... place, typename... Parts>
    ALWAYS_INLINE char* write_parts(char* at, std::index_sequence<place...>, const Parts&... parts)
    {
        ((at = write(at, parts, recent_[place])), ...);
        return at;
    }

    // Each writes its part into room that print has made, and returns its end.
    template <std::size_t size>
    ALWAYS_INLINE static char* write(char* at, const char (&text)[size], Recent&)
    {
        // A fixed length, which the compiler copies in a few moves.
        std::memcpy(at, text, size - 1);
        return at + size - 1;
    }
    ALWAYS_INLINE static char* write(char* at, char c, Recent&)
    {
        *at = c;
        return at + 1;
    }
    // The magnitude of an int is the number kept.
    ALWAYS_INLINE static char* write(char* at, int value, Recent& recent)
    {
        return write_signed(at, value, [&recent](char* digits, std::uint32_t magnitude) {
            return recent.decimal.write(digits, magnitude);
        });
    }
    template <std::unsigned_integral Unsigned>
    ALWAYS_INLINE static char* write(char* at, Unsigned value, Recent& recent)
    {
        return recent.decimal.write(at, value);
    }
    ALWAYS_INLINE static char* write(char* at, Address address, Recent& recent)
    {
        return write_pointer(at, address.pointer, [&recent](char* digits, std::uintptr_t value) {
            return recent.hexadecimal.write(digits, value);
        });
    }
    static char* write(char* at, General_10_2 number, Recent&) { return write_general_2(at, number.value, 10); }

    int fd_;
    void (*when_failed_)();
    std::array<char, 1 << 16> buffer_{};
    std::size_t used_ = 0;
    bool failed_ = false;
    std::array<Recent, 8> recent_{};
};

// Once a write to it has failed, nothing the run does can reach the user: the
// run ends (finish.hpp). Defined in output.cpp, whose start-up alone arranges
// for its destructor, without a guard in every file that uses it.
extern Output standard_output;

// Writes each part in turn to standard output.
template <typename... Parts>
ALWAYS_INLINE void print(const Parts&... parts)
{
    standard_output.print(parts...);
}

}  // namespace console

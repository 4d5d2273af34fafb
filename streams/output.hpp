// Buffered output to a file descriptor, and the standard output that both
// programs print to. Output is written out only when the buffer is full, when
// the input tied to it reads (see Input's constructor), and when the run ends
// (finish.hpp), so bulk input is answered without a write per prompt.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include "numbers/general_2.hpp"
#include "numbers/integer_text.hpp"
#include "numbers/pointer_text.hpp"
#include "os/compiler.hpp"
#include "streams/reused_text.hpp"

namespace streams {

// A double as printf writes it with "%10.2g".
struct General_10_2 {
    static constexpr std::size_t width = 10;
    double value;
};

// An address as printf writes it with "%p".
struct Address {
    const void* pointer;
};

// The room each part of a line may touch: a literal its text (the programs'
// literals hold no NUL), a number the room that its writer claims (the
// `longest` of the Reused_text that writes it, or the room numbers/ gives
// its writer), after the sign that an int may have.
template <typename Part>
inline constexpr std::size_t longest_part = 0;  // no other kind of part is printed
template <std::size_t size>
inline constexpr std::size_t longest_part<char[size]> = size - 1;
template <>
inline constexpr std::size_t longest_part<char> = 1;
template <>
inline constexpr std::size_t longest_part<int> = 1 + Reused_text<Radix::decimal>::longest;
template <std::unsigned_integral Unsigned>
inline constexpr std::size_t longest_part<Unsigned> = Reused_text<Radix::decimal>::longest;
template <>
inline constexpr std::size_t longest_part<Address> = numbers::pointer_longest;
template <>
inline constexpr std::size_t longest_part<General_10_2> = numbers::general_2_room(General_10_2::width);

class Output {
public:
    // `when_failed`, if given, is called at the flush where a write to `fd`
    // fails, and at every flush after it (standard output's ends the run).
    // Nothing is written out when an Output ends: its owner flushes it.
    constexpr explicit Output(int fd, void (*when_failed)() = nullptr) : fd_(fd), when_failed_(when_failed) {}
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

private:
    // The numbers last written at one place of a line: a decimal one and a
    // hexadecimal one, since a place holds the same kind in every line of a
    // listing.
    struct Recent_texts {
        Reused_text<Radix::decimal> decimal;
        Reused_text<Radix::hexadecimal> hexadecimal;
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
    ALWAYS_INLINE static char* write(char* at, const char (&text)[size], Recent_texts&)
    {
        // A fixed length, which the compiler copies in a few moves.
        std::memcpy(at, text, size - 1);
        return at + size - 1;
    }
    ALWAYS_INLINE static char* write(char* at, char c, Recent_texts&)
    {
        *at = c;
        return at + 1;
    }
    // The magnitude of an int is the number kept.
    ALWAYS_INLINE static char* write(char* at, int value, Recent_texts& recent)
    {
        return numbers::write_signed(at, value, [&recent](char* digits, std::uint32_t magnitude) {
            return recent.decimal.write(digits, magnitude);
        });
    }
    template <std::unsigned_integral Unsigned>
    ALWAYS_INLINE static char* write(char* at, Unsigned value, Recent_texts& recent)
    {
        return recent.decimal.write(at, value);
    }
    ALWAYS_INLINE static char* write(char* at, Address address, Recent_texts& recent)
    {
        return numbers::write_pointer(at, address.pointer, [&recent](char* digits, std::uintptr_t value) {
            return recent.hexadecimal.write(digits, value);
        });
    }
    ALWAYS_INLINE static char* write(char* at, General_10_2 number, Recent_texts&)
    {
        static_assert(General_10_2::width <= numbers::general_2_widest, "a field wider than the writer pads");
        return numbers::write_general_2(at, number.value, General_10_2::width);
    }

    int fd_;
    void (*when_failed_)();
    std::array<char, 1 << 16> buffer_{};
    std::size_t used_ = 0;
    bool failed_ = false;
    std::array<Recent_texts, 8> recent_{};
};

// Once a write to it has failed, nothing the run does can reach the user: the
// run ends (finish.hpp). Defined in output.cpp.
extern Output standard_output;

// Writes each part in turn to standard output.
template <typename... Parts>
ALWAYS_INLINE void print(const Parts&... parts)
{
    standard_output.print(parts...);
}

}  // namespace streams

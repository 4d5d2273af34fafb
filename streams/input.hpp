// Numbers read from a file descriptor, as one stream of text: each read skips
// whitespace and takes the longest prefix that forms a number of the requested
// kind, leaving what follows for the next read.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numbers/decimal_text.hpp"
#include "numbers/integer_text.hpp"
#include "os/compiler.hpp"
#include "os/heap_view.hpp"
#include "streams/output.hpp"

namespace streams {

// What a read found at the head of the input.
enum class Read { number, not_a_number, end_of_input };

// A buffered reader of numbers from a file descriptor. Its buffer is part of
// it, so reading takes no memory from the heap and can't run out of it.
class Input {
public:
    // A read needs at most 15 bytes of the buffer beyond what it hides as it
    // scans, so a buffer of 16 holds what any read needs; a larger one only
    // saves calls of read(2).
    static constexpr std::size_t smallest_capacity = 16;
    static constexpr std::size_t largest_capacity = 1 << 16;

    // The reader flushes `tied` before each read(2), which may wait for the
    // user, so that a prompt always reaches the user before the program waits
    // for the answer. `capacity` is clamped to the bounds above. What was read
    // ahead stays read when an Input ends: its owner gives it back.
    constexpr explicit Input(int fd, Output* tied = nullptr, std::size_t capacity = largest_capacity)
        : fd_(fd), tied_(tied), capacity_(std::clamp(capacity, smallest_capacity, largest_capacity))
    {
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Either read stores the number, or 0 when there is none. A failed read
    // consumes only the whitespace before the text it could not read.

    // Reads an optionally signed decimal integer ("%d"). A number outside the
    // range of int is not read.
    ALWAYS_INLINE Read read(int& value) { return read_number<numbers::parse_short_integer>(value); }
    // Reads exactly the text that the platform's scanf("%lf") converts, which
    // is strtod's: decimal and hexadecimal forms, "inf", "infinity" and "nan",
    // with the group that may follow "nan" only where scanf takes it
    // (os/platform.hpp); beyond the range of double it reads as infinity,
    // below it as 0 or the nearest subnormal.
    ALWAYS_INLINE Read read(double& value) { return read_number<numbers::parse_decimal>(value); }

    // Discards the rest of the current line, its newline included.
    void skip_line();

    // How many bytes of the stream have been consumed so far.
    std::uint64_t consumed() const
    {
        return consumed_before_ + begin_ + (hidden_ > 0 && begin_ >= hidden_at_ ? hidden_ : 0);
    }

    // Moves the descriptor back to just after the last byte consumed, where
    // it can be moved, so that a program or a command that reads the same
    // input next gets what this one left. The reader reads nothing more.
    void give_back_unread();

    // Whether the input ended with a read error rather than at its end. The
    // reads go on as they do at the end of the input.
    bool failed() const { return failed_; }

private:
    // The buffer (input.cpp).

    // The byte `ahead` places past the head of the input, or -1 at its end.
    ALWAYS_INLINE int peek(std::size_t ahead)
    {
        return begin_ + ahead < end_ ? static_cast<unsigned char>(buffer_[begin_ + ahead])
                                     : peek_after_refill(ahead);
    }
    int peek_after_refill(std::size_t ahead);
    // The count of bytes consumed is settled only when the buffer moves or
    // hides more (settle_consumed), not by each read.
    ALWAYS_INLINE void consume(std::size_t count) { begin_ += count; }
    void settle_consumed();
    void hide(std::size_t from, std::size_t to);
    std::size_t scan_room() const;

    // The numbers in it. The common forms are read here, in place, by the
    // inline parsers of the numbers layer, so that a read costs its caller no
    // call; every other form is left to paths of their own, out of line
    // (input_numbers.cpp).
    static bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    // Returns whether any input follows the whitespace.
    ALWAYS_INLINE bool skip_whitespace()
    {
        for (;;) {
            // The NUL after the buffered input ends the scan there; a scan
            // that stops before it stops at a byte that is no space.
            const char* const head = buffer_.data() + begin_;
            const char* at = head;
            while (is_space(*at))
                ++at;
            consume(static_cast<std::size_t>(at - head));
            if (begin_ < end_)
                return true;
            if (peek_after_refill(0) == -1)
                return false;
        }
    }
    // Most numbers are short, followed by whitespace that is already in the
    // buffer, and read in one pass by the inline parser of their kind.
    template <auto parse_short, typename Number>
    ALWAYS_INLINE Read read_number(Number& value)
    {
        value = 0;
        if (!skip_whitespace())
            return Read::end_of_input;
        const char* const head = buffer_.data() + begin_;
        if (const char* end = parse_short(head, value); end != nullptr && is_space(*end)) {
            consume(static_cast<std::size_t>(end - head));
            return Read::number;
        }
        return read_other_forms(value);
    }
    OUT_OF_LINE Read read_other_forms(int& value);
    OUT_OF_LINE Read read_other_forms(double& value);
    std::size_t length_of_buffered_decimal(double& value);
    std::size_t skip_leading_zeros(std::size_t at);
    bool follows(std::size_t at, std::string_view lower_case_word);
    std::size_t nan_length(std::size_t at);
    Read scan_double(double& value);

    int fd_;
    Output* tied_;
    // Long runs of digits are consumed or hidden as they are scanned, so no
    // read needs more of the buffer than smallest_capacity. buffer_[end_] is
    // always a NUL, which ends the scan of a number or of whitespace there,
    // and at least seven more bytes follow it: the parsers read the buffer
    // without bounds checks, eight bytes at a time.
    static constexpr std::size_t padding = 8;
    std::size_t capacity_;
    std::array<char, largest_capacity + padding> buffer_{};
    std::size_t begin_ = 0;  // the unread input is buffer_[begin_, end_)
    std::size_t end_ = 0;
    bool at_end_ = false;
    bool failed_ = false;
    // Bytes consumed that begin_ doesn't count: those before buffer_[0], and
    // hidden runs already passed.
    std::uint64_t consumed_before_ = 0;
    std::uint64_t taken_ = 0;  // bytes that read(2) delivered
    // Bytes of the input taken out of the buffer just before buffer_[hidden_at_].
    std::size_t hidden_ = 0;
    std::size_t hidden_at_ = 0;
};

// Standard input, tied to standard output: defined in input.cpp, as
// standard_output is in output.cpp.
extern Input standard_input;

// Reads an int ("%d") or a double ("%lf") from standard input, as
// Input::read does. The web page's view of the heap is told of each element
// the programs read, and of each read that found no number
// (os/heap_view.hpp).
template <typename Number>
    requires std::same_as<Number, int> || std::same_as<Number, double>
ALWAYS_INLINE Read read(Number& value)
{
    os::filling(&value);
    const Read read = standard_input.read(value);
    os::filled(&value);
    if (read != Read::number)
        os::unread(&value, standard_input.consumed());
    return read;
}

// Discards the rest of standard input's current line, its newline included.
inline void skip_line()
{
    standard_input.skip_line();
}

}  // namespace streams

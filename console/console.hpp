// Console input and output shared by both programs.
//
// Standard input is one stream of text, read number by number: each read skips
// whitespace and takes the longest prefix that forms a number of the requested
// kind, leaving what follows for the next read. Standard output is buffered and
// flushed whenever the program is about to wait for input, so a prompt always
// reaches the user before the program waits for the answer, while bulk input
// that is already there is answered without a write per prompt.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace console {

// What a read found at the head of the input.
enum class Read { number, not_a_number, end_of_input };

// A buffered reader of numbers from a file descriptor.
class Input {
public:
    explicit Input(int fd, std::size_t buffer_size = 1 << 16);

    // Either read stores the number, or 0 when there is none. A failed read
    // consumes only the whitespace before the text it could not read.

    // Reads an optionally signed decimal integer ("%d"). A number outside the
    // range of int is not read.
    Read read(int& value);
    // Reads exactly the text that strtod converts ("%lf"): decimal and
    // hexadecimal forms, "inf", "infinity" and "nan"; beyond the range of double
    // it reads as infinity, below it as 0 or the nearest subnormal.
    Read read(double& value);

    // Discards the rest of the current line, its newline included.
    void skip_line();

    // How many bytes of the stream have been consumed so far.
    std::uint64_t consumed() const { return consumed_; }

private:
    // The byte `ahead` places past the head of the input, or -1 at its end.
    int peek(std::size_t ahead)
    {
        return begin_ + ahead < end_ ? static_cast<unsigned char>(buffer_[begin_ + ahead])
                                     : peek_after_refill(ahead);
    }
    int peek_after_refill(std::size_t ahead);
    void consume(std::size_t count);
    void skip_whitespace();
    template <typename Number>
    std::size_t parse_in_buffer(Number& value);
    std::size_t integer_length();
    std::size_t floating_length();

    int fd_;
    std::vector<char> buffer_;  // grows only to hold a token longer than itself
    std::size_t begin_ = 0;     // the unread input is buffer_[begin_, end_)
    std::size_t end_ = 0;
    bool at_end_ = false;
    std::uint64_t consumed_ = 0;
    // Where the last integer read failed, so that reads stuck at the same long
    // token fail at once instead of scanning it again.
    std::uint64_t integer_failed_at_ = UINT64_MAX;
};

// Reads from standard input.
Read read(int& value);
Read read(double& value);
void skip_line();

// A double as printf writes it with "%10.2g".
struct General_10_2 {
    double value;
};

// Writes `value` as printf's "%.2g" writes it, at most 24 characters, and
// returns the end of what it wrote.
char* format_general_2(char* first, double value);

// An address as printf writes it with "%p".
struct Address {
    const void* pointer;
};

// Standard output's buffer. Writing to it is inline, since a prompt or a
// listing line is made of several short parts.
class Output {
public:
    void put(std::string_view text)
    {
        if (text.size() > room())
            return put_long(text);
        std::memcpy(free_space(), text.data(), text.size());
        used_ += text.size();
    }

    void put(char c)
    {
        if (room() == 0)
            flush();
        buffer_[used_++] = c;
    }

    template <typename Integer>
    void put_integer(Integer value, int base = 10)
    {
        constexpr std::size_t longest = 24;
        if (room() < longest)
            flush();
        used_ = static_cast<std::size_t>(std::to_chars(free_space(), free_space() + longest, value, base).ptr -
                                         buffer_.data());
    }

    // Room for `count` bytes, which commit() then takes.
    char* reserve(std::size_t count)
    {
        if (room() < count)
            flush();
        return free_space();
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }

    // Writes out what is buffered. Once standard output has failed, what follows
    // is dropped: the run goes on to its end, which reports the failure.
    void flush();
    bool failed() const { return failed_; }

private:
    std::size_t room() const { return buffer_.size() - used_; }
    char* free_space() { return buffer_.data() + used_; }
    void put_long(std::string_view text);

    std::array<char, 1 << 16> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

inline Output standard_output;

inline void put(std::string_view text)
{
    standard_output.put(text);
}

inline void put(char c)
{
    standard_output.put(c);
}

inline void put(int value)
{
    standard_output.put_integer(value);
}

// An address as a number (uintptr_t).
void put(unsigned long value);

inline void put(General_10_2 number)
{
    // The copies have fixed sizes, which the compiler turns into a few moves;
    // what they write past the field's end is overwritten by what follows.
    constexpr std::size_t width = 10;
    constexpr std::size_t longest = 24;
    char text[longest]{};
    const auto length = static_cast<std::size_t>(format_general_2(text, number.value) - text);
    char* const field = standard_output.reserve(width + longest);
    std::memset(field, ' ', width);
    const std::size_t padding = length < width ? width - length : 0;
    std::memcpy(field + padding, text, longest);
    standard_output.commit(field + padding + length);
}

void put(Address address);

// Writes each part in turn to the standard output buffer.
template <typename... Parts>
void print(const Parts&... parts)
{
    (put(parts), ...);
}

// Flushes standard output and returns `status`, or EXIT_FAILURE if any of the
// output could not be written: the value for main to return.
int finish(int status);

}  // namespace console

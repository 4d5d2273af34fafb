// Console input and output shared by both programs.
//
// Standard input is one stream of text, read number by number: each read skips
// whitespace and takes the longest prefix that forms a number of the requested
// kind, leaving what follows for the next read. Standard output is buffered and
// flushed whenever the program is about to wait for input, so a prompt always
// reaches the user before the program waits for the answer, while bulk input
// that is already there is answered without a write per prompt.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace console {

// What a read found at the head of the input.
enum class Read { number, not_a_number, end_of_input };

// A buffered reader of numbers from a file descriptor.
class Input {
public:
    explicit Input(int fd, std::size_t buffer_size = 1 << 16);

    // Reads an optionally signed decimal integer ("%d"). A number outside the
    // range of int is not read.
    Read read(int& value);
    // Reads exactly the text that strtod converts ("%lf"): decimal and
    // hexadecimal forms, "inf", "infinity" and "nan"; beyond the range of double
    // it reads as infinity, below it as 0 or the nearest subnormal.
    Read read(double& value);
    // Either read stores the number, or 0 when there is none. A failed read
    // consumes only the whitespace before the text it could not read.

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

// A double as printf writes it with "%<width>.<precision>g".
struct General {
    double value;
    int width;
    int precision;
};

// An address as printf writes it with "%p".
struct Address {
    const void* pointer;
};

void put(std::string_view text);
void put(char c);
void put(long long value);
void put(unsigned long long value);
void put(General number);
void put(Address address);

template <std::integral T>
    requires(!std::same_as<T, char> && !std::same_as<T, bool>)
void put(T value)
{
    if constexpr (std::signed_integral<T>)
        put(static_cast<long long>(value));
    else
        put(static_cast<unsigned long long>(value));
}

// Writes each part in turn to the standard output buffer.
template <typename... Parts>
void print(const Parts&... parts)
{
    (put(parts), ...);
}

// Writes out what is buffered.
void flush();

// Flushes standard output and returns `status`, or EXIT_FAILURE if any of the
// output could not be written: the value for main to return.
int finish(int status);

}  // namespace console

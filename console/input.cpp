#include "input.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "output.hpp"
#include "wait.hpp"

namespace console {

namespace {

char lower(int c)
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

bool is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

bool is_hex_digit(int c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_alphanumeric(int c)
{
    return is_digit(c) || (lower(c) >= 'a' && lower(c) <= 'z');
}

bool is_sign(int c)
{
    return c == '+' || c == '-';
}

}  // namespace

Input::Input(int fd, std::size_t buffer_size) : fd_(fd), buffer_(std::max<std::size_t>(buffer_size, 1)) {}

int Input::peek_after_refill(std::size_t ahead)
{
    while (begin_ + ahead >= end_ && !at_end_) {
        // The read below may wait for the user, who must first see the prompt.
        if (tied_ != nullptr)
            tied_->flush();
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        if (end_ == buffer_.size())
            buffer_.resize(buffer_.size() * 2);
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
        } else if (got == 0) {
            at_end_ = true;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A non-blocking descriptor with no input yet: there is more to come.
            if (!wait_until_ready(fd_, POLLIN))
                at_end_ = failed_ = true;
        } else if (errno != EINTR) {
            at_end_ = failed_ = true;
        }
    }
    return begin_ + ahead < end_ ? static_cast<unsigned char>(buffer_[begin_ + ahead]) : -1;
}

void Input::consume(std::size_t count)
{
    begin_ += count;
    consumed_ += count;
}

void Input::skip_whitespace()
{
    while (is_space(peek(0)))
        consume(1);
}

void Input::skip_line()
{
    for (int c = peek(0); c != -1; c = peek(0)) {
        consume(1);
        if (c == '\n')
            return;
    }
}

// The common case, a number followed by whitespace that is already in the
// buffer, needs no scan of its own: there from_chars takes the same text as
// strtod, unless it begins with '+', which from_chars doesn't take. Returns the
// length of the number, or 0 where the careful path must decide.
template <typename Number>
std::size_t Input::parse_in_buffer(Number& value)
{
    const char* first = buffer_.data() + begin_;
    const char* last = buffer_.data() + end_;
    if (*first == '+')
        return 0;
    const auto [stop, error] = std::from_chars(first, last, value);
    return error == std::errc{} && stop != last && is_space(*stop) ? static_cast<std::size_t>(stop - first) : 0;
}

// The length of the longest prefix of the form [+-]?[0-9]+, or 0.
std::size_t Input::integer_length()
{
    std::size_t length = is_sign(peek(0)) ? 1 : 0;
    const std::size_t digits_start = length;
    while (is_digit(peek(length)))
        ++length;
    return length > digits_start ? length : 0;
}

// The length of the longest prefix that strtod converts in the "C" locale, or 0.
std::size_t Input::floating_length()
{
    std::size_t at = is_sign(peek(0)) ? 1 : 0;
    const auto skip = [&](std::size_t from, bool (*in_class)(int)) {
        while (in_class(peek(from)))
            ++from;
        return from;
    };
    const auto follows = [&](std::size_t from, std::string_view word) {
        for (std::size_t k = 0; k < word.size(); ++k)
            if (lower(peek(from + k)) != word[k])
                return false;
        return true;
    };

    if (follows(at, "inf"))
        return at + (follows(at + 3, "inity") ? 8 : 3);
    if (follows(at, "nan")) {
        at += 3;
        if (peek(at) == '(') {
            const std::size_t close = skip(at + 1, [](int c) { return c == '_' || is_alphanumeric(c); });
            if (peek(close) == ')')
                return close + 1;
        }
        return at;
    }

    const bool hex = peek(at) == '0' && lower(peek(at + 1)) == 'x' &&
                     (is_hex_digit(peek(at + 2)) || (peek(at + 2) == '.' && is_hex_digit(peek(at + 3))));
    bool (*const mantissa_digit)(int) = hex ? is_hex_digit : is_digit;
    if (hex)
        at += 2;
    const std::size_t mantissa_start = at;
    at = skip(at, mantissa_digit);
    std::size_t digits = at - mantissa_start;
    if (peek(at) == '.') {
        const std::size_t fraction_end = skip(at + 1, mantissa_digit);
        digits += fraction_end - at - 1;
        at = fraction_end;
    }
    if (digits == 0)
        return 0;

    if (lower(peek(at)) == (hex ? 'p' : 'e')) {
        const std::size_t exponent_start = at + 1 + (is_sign(peek(at + 1)) ? 1 : 0);
        if (is_digit(peek(exponent_start)))
            at = skip(exponent_start, is_digit);
    }
    return at;
}

Read Input::read(int& value)
{
    value = 0;
    skip_whitespace();
    if (peek(0) == -1)
        return Read::end_of_input;
    if (consumed_ == integer_failed_at_)
        return Read::not_a_number;
    if (std::size_t length = parse_in_buffer(value)) {
        consume(length);
        return Read::number;
    }
    value = 0;
    const std::size_t length = integer_length();
    const char* first = buffer_.data() + begin_;
    const char* last = first + length;
    int number = 0;
    // from_chars takes a minus sign but not a plus sign.
    if (length == 0 || std::from_chars(*first == '+' ? first + 1 : first, last, number).ec != std::errc{}) {
        integer_failed_at_ = consumed_;
        return Read::not_a_number;
    }
    value = number;
    consume(length);
    return Read::number;
}

Read Input::read(double& value)
{
    value = 0;
    skip_whitespace();
    if (peek(0) == -1)
        return Read::end_of_input;
    if (std::size_t length = parse_in_buffer(value)) {
        consume(length);
        return Read::number;
    }
    value = 0;
    const std::size_t length = floating_length();
    if (length == 0)
        return Read::not_a_number;
    const char* first = buffer_.data() + begin_;
    const char* last = first + length;
    double number = 0;
    const auto [end, error] = std::from_chars(*first == '+' ? first + 1 : first, last, number);
    if (error != std::errc{} || end != last) {
        // Hexadecimal forms, and numbers beyond the range of double, which
        // from_chars reports as errors where strtod gives infinity or 0.
        const std::string text(first, last);
        number = std::strtod(text.c_str(), nullptr);
    }
    value = number;
    consume(length);
    return Read::number;
}

namespace {

Input& standard_input()
{
    static Input input = [] {
        Input standard(STDIN_FILENO);
        standard.tie(standard_output);
        return standard;
    }();
    return input;
}

}  // namespace

Read read(int& value)
{
    return standard_input().read(value);
}

Read read(double& value)
{
    return standard_input().read(value);
}

void skip_line()
{
    standard_input().skip_line();
}

bool standard_input_failed()
{
    return standard_input().failed();
}

}  // namespace console

#include "console.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <unistd.h>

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
        standard_output.flush();
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        if (end_ == buffer_.size())
            buffer_.resize(buffer_.size() * 2);
        const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0)
            end_ += static_cast<std::size_t>(got);
        else if (got == 0 || errno != EINTR)
            at_end_ = true;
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
    static Input input(STDIN_FILENO);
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

// Two significant digits come from one multiplication or division by an exact
// power of ten, which brings the number into [10, 100) with a relative error
// of at most 2^-53: the digits are the whole part, rounded up when the fraction
// is above one half. The error can't move the fraction across one half unless
// it lies within about 1e-14 of it; there, as for magnitudes beyond the
// powers of ten that a double holds exactly, and for zero, infinities and
// NaNs, to_chars decides, exactly but several times slower.
char* format_general_2(char* first, double value)
{
    static constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const auto exactly = [first, value] {
        return std::to_chars(first, first + 24, value, std::chars_format::general, 2).ptr;
    };

    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-20 && magnitude < 1e21))  // also false for NaN
        return exactly();

    // The decimal exponent of the leading digit: that of the power of two
    // below the magnitude, or one more. In the range above it lies in
    // [-21, 20], so the powers of ten used are those of the table.
    const int binary_exponent = static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
    int exponent = static_cast<int>(std::floor(binary_exponent * 0.30102999566398120));
    const auto scaled = [magnitude](int power) {
        return power >= 0 ? magnitude * powers_of_ten[power] : magnitude / powers_of_ten[-power];
    };
    double two_digits = scaled(1 - exponent);
    if (two_digits >= 100)
        two_digits = scaled(1 - ++exponent);

    auto digits = static_cast<int>(two_digits);
    const double fraction = two_digits - digits;
    if (std::fabs(fraction - 0.5) < 1e-9)
        return exactly();
    if (fraction > 0.5 && ++digits == 100) {
        digits = 10;
        ++exponent;
    }

    char* at = first;
    if (value < 0)
        *at++ = '-';
    const char leading = static_cast<char>('0' + digits / 10);
    const char second = static_cast<char>('0' + digits % 10);
    if (exponent < -4 || exponent >= 2) {
        // Exponent form: "d.de+XX", without a fraction of zero.
        *at++ = leading;
        if (second != '0') {
            *at++ = '.';
            *at++ = second;
        }
        *at++ = 'e';
        *at++ = exponent < 0 ? '-' : '+';
        const int decimal_exponent = std::abs(exponent);
        *at++ = static_cast<char>('0' + decimal_exponent / 10);
        *at++ = static_cast<char>('0' + decimal_exponent % 10);
    } else if (exponent == 1) {
        *at++ = leading;
        *at++ = second;
    } else {
        // Fixed form below 10: "d.d" or "0.000dd", without trailing zeros.
        if (exponent < 0) {
            *at++ = '0';
            *at++ = '.';
            for (int zeros = -exponent - 1; zeros > 0; --zeros)
                *at++ = '0';
        }
        *at++ = leading;
        if (second != '0') {
            if (exponent == 0)
                *at++ = '.';
            *at++ = second;
        }
    }
    return at;
}

void put(unsigned long value)
{
    // to_chars makes the digits of a 64-bit number two at a time, dividing by
    // 100 with a 128-bit product whose latency each step waits for; an address
    // has fourteen digits or more. Below 10^8 the number is written by 32-bit
    // arithmetic, above it as its leading part and then eight digits, which are
    // independent of each other.
    constexpr unsigned long eight_digits = 100'000'000;
    if (value < eight_digits)
        return standard_output.put_integer(static_cast<std::uint32_t>(value));
    put(value / eight_digits);
    static constexpr auto pairs = [] {
        std::array<char, 200> digits{};
        for (int k = 0; k < 100; ++k) {
            digits[static_cast<std::size_t>(2 * k)] = static_cast<char>('0' + k / 10);
            digits[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
        }
        return digits;
    }();
    auto low = static_cast<std::uint32_t>(value % eight_digits);
    char* const at = standard_output.reserve(8);
    for (int k = 6; k >= 0; k -= 2, low /= 100)
        std::memcpy(at + k, &pairs[2 * (low % 100)], 2);
    standard_output.commit(at + 8);
}

void put(Address address)
{
    // glibc's "%p": "0x" and lower-case hexadecimal digits, "(nil)" for null.
    if (address.pointer == nullptr)
        return put("(nil)");
    put("0x");
    standard_output.put_integer(reinterpret_cast<std::uintptr_t>(address.pointer), 16);
}

void Output::put_long(std::string_view text)
{
    while (!text.empty()) {
        if (room() == 0)
            flush();
        const std::size_t part = std::min(text.size(), room());
        std::memcpy(free_space(), text.data(), part);
        used_ += part;
        text.remove_prefix(part);
    }
}

void Output::flush()
{
    std::size_t written = 0;
    while (written < used_ && !failed_) {
        const ssize_t result = ::write(STDOUT_FILENO, buffer_.data() + written, used_ - written);
        if (result > 0)
            written += static_cast<std::size_t>(result);
        else if (result == 0 || errno != EINTR)
            failed_ = true;
    }
    used_ = 0;
}

int finish(int status)
{
    standard_output.flush();
    return standard_output.failed() ? EXIT_FAILURE : status;
}

}  // namespace console

#include "input.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include "output.hpp"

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
        hidden_at_ -= std::min(hidden_at_, begin_);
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
    if (hidden_ > 0 && begin_ >= hidden_at_) {
        consumed_ += hidden_;
        hidden_ = 0;
    }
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

// Hides buffer_[begin_ + from, begin_ + to), text that no read's result
// depends on, so that it takes no room; it still counts as consumed once the
// byte after it is. Only one run is hidden at a time: each lies inside the
// number at the head of the input, and every read there either fails without
// consuming or consumes past it.
void Input::hide(std::size_t from, std::size_t to)
{
    if (from == to)
        return;
    char* const head = buffer_.data() + begin_;
    std::memmove(head + from, head + to, end_ - (begin_ + to));
    end_ -= to - from;
    hidden_ += to - from;
    hidden_at_ = begin_ + from;
}

// How far a scan may go past the part it keeps before it hides what it has
// scanned, so that the buffer need not grow.
std::size_t Input::scan_room() const
{
    return std::max<std::size_t>(buffer_.size() / 2, 1);
}

// Leading zeros carry no information. From `at` on, the first two are kept,
// which keeps "00x1" from reading as hexadecimal, and the rest are hidden.
// Returns where the kept zeros end.
std::size_t Input::skip_leading_zeros(std::size_t at)
{
    std::size_t kept_end = at;
    while (kept_end < at + 2 && peek(kept_end) == '0')
        ++kept_end;
    std::size_t end = kept_end;
    while (peek(end) == '0')
        if (++end - kept_end == scan_room()) {
            hide(kept_end, end);
            end = kept_end;
        }
    hide(kept_end, end);
    return kept_end;
}

Read Input::read(int& value)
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

    // [+-]?[0-9]+ in the range of int, which has ten significant digits: with
    // eleven the number is out of range, whatever follows.
    constexpr std::size_t most_significant_digits = 10;
    const std::size_t sign = is_sign(peek(0)) ? 1 : 0;
    const std::size_t significant = skip_leading_zeros(sign);
    std::size_t end = significant;
    while (is_digit(peek(end)) && end - significant <= most_significant_digits)
        ++end;
    if (end == sign || end - significant > most_significant_digits)
        return Read::not_a_number;
    // from_chars takes a minus sign but not a plus sign.
    const char* first = buffer_.data() + begin_;
    int number = 0;
    if (std::from_chars(*first == '+' ? first + 1 : first, first + end, number).ec != std::errc{})
        return Read::not_a_number;
    value = number;
    consume(end);
    return Read::number;
}

bool Input::follows(std::size_t at, std::string_view lower_case_word)
{
    for (std::size_t k = 0; k < lower_case_word.size(); ++k)
        if (lower(peek(at + k)) != lower_case_word[k])
            return false;
    return true;
}

// The length of "nan" that ends at `at`, with the parenthesised group of
// letters, digits and underscores that may follow. A long group is hidden as
// it is scanned: only whether it closes matters, not its text.
std::size_t Input::nan_length(std::size_t at)
{
    if (peek(at) != '(')
        return at;
    const std::size_t inside = at + 1;
    std::size_t end = inside;
    while (peek(end) == '_' || is_alphanumeric(peek(end)))
        if (++end - inside == scan_room()) {
            hide(inside, end);
            end = inside;
        }
    return peek(end) == ')' ? end + 1 : at;
}

// Reads exactly the text that strtod converts in the "C" locale. Once that
// text is sure to be a number it is consumed as it is scanned, and what it
// says is kept as a short text of the same value: the first significant
// digits, a digit 1 in place of any non-zero digits after them, and an
// exponent. Enough digits are kept that every double, and every midpoint
// between two doubles, has all its significant digits among them, so strtod
// rounds the short text as it would round the whole: a number takes bounded
// memory, however long its text.
Read Input::scan_double(double& value)
{
    const bool negative = peek(0) == '-';
    const std::size_t sign = is_sign(peek(0)) ? 1 : 0;
    if (follows(sign, "inf")) {
        consume(sign + (follows(sign + 3, "inity") ? 8 : 3));
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return Read::number;
    }
    if (follows(sign, "nan")) {
        consume(nan_length(sign + 3));
        value = std::copysign(NAN, negative ? -1.0 : 1.0);
        return Read::number;
    }
    const bool hex = peek(sign) == '0' && lower(peek(sign + 1)) == 'x' &&
                     (is_hex_digit(peek(sign + 2)) || (peek(sign + 2) == '.' && is_hex_digit(peek(sign + 3))));
    if (!hex && !is_digit(peek(sign)) && !(peek(sign) == '.' && is_digit(peek(sign + 1))))
        return Read::not_a_number;
    consume(hex ? sign + 2 : sign);

    // The number is 0.digits, times 16 or 10 to the power `exponent`.
    constexpr std::size_t kept_digits = 800;  // 767 would do for decimals, 14 for hexadecimals
    bool (*const is_mantissa_digit)(int) = hex ? is_hex_digit : is_digit;
    char digits[kept_digits + 1];
    std::size_t count = 0;
    bool more = false;  // a non-zero digit follows those kept
    std::int64_t exponent = 0;
    const auto take_digits = [&](bool integer_part) {
        for (int c = peek(0); is_mantissa_digit(c); c = peek(0)) {
            consume(1);
            if (count == 0 && c == '0') {
                exponent -= integer_part ? 0 : 1;
                continue;
            }
            if (count < kept_digits)
                digits[count++] = static_cast<char>(c);
            else
                more = more || c != '0';
            exponent += integer_part ? 1 : 0;
        }
    };
    take_digits(true);
    if (peek(0) == '.') {
        consume(1);
        take_digits(false);
    }
    if (more)
        digits[count++] = '1';

    // The written exponent is kept up to 10^15, which no count of digits in
    // an input can offset: beyond it the number is infinite or zero anyway.
    std::int64_t written_exponent = 0;
    if (lower(peek(0)) == (hex ? 'p' : 'e')) {
        const bool exponent_negative = peek(1) == '-';
        const std::size_t exponent_sign = is_sign(peek(1)) ? 1 : 0;
        if (is_digit(peek(1 + exponent_sign))) {
            consume(1 + exponent_sign);
            for (int c = peek(0); is_digit(c); c = peek(0)) {
                consume(1);
                written_exponent = std::min<std::int64_t>(written_exponent * 10 + (c - '0'), 1'000'000'000'000'000);
            }
            written_exponent = exponent_negative ? -written_exponent : written_exponent;
        }
    }

    char text[kept_digits + 64];
    std::snprintf(text, sizeof text, "%s0%s.%.*s%c%lld", negative ? "-" : "", hex ? "x0" : "", static_cast<int>(count),
                  digits, hex ? 'p' : 'e',
                  static_cast<long long>((hex ? 4 * exponent : exponent) + written_exponent));
    value = std::strtod(text, nullptr);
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
    return scan_double(value);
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

}  // namespace console

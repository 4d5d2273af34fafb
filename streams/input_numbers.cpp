// The grammar of the numbers that the reader takes: strtol's and strtod's in
// the "C" locale.
#include "streams/input.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "numbers/fast_float_adapter.hpp"
#include "numbers/long_number.hpp"
#include "os/platform.hpp"

namespace streams {

namespace {

char lower(int c)
{
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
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

// A number followed by whitespace that is already in the buffer, in a form
// that fast_float reads, needs no scan of its own: there fast_float takes the
// same text as strtod, and gives the same value, beyond the range of double
// too, unless the text begins with '+', which fast_float doesn't take, or is
// hexadecimal, which it reads as far as the "0". Returns the length of the
// number, or 0 where the careful path must decide.
std::size_t Input::length_of_buffered_decimal(double& value)
{
    const char* first = buffer_.data() + begin_;
    const char* last = buffer_.data() + end_;
    if (*first == '+')
        return 0;
    const char* const stop = numbers::read_decimal(first, last, value);
    // A NaN is scan_double's: its sign is the C library's to give, and the
    // group that may follow "nan", which fast_float takes, glibc's and
    // mingw-w64's scanf leave for the next read.
    const bool taken = stop != nullptr && stop != last && is_space(*stop) && !std::isnan(value);
    return taken ? static_cast<std::size_t>(stop - first) : 0;
}

// Leading zeros carry no information. From `at` on, the first is kept, so
// that a number made of zeros alone still has its digit, and the rest are
// hidden. Returns where the kept zero ends.
std::size_t Input::skip_leading_zeros(std::size_t at)
{
    const std::size_t kept_end = peek(at) == '0' ? at + 1 : at;
    std::size_t end = kept_end;
    while (peek(end) == '0')
        if (++end - kept_end == scan_room()) {
            hide(kept_end, end);
            end = kept_end;
        }
    hide(kept_end, end);
    return kept_end;
}

// What the fast path leaves: numbers with more than ten digits, numbers out
// of range, numbers that reach the end of the buffer, and text that is none.
Read Input::read_other_forms(int& value)
{
    value = 0;  // the fast path may have stored a number it could not vouch for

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
// letters, digits and underscores that may follow where the platform's scanf
// takes it. A long group is hidden as it is scanned: only whether it closes
// matters, not its text.
std::size_t Input::nan_length(std::size_t at)
{
    if (!os::scanf_reads_nan_group || peek(at) != '(')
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
// text is sure to be a number it is consumed as it is scanned, into a
// Long_number, which keeps of it what its value needs: a number takes bounded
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
        // Whether "-nan" is negative is the C library's to say: emscripten's,
        // for one, drops the sign.
        value = std::strtod(negative ? "-nan" : "nan", nullptr);
        return Read::number;
    }
    const bool hex = peek(sign) == '0' && lower(peek(sign + 1)) == 'x' &&
                     (is_hex_digit(peek(sign + 2)) || (peek(sign + 2) == '.' && is_hex_digit(peek(sign + 3))));
    if (!hex && !is_digit(peek(sign)) && !(peek(sign) == '.' && is_digit(peek(sign + 1))))
        return Read::not_a_number;
    consume(hex ? sign + 2 : sign);

    numbers::Long_number number(hex);
    bool (*const is_mantissa_digit)(int) = hex ? is_hex_digit : is_digit;
    const auto take_digits = [&](bool before_point) {
        for (int c = peek(0); is_mantissa_digit(c); c = peek(0)) {
            consume(1);
            number.add_digit(static_cast<char>(c), before_point);
        }
    };
    take_digits(true);
    if (peek(0) == '.') {
        consume(1);
        take_digits(false);
    }
    bool negative_exponent = false;
    if (lower(peek(0)) == (hex ? 'p' : 'e')) {
        const std::size_t exponent_sign = is_sign(peek(1)) ? 1 : 0;
        if (is_digit(peek(1 + exponent_sign))) {
            negative_exponent = peek(1) == '-';
            consume(1 + exponent_sign);
            for (int c = peek(0); is_digit(c); c = peek(0)) {
                consume(1);
                number.add_exponent_digit(static_cast<char>(c));
            }
        }
    }
    value = number.value(negative, negative_exponent);
    return Read::number;
}

// Every form the fast path leaves: exponents of more than four digits,
// hexadecimal forms, infinities and NaNs, long numbers whose first 19 digits
// don't settle their value, numbers that reach the end of the buffer, and
// text that is none.
Read Input::read_other_forms(double& value)
{
    value = 0;  // the fast path may have stored a number it could not vouch for
    if (std::size_t length = length_of_buffered_decimal(value)) {
        consume(length);
        return Read::number;
    }
    value = 0;
    return scan_double(value);
}

}  // namespace streams

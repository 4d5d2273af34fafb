// The token rules of the input reader, checked against strtol and strtod on
// exactly the text each read consumed, with buffers small enough that every
// token straddles refills.
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <random>
#include <vector>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "console.hpp"

namespace {

using console::Input;
using console::Read;

// A file descriptor that reads back `text`.
class Text_file {
public:
    explicit Text_file(const std::string& text) : fd_(::memfd_create("console_test", MFD_CLOEXEC))
    {
        EXPECT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::lseek(fd_, 0, SEEK_SET);
    }
    ~Text_file() { ::close(fd_); }
    Text_file(const Text_file&) = delete;
    Text_file& operator=(const Text_file&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

struct Token {
    std::string text;
    std::size_t integer_length;   // how much of text an integer read takes, 0 if it fails
    std::size_t floating_length;  // how much a double read takes
};

void PrintTo(const Token& token, std::ostream* os)
{
    *os << '"' << token.text.substr(0, 40) << '"';
}

const std::size_t buffer_sizes[] = {1, 2, 5, 1 << 16};

// Reads one Number from `text` with each buffer size, and checks that the read
// took the whitespace and then `length` bytes, and that it read what the C
// library makes of exactly those bytes; with `length` 0, that it failed.
template <typename Number>
void expect_read_takes(const std::string& text, std::size_t length, Number (*c_library)(const std::string&))
{
    const std::size_t spaces = text.find_first_not_of(" \t\n\v\f\r");
    const Number expected = length > 0 ? c_library(text.substr(0, spaces + length)) : 0;
    for (const std::size_t size : buffer_sizes) {
        SCOPED_TRACE(size);
        Text_file file(text);
        Input input(file.fd(), size);
        Number value = -1;
        EXPECT_EQ(input.read(value), length > 0 ? Read::number : Read::not_a_number);
        EXPECT_EQ(input.consumed(), spaces + length);
        // NaNs are told apart by their sign only, as printf shows them.
        EXPECT_TRUE(std::isnan(expected) ? std::isnan(value) && std::signbit(value) == std::signbit(expected)
                                         : value == expected && std::signbit(value) == std::signbit(expected))
            << "read " << value << ", expected " << expected;
    }
}

class InputToken : public testing::TestWithParam<Token> {};

TEST_P(InputToken, IntegerReadTakesTheLongestInteger)
{
    expect_read_takes<int>(GetParam().text, GetParam().integer_length, [](const std::string& text) {
        return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    });
}

TEST_P(InputToken, DoubleReadTakesWhatStrtodTakes)
{
    expect_read_takes<double>(GetParam().text, GetParam().floating_length,
                              [](const std::string& text) { return std::strtod(text.c_str(), nullptr); });
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, InputToken,
    testing::Values(
        Token{"42", 2, 2}, Token{" \t\r\n\v\f42 ", 2, 2}, Token{"-17x", 3, 3}, Token{"+5", 2, 2},
        Token{"+-5", 0, 0}, Token{"-", 0, 0}, Token{"+ 1", 0, 0}, Token{"007", 3, 3}, Token{"2,3", 1, 1},
        Token{"2.5", 1, 3}, Token{"2147483647", 10, 10}, Token{"-2147483648", 11, 11},
        Token{"2147483648", 0, 10}, Token{"-2147483649", 0, 11}, Token{"99999999999", 0, 11},
        Token{"1e", 1, 1}, Token{"1e+", 1, 1}, Token{"1e+5", 1, 4}, Token{"1E-05x", 1, 5}, Token{".5", 0, 2},
        Token{"5.", 1, 2}, Token{".", 0, 0}, Token{"-.e5", 0, 0}, Token{"0x", 1, 1}, Token{"0x1p", 1, 3},
        Token{"0x1.8p1", 1, 7}, Token{"-0X.8", 2, 5}, Token{"0x.p1", 1, 1}, Token{"0xg", 1, 1},
        Token{"inf", 0, 3}, Token{"-Infinity", 0, 9}, Token{"infinit", 0, 3}, Token{"+nan", 0, 4},
        Token{"nan(abc_1)", 0, 10}, Token{"nan(abc", 0, 3}, Token{"nan()", 0, 5}, Token{"nanx", 0, 3},
        Token{"1e400", 1, 5}, Token{"-1e400", 2, 6}, Token{"1e-400", 1, 6}, Token{"4e-320", 1, 6},
        Token{"abc", 0, 0}, Token{"\x80", 0, 0}, Token{std::string(1, '\0') + "1", 0, 0},
        Token{std::string(100000, '0') + "3", 100001, 100001},
        Token{std::string("-").append(100000, '0') + "3.5", 100002, 100004},
        Token{std::string(100000, '9'), 0, 100000}));

TEST(Input, EndOfInputIsNotANumber)
{
    for (const char* text : {"", " \n\t\r\n"}) {
        Text_file file(text);
        Input input(file.fd(), 2);
        int whole = -1;
        double floating = -1;
        EXPECT_EQ(input.read(whole), Read::end_of_input);
        EXPECT_EQ(input.read(floating), Read::end_of_input);
        EXPECT_EQ(whole, 0);
        EXPECT_EQ(floating, 0);
    }
}

TEST(Input, FailedReadLeavesTheTextForTheNext)
{
    Text_file file("abc 7");
    Input input(file.fd(), 2);
    int value = -1;
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(input.read(value), Read::not_a_number);
    input.skip_line();
    EXPECT_EQ(input.read(value), Read::end_of_input);
}

TEST(Input, SkipLineDiscardsUpToAndIncludingTheNewline)
{
    Text_file file("2 x y\n\n5 x\r\n7");
    Input input(file.fd(), 3);
    int value = -1;
    EXPECT_EQ(input.read(value), Read::number);
    EXPECT_EQ(input.read(value), Read::not_a_number);
    input.skip_line();
    EXPECT_EQ(input.consumed(), 6U);
    EXPECT_EQ(input.read(value), Read::number);
    EXPECT_EQ(value, 5);
    input.skip_line();
    EXPECT_EQ(input.read(value), Read::number);
    EXPECT_EQ(value, 7);
    input.skip_line();
    EXPECT_EQ(input.read(value), Read::end_of_input);
}

}  // namespace

namespace {

// "%.2g" against printf on values of every magnitude, and around every
// rounding boundary: the two-digit roundings' midpoints like 9.95 or 0.125,
// and the powers of ten, each with its neighbouring doubles.
TEST(FormatGeneral2, WritesWhatPrintfWrites)
{
    std::vector<double> values = {0.0, -0.0, INFINITY, -INFINITY, NAN, -NAN, DBL_MIN, DBL_MAX, DBL_TRUE_MIN, 1e-20, 1e21};
    for (int exponent = -25; exponent <= 25; ++exponent)
        for (int mantissa = 100; mantissa <= 1000; ++mantissa) {
            const double boundary = std::stod(std::to_string(mantissa) + "e" + std::to_string(exponent - 2));
            for (const double value : {boundary, std::nextafter(boundary, 0.0), std::nextafter(boundary, INFINITY)})
                values.insert(values.end(), {value, -value});
        }
    std::mt19937_64 random(7);
    for (int k = 0; k < 1'000'000; ++k) {
        const double any_bits = std::bit_cast<double>(random());
        const double typical = static_cast<double>(static_cast<std::int64_t>(random() % 2'000'001) - 1'000'000) / 100;
        values.insert(values.end(), {any_bits, typical});
    }

    int mismatches = 0;
    for (const double value : values) {
        char expected[64];
        char written[64];
        std::snprintf(expected, sizeof expected, "%.2g", value);
        *console::format_general_2(written, value) = '\0';
        if (std::string_view(written) != expected && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << value << ": wrote " << written << ", printf " << expected;
    }
    EXPECT_EQ(mismatches, 0) << "of " << values.size();
}

}  // namespace

namespace {

// What `write` puts on standard output, caught in a memory file.
template <typename Write>
std::string standard_output_of(Write write)
{
    console::standard_output.flush();
    const int saved = ::dup(STDOUT_FILENO);
    const int caught = ::memfd_create("console_test_output", MFD_CLOEXEC);
    ::dup2(caught, STDOUT_FILENO);
    write();
    console::standard_output.flush();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::string text(static_cast<std::size_t>(::lseek(caught, 0, SEEK_END)), '\0');
    EXPECT_EQ(::pread(caught, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    ::close(caught);
    return text;
}

// Addresses as decimal numbers, whose digits are made in parts of eight.
TEST(Output, UnsignedLongIsWrittenInDecimal)
{
    std::vector<unsigned long> values = {0, 9, 10, 99'999'999, 100'000'000, 100'000'001, 123'400'000'001,
                                         10'000'000'000'000'000, 10'000'000'000'000'001, ULONG_MAX};
    std::mt19937_64 random(3);
    for (int k = 0; k < 10'000; ++k) {
        const unsigned long any = random();
        values.insert(values.end(), {any, any >> (k % 64), (any >> 16) / 100'000'000 * 100'000'000 + static_cast<unsigned long>(k % 1000)});
    }
    std::string expected;
    for (const unsigned long value : values)
        expected += std::to_string(value) + "\n";
    EXPECT_EQ(standard_output_of([&values] {
                  for (const unsigned long value : values)
                      console::print(value, '\n');
              }),
              expected);
}

}  // namespace

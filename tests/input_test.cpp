// The token rules of the input reader, checked against strtol and strtod on
// exactly the text each read consumed, with buffers small enough that every
// token straddles refills; and the flush of the output tied to the reader.
#include <gtest/gtest.h>
#include <string>

#include "os/memory_file.hpp"
#include "sessions/c_library.hpp"
#include "os/platform.hpp"
#include "streams/input.hpp"
#include "streams/output.hpp"

using os::Memory_file;
using sessions::whitespace_length;
using sessions::C_library_read;
using sessions::strtol_read;
using sessions::scanf_double_read;
using sessions::same_as_printed;

namespace {

using streams::Input;
using streams::Read;

struct Token {
    std::string text;
    std::size_t integer_length;   // how much of text an integer read takes, 0 if it fails
    std::size_t floating_length;  // how much a double read takes
};

void PrintTo(const Token& token, std::ostream* os)
{
    *os << '"' << token.text.substr(0, 40) << '"';
}

// The length of "nan" and the group after it, of `length` in all, as the
// platform's scanf reads them: the group too, or "nan" alone.
std::size_t nan_and_group(std::size_t length)
{
    return os::scanf_reads_nan_group ? length : 3;
}

const std::size_t buffer_sizes[] = {Input::smallest_capacity, Input::smallest_capacity + 3, Input::largest_capacity};

// 1 + 2^-53 written out exactly.
const std::string midpoint_after_one = "1.00000000000000011102230246251565404236316680908203125";
const std::string hex_midpoint_after_one = "0x1.00000000000008";

// Reads one Number from `text` with each buffer size, and checks that the read
// took the whitespace and then `length` bytes, and that it read what the C
// library makes of exactly those bytes; with `length` 0, that it failed. The
// text is read as it is and with a space after it, where the reader may take
// a number from the buffer as it stands. A second read then meets the rest of
// the text as the C library does: it fails having consumed only whitespace,
// or takes what the C library takes, or finds the end.
template <typename Number>
void expect_read_takes(const std::string& text, std::size_t length,
                       C_library_read<Number> (*c_library)(const char*))
{
    const std::size_t spaces = whitespace_length(text);
    const Number expected = length > 0 ? c_library(text.substr(0, spaces + length).c_str()).value : 0;
    for (const std::size_t size : buffer_sizes)
        for (const char* after : {"", " "}) {
            SCOPED_TRACE(testing::Message() << "buffer of " << size << ", then \"" << after << '"');
            const std::string stream = text + after;
            Memory_file file(stream);
            Input input(file.fd(), nullptr, size);
            Number value = -1;
            EXPECT_EQ(input.read(value), length > 0 ? Read::number : Read::not_a_number);
            EXPECT_EQ(input.consumed(), spaces + length);
            EXPECT_TRUE(same_as_printed(value, expected)) << "read " << value << ", expected " << expected;

            const std::size_t next = spaces + length + whitespace_length(stream, spaces + length);
            const C_library_read<Number> rest = c_library(stream.c_str() + next);
            const Read second = input.read(value);
            if (next == stream.size()) {
                EXPECT_EQ(second, Read::end_of_input);
                EXPECT_EQ(input.consumed(), stream.size());
            } else if (rest.readable) {
                EXPECT_EQ(second, Read::number);
                EXPECT_EQ(input.consumed(), next + rest.length) << "the second read";
                EXPECT_TRUE(same_as_printed(value, rest.value)) << "read " << value << " second, expected " << rest.value;
            } else {
                EXPECT_EQ(second, Read::not_a_number);
                EXPECT_EQ(input.consumed(), next) << "the second read";
            }
        }
}

class InputToken : public testing::TestWithParam<Token> {};

TEST_P(InputToken, IntegerReadTakesTheLongestInteger)
{
    expect_read_takes(GetParam().text, GetParam().integer_length, strtol_read);
}

TEST_P(InputToken, DoubleReadTakesWhatStrtodTakes)
{
    expect_read_takes(GetParam().text, GetParam().floating_length, scanf_double_read);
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
        Token{"nan(abc_1)", 0, nan_and_group(10)}, Token{"nan(abc", 0, 3}, Token{"nan()", 0, nan_and_group(5)},
        Token{"nanx", 0, 3},
        Token{"9007199254740992", 0, 16}, Token{"9007199254740993", 0, 16}, Token{"-0.30000000000000004", 2, 20},
        Token{"1234567890123456789.5", 0, 21}, Token{"1.5e3", 1, 5}, Token{"+0.5", 2, 4},
        Token{"1e400", 1, 5}, Token{"-1e400", 2, 6}, Token{"1e-400", 1, 6}, Token{"4e-320", 1, 6},
        Token{"abc", 0, 0}, Token{"\x80", 0, 0}, Token{std::string(1, '\0') + "1", 0, 0},
        Token{std::string(100000, '0') + "3", 100001, 100001},
        Token{std::string("-") + std::string(100000, '0') + "3.5", 100002, 100004},
        Token{std::string(100000, '9'), 0, 100000},
        // A run of zeros long enough to be hidden as it is scanned, followed
        // at once by a second run, signed, and digits that an int can't hold:
        // the second integer read fails, and what was consumed is the first run.
        Token{std::string(20, '0') + "-" + std::string(20, '0') + "12345678901", 20, 20},
        // Halfway between 1 and the next double, in decimal and in hexadecimal,
        // with a non-zero digit far past the digits a read keeps, or none:
        // the one rounds up, the other to even. A zero after that digit
        // takes nothing from it.
        Token{midpoint_after_one + std::string(1000, '0') + "10", 1, midpoint_after_one.size() + 1002},
        Token{midpoint_after_one + std::string(1000, '0'), 1, midpoint_after_one.size() + 1000},
        Token{hex_midpoint_after_one + std::string(1000, '0') + "10p0", 1, hex_midpoint_after_one.size() + 1004},
        Token{hex_midpoint_after_one + std::string(1000, '0') + "p0", 1, hex_midpoint_after_one.size() + 1002},
        // Numbers whose nearest double the first 19 digits can't tell: just
        // past or short of halfway between two doubles, at the least normal
        // and subnormal doubles, and at the largest.
        Token{"9007199254740993.00000000001", 0, 28}, Token{"9007199254740992.99999999999", 0, 28},
        Token{"2.2250738585072011e-308", 1, 23}, Token{"2.2250738585072012e-308", 1, 23},
        Token{"2.4703282292062327208828439643411068e-324", 1, 41},
        Token{"2.4703282292062327208828439643411069e-324", 1, 41},
        Token{"1.7976931348623158079372897140530341e308", 1, 40},
        Token{"1.7976931348623158079372897140530342e308", 1, 40}));

TEST(Input, EndOfInputIsNotANumber)
{
    for (const char* text : {"", " \n\t\r\n"}) {
        Memory_file file(text);
        Input input(file.fd(), nullptr, Input::smallest_capacity);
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
    Memory_file file("abc 7");
    Input input(file.fd(), nullptr, Input::smallest_capacity);
    int value = -1;
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(input.read(value), Read::not_a_number);
    input.skip_line();
    EXPECT_EQ(input.read(value), Read::end_of_input);
}

// Lines as long as the buffer, one byte shorter or longer, or just so long
// that their line end or the number after them falls on the buffer's end.
TEST(Input, SkipLineCrossesTheBufferAtEveryLength)
{
    for (const std::size_t size : buffer_sizes)
        for (std::size_t length = size - 3; length <= size + 1; ++length) {
            SCOPED_TRACE(testing::Message() << "buffer of " << size << ", a line of " << length);
            Memory_file file(std::string(length, 'x') + "\n" + "17 ");
            Input input(file.fd(), nullptr, size);
            int value = -1;
            EXPECT_EQ(input.read(value), Read::not_a_number);
            input.skip_line();
            EXPECT_EQ(input.consumed(), length + 1);
            EXPECT_EQ(input.read(value), Read::number);
            EXPECT_EQ(value, 17);
        }
}

TEST(Input, SkipLineDiscardsUpToAndIncludingTheNewline)
{
    Memory_file file("2 x y\n\n5 x\r\n7");
    Input input(file.fd(), nullptr, Input::smallest_capacity);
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

// The reader flushes the output tied to it before each read(2), which may
// wait for the user, and only then: a number already in its buffer is read
// without a flush.
TEST(Input, FlushesTheTiedOutputBeforeItWaits)
{
    Memory_file written;
    streams::Output output(written.fd());
    Memory_file file("1 2 3");
    Input input(file.fd(), &output);
    int value = 0;

    output.print("first ");
    EXPECT_EQ(input.read(value), Read::number);
    EXPECT_EQ(written.contents(), "first ");

    output.print("second ");
    EXPECT_EQ(input.read(value), Read::number);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(written.contents(), "first ");

    output.print("third");
    EXPECT_EQ(input.read(value), Read::number);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(written.contents(), "first second third");
}

}  // namespace

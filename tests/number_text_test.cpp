// The number writers against printf and the short-number parsers against
// strtod and strtol, on every boundary of their own arithmetic (digit counts,
// 2^53, 19 digits, the eight-digit steps) and on random values of every
// magnitude. Each writer must stay inside the room it claims.
#include <bit>
#include <cfloat>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sessions/c_library.hpp"
#include "guarded_room.hpp"
#include "numbers/decimal_text.hpp"
#include "numbers/general_2.hpp"
#include "numbers/integer_text.hpp"
#include "numbers/pointer_text.hpp"

using sessions::C_library_read;
using sessions::strtol_read;
using sessions::strtod_read;
using sessions::printf_text;
using sessions::same_as_printed;

namespace {

// Writes each value with `write` into `room` bytes and with snprintf's
// `format`, and reports the first few that differ.
template <typename Value, typename Write>
void expect_as_printf(const std::vector<Value>& values, const char* format, std::size_t room, Write write)
{
    int mismatches = 0;
    for (const Value value : values) {
        const std::string expected = printf_text(format, value);
        Guarded_room written(room);
        const std::string text = written.text(write(written.first(), value));
        if (text != expected && ++mismatches <= 10)
            ADD_FAILURE() << format << ": wrote " << text << ", printf " << expected;
    }
    EXPECT_EQ(mismatches, 0) << "of " << values.size();
}

// "%.2g" on values of every magnitude, and around every rounding boundary: the
// two-digit roundings' midpoints like 9.95 or 0.125, and the powers of ten,
// each with its neighbouring doubles.
TEST(General2, WritesWhatPrintfWrites)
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

    expect_as_printf(values, "%.2g", numbers::general_2_room(0),
                     [](char* first, double value) { return numbers::write_general_2(first, value); });
}

// The field of "%*.2g" on values of every form and sign; the digits are those
// of the test above.
TEST(General2, PadsAsPrintfPads)
{
    std::vector<double> values = {0.0, -0.0, INFINITY, -INFINITY, NAN, -NAN, 1.0, -1.0, 12.0, -12.0, 0.5,
                                  0.0001234, -0.0001234, 1.25, 99.5, 1e21, -1.5e-300, 5e-324, 123456.0};
    std::mt19937_64 random(29);
    for (int k = 0; k < 50'000; ++k)
        values.push_back(std::bit_cast<double>(random()));
    static constexpr std::pair<const char*, std::size_t> fields[] = {
        {"%1.2g", 1}, {"%5.2g", 5}, {"%8.2g", 8}, {"%9.2g", 9}, {"%10.2g", 10}, {"%16.2g", 16}};
    for (const auto& field : fields) {
        const std::size_t width = field.second;
        expect_as_printf(values, field.first, numbers::general_2_room(width),
                         [width](char* first, double value) { return numbers::write_general_2(first, value, width); });
    }
}

// Every power of ten and of two, one below and one above, then random
// numbers of every bit length.
std::vector<std::uint64_t> boundary_and_random_numbers()
{
    std::vector<std::uint64_t> values = {0, UINT32_MAX, 123'400'000'001, UINT64_MAX};
    for (std::uint64_t power = 1; power <= UINT64_MAX / 10; power *= 10)
        values.insert(values.end(), {power - 1, power, power + 1, 10 * power - 1});
    for (int bit = 0; bit < 64; ++bit) {
        const std::uint64_t power = std::uint64_t{1} << bit;
        values.insert(values.end(), {power - 1, power, power + 1});
    }
    std::mt19937_64 random(11);
    for (int k = 0; k < 200'000; ++k)
        values.push_back(random() >> (k % 64));
    return values;
}

TEST(Decimal, Uint64IsWrittenAsPrintfWritesIt)
{
    expect_as_printf(boundary_and_random_numbers(), "%" PRIu64, numbers::uint64_longest,
                     [](char* first, std::uint64_t value) { return numbers::write_decimal(first, value); });
}

TEST(Decimal, Uint32IsWrittenAsPrintfWritesIt)
{
    std::vector<std::uint32_t> values;
    for (const std::uint64_t value : boundary_and_random_numbers())
        values.push_back(static_cast<std::uint32_t>(value));
    expect_as_printf(values, "%u", std::string_view("4294967295").size(),
                     [](char* first, std::uint32_t value) { return numbers::write_decimal(first, value); });
}

TEST(Decimal, IntIsWrittenAsPrintfWritesIt)
{
    std::vector<int> values = {INT_MIN, INT_MIN + 1, -1, 0, INT_MAX};
    for (const std::uint64_t value : boundary_and_random_numbers())
        values.insert(values.end(), {static_cast<int>(value), -static_cast<int>(value % INT_MAX)});
    expect_as_printf(values, "%d", std::string_view("-2147483648").size(), [](char* first, int value) {
        return numbers::write_signed(first, value,
                                     [](char* at, std::uint32_t magnitude) { return numbers::write_decimal(at, magnitude); });
    });
}

TEST(Hexadecimal, IsWrittenAsPrintfWritesIt)
{
    expect_as_printf(boundary_and_random_numbers(), "%" PRIx64, 16, [](char* first, std::uint64_t value) {
        return numbers::write_hexadecimal(first, value, 1, "0123456789abcdef");
    });
}

TEST(Pointer, IsWrittenAsPrintfWritesIt)
{
    std::vector<const void*> pointers = {nullptr, reinterpret_cast<const void*>(UINTPTR_MAX)};
    for (int shift = 0; shift < 64; shift += 4)
        pointers.push_back(reinterpret_cast<const void*>(std::uintptr_t{0xa} << shift));
    expect_as_printf(pointers, "%p", numbers::pointer_longest,
                     [](char* first, const void* pointer) {
                         return numbers::write_pointer(first, pointer, numbers::write_pointer_digits);
                     });
}

// What follows a number in the tests of the parsers: a byte that ends it, and
// room for the eight-byte reads past it.
std::string with_room(const std::string& text, char end = ' ')
{
    return text + end + std::string(16, '\0');
}

// Decimal texts with their digits spread over the whole and fractional parts
// at random, with exponents or without, around the bounds of the fast path
// (19 digits, 2^53, the powers of ten a double holds, four exponent digits)
// and of the range of double, some led by zeros and some of up to 40 digits.
std::vector<std::string> decimal_texts()
{
    std::vector<std::string> texts = {
        "0", "-0", "+0", "-0.0", "0.", ".0", "5.", ".5", "-.5", "+.5", "7", "123.456", "-9999.99",
        "9007199254740992", "9007199254740993", "-9007199254740992", "900719925474099.2", "0.9007199254740992",
        "0.9007199254740993", "9007199254740992.0", "1234567890123456789", "0.000000000000000001",
        "0.0000000000000000001", "1.000000000000000000", "1.0000000000000000000", "0000000000000000001",
        "00000000000000000001", "4503599627370497.5", "0.1", "0.2", "0.3", "2.2250738585072014", "1e5",
        "12345678", "-", "+", ".", "-.", "", "x", "1.5.5", "0x10", "inf", "1e", "1e+", "1E-5", "2.5e22", "2.5e23",
        "9007199254740993e-22", "1e-9999", "1e9999", "1e99999", "4.9406564584124654e-324", "1.7976931348623157e308",
        "1.7976931348623159e308", "2.4703282292062328e-324", "-0e5", "9007199254740993.0000000000001",
        "9007199254740992.9999999999999", "1.00000000000000011102230246251565404236316680908203125",
        "1.00000000000000011102230246251565404236316680908203126", "0.00012345678901234567",
    };
    static const char* const exponents[] = {"", "", "e5", "e-7", "E+22", "e-23", "e308", "e-310", "e-330", "e400"};
    std::mt19937_64 random(17);
    for (int k = 0; k < 300'000; ++k) {
        const auto length = static_cast<std::size_t>(1 + random() % (k % 4 == 0 ? 40 : 20));
        std::string digits(k % 5 == 1 ? static_cast<std::size_t>(random() % 25) : 0, '0');
        for (std::size_t d = 0; d < length; ++d)
            digits += static_cast<char>('0' + random() % 10);
        if (k % 3 == 0)  // numbers near 2^53, and their leading digits
            digits = std::to_string((std::uint64_t{1} << 53) - 2 + random() % 5).substr(0, length);
        const auto point = static_cast<std::size_t>(random() % (digits.size() + 2));
        if (point <= digits.size())
            digits.insert(digits.begin() + static_cast<std::ptrdiff_t>(point), '.');
        if (random() % 2)
            digits.insert(digits.begin(), '-');
        texts.push_back(digits + exponents[random() % std::size(exponents)]);
    }
    return texts;
}

// Every text taken has strtod's value for it, bit for bit, and where
// whitespace follows, as it does where the reader uses the fast path, it is
// all that strtod takes; otherwise strtod may take more, as in "1e5".
TEST(ParseDecimal, ReadsWhatStrtodReadsOrDeclines)
{
    int read = 0;
    for (const std::string& text : decimal_texts()) {
        const std::string padded = with_room(text);
        double value = -1;
        const char* end = numbers::parse_decimal(padded.data(), value);
        if (end == nullptr)
            continue;
        ++read;
        const std::string taken(padded.data(), end);
        const C_library_read<double> expected = strtod_read(taken.c_str());
        ASSERT_EQ(expected.length, taken.size()) << text;
        ASSERT_TRUE(same_as_printed(value, expected.value)) << text << ": read " << value << ", strtod " << expected.value;
        if (*end == ' ') {
            ASSERT_EQ(strtod_read(padded.c_str()).length, taken.size()) << text;
        }
    }
    EXPECT_GT(read, 250'000) << "the fast path hardly ever reads";
}

// Which texts the fast path must take, and which it must leave to the careful
// path: those without digits, exponents of more than four digits, and long
// numbers whose digits beyond the nineteenth leave two doubles possible.
// Leading zeros count for nothing, and more digits than 19 only where they
// don't settle the value.
TEST(ParseDecimal, TakesWhatNineteenDigitsSettle)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"9007199254740993", true},       {"0.9007199254740993", true},    {"1234567890123456789", true},
        {"12345678901234567890", true},   {"0.000000000000000001", true},  {"0.0000000000000000001", true},
        {"0000000000000000001", true},    {"00000000000000000001", true},  {"-0", true},
        {"0.00012345678901234567", true}, {"3.14159265358979323846264338327950288", true},
        {"9007199254740993.0000000000001", false}, {"9007199254740993.0000000000000", true},
        {"5.", true},                     {".5", true},                    {"1.5e3", true},
        {"1e-9999", true},                {"1e99999", false},              {"1e", true},
        {".", false},                     {"-", false},                    {"", false},
        {"000", true},                    {"-.000", true},                 {"0.", true},
    };
    for (const auto& [text, taken] : cases) {
        double value = 0;
        EXPECT_EQ(numbers::parse_decimal(with_room(text).data(), value) != nullptr, taken) << text;
    }
}

TEST(ParseShortInteger, ReadsWhatStrtolReadsOrDeclines)
{
    std::vector<std::string> texts = {"0",          "-0",          "+0",          "2147483647",  "2147483648",
                                      "-2147483648", "-2147483649", "0000000001",  "00000000001", "12345678",
                                      "123456789",  "1234567",     "99999999",    "4294967296",  "-",
                                      "+",          "",            "x",           "+-1"};
    std::mt19937_64 random(23);
    for (int k = 0; k < 200'000; ++k) {
        const auto value = static_cast<std::int64_t>(random()) >> (k % 64);
        texts.push_back(std::to_string(value));
        texts.push_back(std::string(static_cast<std::size_t>(random() % 3), '0') + std::to_string(value >> 32));
    }
    for (const std::string& text : texts) {
        int value = -1;
        const std::string padded = with_room(text);
        const char* end = numbers::parse_short_integer(padded.data(), value);
        const C_library_read<int> expected = strtol_read(padded.c_str());
        // Taken: a number of at most ten digits in range; anything else is the
        // careful path's to decide.
        const std::size_t sign = text[0] == '+' || text[0] == '-' ? 1 : 0;
        ASSERT_EQ(end != nullptr, expected.readable && expected.length <= sign + 10) << text;
        if (end != nullptr) {
            ASSERT_EQ(static_cast<std::size_t>(end - padded.data()), expected.length) << text;
            ASSERT_EQ(value, expected.value) << text;
        }
    }
}

// The eight-digit step must stop at every byte that is no digit, wherever it
// stands among the eight: the bytes either side of '0' to '9' included, and
// those whose carries would reach the next byte. So must the decimal parser.
TEST(ParseShortInteger, StopsAtEveryByteThatIsNoDigit)
{
    for (std::size_t digits = 1; digits <= 9; ++digits)
        for (int byte = 0; byte < 256; ++byte) {
            const auto end = static_cast<char>(byte);
            const std::string text = std::string(digits, '7') + end + "99999999";
            const std::string stopped = with_room(text);
            SCOPED_TRACE(testing::Message() << digits << " digits, then byte " << byte);
            int value = -1;
            const char* stop = numbers::parse_short_integer(stopped.data(), value);
            if (byte >= '0' && byte <= '9') {
                EXPECT_EQ(stop, nullptr);  // eleven digits or more
                continue;
            }
            ASSERT_NE(stop, nullptr);
            EXPECT_EQ(stop - stopped.data(), static_cast<std::ptrdiff_t>(digits));
            EXPECT_EQ(value, std::stoi(std::string(digits, '7')));
            double floating = -1;
            const char* floating_stop = numbers::parse_decimal(stopped.data(), floating);
            if (end != '.' && end != 'e' && end != 'E') {
                ASSERT_NE(floating_stop, nullptr);
                EXPECT_EQ(floating_stop - stopped.data(), static_cast<std::ptrdiff_t>(digits));
            }
        }
}

}  // namespace

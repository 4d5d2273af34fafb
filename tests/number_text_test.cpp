// The number writers against printf, on every boundary of their own
// arithmetic and on random values of every magnitude.
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "c_library.hpp"
#include "number_text.hpp"

namespace {

// Writes each value with `write` and with snprintf's `format`, and reports the
// first few that differ.
template <typename Value, typename Write>
void expect_as_printf(const std::vector<Value>& values, const char* format, Write write)
{
    int mismatches = 0;
    for (const Value value : values) {
        const std::string expected = printf_text(format, value);
        char written[64];
        *write(written, value) = '\0';
        if (written != expected && ++mismatches <= 10)
            ADD_FAILURE() << "wrote " << written << ", printf " << expected;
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

    expect_as_printf(values, "%.2g", [](char* first, double value) { return console::write_general_2(first, value); });
}

// Addresses as decimal numbers, whose digits are made in parts of eight.
TEST(Decimal, Uint64IsWrittenAsPrintfWritesIt)
{
    std::vector<unsigned long> values = {0, 9, 10, 99'999'999, 100'000'000, 100'000'001, 123'400'000'001,
                                         10'000'000'000'000'000, 10'000'000'000'000'001, ULONG_MAX};
    std::mt19937_64 random(3);
    for (int k = 0; k < 10'000; ++k) {
        const unsigned long any = random();
        values.insert(values.end(), {any, any >> (k % 64),
                                     (any >> 16) / 100'000'000 * 100'000'000 + static_cast<unsigned long>(k % 1000)});
    }
    expect_as_printf(values, "%lu", [](char* first, unsigned long value) { return console::write_decimal(first, value); });
}

TEST(Decimal, IntIsWrittenAsPrintfWritesIt)
{
    expect_as_printf(std::vector<int>{0, 1, -1, 9, 10, -10, 99, 100, INT_MAX, INT_MIN, INT_MIN + 1}, "%d",
                     [](char* first, int value) { return console::write_decimal(first, value); });
}

TEST(Pointer, IsWrittenAsPrintfWritesIt)
{
    std::vector<const void*> pointers = {nullptr, reinterpret_cast<const void*>(UINTPTR_MAX)};
    for (int shift = 0; shift < 64; shift += 4)
        pointers.push_back(reinterpret_cast<const void*>(std::uintptr_t{0xa} << shift));
    expect_as_printf(pointers, "%p", [](char* first, const void* pointer) { return console::write_pointer(first, pointer); });
}

}  // namespace

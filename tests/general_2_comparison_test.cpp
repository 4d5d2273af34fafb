// write_general_2 against the platform's own snprintf("%*.2g"), on doubles
// drawn from a seed: random bit patterns, and the values where a writer of
// two digits goes wrong: the ties d.d5 x 10^e and the doubles beside them,
// exact binary ties, the switch between fixed and exponent form, the carries
// of 9.95 to 10, powers of ten, subnormals, zeros, infinities and NaNs. It is
// quick enough to run under every emulator, on every platform the programs
// are built for. The seed is printed with every mismatch; GENERAL_2_SEED=N in
// the environment draws other values.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

#include "numbers/general_2.hpp"

namespace {

std::uint64_t chosen_seed()
{
    if (const char* given = std::getenv("GENERAL_2_SEED"))
        return std::strtoull(given, nullptr, 10);
    return 2026;
}

// The double that strtod reads from the parts joined. (Joined by append:
// GCC 12 warns falsely of overlapping copies in a chain of +.)
double read(std::string text, const std::string& more, const std::string& exponent)
{
    text.append(more).append(exponent);
    return std::strtod(text.c_str(), nullptr);
}

double from_bits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

class General2Comparison : public testing::Test {
protected:
    // Expects the writer's text of `value` in a field of `width` to be
    // snprintf's; reports at most a few mismatches of a test, each with the
    // seed.
    void expect_as_printf(double value, std::size_t width)
    {
        char expected[64];
        const int length = std::snprintf(expected, sizeof expected, "%*.2g", static_cast<int>(width), value);
        char written[numbers::general_2_room(numbers::general_2_widest)];
        const char* const end = numbers::write_general_2(written, value, width);
        const std::string text(written, static_cast<std::size_t>(end - written));
        if (text == std::string(expected, static_cast<std::size_t>(length)) || ++mismatches_ > 10)
            return;
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        ADD_FAILURE() << "seed " << seed_ << " (GENERAL_2_SEED=" << seed_ << " repeats it): the double of bits 0x"
                      << std::hex << bits << std::dec << ", width " << width << ": snprintf writes \"" << expected
                      << "\", write_general_2 \"" << text << "\"";
    }

    // The value, its neighbours up to `steps` doubles away, and their negations,
    // in fields of 0 and 10.
    void expect_around(double value, int steps)
    {
        double below = value;
        double above = value;
        expect_as_printf(value, 10);
        expect_as_printf(-value, 0);
        for (int k = 0; k < steps; ++k) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, HUGE_VAL);
            expect_as_printf(below, 0);
            expect_as_printf(above, 10);
            expect_as_printf(-below, 10);
            expect_as_printf(-above, 0);
        }
    }

    // A decimal exponent over the whole range of doubles and a little beyond.
    int any_exponent() { return std::uniform_int_distribution<int>(-330, 310)(random_); }

    const std::uint64_t seed_ = chosen_seed();
    std::mt19937_64 random_{seed_};
    int mismatches_ = 0;
};

TEST_F(General2Comparison, RandomBitPatterns)
{
    for (int k = 0; k < 100'000; ++k)
        expect_as_printf(from_bits(random_()), k % 2 == 0 ? 10 : 0);
}

TEST_F(General2Comparison, TiesAndTheDoublesBesideThem)
{
    // The double nearest to d.d5 x 10^e for every pair of digits at random
    // exponents, and texts just either side of the midpoint.
    for (int round = 0; round < 30; ++round)
        for (int digits = 10; digits <= 99; ++digits) {
            std::string mantissa = std::to_string(digits / 10);
            mantissa.append(".").append(std::to_string(digits % 10));
            const std::string exponent = std::string("e").append(std::to_string(any_exponent()));
            expect_around(read(mantissa, "5", exponent), 1);
            expect_as_printf(read(mantissa, "4999999999999999", exponent), 10);
            expect_as_printf(read(mantissa, "5000000000000001", exponent), 10);
        }
}

TEST_F(General2Comparison, ExactBinaryTies)
{
    // (2d + 1) / 2 x 2^k: the doubles that lie exactly on a midpoint of two
    // digits are of this form, 12.5, 0.125 and 1.25e22 among them.
    for (int odd = 21; odd < 200; odd += 2)
        for (int k = -16; k <= 80; ++k)
            expect_as_printf(std::ldexp(odd, k), odd % 4 == 1 ? 10 : 0);
    for (double tie : {12.5, 125.0, 0.125, 2.5, 350.0, 0.0625, 0.0125, 1.25e22, 2.5e23, 1.5e24})
        expect_around(tie, 2);
}

TEST_F(General2Comparison, SwitchOfFormsAndCarries)
{
    // Where "%.2g" turns from fixed to exponent form (below 1e-4, from 100)
    // and where rounding carries into a new leading digit, 9.95 to 10.
    for (const char* text : {"9.95e-5", "0.0001", "9.5e-5", "99.5", "100", "9.95", "10", "0.995", "0.095", "9.95e21",
                             "9.95e-21", "9.95e99", "9.95e-100", "9.95e307", "9.95e-308", "9.95e-323"})
        expect_around(std::strtod(text, nullptr), 30);
    for (int round = 0; round < 300; ++round) {
        const std::string exponent = std::string("e").append(std::to_string(any_exponent()));
        for (const char* mantissa : {"9.95", "9.949", "9.96", "9.9", "1", "0.995"})
            expect_around(read(mantissa, "", exponent), 2);
    }
}

TEST_F(General2Comparison, WholeNumbersAroundAHundred)
{
    // Whole numbers below 100 in magnitude take a path of their own; their
    // neighbours, and 100 on, don't.
    for (int whole = -101; whole <= 101; ++whole) {
        expect_around(whole, 2);
        for (std::size_t width : {0U, 1U, 2U, 3U, 16U})
            expect_as_printf(whole, width);
    }
}

TEST_F(General2Comparison, SubnormalsZerosInfinitiesAndNans)
{
    constexpr std::uint64_t fraction_bits = (std::uint64_t{1} << 52) - 1;
    for (int k = 0; k < 20'000; ++k) {
        const std::uint64_t sign = k % 2 == 0 ? 0 : std::uint64_t{1} << 63;
        expect_as_printf(from_bits((random_() & fraction_bits) >> (k % 52) | sign), 10);
    }
    for (std::uint64_t fraction = 1; fraction < 1000; ++fraction)
        expect_as_printf(from_bits(fraction), 0);
    for (double value : {0.0, -0.0, HUGE_VAL, -HUGE_VAL, DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN})
        for (std::size_t width : {0U, 1U, 2U, 9U, 10U, 16U})
            expect_as_printf(value, width);
    for (std::uint64_t payload : {std::uint64_t{1}, std::uint64_t{1} << 51, fraction_bits})
        for (std::uint64_t sign : {std::uint64_t{0}, std::uint64_t{1} << 63})
            for (std::size_t width : {0U, 10U})
                expect_as_printf(from_bits(sign | std::uint64_t{0x7ff} << 52 | payload), width);
}

}  // namespace

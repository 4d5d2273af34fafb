// The output buffer: what it writes out is what printf writes for the same
// lines, in order, however they fall across the buffer's end; the numbers that
// reuse the text of the number before them are written as printf writes them;
// and a descriptor that fails is reported.
#include <algorithm>
#include <bit>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "os/memory_file.hpp"
#include "sessions/c_library.hpp"
#include "guarded_room.hpp"
#include "streams/output.hpp"

using os::Memory_file;
using sessions::printf_text;
using sessions::Pointer_form;
using sessions::pointer_form;

namespace {

using streams::Output;

// The lines of both programs, their kinds mixed, so that each place of a line
// meets positions, random ints with the extremes among them, addresses (the
// null one too) in both forms and doubles in turn; about 2 MB, so that lines
// of every kind straddle the buffer's end. They begin with a heading, a line
// of one literal alone, that finds one byte less room in the buffer than it
// needs: single characters fill the buffer up to there.
TEST(Output, LinesAreWrittenAsPrintfWritesThem)
{
    static int elements[1000];
    Memory_file file;
    Output output(file.fd());
    constexpr std::size_t buffer_size = 1 << 16;  // Output's
    constexpr char heading[] = "Adresy prvku pole v sestnactkove soust.\n";
    constexpr std::size_t heading_length = sizeof heading - 1;
    std::string expected(buffer_size - (heading_length - 1), '.');
    for (const char c : expected)
        output.print(c);
    output.print(heading);
    ASSERT_EQ(file.size(), expected.size()) << "the heading was to be left for the next buffer";
    expected += heading;

    std::mt19937_64 random(13);
    char line[256];
    for (int k = 0; k < 60'000; ++k) {
        const int position = k % 1500 + 1;
        static const int extremes[] = {INT_MIN, INT_MIN + 1, -1, 0, INT_MAX};
        const int nth = k / 6;  // the lines of each kind are counted apart
        const int value = nth % 20 < 5 ? extremes[nth % 20]
                                       : static_cast<int>(static_cast<std::uint32_t>(random())) >> (nth % 32);
        const int* element = k % 7 == 0 ? nullptr : &elements[k % 1000];
        const auto address = reinterpret_cast<std::uintptr_t>(element);
        const double floating = nth % 3 == 0 ? std::bit_cast<double>(random())
                                           : static_cast<double>(static_cast<int>(random() % 2'000'001) - 1'000'000) / 100;
        switch (k % 6) {
        case 0:
            output.print("Prvek[", position, "]: ", value, '\n');
            std::snprintf(line, sizeof line, "Prvek[%d]: %d\n", position, value);
            break;
        case 1:
            output.print("Adresa prvku[", position, "]: ", streams::Address{element}, '\n');
            std::snprintf(line, sizeof line, "Adresa prvku[%d]: %p\n", position, static_cast<const void*>(element));
            break;
        case 2:
            output.print("Adresa prvku[", position, "]: ", address, '\n');
            std::snprintf(line, sizeof line, "Adresa prvku[%d]: %" PRIuPTR "\n", position, address);
            break;
        case 3:
            output.print("Zadej prvek na pozici [", position / 40 + 1, "][", position % 40 + 1, "]: ",
                         streams::General_10_2{floating}, '\t');
            std::snprintf(line, sizeof line, "Zadej prvek na pozici [%d][%d]: %10.2g\t", position / 40 + 1,
                          position % 40 + 1, floating);
            break;
        case 4:
            output.print(heading);
            std::snprintf(line, sizeof line, "%s", heading);
            break;
        default:  // every kind of part in one line
            output.print("Prvek[", value, ']', streams::General_10_2{floating}, address * 1'000'000'007,
                         streams::Address{element}, '\n');
            std::snprintf(line, sizeof line, "Prvek[%d]%10.2g%" PRIuPTR "%p\n", value, floating, address * 1'000'000'007,
                          static_cast<const void*>(element));
        }
        expected += line;
    }
    output.flush();
    const std::string written = file.contents();
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "first difference at byte "
                                     << std::mismatch(written.begin(), written.end(), expected.begin()).first -
                                            written.begin();
}

// The failure is reported at the flush where the write fails, and again at
// every flush after it, where what was printed since is dropped.
TEST(Output, ADescriptorThatFailsIsReported)
{
#ifdef _WIN32
    GTEST_SKIP() << "the full device, /dev/full, is Linux's";
#else
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    static int failures;  // the report is a plain function: it counts here
    failures = 0;
    Output output(full, [] { ++failures; });
    output.print("lost");
    EXPECT_EQ(failures, 0);
    output.flush();
    EXPECT_EQ(failures, 1);
    // The rest of the run goes on, past the buffer's end.
    for (int k = 0; k < 10'000; ++k)
        output.print("Prvek[", k, "]: ", k, '\n');
    output.flush();
    EXPECT_GT(failures, 1);
    ::close(full);
#endif
}

// A position, an address or a run of equal numbers: counting from `first` in
// steps of `step` (0 repeats the number), as one place of a listing writes
// them.
struct Count {
    std::uint64_t first;
    std::uint64_t step;
    int count;
};

// Writes `runs` one after the other with one Reused_text, which must write
// what `printed` (printf) writes for each number, inside the room it claims.
template <streams::Radix radix, typename Unsigned, typename Printed>
void expect_runs_written_as(const std::vector<Count>& runs, Printed printed)
{
    streams::Reused_text<radix> recent;
    for (const Count& run : runs) {
        SCOPED_TRACE(testing::Message() << "from " << run.first << " by " << run.step);
        for (int k = 0; k < run.count; ++k) {
            const auto value = static_cast<Unsigned>(run.first + static_cast<std::uint64_t>(k) * run.step);
            Guarded_room written(streams::Reused_text<radix>::longest);
            ASSERT_EQ(written.text(recent.write(written.first(), value)), printed(value));
        }
    }
}

// Runs across every kind of change of the kept text: the last two digits
// rolling over (99 to 100, 199 to 200), the length growing (999 to 1000), a
// single digit becoming two (9 to 10), the end of the type's range, numbers
// going down, a listing starting again at 1, and random numbers in between.
std::vector<Count> decimal_runs(std::uint64_t largest)
{
    std::vector<Count> runs = {{1, 1, 1200},        {0, 1, 12},           {1, 1, 3},
                               {95, 1, 10},         {5, 4, 30},           {990, 1, 20},
                               {9990, 4, 10},       {99'999'990, 1, 20},  {999'999'990, 1, 20},
                               {4, 4, 300},         {100, 0, 3},          {7, 0, 3},
                               {12345, 1, 1},       {12345, 1, 1},        {1'000'000'000, 1, 120},
                               {largest - 250, 1, 251}};
    std::mt19937_64 random(5);
    for (int k = 0; k < 2000; ++k)
        runs.push_back({random() % (largest / 2), random() % 3 == 0 ? 1U : 4U, static_cast<int>(random() % 4)});
    for (std::uint64_t down = 1010; down > 980; --down)
        runs.push_back({down, 1, 1});
    for (std::uint64_t power = 10; power <= largest / 10; power *= 10)
        runs.push_back({power - 9, 4, 6});
    return runs;
}

TEST(ReusedText, WritesPositionsAsPrintf)
{
    expect_runs_written_as<streams::Radix::decimal, std::uint32_t>(decimal_runs(UINT32_MAX),
                                              [](std::uint32_t value) { return printf_text("%" PRIu32, value); });
}

TEST(ReusedText, WritesDecimalAddressesAsPrintf)
{
    std::vector<Count> runs = decimal_runs(UINT64_MAX);
    runs.push_back({94'262'831'771'328, 4, 3000});
    runs.push_back({9'999'999'999'999'990, 1, 20});  // from 16 digits, which a text keeps, to 17
    expect_runs_written_as<streams::Radix::decimal, std::uint64_t>(runs, [](std::uint64_t value) { return printf_text("%" PRIu64, value); });
}

// Addresses in hexadecimal, as "%p" writes their digits: after its prefix,
// and padded with zeros as it pads them.
TEST(ReusedText, WritesHexadecimalAddressesAsPrintf)
{
    const std::vector<Count> runs = {{0x55bb469a6ec0, 4, 3000}, {0, 1, 40},      {0xf0, 4, 10},
                                     {0xffffff00, 4, 100},      {0xfff8, 1, 20}, {UINT64_MAX - 300, 4, 76},
                                     {0x10, 0, 3},              {0x7ffd1234, 4, 2}};
    const Pointer_form form = pointer_form();
    expect_runs_written_as<streams::Radix::hexadecimal, std::uint64_t>(runs, [&form](std::uint64_t value) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%0*" PRIx64, form.fewest_digits, value);
        // The null pointer may have a text of its own, "(nil)" in glibc, which
        // the Address part writes without a Reused_text.
        const auto address = static_cast<std::uintptr_t>(value);
        if (value != 0 && address == value) {
            EXPECT_EQ(form.prefix + digits, printf_text("%p", reinterpret_cast<const void*>(address)));
        }
        return std::string(digits);
    });
}

}  // namespace

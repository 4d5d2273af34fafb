// Each program against its plain scanf/printf rendition (tests/stdio), built
// by the same toolchain: on a table of sessions and on seeded random ones, the
// two must write the same bytes, line ends included, and end with the same
// status. The addresses that arraydemo lists differ from run to run: each
// output's listings must have the properties that sessions/addresses.hpp
// checks, and the addresses are masked before the outputs are compared.
//
// The sessions hold only input that scanf reads as the programs read it:
// numbers in the forms both take, whitespace of every kind, input that ends
// early, and a Ctrl-Z byte (the end of the input in Windows' text mode, an
// unreadable byte elsewhere) anywhere after matrixdemo's dimensions and
// anywhere in arraydemo's input, and text that is no integer among
// matrixdemo's dimensions, whose line both get past. On other text the plain
// rendition is no yardstick: its scanf reads "1e", "0x", a lone "-" or a
// number beyond int otherwise than the programs do.
//
// In the environment, RENDITION_SESSIONS is how many random sessions each
// program meets, and RENDITION_SEED the seed of the first.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "case_table.hpp"
#include "run_program.hpp"
#include "sessions/addresses.hpp"
#include "sessions/c_library.hpp"


namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

struct Programs {
    std::string program;
    std::string rendition;
};

const Programs matrixdemo{MATRIXDEMO, STDIO_MATRIXDEMO};
const Programs arraydemo{ARRAYDEMO, STDIO_ARRAYDEMO};

Run_options run_options()
{
    Run_options options;
    // A run takes a few milliseconds, some tens under emulation.
    options.time_limit = std::chrono::seconds(30);
    return options;
}

// Checks the address listings of one output, as sessions/addresses.hpp holds
// them, and returns the output with each address replaced by "ADDRESS". `who`
// names the run in the messages.
std::string checked_and_masked(std::string_view output, const char* who)
{
    const std::string heading = "Adresy prvku pole v sestnactkove soust." + sessions::line_end();
    const std::size_t listings = output.starts_with(heading) ? 0 : output.find("\n" + heading);
    if (listings == std::string_view::npos)
        return std::string(output);
    const std::size_t start = listings == 0 ? 0 : listings + 1;
    std::string masked(output.substr(0, start));
    std::size_t lines = 0;
    constexpr std::string_view label = "Adresa prvku[";
    constexpr std::string_view after_position = "]: ";
    for (std::string_view rest = output.substr(start); !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size() - 1) + 1;
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end);
        const std::size_t address_at = line.find(after_position);
        if (line.starts_with(label) && address_at != std::string_view::npos) {
            // The line end stays as it is: "\n", or "\r\n" where the C library writes that.
            const std::size_t line_end = line.ends_with("\r\n") ? 2 : line.ends_with('\n') ? 1 : 0;
            masked.append(line.substr(0, address_at + after_position.size())).append("ADDRESS");
            masked.append(line.substr(line.size() - line_end));
            ++lines;
            continue;
        }
        masked.append(line);
    }
    const sessions::Listings_check check = sessions::check_address_listings(output.substr(start), lines / 2);
    EXPECT_TRUE(check.right()) << who << ": " << check.problem;
    EXPECT_FALSE(check.decimal_as_int) << who << " wrote the decimal addresses as ints";
    return masked;
}

// Quotes both outputs from a little before the first byte where they part:
// the whole of a 200-element listing would bury it.
void expect_same_output(const std::string& program, const std::string& rendition)
{
    if (program == rendition)
        return;
    const auto parted = std::mismatch(program.begin(), program.end(), rendition.begin(), rendition.end());
    const auto at = static_cast<std::size_t>(parted.first - program.begin());
    const std::size_t from = at - std::min<std::size_t>(at, 60);
    ADD_FAILURE() << "the outputs (addresses masked) part at byte " << at << " of " << program.size() << " and "
                  << rendition.size() << "; from byte " << from << " the program wrote\n  "
                  << testing::PrintToString(program.substr(from, 160)) << "\nand the rendition\n  "
                  << testing::PrintToString(rendition.substr(from, 160));
}

void expect_as_rendition(const Programs& programs, const std::string& input)
{
    const Run_options options = run_options();
    const Run_result ours = run_program(programs.program, input, options);
    const Run_result plain = run_program(programs.rendition, input, options);
    ASSERT_FALSE(ours.hung || plain.hung);
    EXPECT_EQ(ours.errors, "") << "the program wrote to standard error";
    EXPECT_EQ(plain.errors, "") << "the rendition wrote to standard error";
    EXPECT_EQ(ours.status, plain.status) << "the exit status of the program, then of the rendition";
    expect_same_output(checked_and_masked(ours.output, "the program"),
                       checked_and_masked(plain.output, "the rendition"));
}

struct Session {
    const char* name;
    const Programs* programs;
    std::string input;
};

using support::PrintTo;

class AgainstRendition : public testing::TestWithParam<Session> {};

TEST_P(AgainstRendition, SameOutputAndStatus)
{
    expect_as_rendition(*GetParam().programs, GetParam().input);
}

// Each row stands for one thing a random session meets only now and then.
INSTANTIATE_TEST_SUITE_P(
    Matrixdemo, AgainstRendition,
    testing::Values(
        Session{"CrlfLineEnds", &matrixdemo, "2 2\r\n1.5\r\n-2\r\n3e2 .25\r\n"},
        Session{"PairsRefusedThenOneAccepted", &matrixdemo, "0 3\n-2 4\r\n+0003 -0\n1 2\n7 8\n"},
        Session{"InputEndsAfterARefusedPair", &matrixdemo, "0 3\n"},
        Session{"InputEndsBetweenTheDimensions", &matrixdemo, "0 3\n2"},
        Session{"TextAmongTheDimensions", &matrixdemo, "abc 1 1\n2 x\n1 2\n3 4\n"},
        Session{"NoInput", &matrixdemo, ""},
        Session{"ElementsOnTheDimensionLine", &matrixdemo, "2 2 1 2 3 4"},
        Session{"BeyondAndBelowTheRange", &matrixdemo,
                "2 4\n1e400 -1e400 1e-400 -1e-400\n4.9e-324 2.2250738585072014e-308 1.7976931348623157e308 "
                "-2.5e-320\n"},
        Session{"RoundingMidpointsOfTwoDigits", &matrixdemo, "2 4\n0.125 12.5 99.5 -0.0625\n1.25 125 9.95 0.995\n"},
        Session{"CtrlZAmongTheElements", &matrixdemo, "2 2\n1\x1a 2 3\n"},
        Session{"CtrlZRightAfterTheDimensions", &matrixdemo, "1 2\x1a\r\n5 6\r\n"},
        Session{"CtrlZInsideALineEnd", &matrixdemo, "1 3\r\n7\r\x1a\n8 9\n"},
        Session{"InputEndsAmongTheElements", &matrixdemo, "3 3\n1 2 3 4\n"}),
    support::by_name);

INSTANTIATE_TEST_SUITE_P(
    Arraydemo, AgainstRendition,
    testing::Values(Session{"CrlfLineEnds", &arraydemo, "3\r\n1\r\n-5\r\n7\r\n"},
                    Session{"CountOfZero", &arraydemo, "0\n5\n"},
                    Session{"NegativeCount", &arraydemo, "-3\n1 2 3\n"},
                    Session{"UnreadableCount", &arraydemo, "x\n"},
                    Session{"NoInput", &arraydemo, ""},
                    Session{"CtrlZForTheCount", &arraydemo, "\x1a" "3\n1 2 3\n"},
                    Session{"CtrlZRightAfterTheCount", &arraydemo, "3\x1a 1 2 3\n"},
                    Session{"CtrlZAmongTheElements", &arraydemo, "4\r\n1 2\x1a 3 4\r\n"},
                    Session{"ExtremesSignsAndZeros", &arraydemo, "5\t-2147483648 +2147483647 -0 0007 +0\f\n"},
                    Session{"InputEndsAmongTheElements", &arraydemo, "5\n1 2\n"}),
    support::by_name);

// Random sessions.

class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(engine_() % bound); }
    bool one_in(std::size_t chances) { return below(chances) == 0; }
    const std::string& pick(const std::vector<std::string>& from) { return from[below(from.size())]; }
    long long any_int() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(engine_())); }

private:
    std::mt19937_64 engine_;
};

// Whitespace of every kind that the reads skip.
const std::vector<std::string> gaps = {" ", " ", " ", "  ", "\n", "\n", "\r\n", "\r\n", " \r\n",
                                       "\r\n\r\n", "\t", "\n\t ", "\v", "\f", "\r"};

// An int as people type one: with a sign or without, now and then with zeros before it.
std::string integer_text(Random& random, long long value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (random.one_in(6))
        digits.insert(0, 1 + random.below(3), '0');
    return (value < 0 || (value == 0 && random.one_in(4)) ? "-" : random.one_in(5) ? "+" : "") + digits;
}

std::string int_element(Random& random)
{
    static const std::vector<long long> extremes = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 0, -1, 99999999,
                                                    100000000, -100000000};
    switch (random.below(3)) {
    case 0:
        return integer_text(random, static_cast<long long>(random.below(201)) - 100);
    case 1:
        return integer_text(random, random.any_int());
    default:
        return integer_text(random, extremes[random.below(extremes.size())]);
    }
}

// A decimal of random digits: a point anywhere in them or none, an exponent
// or none; long mantissas and exponents that leave the range of double now
// and then.
std::string decimal_text(Random& random)
{
    std::string digits;
    for (std::size_t count = 1 + random.below(random.one_in(8) ? 40 : 8); count > 0; --count)
        digits += static_cast<char>('0' + random.below(10));
    if (!random.one_in(4))
        digits.insert(random.below(digits.size() + 1), 1, '.');
    if (random.one_in(3)) {
        digits += random.one_in(2) ? "e" : "E";
        digits += random.one_in(2) ? "-" : random.one_in(3) ? "+" : "";
        digits += std::to_string(random.below(random.one_in(10) ? 400 : 320));
    }
    return (random.one_in(3) ? "-" : random.one_in(8) ? "+" : "") + digits;
}

std::string double_element(Random& random)
{
    static const std::vector<std::string> chosen = {
        // beyond the range of double and below it; subnormals; the ends of the normal range
        "1e400", "-1e400", "1e-400", "-1e-400", "2e308", "1e99999", "4.9e-324", "5e-324", "-2.5e-320", "1e-310",
        "2.2250738585072014e-308", "1.7976931348623157e308",
        // on a midpoint of %.2g's rounding, or beside one
        "0.125", "1.25", "12.5", "-125", "0.0625", "99.5", "9.95", "0.995", "-0.45",
        // zeros and the shortest forms
        "-0", "0.0", "+0.", "-.0e5", ".5", "5.", "3.14159265358979323846264338327950288",
        // the forms of strtod beyond decimals, which scanf takes too, and a
        // NaN's group, which some platforms' scanf leaves for the next read
        "inf", "-Infinity", "nan", "-nan", "0x1.8p3", "-0X.8P-2", "0x10", "nan(1)", "-NaN(x_2)", "nan()",
    };
    switch (random.below(5)) {
    case 0:
        return random.pick(chosen);
    case 1:
        return int_element(random);
    default:
        return decimal_text(random);
    }
}

// Elements typed a few to a line or all on one; now and then the input ends
// before the last, and now and then a Ctrl-Z byte stands somewhere in the
// whitespace after the dimensions or the count.
void add_elements(Random& random, std::string& input, std::size_t count, std::string (*element)(Random&))
{
    const std::size_t given = random.one_in(5) ? random.below(count + 1) : count;
    const std::size_t ctrl_z_before = random.one_in(6) ? random.below(given + 1) : SIZE_MAX;
    const auto add_gap = [&](std::string gap, std::size_t i) {
        if (i == ctrl_z_before)
            gap.insert(random.below(gap.size() + 1), 1, '\x1a');
        input += gap;
    };
    for (std::size_t i = 0; i < given; ++i) {
        add_gap(random.pick(gaps), i);
        input += element(random);
    }
    static const std::vector<std::string> last_gaps = {"", "\n", "\r\n", " "};
    add_gap(random.pick(last_gaps), given);
}

std::string matrixdemo_session(Random& random)
{
    static const std::vector<std::pair<long long, long long>> refused = {{0, 3}, {-2, 4}, {3, 0}, {0, 0},
                                                                         {-1, -7}, {INT_MIN, 1}};
    std::string input = random.one_in(4) ? random.pick(gaps) : "";
    for (std::size_t pairs = random.below(3); pairs > 0; --pairs) {
        const auto [r, s] = refused[random.below(refused.size())];
        input += integer_text(random, r) + random.pick(gaps) + integer_text(random, s) + random.pick(gaps);
    }
    // The input may end in the dimension dialogue: after a whole attempt, or
    // between its two dimensions.
    if (random.one_in(12))
        return input;
    const std::size_t rows = 1 + random.below(random.one_in(4) ? 20 : 5);
    const std::size_t columns = 1 + random.below(random.one_in(3) ? 200 / rows : std::min<std::size_t>(5, 200 / rows));
    input += integer_text(random, static_cast<long long>(rows)) + random.pick(gaps);
    if (random.one_in(12))
        return input;
    input += integer_text(random, static_cast<long long>(columns));
    add_elements(random, input, rows * columns, double_element);
    return input;
}

std::string arraydemo_session(Random& random)
{
    static const std::vector<std::string> refused = {"0", "-3", "+0", "-0", "000", "-2147483648", "x", "-",
                                                     "\x1a" "2"};
    std::string input = random.one_in(4) ? random.pick(gaps) : "";
    // The input may end before the count, or give one that is refused.
    if (random.one_in(20))
        return input;
    if (random.one_in(10)) {
        input += random.pick(refused);
        add_elements(random, input, random.below(4), int_element);
        return input;
    }
    const std::size_t count = 1 + random.below(random.one_in(4) ? 200 : 12);
    input += integer_text(random, static_cast<long long>(count));
    add_elements(random, input, count, int_element);
    return input;
}

std::uint64_t number_from_environment(const char* name, std::uint64_t otherwise)
{
    const std::string text = environment(name);
    return text.empty() ? otherwise : std::strtoull(text.c_str(), nullptr, 10);
}

struct Generator {
    const char* name;
    const Programs* programs;
    std::string (*session)(Random&);
};

class RandomSessions : public testing::TestWithParam<Generator> {};

TEST_P(RandomSessions, SameOutputAndStatusAsTheRendition)
{
    const Generator& generator = GetParam();
    const std::uint64_t first = number_from_environment("RENDITION_SEED", 20261222);
    const std::uint64_t sessions = number_from_environment("RENDITION_SESSIONS", 100);
    for (std::uint64_t k = 0; k < sessions; ++k) {
        Random random(first + k);
        const std::string input = generator.session(random);
        SCOPED_TRACE(testing::Message() << "RENDITION_SEED=" << first + k << " RENDITION_SESSIONS=1 reproduces it; input "
                                        << testing::PrintToString(input));
        expect_as_rendition(*generator.programs, input);
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Both, RandomSessions,
                         testing::Values(Generator{"matrixdemo", &matrixdemo, matrixdemo_session},
                                         Generator{"arraydemo", &arraydemo, arraydemo_session}),
                         support::by_name);

}  // namespace

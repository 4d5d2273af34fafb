// No input hangs, crashes or corrupts either program: sessions cut at every
// byte, seeded random token streams, huge tokens, and an unwritable or a
// closed output, each run compared with the reference dialogues.
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "case_table.hpp"
#include "expectations.hpp"
#include "run_program.hpp"


namespace {

const std::string matrixdemo = MATRIXDEMO;
const std::string arraydemo = ARRAYDEMO;

// The run wrote what the reference expects, and left its input, a file, just
// after what the dialogue used, for whatever reads the file next. (Windows'
// C library leaves it where its own reading got to, and so do the programs.)
void expect_run_as_reference(const Expected& expected, const Run_result& result)
{
    expect_as_reference(expected, result.output, result.status);
    if (!on_windows) {
        EXPECT_EQ(result.input_left_at, expected.input_used) << "where the input was left";
    }
    EXPECT_EQ(result.errors, "");
}

void expect_like_reference(const std::string& program, Reference reference, const std::string& input)
{
    Run_options options;
    options.time_limit = std::chrono::seconds(20);
    const Run_result result = run_program(program, input, options);
    ASSERT_FALSE(result.hung);
    expect_run_as_reference(reference(input), result);
}

struct Session {
    const std::string* program;
    Reference reference;
    std::string input;
};

void PrintTo(const Session& session, std::ostream* os)
{
    *os << testing::PrintToString(session.input.substr(0, 60));
}

class CutAtEveryByte : public testing::TestWithParam<Session> {};

// Whether to cut `input` after `length` bytes. Under wine, where each run
// takes a tenth of a second or more, a cut deep inside a run of one byte
// repeated is left out: the cuts next to it stand for it.
bool cut_here(const std::string& input, std::size_t length)
{
    const bool inside_a_run = length >= 2 && length < input.size() && input[length - 2] == input[length - 1] &&
                              input[length - 1] == input[length];
    return !(on_windows && inside_a_run);
}

TEST_P(CutAtEveryByte, EachPrefixEndsByItselfAsTheRulesSay)
{
    const Session& session = GetParam();
    for (std::size_t length = 0; length <= session.input.size(); ++length) {
        if (!cut_here(session.input, length))
            continue;
        SCOPED_TRACE(testing::Message() << "input cut after " << length << " bytes");
        expect_like_reference(*session.program, session.reference, session.input.substr(0, length));
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Matrixdemo, CutAtEveryByte,
    testing::Values(
        Session{&matrixdemo, matrixdemo_reference,
                "0 3\r\nabc 2\n2,3\n99999999999 1\n-\n 2\r\n3 1.5 -2e3\n0x1p4 inf nan(x) 1e400\r\n7\n"},
        Session{&matrixdemo, matrixdemo_reference,
                "x\n\x80\xff\n" + std::string(300, '0') + "1\t4\v1 2e+ x 4\f\n"},
        Session{&matrixdemo, matrixdemo_reference,
                "1 3 -" + std::string(200, '0') + "1.25e-1 " + std::string(150, '9') + "e-160 .5e\r\n"}));

INSTANTIATE_TEST_SUITE_P(
    Arraydemo, CutAtEveryByte,
    testing::Values(Session{&arraydemo, arraydemo_reference, "3\r\n1 -5\n+7 8\n"},
                    Session{&arraydemo, arraydemo_reference, "0002\n2147483648 -2147483648\n"},
                    Session{&arraydemo, arraydemo_reference, "4 1 x 3 4\n"},
                    Session{&arraydemo, arraydemo_reference,
                            std::string(300, '0') + "3\r\n-" + std::string(100, '0') + "12\r\n\x80 9\r\n"}));

// A stream of tokens of every kind the reader meets: numbers in each accepted
// form, numbers out of range, words, lone signs and dots, NUL and high bytes,
// long tokens, and whitespace of every kind, or none, between them. Counts
// stay small, so that every run is short.
std::string random_stream(std::mt19937_64& random)
{
    const auto pick = [&random](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    static const std::vector<std::string> fixed = {
        "+", "-", ".", "-.", "e", "e5", "x", "abc", "0x", "0x1p-3", "0X.8", "inf", "-Infinity", "nan",
        "nan(q1)", "1e400", "-1e-400", "4e-320", "2147483648", "-2147483649", "99999999999", "1e", "2,3",
        ".5", "5.", "-0", std::string(1, '\0'), "\x80", "\xff\xfe", "1.5e+2", "0.125", "-9.95"};
    static const std::vector<std::string> spaces = {" ", "  ", "\t", "\n", "\r\n", "\v", "\f", ""};
    std::string stream;
    for (std::size_t tokens = 1 + pick(40); tokens > 0; --tokens) {
        // Integers are the most frequent, so that arraydemo's reads get far
        // before they meet something they can't read.
        const std::size_t kind = pick(20);
        if (kind < 9)
            stream.append(pick(4) == 0 ? "+" : pick(3) == 0 ? "-" : "").append(std::to_string(pick(8)));
        else if (kind < 14)
            stream += fixed[pick(fixed.size())];
        else if (kind < 17)
            stream += std::to_string(static_cast<int>(pick(20001)) - 10000) + "." + std::to_string(pick(100));
        else
            stream += pick(2) ? std::string(1 + pick(3000), '0') + std::to_string(pick(6))
                              : std::string(1 + pick(3000), static_cast<char>('a' + pick(26)));
        stream += spaces[pick(spaces.size())];
    }
    stream.resize(pick(stream.size() + 1));
    return stream;
}

std::uint64_t base_seed()
{
    const char* chosen = std::getenv("ROBUSTNESS_SEED");
    return chosen != nullptr ? std::strtoull(chosen, nullptr, 10) : 20261222;
}

TEST(RandomStreams, BothProgramsWriteWhatTheRulesSay)
{
    // Fewer under wine, where each run takes a tenth of a second or more.
    constexpr int streams = on_windows ? 30 : 300;
    for (int k = 0; k < streams; ++k) {
        const std::uint64_t seed = base_seed() + static_cast<std::uint64_t>(k);
        std::mt19937_64 random(seed);
        const std::string input = random_stream(random);
        SCOPED_TRACE(testing::Message() << "ROBUSTNESS_SEED=" << seed << " input starts "
                                        << testing::PrintToString(input.substr(0, 200)));
        expect_like_reference(matrixdemo, matrixdemo_reference, input);
        expect_like_reference(arraydemo, arraydemo_reference, input);
        if (HasFailure())
            return;
    }
}

// An input with one run of `length` copies of `filler` inside: ten million
// zeros make a token of leading zeros, ten million letters a line of garbage or
// the group of a NaN. It is made only when the test runs, so that the test
// process stays small.
struct Huge_case {
    const char* name;
    const std::string* program;
    Reference reference;
    std::string before;
    char filler;
    std::size_t length;
    std::string after;
};

using support::PrintTo;

class HugeInput : public testing::TestWithParam<Huge_case> {};

// The reader consumes or hides a long number as it scans it, so a token of
// any length is read in the memory of a small run: a 16 MiB limit, which a
// program that held the token whole could not keep. Under wine, which can
// neither bound a program's memory nor measure it, and under qemu-user, whose
// memory is mostly its own, only the reading is checked.
TEST_P(HugeInput, IsReadRightInTheMemoryOfASmallRun)
{
    const Huge_case& c = GetParam();
    const std::string input = c.before + std::string(c.length, c.filler) + c.after;
    Run_options options;
    if (!on_windows) {
        options = memory_limit_options(16);
        options.measure_memory = true;
    }
    options.time_limit = std::chrono::seconds(20);
    const Run_result result = run_program(*c.program, input, options);
    ASSERT_FALSE(result.hung);
    expect_run_as_reference(c.reference(input), result);
#ifndef __SANITIZE_ADDRESS__
    constexpr long small_run_kib = 8 * 1024;
    // Under qemu-user the peak is the emulator's, mostly its own.
    if (!on_windows && !under_emulator()) {
        EXPECT_LT(result.peak_memory_kib, small_run_kib);
    }
#endif
}

constexpr std::size_t ten_million = 10'000'000;

INSTANTIATE_TEST_SUITE_P(
    Tokens, HugeInput,
    testing::Values(Huge_case{"dimension", &matrixdemo, matrixdemo_reference, "", '0', ten_million, "3 1\n5\n"},
                    Huge_case{"matrix_element", &matrixdemo, matrixdemo_reference, "1 2\n", '0', ten_million,
                              "3 4\n"},
                    Huge_case{"count", &arraydemo, arraydemo_reference, "", '0', ten_million, "3\n1 2 3\n"},
                    Huge_case{"array_element", &arraydemo, arraydemo_reference, "2\n", '0', ten_million, "3 4\n"},
                    Huge_case{"count_out_of_range", &arraydemo, arraydemo_reference, "", '9', ten_million, "\n1\n"},
                    Huge_case{"array_element_out_of_range", &arraydemo, arraydemo_reference, "2\n", '1', ten_million,
                              " 4\n"},
                    Huge_case{"integer_digits_of_an_element", &matrixdemo, matrixdemo_reference, "1 2\n", '7',
                              ten_million, " 4\n"},
                    Huge_case{"fraction_of_an_element", &matrixdemo, matrixdemo_reference, "1 2\n0.", '0', ten_million,
                              "123 4\n"},
                    Huge_case{"exponent_of_an_element", &matrixdemo, matrixdemo_reference, "1 2\n1e-", '0', ten_million,
                              "2 4\n"},
                    Huge_case{"group_of_a_nan", &matrixdemo, matrixdemo_reference, "1 2\n-nan(", 'a', ten_million,
                              ") 4\n"},
                    Huge_case{"unclosed_group_of_a_nan", &matrixdemo, matrixdemo_reference, "1 2\nnan(", 'a',
                              ten_million, " 4\n"},
                    Huge_case{"garbage_line_in_the_dialogue", &matrixdemo, matrixdemo_reference, "2 ", 'x',
                              ten_million, "\n1 1 5\n"},
                    // An integer out of range that every later read meets again: a
                    // scan of it per read would take minutes.
                    Huge_case{"stuck_array_elements", &arraydemo, arraydemo_reference, "10000\n", '0', ten_million,
                              "99999999999\n"}),
    support::by_name);

// An output that takes nothing, from the first write on: a complete run and
// one that ends early both end with 1.
TEST(UnwritableOutput, EndsWithStatusOne)
{
    if (on_windows)
        GTEST_SKIP() << "the full device, /dev/full, is Linux's";
    Run_options options;
    options.output_path = "/dev/full";
    const std::pair<std::string, const char*> runs[] = {
        {matrixdemo, "2 2 1 2 3 4\n"}, {matrixdemo, ""}, {arraydemo, "2 1 2\n"}, {arraydemo, "0\n"}};
    for (const auto& [program, input] : runs) {
        SCOPED_TRACE(testing::Message() << program << " given " << testing::PrintToString(input));
        EXPECT_EQ(run_program(program, input, options).status, 1);
    }
}

// `program < big-input | head -c 10`: the program ends promptly, by SIGPIPE or,
// where SIGPIPE is ignored or there is none (Windows), with status 1.
TEST(ClosedOutput, EndsPromptly)
{
    std::string matrix = "1000 1000\n";
    for (int k = 0; k < 1'000'000; ++k)
        matrix += "-1234.57 ";
    std::string array = "1000000\n";
    for (int k = 0; k < 1'000'000; ++k)
        array += "-123456789 ";
#ifdef _WIN32
    const bool sigpipe_choices[] = {true};
    constexpr int ended_by_sigpipe = -1;  // never expected
#else
    const bool sigpipe_choices[] = {false, true};
    constexpr int ended_by_sigpipe = 128 + SIGPIPE;
#endif
    for (const auto& [program, input] : {std::pair{matrixdemo, matrix}, std::pair{arraydemo, array}})
        for (const bool ignore_sigpipe : sigpipe_choices) {
            SCOPED_TRACE(testing::Message() << program << (ignore_sigpipe ? " ignoring SIGPIPE" : ""));
            Run_options options;
            options.ignore_sigpipe = ignore_sigpipe;
            Dialogue dialogue(program, input, options);
            ASSERT_TRUE(dialogue.wait_for_bytes(10));
            dialogue.close_output();
            EXPECT_EQ(dialogue.wait_for_exit(std::chrono::seconds(30)), ignore_sigpipe ? 1 : ended_by_sigpipe);
        }
}

// The reader goes away while the program waits for its last answer: the
// table or the listings that the answer completes can't be written, and the
// run ends with 1, SIGPIPE ignored (or, on Windows, absent).
TEST(ClosedOutput, WhileTheProgramWaitsForTheLastAnswer)
{
    const std::pair<std::string, std::string> runs[] = {{matrixdemo, "Zadej prvek na pozici [1][2]: "},
                                                        {arraydemo, "Zadej prvek na pozici [2]: "}};
    for (const auto& [program, last_prompt] : runs) {
        SCOPED_TRACE(program);
        Run_options options;
        options.ignore_sigpipe = true;
        Dialogue dialogue(program, options);
        dialogue.send(program == matrixdemo ? "1 2\n5\n" : "2\n5\n");
        ASSERT_TRUE(dialogue.wait_for(last_prompt)) << dialogue.output();
        dialogue.close_output();
        dialogue.send("6\n");
        dialogue.close_input();
        EXPECT_EQ(dialogue.wait_for_exit(), 1);
    }
}

}  // namespace

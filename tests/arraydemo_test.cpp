// arraydemo run as its users run it: the listings or the error for counts and
// elements of every kind, a script that answers prompt by prompt, a block
// that can't be had, and valgrind.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "sessions/c_library.hpp"
#include "case_table.hpp"
#include "expectations.hpp"
#include "run_program.hpp"

using sessions::written_in_text_mode;

namespace {

// Runs the arraydemo program as a child process and compares all that it writes and its exit
// status with what the input calls for. An input paired with the values the program should store
// is checked in two parts: the text up to the addresses must match exactly, and the addresses,
// which can't be known beforehand, are checked by their number and form. An input paired with no
// values must give the opening prompt, the error and status 1. The later tests use the same
// expected texts for a live dialogue, for refused memory and for a run under valgrind.
const std::string program = ARRAYDEMO;
const std::string opening = "Zadej pocet prvku\n";
// This is the whole output of a failed run. It is built from `opening`, so it must stay below it:
// constants at this level are initialized in the order they are written.
const std::string error_end = written_in_text_mode(opening + "Chyba - konec");

void expect_complete_run(std::string_view output, const std::vector<int>& elements)
{
    const std::string before = arraydemo_before_addresses(elements);
    // Stops here on a mismatch, since the substr() below throws when the output is shorter than
    // `before`. Only this function is left, so the caller still checks the status.
    ASSERT_EQ(output.substr(0, before.size()), before);
    expect_addresses(output.substr(before.size()), elements.size());
}

// `elements` holds what the program should store, not what was typed: "3\n1 x 2\n" goes with {1,
// 0, 0}.
struct Array_case {
    const char* name;
    std::string input;
    std::vector<int> elements;  // none: the run ends with "Chyba - konec"
};

using support::PrintTo;

class Arraydemo : public testing::TestWithParam<Array_case> {};

TEST_P(Arraydemo, WritesTheListingsOrTheError)
{
    const Array_case& c = GetParam();
    const Run_result result = run_program(program, c.input);
    ASSERT_FALSE(result.hung);
    if (c.elements.empty()) {
        EXPECT_EQ(result.output, error_end);
        EXPECT_EQ(result.status, 1);
    } else {
        expect_complete_run(result.output, c.elements);
        EXPECT_EQ(result.status, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Arraydemo,
    testing::Values(Array_case{"count_one", "1\n42\n", {42}},
                    Array_case{"negative_value", "3\n1\n-5\n7\n", {1, -5, 7}},
                    Array_case{"all_on_one_line", "3 1 2 3", {1, 2, 3}},
                    Array_case{"crlf_line_ends", "2\r\n4\r\n5\r\n", {4, 5}},
                    Array_case{"plus_sign_and_leading_zeros", "2\n+7 -007\n", {7, -7}},
                    Array_case{"extremes_of_int", "2\n2147483647 -2147483648\n", {2147483647, -2147483648}}),
    support::by_name);

// A bad element doesn't end the run: it and all after it count as 0, with status 0. In "2.5 3" the
// first read takes 2 and the next stops at ".5", so the 3 is never reached.
INSTANTIATE_TEST_SUITE_P(
    BadElements, Arraydemo,
    testing::Values(Array_case{"word_stops_the_rest", "3\n1 x 2\n", {1, 0, 0}},
                    Array_case{"beyond_int", "2\n2147483648 5\n", {0, 0}},
                    Array_case{"decimal_point", "2\n2.5 3\n", {2, 0}},
                    Array_case{"count_with_decimal_point", "1.5\n", {0}},
                    Array_case{"cut_short", "3\n1", {1, 0, 0}},
                    Array_case{"no_elements_at_all", "2", {0, 0}}),
    support::by_name);

INSTANTIATE_TEST_SUITE_P(BadCounts, Arraydemo,
                         testing::Values(Array_case{"zero", "0\n5\n", {}}, Array_case{"negative", "-3\n", {}},
                                         Array_case{"nothing", "", {}}, Array_case{"word", "abc\n", {}},
                                         Array_case{"lone_sign", "-\n", {}},
                                         Array_case{"beyond_int", "2147483648\n", {}}),
                         support::by_name);

TEST(ArraydemoDialogue, EachPromptArrivesBeforeTheProgramWaits)
{
    Dialogue dialogue(program);
    // Waiting before each send shows that the prompt was flushed: one left in the program's buffer
    // would never arrive here.
    ASSERT_TRUE(dialogue.wait_for(written_in_text_mode(opening))) << dialogue.output();
    dialogue.send("2\n");
    ASSERT_TRUE(dialogue.wait_for("Zadej prvek na pozici [1]: ")) << dialogue.output();
    dialogue.send("5\n");
    ASSERT_TRUE(dialogue.wait_for("Zadej prvek na pozici [2]: ")) << dialogue.output();
    dialogue.send("-5\n");
    expect_complete_run(dialogue.read_to_end(), {5, -5});
    EXPECT_EQ(dialogue.wait_for_exit(), 0);
}

TEST(ArraydemoFaults, BlockThatCantBeHadEndsWithTheError)
{
    if (on_windows)
        GTEST_SKIP() << "wine can't bound a program's memory: it ignores the limits of job objects";
    if (under_emulator())
        GTEST_SKIP() << "qemu-user can't bound a program's memory: it ignores its guest's limits";
    // At 4 bytes an element these ask for about 8.6 GB and for 400 MB. The expected output has no
    // element prompt, so the block must be requested before the first one.
    for (const char* input : {"2147483647\n", "100000000\n"}) {
        const Run_result result = run_program(program, input, out_of_memory_options());
        EXPECT_EQ(result.output, error_end) << input;
        EXPECT_EQ(result.status, 1) << input;
        EXPECT_EQ(own_errors(result), "") << input;
    }
}

// The block is kept until the process ends, when the system takes it back:
// it is all that is still in use then, 4 bytes an element, and nothing is
// allocated where the count ends the run.
TEST(ArraydemoMemcheck, KeepsItsOneBlockToTheEndAndMakesNoMemoryError)
{
    if (on_windows)
        GTEST_SKIP() << "valgrind runs Linux programs alone";
    if (!valgrind_usable())
        GTEST_SKIP() << "valgrind is missing or the program is built with sanitizers";
    // The size follows the count, not the elements read: "4 1 x" keeps 4 * 4 = 16 bytes though
    // only one number is valid.
    const std::pair<const char*, const char*> runs[] = {{"3\n1 -5 7\n", "12 bytes in 1 blocks"},
                                                        {"4 1 x", "16 bytes in 1 blocks"},
                                                        {"0\n", "0 bytes in 0 blocks"},
                                                        {"abc", "0 bytes in 0 blocks"},
                                                        {"", "0 bytes in 0 blocks"}};
    for (const auto& [input, in_use] : runs) {
        SCOPED_TRACE(input);
        const Run_result result = run_program(program, input, valgrind_options_keeping_memory());
        ASSERT_FALSE(result.hung);
        EXPECT_NE(result.status, valgrind_error_status) << "valgrind found a memory error: " << result.errors;
        EXPECT_EQ(in_use_at_exit(result), in_use);
        expect_as_reference(arraydemo_reference(input), result.output, result.status);
    }
}

}  // namespace

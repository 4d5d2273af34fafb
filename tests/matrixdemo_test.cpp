// matrixdemo run as its users run it: whole sessions compared byte for byte,
// every field of the table against printf, a script that answers prompt by
// prompt, memory that runs out, and valgrind.
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

#include "sessions/c_library.hpp"
#include "os/platform.hpp"
#include "case_table.hpp"
#include "expectations.hpp"
#include "run_program.hpp"

using sessions::written_in_text_mode;

namespace {

using support::Case;

const std::string program = MATRIXDEMO;
const std::string opening = "Zadej pocet radku a sloupcu:\nZadej:\n";

std::string prompt(int row, int column)
{
    return "Zadej prvek na pozici [" + std::to_string(row) + "][" + std::to_string(column) + "]: ";
}

// All the prompts of an r x s matrix, in the order they are asked.
std::string prompts(int r, int s)
{
    std::string text;
    for (int i = 1; i <= r; ++i)
        for (int j = 1; j <= s; ++j)
            text += prompt(i, j);
    return text;
}

// The end of a run that, once the dialogue accepts, reads "1 1 5".
const std::string one_by_one_of_5 = prompt(1, 1) + "         5\t\n";

class Matrixdemo : public testing::TestWithParam<Case> {};

TEST_P(Matrixdemo, WritesExactlyThisAndEnds)
{
    support::expect_run(program, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogue, Matrixdemo,
    testing::Values(
        Case{"typical_run", "2 3\n1 2.5 3.14159 -7 12.34 123\n",
             opening + prompts(2, 3) + "         1\t       2.5\t       3.1\t\n        -7\t        12\t   1.2e+02\t\n", 0},
        Case{"one_by_one", "1 1\n4\n", opening + prompt(1, 1) + "         4\t\n", 0},
        Case{"one_row", "1 3\n1 2 3\n", opening + prompts(1, 3) + "         1\t         2\t         3\t\n", 0},
        Case{"one_column", "3 1\n1\n2\n3\n", opening + prompts(3, 1) + "         1\t\n         2\t\n         3\t\n", 0},
        Case{"rejected_pairs", "0 3\n3 0\n-2 4\n0 0\n1 1\n5\n",
             opening + "Zadej:\nZadej:\nZadej:\nZadej:\n" + one_by_one_of_5, 0},
        Case{"rejected_pair_then_same_line", "0 3 1 1 5\n", opening + "Zadej:\n" + one_by_one_of_5, 0},
        Case{"dimensions_on_two_lines", "1\n2\n7 8\n", opening + prompts(1, 2) + "         7\t         8\t\n", 0},
        Case{"third_number_answers_first_prompt", "1 2 4.5\n6\n",
             opening + prompts(1, 2) + "       4.5\t         6\t\n", 0},
        Case{"crlf_line_ends", "1 2\r\n1\r\n2\r\n", opening + prompts(1, 2) + "         1\t         2\t\n", 0},
        Case{"plus_sign_and_leading_zeros", "+01 0002\n1 2\n", opening + prompts(1, 2) + "         1\t         2\t\n",
             0}),
    support::by_name);

INSTANTIATE_TEST_SUITE_P(
    BadDimensions, Matrixdemo,
    testing::Values(
        Case{"word", "abc\n1 1 5\n", opening + "Zadej:\n" + one_by_one_of_5, 0},
        Case{"word_after_first_number", "2 x y z\n1 1 5\n", opening + "Zadej:\n" + one_by_one_of_5,
             0},
        Case{"comma", "2,3\n1 1 5\n", opening + "Zadej:\n" + one_by_one_of_5, 0},
        Case{"decimal_point", "2.5 1\n1 1 5\n", opening + "Zadej:\n" + one_by_one_of_5, 0},
        Case{"beyond_int", "99999999999 1\n2147483648 1\n-2147483649 1\n1 1 5\n",
             opening + "Zadej:\nZadej:\nZadej:\n" + one_by_one_of_5, 0},
        Case{"lone_signs", "-\n+ 1\n1 1 5\n", opening + "Zadej:\nZadej:\n" + one_by_one_of_5, 0},
        Case{"binary_garbage", std::string("\x80\xff\0\x01\n1 1 5\n", 10),
             opening + "Zadej:\n" + one_by_one_of_5, 0}),
    support::by_name);

INSTANTIATE_TEST_SUITE_P(
    InputCutShort, Matrixdemo,
    testing::Values(Case{"nothing", "", opening, 1},                        //
                    Case{"whitespace_only", " \n\t\r\n", opening, 1},       //
                    Case{"one_dimension", "2", opening + "Zadej:\n", 1},   //
                    Case{"after_rejected_pair", "0 3\n", opening + "Zadej:\n", 1},
                    Case{"after_garbage", "abc", opening + "Zadej:\n", 1},
                    Case{"after_garbage_line", "abc\n", opening + "Zadej:\n", 1},
                    Case{"during_elements", "2 1\n7", opening + prompts(2, 1) + "         7\t\n         0\t\n", 0},
                    Case{"before_elements", "1 2", opening + prompts(1, 2) + "         0\t         0\t\n", 0}),
    support::by_name);

INSTANTIATE_TEST_SUITE_P(
    Elements, Matrixdemo,
    testing::Values(
        // Unreadable text is not skipped: every later element meets it again.
        Case{"unreadable_element_stops_the_rest", "1 3\n1 x 2\n",
             opening + prompts(1, 3) + "         1\t         0\t         0\t\n", 0},
        Case{"exponent_without_digits", "1 2\n1e 5\n", opening + prompts(1, 2) + "         1\t         0\t\n", 0},
        Case{"comma_is_not_a_decimal_point", "1 2\n2,5\n", opening + prompts(1, 2) + "         2\t         0\t\n",
             0},
        Case{"forms_that_strtod_reads", "1 8\n+7 .5 5. 0x1p3 -INF infinity nan 0X.8\n",
             opening + prompts(1, 8) +
                 "         7\t       0.5\t         5\t         8\t      -inf\t       inf\t       nan\t       0.5\t\n",
             0},
        Case{"beyond_the_range_of_double", "1 4\n1e400 -1e400 1e-400 4e-320\n",
             opening + prompts(1, 4) + "       inf\t      -inf\t         0\t    4e-320\t\n", 0},
        // Where the platform's scanf leaves a NaN's group, the next element
        // meets "(1)", which is no number.
        Case{"group_after_a_nan", "1 2\nnan(1) 7\n",
             opening + prompts(1, 2) + "       nan\t" + (os::scanf_reads_nan_group ? "         7" : "         0") +
                 "\t\n",
             0}),
    support::by_name);

// Standard input is read in the platform's text mode: on Windows "\r\n" is a
// "\n" and a Ctrl-Z byte ends the input, elsewhere both are bytes like any
// other. The reference reads each input as the C library's own text mode
// delivers it; at the dimensions an end and a line of garbage differ.
TEST(MatrixdemoInput, IsReadAsThePlatformsTextModeDeliversIt)
{
    for (const std::string input : {"\x1a\n1 1 5\n", "2 \x1a 3\n1 1 5\n", "1 1 \x1a", "1 2\n3\x1a 4\n",
                                    "abc\r\n1 1 5\r\n", "x\r\r\n1\r1\r\n7\r"}) {
        SCOPED_TRACE(testing::PrintToString(input));
        const Run_result result = run_program(program, input);
        ASSERT_FALSE(result.hung);
        expect_as_reference(matrixdemo_reference(input), result.output, result.status);
    }
}

// Every example field of the table format, printed as one row.
TEST(MatrixdemoTable, FieldsAreTenCharactersAndATab)
{
    const std::pair<const char*, const char*> fields[] = {
        {"1", "         1"},        {"2.5", "       2.5"},       {"3.14159", "       3.1"}, {"-7", "        -7"},
        {"12.34", "        12"},     {"0.0001", "    0.0001"},     {"123", "   1.2e+02"},  {"0", "         0"},
        {"0.125", "      0.12"},     {"100", "     1e+02"},       {"0.00001234", "   1.2e-05"},
        {"-1.5e-300", " -1.5e-300"}, {"-0", "        -0"},
    };
    std::string input = "1 " + std::to_string(std::size(fields)) + "\n";
    std::string row;
    for (const auto& [value, field] : fields) {
        input += std::string(value) + " ";
        row += std::string(field) + "\t";
    }
    const Run_result result = run_program(program, input);
    EXPECT_EQ(result.output, written_in_text_mode(opening + prompts(1, static_cast<int>(std::size(fields))) + row + "\n"));
    EXPECT_EQ(result.status, 0);
}

// Many values of every magnitude, each read as strtod reads it and printed as
// printf's "%10.2g" prints it, rounding boundaries included.
TEST(MatrixdemoTable, MatchesStrtodAndPrintf)
{
    std::mt19937_64 random(20261222);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> exponent(-330, 330);
    const int rows = 50;
    const int columns = 80;
    std::string input = std::to_string(rows) + " " + std::to_string(columns) + "\n";
    std::string table;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // Mostly short mantissas like 9.95 or 0.125, which sit on the
            // boundaries between two-digit roundings.
            std::string text = random() % 2 ? "-" : "";
            text += std::to_string(digit(random)) + ".";
            for (int k = static_cast<int>(random() % 18); k >= 0; --k)
                text += static_cast<char>('0' + digit(random));
            text += 'e';
            text += std::to_string(random() % 4 ? exponent(random) % 8 : exponent(random));
            input += text + (j + 1 < columns ? " " : "\n");
            char field[64];
            std::snprintf(field, sizeof field, "%10.2g\t", std::strtod(text.c_str(), nullptr));
            table += field;
        }
        table += "\n";
    }
    const Run_result result = run_program(program, input);
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.output, written_in_text_mode(opening + prompts(rows, columns) + table));
}

// A script that waits for each prompt before it answers, through plain pipes.
TEST(MatrixdemoDialogue, EachPromptArrivesBeforeTheProgramWaits)
{
    Dialogue dialogue(program);
    ASSERT_TRUE(dialogue.wait_for(written_in_text_mode(opening))) << dialogue.output();
    dialogue.send("0 3\n");
    ASSERT_TRUE(dialogue.wait_for(written_in_text_mode(opening + "Zadej:\n"))) << dialogue.output();
    dialogue.send("2\n");
    dialogue.send("2\n");
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
            ASSERT_TRUE(dialogue.wait_for(prompt(i, j))) << dialogue.output();
            dialogue.send(std::to_string(i * 10 + j) + "\n");
        }
    EXPECT_EQ(dialogue.read_to_end(), written_in_text_mode(opening + "Zadej:\n" + prompts(2, 2) +
                                                           "        11\t        12\t\n        21\t        22\t\n"));
    EXPECT_EQ(dialogue.wait_for_exit(), 0);
}

class MatrixdemoOutOfMemory : public testing::TestWithParam<const char*> {};

TEST_P(MatrixdemoOutOfMemory, ReleasesWhatItMadeAndEndsWithStatusOne)
{
    if (on_windows)
        GTEST_SKIP() << "wine can't bound a program's memory: it ignores the limits of job objects";
    const Run_result result = run_program(program, GetParam(), out_of_memory_options());
    ASSERT_FALSE(result.hung);
    EXPECT_EQ(result.output, opening);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(own_errors(result), "");
}

INSTANTIATE_TEST_SUITE_P(TooLarge, MatrixdemoOutOfMemory,
                         testing::Values("1 2147483647\n", "2147483647 1\n", "2147483647 2147483647\n"));

#ifndef __SANITIZE_ADDRESS__
// Rows that fit one by one but not all together; the sanitizers' allocator
// limits single allocations only, so only the plain build can run this.
INSTANTIATE_TEST_SUITE_P(RowsRunOut, MatrixdemoOutOfMemory, testing::Values("100000 100000\n"));
#endif

TEST(MatrixdemoMemcheck, NoLeakAndNoErrorWhateverTheInput)
{
    if (on_windows)
        GTEST_SKIP() << "valgrind runs Linux programs alone";
    if (!valgrind_usable())
        GTEST_SKIP() << "valgrind is missing or the program is built with sanitizers";
    for (const char* input : {"2 3\n1 2.5 3.14159 -7 12.34 123\n", "abc\n0 3\n2 2 1 x\n", "2", "",
                              "3 3 1 2 3 4 5 6 7 8 9"}) {
        SCOPED_TRACE(input);
        const Run_result result = run_program(program, input, valgrind_options());
        ASSERT_FALSE(result.hung);
        EXPECT_NE(result.status, valgrind_error_status) << "valgrind found a leak or a memory error";
        expect_as_reference(matrixdemo_reference(input), result.output, result.status);
    }
    // Memory runs out after about a thousand rows, which must all be released.
    Run_options limited = valgrind_options();
    limited.address_space_limit = 1L << 30;
    const Run_result result = run_program(program, "100000 100000\n", limited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, opening);
}

}  // namespace

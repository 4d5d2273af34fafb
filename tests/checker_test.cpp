// heapdemos-check run as teachers and learners run it: it passes the
// project's own programs and their stdio renditions, with no note but the
// one for how the platform's scanf reads; it fails broken variants of the
// renditions (tests/CMakeLists.txt), each with the reason that names the
// fault put into it; and its report, exit status and options are as its
// usage says. Where valgrind can't run the programs (the sanitizer build, an
// emulator, Windows), the heap is not checked, and the variants whose fault
// only the heap shows are skipped.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "case_table.hpp"
#include "run_program.hpp"
#include "sessions/c_library.hpp"

namespace {

const std::string checker = CHECKER;

// Runs the checker with `arguments` on the program, which a cross build's
// emulator runs, as it runs the checker.
sessions::Run_result check(std::vector<std::string> arguments, const std::string& program)
{
    std::vector<std::string> command = emulated(checker);
    // The same sessions in every run, and no heap check where valgrind can't
    // run the programs.
    command.insert(command.end(), {"--seed", "20261222"});
    if (!valgrind_usable())
        command.push_back("--no-valgrind");
    command.insert(command.end(), arguments.begin(), arguments.end());
    const std::vector<std::string> started = emulated(program);
    command.insert(command.end(), started.begin(), started.end());
    sessions::Run_options options;
    options.time_limit = std::chrono::minutes(5);
    // A variant that crashes there crashes, rather than ending in
    // AddressSanitizer's report.
    if (compiler::address_sanitizer)
        options.environment = {"ASAN_OPTIONS=handle_segv=0"};
    sessions::Run_result result = sessions::run(command, "", options);
    EXPECT_FALSE(result.hung || result.output_cap_exceeded) << result.output_end;
    // Its report, as its platform's text mode writes it, read back so.
    result.output = sessions::read_in_text_mode(result.output);
    return result;
}

// The report's last line: the summary.
std::string last_line(const std::string& report)
{
    const std::size_t end = report.size() - (report.ends_with('\n') ? 1 : 0);
    const std::size_t newline = report.rfind('\n', end - 1);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    return report.substr(start, end - start);
}

// The notes that a text report lists at its end, one a line.
std::vector<std::string> notes_of(const std::string& report)
{
    std::vector<std::string> notes;
    const std::size_t list = report.find("\nnotes:\n");
    for (std::size_t at = list == std::string::npos ? report.size() : list + 8; report.compare(at, 2, "  ") == 0;) {
        const std::size_t end = report.find('\n', at);
        notes.push_back(report.substr(at, end - at));
        at = end + 1;
    }
    return notes;
}

struct Correct_program {
    const char* name;
    const char* exercise;
    std::string program;
    std::string summary;
};

using support::PrintTo;

class PassesTheChecker : public testing::TestWithParam<Correct_program> {};

// The project's own programs pass with no note; their renditions with none
// but the note on this platform's scanf, which reads "1e", "0x" and a lone
// "-" otherwise than the exercise, where it does.
TEST_P(PassesTheChecker, EverySession)
{
    const Correct_program& c = GetParam();
    const sessions::Run_result result = check({c.exercise}, c.program);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(last_line(result.output).starts_with(c.summary)) << result.output;
    for (const std::string& note : notes_of(result.output))
        EXPECT_NE(note.find("reads numbers as this platform's scanf does"), std::string::npos) << note;
    EXPECT_EQ(result.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, PassesTheChecker,
    testing::Values(Correct_program{"matrixdemo", "matrixdemo", MATRIXDEMO, "matrixdemo: 34 of 34 sessions pass"},
                    Correct_program{"arraydemo", "arraydemo", ARRAYDEMO, "arraydemo: 23 of 23 sessions pass"},
                    Correct_program{"stdio_matrixdemo", "matrixdemo", STDIO_MATRIXDEMO,
                                    "matrixdemo: 34 of 34 sessions pass"},
                    Correct_program{"stdio_arraydemo", "arraydemo", STDIO_ARRAYDEMO,
                                    "arraydemo: 23 of 23 sessions pass"}),
    support::by_name);

TEST(Checker, TheProjectsOwnProgramsHaveNoNotes)
{
    for (const auto& [exercise, program] : {std::pair{"matrixdemo", MATRIXDEMO}, std::pair{"arraydemo", ARRAYDEMO}}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(notes_of(check({exercise}, program).output), std::vector<std::string>{});
    }
}

// A variant with one fault, and what the checker must say of it.
struct Broken_variant {
    const char* name;
    const char* exercise;
    std::string program;
    std::vector<std::string> options;
    int status;          // the checker's
    std::string reason;  // a part of the report that names the fault
    bool heap = false;   // only the heap's check shows the fault
};

class FailsTheChecker : public testing::TestWithParam<Broken_variant> {};

TEST_P(FailsTheChecker, NamingTheFault)
{
    const Broken_variant& c = GetParam();
    if (c.heap && !valgrind_usable())
        GTEST_SKIP() << "only the heap's check shows this fault, and valgrind can't run the programs here";
    std::vector<std::string> arguments = c.options;
    arguments.push_back(c.exercise);
    const sessions::Run_result result = check(arguments, c.program);
    EXPECT_EQ(result.status, c.status) << result.output;
    EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
}

// Under wine, the debugger that it starts for a crash writes a report of its
// own to the program's output.
const std::string crash =
    on_windows ? "0xC0000005: access violation" : "SIGSEGV: segmentation fault before it wrote anything";

INSTANTIATE_TEST_SUITE_P(
    Renditions, FailsTheChecker,
    testing::Values(
        Broken_variant{"without_tab", "matrixdemo", MATRIXDEMO_WITHOUT_TAB, {"--fail-fast"}, 1,
                       "line 3: no tab after field 1, \"_\" given: each field is followed by a tab"},
        Broken_variant{"three_digits", "matrixdemo", MATRIXDEMO_THREE_DIGITS, {"--fail-fast"}, 1,
                       "line 3, field 3: \"_______3.1\" expected, \"______3.14\" given: \"%10.2g\" writes two "
                       "significant digits"},
        Broken_variant{"prompt_with_line_end", "matrixdemo", MATRIXDEMO_PROMPT_WITH_LINE_END, {"--fail-fast"}, 1,
                       "line 3: a line end after the prompt for [1][1]: an element's prompt ends in \": \" with no "
                       "line end"},
        Broken_variant{"position_off_by_one", "matrixdemo", MATRIXDEMO_POSITION_OFF_BY_ONE, {"--fail-fast"}, 1,
                       "line 3: the prompt for [1][1] expected, [1][0] given: positions are shown counted from 1"},
        Broken_variant{"columns_first", "matrixdemo", MATRIXDEMO_COLUMNS_FIRST, {"--fail-fast"}, 1,
                       "line 3, field 2: \"_______2.5\" expected, \"________-7\" given, the value of element [2][1]: "
                       "the table lists the elements in the order they were asked for"},
        Broken_variant{"rows_freed_after_table", "matrixdemo", MATRIXDEMO_ROWS_FREED_AFTER_TABLE, {"--fail-fast"}, 1,
                       "the row table is released before the block of row 1: release the rows first", true},
        Broken_variant{"row_never_freed", "matrixdemo", MATRIXDEMO_ROW_NEVER_FREED, {"--fail-fast"}, 1,
                       "the heap: the block of row 2 is never released", true},
        Broken_variant{"frees_its_block", "arraydemo", ARRAYDEMO_FREES_ITS_BLOCK, {}, 0,
                       "releases its block before the end: the exercise keeps it until the program ends", true},
        Broken_variant{"frees_its_block_strictly", "arraydemo", ARRAYDEMO_FREES_ITS_BLOCK, {"--strict"}, 1,
                       "notes, which fail their sessions (--strict):\n  1. releases its block before the end", true},
        Broken_variant{"addresses_8_apart", "arraydemo", ARRAYDEMO_ADDRESSES_8_APART, {"--fail-fast"}, 1,
                       "element 2 lies 8 bytes after element 1: each element of an int array lies sizeof(int) = 4 "
                       "bytes after the one before"},
        Broken_variant{"hangs", "matrixdemo", MATRIXDEMO_HANGS, {"--fail-fast", "--timeout", "1"}, 1,
                       "no output for 1 s after the line \"Zadej:\""},
        Broken_variant{"crashes", "matrixdemo", MATRIXDEMO_ROWS_NEVER_MADE, {"--fail-fast"}, 1,
                       crash},
        Broken_variant{"floods", "matrixdemo", MATRIXDEMO_FLOODS, {"--fail-fast"}, 1,
                       "floods its output: it wrote on past 4 MiB"}),
    support::by_name);

// Where the heap is not checked, the report says so, and a fault that only
// the heap shows passes; but in the sanitizer build, whose leak checker
// ends a program that leaks with its own status.
TEST(Checker, WithoutValgrindSaysTheHeapIsNotChecked)
{
    const sessions::Run_result result = check({"--no-valgrind", "matrixdemo"},
                                              compiler::address_sanitizer ? MATRIXDEMO : MATRIXDEMO_ROW_NEVER_FREED);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("\nthe heap is not checked (--no-valgrind)\n"), std::string::npos) << result.output;
}

// Graders' and course platforms' form: every line is TAP's, the details
// comments, the summary last.
TEST(Checker, ReportsInTap)
{
    const sessions::Run_result result = check({"--tap", "matrixdemo"}, MATRIXDEMO_WITHOUT_TAB);
    EXPECT_EQ(result.status, 1);
    const std::string& report = result.output;
    ASSERT_TRUE(report.starts_with("TAP version 13\n")) << report;
    EXPECT_NE(report.find("\nnot ok 1 - 2 x 3, as in the README\n#   line 3: no tab after field 1"), std::string::npos)
        << report;
    EXPECT_NE(report.find("\n1..34\n# matrixdemo: "), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with(" of 34 sessions pass\n")) << report;
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end - at);
        EXPECT_TRUE(line.starts_with("TAP version 13") || line.starts_with("ok ") || line.starts_with("not ok ") ||
                    line.starts_with("#") || line == "1..34")
            << line;
        at = end + 1;
    }
}

// The seed names the random sessions, and gives them again.
TEST(Checker, TheSeedGivesTheSameSessionsAgain)
{
    const sessions::Run_result first = check({"--no-valgrind", "arraydemo"}, ARRAYDEMO);
    EXPECT_NE(first.output.find("from seed 20261222 (--seed 20261222 gives them again)\n"), std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("\npass  random, seed 20261231\n"), std::string::npos) << first.output;
    EXPECT_EQ(check({"--no-valgrind", "arraydemo"}, ARRAYDEMO).output, first.output);
}

// A program that can't be run at all: status 2, and the reason last.
TEST(Checker, EndsWithStatusTwoWhereTheProgramCantBeRun)
{
    for (const std::string& program : {std::string("no/such/program"), std::string(NOT_A_PROGRAM)}) {
        SCOPED_TRACE(program);
        // Started by the checker itself, with no emulator between.
        std::vector<std::string> command = emulated(checker);
        command.insert(command.end(), {"matrixdemo", program});
        const sessions::Run_result result = sessions::run(command, "");
        EXPECT_EQ(result.status, 2) << result.output;
        const std::string report = sessions::read_in_text_mode(result.output);
        EXPECT_TRUE(last_line(report).starts_with("heapdemos-check: can't run " + program)) << report;
    }
}

TEST(Checker, EndsWithStatusTwoAndItsUsageOnAMistake)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"matrixdemo"}, {"maze", "a.out"}, {"--seed", "x", "matrixdemo", "a.out"},
          {"--timeout", "0", "matrixdemo", "a.out"}, {"--colour", "matrixdemo", "a.out"}}) {
        std::vector<std::string> command = emulated(checker);
        command.insert(command.end(), arguments.begin(), arguments.end());
        const sessions::Run_result result = sessions::run(command, "");
        EXPECT_EQ(result.status, 2) << testing::PrintToString(arguments);
        EXPECT_NE(result.errors.find("usage: heapdemos-check [OPTION...] matrixdemo|arraydemo PROGRAM"),
                  std::string::npos)
            << result.errors;
        EXPECT_EQ(result.output, "");
    }
}

}  // namespace

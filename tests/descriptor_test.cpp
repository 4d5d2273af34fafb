// Standard input and output as a parent or a shell may hand them over: in
// non-blocking mode, with a writer that pauses or a reader that starts late.
// Nothing is lost and nothing is taken for the end: each run is what the
// reference dialogue gives for the whole input.
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "case_table.hpp"
#include "reference.hpp"
#include "run_program.hpp"

namespace {

const std::string matrixdemo = MATRIXDEMO;
const std::string arraydemo = ARRAYDEMO;

using support::PrintTo;

// The writer sends `before_pause`, and the rest only when the program has
// found the pipe empty.
struct Paused_writer_case {
    const char* name;
    const std::string* program;
    Reference reference;
    std::string before_pause;
    std::string after_pause;
};

class NonblockingInput : public testing::TestWithParam<Paused_writer_case> {};

TEST_P(NonblockingInput, WaitsForTheWriterAndReadsEverything)
{
    const Paused_writer_case& c = GetParam();
    Run_options options;
    options.nonblocking_input = true;
    Dialogue dialogue(*c.program, options);
    dialogue.send(c.before_pause);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    dialogue.send(c.after_pause);
    dialogue.close_input();
    const std::string output = dialogue.read_to_end();
    expect_as_reference(c.reference(c.before_pause + c.after_pause), output, dialogue.wait_for_exit());
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, NonblockingInput,
    testing::Values(
        Paused_writer_case{"matrixdemo_between_the_dimensions", &matrixdemo, matrixdemo_reference, "1", " 2\n5 6\n"},
        Paused_writer_case{"matrixdemo_within_the_elements", &matrixdemo, matrixdemo_reference, "2 2\n1 2",
                           " 3 4\n"},
        Paused_writer_case{"arraydemo_after_the_count", &arraydemo, arraydemo_reference, "2", "\n5 6\n"},
        Paused_writer_case{"arraydemo_within_the_elements", &arraydemo, arraydemo_reference, "3\n1 2", " 3\n"}),
    support::by_name);

// Some 4 MB of output, far more than a pipe holds, whose reader starts late.
struct Late_reader_case {
    const char* name;
    const std::string* program;
    Reference reference;
    std::string first_line;  // the dimensions or the count
    int elements;
};

class NonblockingOutput : public testing::TestWithParam<Late_reader_case> {};

TEST_P(NonblockingOutput, WaitsForTheReaderAndWritesEverything)
{
    const Late_reader_case& c = GetParam();
    std::string input = c.first_line;
    for (int k = 0; k < c.elements; ++k)
        input += std::to_string(k % 2000 - 1000) + (k % 10 == 9 ? "\n" : " ");
    Run_options options;
    options.nonblocking_output = true;
    Dialogue dialogue(*c.program, input, options);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string output = dialogue.read_to_end();
    const Expected expected = c.reference(input);
    ASSERT_GE(output.size(), expected.output.size()) << "the output stops after " << output.size() << " bytes";
    expect_as_reference(expected, output, dialogue.wait_for_exit());
}

INSTANTIATE_TEST_SUITE_P(
    LateReader, NonblockingOutput,
    testing::Values(Late_reader_case{"matrixdemo", &matrixdemo, matrixdemo_reference, "300 300\n", 90'000},
                    Late_reader_case{"arraydemo", &arraydemo, arraydemo_reference, "40000\n", 40'000}),
    support::by_name);

}  // namespace

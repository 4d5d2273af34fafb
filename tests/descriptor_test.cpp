// Standard input and output as a parent, a shell or a terminal may hand them
// over. In non-blocking mode, with a writer that pauses or a reader that starts
// late, nothing is lost and nothing is taken for the end: each run is what the
// reference dialogue gives for the whole input. A read that fails ends the
// input as its end does, and the run with status 1.
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "os/memory_file.hpp"
#include "sessions/c_library.hpp"
#include "case_table.hpp"
#include "expectations.hpp"
#include "run_program.hpp"

using os::Memory_file;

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
    constexpr std::chrono::milliseconds pause(500);
    std::this_thread::sleep_for(pause);
    dialogue.send(c.after_pause);
    dialogue.close_input();
    const std::string output = dialogue.read_to_end();
    const int status = dialogue.wait_for_exit();
    expect_as_reference(c.reference(c.before_pause + c.after_pause), output, status);
    // It waits without spinning: a program that asked again and again while
    // the writer paused would have taken about the whole pause.
    EXPECT_LT(dialogue.processor_time(), pause / 2);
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

// A pseudo-terminal that is no process's controlling terminal, so that its
// hangup sends no SIGHUP: a program reading from it meets what a program that
// ignores SIGHUP meets when its terminal goes away.
class Pseudo_terminal {
public:
    Pseudo_terminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0)
            throw std::runtime_error("no pseudo-terminal");
    }
    ~Pseudo_terminal()
    {
        close_slave();
        hang_up();
    }
    Pseudo_terminal(const Pseudo_terminal&) = delete;
    Pseudo_terminal& operator=(const Pseudo_terminal&) = delete;

    int slave() const { return slave_; }
    void close_slave()
    {
        if (slave_ >= 0)
            ::close(slave_);
        slave_ = -1;
    }
    // Typed at the terminal, line by line.
    void type(const std::string& text)
    {
        ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void hang_up()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_;
    int slave_ = -1;
};

// The user types `answers`, and the terminal hangs up while the program waits
// at `waits_at` for the next: the read fails with EIO.
struct Hangup_case {
    const char* name;
    const std::string* program;
    Reference reference;
    std::string answers;
    std::string waits_at;
};

class TerminalHangsUp : public testing::TestWithParam<Hangup_case> {};

TEST_P(TerminalHangsUp, EndsTheInputAndTheRunWithStatusOne)
{
    const Hangup_case& c = GetParam();
    Pseudo_terminal terminal;
    Dialogue dialogue(*c.program, terminal.slave());
    terminal.close_slave();
    terminal.type(c.answers);
    ASSERT_TRUE(dialogue.wait_for(c.waits_at)) << dialogue.output();
    // A read that starts after the hangup gets 0, the end of the input; one
    // that is waiting when it comes fails.
    ASSERT_TRUE(dialogue.wait_until_reading());
    terminal.hang_up();
    const std::string output = dialogue.read_to_end();
    Expected expected = c.reference(c.answers);
    expected.status = EXIT_FAILURE;
    expect_as_reference(expected, output, dialogue.wait_for_exit());
}

INSTANTIATE_TEST_SUITE_P(
    WhileWaiting, TerminalHangsUp,
    testing::Values(Hangup_case{"matrixdemo_for_an_element", &matrixdemo, matrixdemo_reference, "1 2\n",
                                "Zadej prvek na pozici [1][1]: "},
                    Hangup_case{"arraydemo_for_an_element", &arraydemo, arraydemo_reference, "2\n",
                                "Zadej prvek na pozici [1]: "}),
    support::by_name);

// A socket whose peer closes with data of its own still unread resets the
// connection: once the program has read `answers`, its next read(2) fails
// with ECONNRESET. The end of the input there would end a complete run with
// status 0; a read error ends it with 1, the dialogue having gone on as at
// the end of the input.
struct Reset_case {
    const char* name;
    const std::string* program;
    Reference reference;
    std::string answers;
};

class UnreadableInput : public testing::TestWithParam<Reset_case> {};

TEST_P(UnreadableInput, AReadErrorEndsTheRunWithStatusOne)
{
    const Reset_case& c = GetParam();
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    ASSERT_EQ(::write(ends[1], c.answers.data(), c.answers.size()), static_cast<ssize_t>(c.answers.size()));
    ASSERT_EQ(::write(ends[0], "x", 1), 1);
    ::close(ends[1]);
    Dialogue dialogue(*c.program, ends[0]);
    ::close(ends[0]);
    const std::string output = dialogue.read_to_end();
    Expected expected = c.reference(c.answers);
    ASSERT_EQ(expected.status, 0) << "the end of the input alone would not end this run with 1";
    expected.status = EXIT_FAILURE;
    expect_as_reference(expected, output, dialogue.wait_for_exit());
}

INSTANTIATE_TEST_SUITE_P(
    ConnectionReset, UnreadableInput,
    testing::Values(Reset_case{"matrixdemo_among_the_elements", &matrixdemo, matrixdemo_reference, "1 2\n5 "},
                    Reset_case{"arraydemo_among_the_elements", &arraydemo, arraydemo_reference, "2\n5 "}),
    support::by_name);

// read(2) on a directory fails with EISDIR, at the first read.
TEST(UnreadableInput, ADirectoryEndsTheRunAsItsEndWould)
{
    const std::pair<std::string, Reference> programs[] = {{matrixdemo, matrixdemo_reference},
                                                          {arraydemo, arraydemo_reference}};
    for (const auto& [program, reference] : programs) {
        SCOPED_TRACE(program);
        const int directory = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(directory, 0);
        Dialogue dialogue(program, directory);
        ::close(directory);
        const std::string output = dialogue.read_to_end();
        expect_as_reference(reference(""), output, dialogue.wait_for_exit());
    }
}

// Programs run one after another on one file, as `{ first; second; } < file`
// runs them: each leaves the file just after what its dialogue used, as the
// C library does at exit, and the next one reads on from there.
struct Shared_file_case {
    const char* name;
    const std::string* first;
    std::string first_part;
    const std::string* second;
    Reference second_reference;
    std::string second_part;
};

class SharedInputFile : public testing::TestWithParam<Shared_file_case> {};

TEST_P(SharedInputFile, EachProgramGetsItsPart)
{
    const Shared_file_case& c = GetParam();
    Memory_file file(c.first_part + c.second_part);
    {
        Dialogue first(*c.first, file.fd());
        first.read_to_end();
        ASSERT_NE(first.wait_for_exit(), -1);
    }
    EXPECT_EQ(file.position(), c.first_part.size());
    Dialogue second(*c.second, file.fd());
    const std::string output = second.read_to_end();
    expect_as_reference(c.second_reference(c.second_part), output, second.wait_for_exit());
}

INSTANTIATE_TEST_SUITE_P(
    OnEveryWayOut, SharedInputFile,
    testing::Values(
        Shared_file_case{"matrixdemo_complete", &matrixdemo, "2 2 1 2 3 4", &arraydemo, arraydemo_reference,
                         "\n3 7 8 9\n"},
        Shared_file_case{"arraydemo_complete", &arraydemo, "1\n-5", &matrixdemo, matrixdemo_reference, "\n1 1 7\n"},
        Shared_file_case{"arraydemo_count_not_positive", &arraydemo, "0", &matrixdemo, matrixdemo_reference,
                         "\n1 1 7\n"},
        // A failed read has used the whitespace before the text it couldn't read.
        Shared_file_case{"arraydemo_count_unreadable", &arraydemo, " \n", &matrixdemo, matrixdemo_reference,
                         "x\n1 1 7\n"},
        Shared_file_case{"matrixdemo_element_unreadable", &matrixdemo, "1 2\n5 ", &arraydemo, arraydemo_reference,
                         "x 2 3\n"},
        Shared_file_case{"matrixdemo_at_the_end_of_the_input", &matrixdemo, "0 3\n ", &arraydemo,
                         arraydemo_reference, ""}),
    support::by_name);

// A run whose output fails at its first write, before it read anything,
// leaves the whole input to the next reader.
TEST(SharedInputFile, ARunThatCantWriteLeavesWhatItDidntUse)
{
    for (const std::string* program : {&matrixdemo, &arraydemo}) {
        SCOPED_TRACE(*program);
        Run_options options;
        options.output_path = "/dev/full";
        const Run_result result = run_program(*program, "2 2 1 2 3 4\n", options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.input_left_at, 0U);
    }
}

}  // namespace

// The end of a run, whichever way it ends: what the standard output holds is
// written out or, where the output fails, the run ends with 1; either way a
// file given as standard input is left just after the last number read, for
// whatever reads it next. Each run is a child process of its own, on the
// real standard descriptors.
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "os/memory_file.hpp"
#include "sessions/c_library.hpp"
#include "case_table.hpp"
#include "streams/finish.hpp"
#include "streams/input.hpp"
#include "streams/output.hpp"

using os::Memory_file;

namespace {

struct End_case {
    const char* name;
    const char* output;   // the file standard output goes to
    std::size_t printed;  // bytes printed after the read, before finish
    int status;
};

using support::PrintTo;

class RunEnd : public testing::TestWithParam<End_case> {};

// The first number is read, from a buffer that has taken the whole input.
TEST_P(RunEnd, LeavesTheInputJustAfterTheLastNumberRead)
{
    const End_case& end = GetParam();
    const Memory_file input("5 7\nnext\n");
    const int output = ::open(end.output, O_WRONLY | O_CLOEXEC);
    ASSERT_GE(output, 0);
    EXPECT_EXIT(
        {
            ::dup2(input.fd(), STDIN_FILENO);
            ::dup2(output, STDOUT_FILENO);
            int n = 0;
            streams::read(n);
            for (std::size_t k = 0; k < end.printed; ++k)
                streams::print('x');
            std::exit(streams::finish(EXIT_SUCCESS));
        },
        testing::ExitedWithCode(end.status), "");
    ::close(output);
    EXPECT_EQ(input.position(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Finish, RunEnd,
                         testing::Values(End_case{"complete", "/dev/null", 10, EXIT_SUCCESS},
                                         End_case{"output_failing_at_the_end", "/dev/full", 10, EXIT_FAILURE},
                                         End_case{"output_failing_while_it_prints", "/dev/full", 100'000, EXIT_FAILURE}),
                         support::by_name);

}  // namespace

// The harness itself: a program that writes without end, or doesn't end, is
// killed, and the test fails with a message that says which, whether the
// program's output goes to a memory file or through a pipe. Windows has
// neither `yes` nor `sleep`: matrixdemo and ping stand in for them there.
#include <csignal>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "run_program.hpp"

namespace {

#ifdef _WIN32
const std::string matrixdemo = MATRIXDEMO;
const std::string million_prompts = "1000 1000\n";
// Starting a program under wine takes up to a second by itself.
constexpr std::chrono::seconds wine_time_limit{20};
#endif

// `yes` writes "y\n" without end. Should the cap fail, the time limit still
// ends it within a second.
Run_options small_cap()
{
    Run_options options;
    options.output_cap = 4096;
    options.time_limit = std::chrono::seconds(1);
    return options;
}

TEST(RunProgram, KillsAProgramWhoseOutputPassesTheCap)
{
#ifdef _WIN32
    // No `yes` here: matrixdemo, asked for a million elements that never come,
    // writes a million prompts. The measuring process is POSIX's.
    Run_options options = small_cap();
    options.time_limit = wine_time_limit;
    Run_result result;
    EXPECT_NONFATAL_FAILURE(result = run_program(matrixdemo, million_prompts, options),
                            "was killed: its output passed the cap of 4096 bytes; its output ended \"");
    EXPECT_TRUE(result.output_cap_exceeded);
    EXPECT_FALSE(result.hung);
    EXPECT_EQ(result.status, killed_status);
    EXPECT_EQ(result.output, "");
#else
    for (const bool measured : {false, true}) {
        SCOPED_TRACE(measured ? "under the measuring process" : "started directly");
        Run_options options = small_cap();
        options.measure_memory = measured;
        Run_result result;
        EXPECT_NONFATAL_FAILURE(result = run_program("yes", "", options),
                                "yes was killed: its output passed the cap of 4096 bytes; its output ended \"");
        EXPECT_TRUE(result.output_cap_exceeded);
        EXPECT_FALSE(result.hung);
        EXPECT_EQ(result.status, 128 + SIGXFSZ);
        EXPECT_EQ(result.output, "");
    }
#endif
}

TEST(RunProgram, KillsAProgramAtItsTimeLimit)
{
#ifdef _WIN32
    // Windows' own `sleep 30`: ping waits a second before each of its 30
    // echoes. The measuring process is POSIX's.
    Run_options options;
    options.time_limit = std::chrono::seconds(1);
    options.prefix = {"ping", "-n", "30"};
    Run_result result;
    EXPECT_NONFATAL_FAILURE(result = run_program("127.0.0.1", "", options),
                            "127.0.0.1 was killed: it was still running at its time limit of 1 s");
    EXPECT_TRUE(result.hung);
    EXPECT_FALSE(result.output_cap_exceeded);
#else
    for (const bool measured : {false, true}) {
        SCOPED_TRACE(measured ? "under the measuring process" : "started directly");
        Run_options options;
        options.time_limit = std::chrono::seconds(1);
        options.measure_memory = measured;
        // The prefix is the command, the "program" its argument: `sleep 30`.
        options.prefix = {"sleep"};
        Run_result result;
        EXPECT_NONFATAL_FAILURE(result = run_program("30", "", options),
                                "30 was killed: it was still running at its time limit of 1 s");
        EXPECT_TRUE(result.hung);
        EXPECT_FALSE(result.output_cap_exceeded);
    }
#endif
}

TEST(Dialogue, KillsAProgramWhoseOutputPassesTheCap)
{
#ifdef _WIN32
    Dialogue dialogue(matrixdemo, million_prompts, small_cap());
    EXPECT_NONFATAL_FAILURE(dialogue.read_to_end(wine_time_limit),
                            "was killed: its output passed the cap of 4096 bytes");
    EXPECT_EQ(dialogue.output(), "");
    EXPECT_EQ(dialogue.wait_for_exit(), killed_status);
#else
    Dialogue dialogue("yes", small_cap());
    EXPECT_NONFATAL_FAILURE(dialogue.read_to_end(std::chrono::seconds(1)),
                            "yes was killed: its output passed the cap of 4096 bytes");
    EXPECT_EQ(dialogue.output(), "");
    EXPECT_EQ(dialogue.wait_for_exit(), 128 + SIGKILL);
#endif
}

}  // namespace

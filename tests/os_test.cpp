// The POSIX layer's own loops, with its system calls scripted to answer as a
// system may: interrupted by a signal, asked to wait, cut short, closed or
// failing, and the output's writing on top of them.
#include <cerrno>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "case_table.hpp"
#include "os/os.hpp"
#include "os/posix_calls.hpp"
#include "streams/output.hpp"

namespace {

// What a scripted call returns: a count, or -1 with `error` in errno. As a
// system's calls do, one that doesn't fail leaves errno as it was, which may
// be the error of an earlier call.
struct Answer {
    ssize_t count;
    int error = 0;
};

const Answer interrupted{-1, EINTR};
const Answer would_block{-1, EAGAIN};

// The calls' answers in turn, and what the layer asked of them.
struct Script {
    std::deque<Answer> reads;
    std::deque<Answer> writes;
    std::deque<Answer> polls;
    std::vector<short> polled_events;
    std::string written;
    std::vector<off_t> seeks;
};

Script script;

// A call the script has no answer for fails, so that a loop that calls too
// often ends instead of spinning.
Answer next(std::deque<Answer>& answers)
{
    if (answers.empty())
        return {-1, ENOSYS};
    const Answer answer = answers.front();
    answers.pop_front();
    if (answer.count < 0)
        errno = answer.error;
    return answer;
}

ssize_t scripted_read(int, void* buffer, size_t size)
{
    const Answer answer = next(script.reads);
    if (answer.count > 0)
        std::memset(buffer, 'x', std::min(size, static_cast<size_t>(answer.count)));
    return answer.count;
}

ssize_t scripted_write(int, const void* data, size_t size)
{
    const Answer answer = next(script.writes);
    if (answer.count > 0)
        script.written.append(static_cast<const char*>(data), std::min(size, static_cast<size_t>(answer.count)));
    return answer.count;
}

int scripted_poll(pollfd* descriptors, nfds_t, int)
{
    script.polled_events.push_back(descriptors[0].events);
    const Answer answer = next(script.polls);
    if (answer.count > 0)
        descriptors[0].revents = descriptors[0].events;
    return static_cast<int>(answer.count);
}

off_t scripted_lseek(int, off_t offset, int)
{
    script.seeks.push_back(offset);
    return 0;
}

class Scripted : public testing::Test {
protected:
    void SetUp() override
    {
        script = {};
        os::posix_calls = {scripted_read, scripted_write, scripted_poll, scripted_lseek};
    }
    void TearDown() override { os::posix_calls = saved_; }

private:
    os::Posix_calls saved_ = os::posix_calls;
};

struct Call_case {
    const char* name;
    std::deque<Answer> calls;  // the reads' or the writes' answers
    std::deque<Answer> polls;
    std::ptrdiff_t expected_read;
    std::ptrdiff_t expected_written;
    int expected_polls;  // each for the event that the call waits for
};

using support::PrintTo;

// For reads and writes alike: what a signal, a wait, an end or an error
// comes to. A count of 0 is the end of the input, but a write of nothing,
// which can't be waited out, fails, whatever errno still holds.
const Call_case call_cases[] = {
    {"answered", {{5}}, {}, 5, 5, 0},
    {"interrupted_by_a_signal", {interrupted, interrupted, {5}}, {}, 5, 5, 0},
    {"asked_to_wait", {would_block, {5}}, {{1}}, 5, 5, 1},
    {"asked_to_wait_and_interrupted_while_waiting", {would_block, {5}}, {interrupted, {1}}, 5, 5, 2},
    {"asked_to_wait_where_no_wait_is_possible", {would_block}, {{-1, ENOMEM}}, -1, -1, 1},
    {"failing", {{-1, EIO}}, {}, -1, -1, 0},
    {"a_count_of_0_after_a_signal", {interrupted, {0}, {5}}, {}, 0, -1, 0},
};

class ReadLoop : public Scripted, public testing::WithParamInterface<Call_case> {};

TEST_P(ReadLoop, Reads)
{
    const Call_case& call = GetParam();
    script.reads = call.calls;
    script.polls = call.polls;
    char buffer[16];
    EXPECT_EQ(os::read(os::standard_input, buffer, sizeof buffer), call.expected_read);
    EXPECT_EQ(script.polled_events, std::vector<short>(static_cast<std::size_t>(call.expected_polls), POLLIN));
}

INSTANTIATE_TEST_SUITE_P(Os, ReadLoop, testing::ValuesIn(call_cases),
                         support::by_name);

class WriteLoop : public Scripted, public testing::WithParamInterface<Call_case> {};

TEST_P(WriteLoop, Writes)
{
    const Call_case& call = GetParam();
    script.writes = call.calls;
    script.polls = call.polls;
    EXPECT_EQ(os::write(os::standard_output, "0123456789", 10), call.expected_written);
    EXPECT_EQ(script.polled_events, std::vector<short>(static_cast<std::size_t>(call.expected_polls), POLLOUT));
}

INSTANTIATE_TEST_SUITE_P(Os, WriteLoop, testing::ValuesIn(call_cases),
                         support::by_name);

TEST_F(Scripted, TheEndOfTheInputIsNoFailure)
{
    script.reads = {{0}};
    char buffer[16];
    EXPECT_EQ(os::read(os::standard_input, buffer, sizeof buffer), 0);
}

// A pipe whose reader has gone fails every write, and a write that writes
// nothing can't be waited out.
TEST_F(Scripted, AClosedOutputOrAWriteOfNothingFails)
{
    script.writes = {{-1, EPIPE}, {0}};
    EXPECT_EQ(os::write(os::standard_output, "0123456789", 10), -1);
    EXPECT_EQ(os::write(os::standard_output, "0123456789", 10), -1);
    EXPECT_TRUE(script.polled_events.empty());
}

TEST_F(Scripted, UnreadInputIsGivenBackWhereThereIsAny)
{
    os::give_back(os::standard_input, 0);
    os::give_back(os::standard_input, 7);
    EXPECT_EQ(script.seeks, std::vector<off_t>{-7});
}

int failures = 0;

// An output on the scripted writes: each write may take part of what is
// written out, and the rest follows in order.
TEST_F(Scripted, AnOutputWritesOnAfterShortCountsAndSignals)
{
    script.writes = {{3}, interrupted, {4}, would_block, {100}};
    script.polls = {{1}};
    failures = 0;
    streams::Output output(os::standard_output, [] { ++failures; });
    output.print("Prvek[", 12, "]: ", -5, '\n');
    output.flush();
    EXPECT_EQ(script.written, "Prvek[12]: -5\n");
    EXPECT_EQ(failures, 0);
}

// A write that fails in the middle of the output: what went before stays
// written, the failure is reported, and what follows is dropped.
TEST_F(Scripted, AnOutputThatFailsInTheMiddleReportsIt)
{
    script.writes = {{6}, {-1, EIO}};
    failures = 0;
    streams::Output output(os::standard_output, [] { ++failures; });
    output.print("Prvek[", 12, "]: ", -5, '\n');
    output.flush();
    EXPECT_EQ(script.written, "Prvek[");
    EXPECT_EQ(failures, 1);
    output.print("dropped");
    output.flush();
    EXPECT_EQ(script.written, "Prvek[");
}

}  // namespace

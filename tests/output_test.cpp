// The output buffer: what it writes out is what was put, in order, however the
// parts fall across the buffer's end; and a descriptor that fails is reported.
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "c_library.hpp"
#include "output.hpp"

namespace {

using console::Output;

TEST(Output, WritesEveryKindOfPartInOrder)
{
    Memory_file file;
    Output output(file.fd());
    std::string expected;
    // About 700 KB, so that parts of every kind straddle the buffer's end.
    for (int k = 0; k < 20'000; ++k) {
        const double value = (k - 10'000) * 1.25;
        const void* const address = &expected + k;
        output.put("Prvek[");
        output.put(k);
        output.put(']');
        output.put(console::General_10_2{value});
        output.put(static_cast<std::uint64_t>(k) * 1'000'000'007);
        output.put(console::Address{address});
        output.put('\n');
        char line[128];
        std::snprintf(line, sizeof line, "Prvek[%d]%10.2g%lu%p\n", k, value, static_cast<unsigned long>(k) * 1'000'000'007,
                      address);
        expected += line;
    }
    const std::string longer_than_the_buffer(200'000, 'x');
    output.put(longer_than_the_buffer);
    expected += longer_than_the_buffer;
    output.flush();
    EXPECT_FALSE(output.failed());
    EXPECT_EQ(file.contents(), expected);
}

TEST(Output, ADescriptorThatFailsIsReported)
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    Output output(full);
    output.put("lost");
    EXPECT_FALSE(output.failed());
    output.flush();
    EXPECT_TRUE(output.failed());
    // The rest of the run goes on, and its output is dropped.
    output.put(std::string(100'000, 'x'));
    output.flush();
    EXPECT_TRUE(output.failed());
    ::close(full);
}

}  // namespace

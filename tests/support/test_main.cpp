// The main of every test program. Before any test runs, it bounds the memory
// that the test's own process may take, so that a test that runs away (an
// allocation in a loop that never ends, a size gone wrong) fails alone, when
// an allocation fails, instead of growing until the kernel kills whatever it
// chooses on a shared machine. The programs that the tests start are bounded
// by the harness (run_program.hpp); a test's time, by its ctest timeout.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

// Far more than any test takes: the largest hold under 100 MiB.
constexpr unsigned long memory_bound_mib = 2048;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves terabytes of address space for its shadow memory,
// so that build bounds the resident memory instead, which the sanitizer
// checks on a thread of its own. ASAN_OPTIONS may still say otherwise.
extern "C" const char* __asan_default_options()
{
    return "hard_rss_limit_mb=2048";
}
#endif

int main(int argc, char** argv)
{
    // Under qemu-user the guest's limit is not applied, and wine ignores
    // those of job objects: there the runner itself is bounded instead
    // (cmake/Platform.cmake). Only the soft limit is set, so that a program
    // that a test starts may be given a limit of its own, larger or smaller.
#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
    rlimit limit{};
    const rlim_t bound = rlim_t{memory_bound_mib} << 20;
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur > bound) {
        limit.rlim_cur = bound;
        ::setrlimit(RLIMIT_AS, &limit);
    }
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

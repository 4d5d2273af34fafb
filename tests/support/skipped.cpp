// A test that can't run on this platform: prints why, and exits with the
// status that its ctest test takes as skipped (SKIP_RETURN_CODE).
//   skipped REASON...
#include <cstdio>

int main(int argc, char** argv)
{
    for (int k = 1; k < argc; ++k)
        std::printf("%s%s", argv[k], k + 1 < argc ? " " : "\n");
    return 77;
}

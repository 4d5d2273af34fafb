// OUT_OF_LINE keeps a rarely taken path out of the function that calls it, so
// that the common path needs no stack frame of its own, nor a stack
// protector's canary in builds that ask for one. Standard C++ has no word for
// it; each compiler has its own.
#pragma once

#if defined(_MSC_VER) && !defined(__clang__)
#define OUT_OF_LINE __declspec(noinline)
#else
#define OUT_OF_LINE [[gnu::noinline]]
#endif

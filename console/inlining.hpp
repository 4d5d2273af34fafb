// What the compilers are told about inlining, which standard C++ has no words
// for; each compiler has its own.
//
// OUT_OF_LINE keeps a rarely taken path out of the function that calls it.
// ALWAYS_INLINE puts what runs once per number, in bulk input and output,
// into its caller in every build. The README's section on speed says why.
#pragma once

#if defined(_MSC_VER) && !defined(__clang__)
#define OUT_OF_LINE __declspec(noinline)
#define ALWAYS_INLINE __forceinline
#else
#define OUT_OF_LINE [[gnu::noinline]]
#define ALWAYS_INLINE [[gnu::always_inline]] inline
#endif

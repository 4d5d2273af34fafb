// What the compilers are told and what they do with arithmetic, which
// standard C++ has no words for; each compiler has its own. The README's
// section on speed says why the programs ask for inlining.
#pragma once

#include <cfloat>

// Keeps a rarely taken path out of the function that calls it.
// ALWAYS_INLINE puts what runs once per number, in bulk input and output,
// into its caller in every build.
#if defined(_MSC_VER) && !defined(__clang__)
#define OUT_OF_LINE __declspec(noinline)
#define ALWAYS_INLINE __forceinline
#else
#define OUT_OF_LINE [[gnu::noinline]]
#define ALWAYS_INLINE [[gnu::always_inline]] inline
#endif

namespace compiler {

// Whether double arithmetic is rounded to double. x87 code, as a 32-bit x86
// build without SSE2 makes, divides in extended precision, and the second
// rounding, to double, can miss the correctly rounded value.
inline constexpr bool double_arithmetic_in_double = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

}  // namespace compiler

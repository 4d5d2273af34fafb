// What the compilers are told and what they do with arithmetic, which
// standard C++ has no words for; each compiler has its own. DESIGN.md, in
// "What makes it fast", says why the programs ask for inlining.
#pragma once

#include <cfloat>
#include <compare>
#include <cstdint>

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

// Whether the build is one under AddressSanitizer, whose programs reserve far
// more address space than any bound on a run's memory could allow them.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool address_sanitizer = true;
#else
inline constexpr bool address_sanitizer = false;
#endif

// Whether double arithmetic is rounded to double. x87 code, as a 32-bit x86
// build without SSE2 makes, divides in extended precision, and the second
// rounding, to double, can miss the correctly rounded value.
inline constexpr bool double_arithmetic_in_double = FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1;

// A 128-bit unsigned integer in its high and low halves, which compare as
// the whole number does.
struct Unsigned_128 {
    std::uint64_t high;
    std::uint64_t low;

    friend auto operator<=>(const Unsigned_128&, const Unsigned_128&) = default;
};

// The whole product of two 64-bit integers: one instruction where the
// compiler has 128-bit integers, four products of halves where it hasn't
// (32-bit targets).
inline Unsigned_128 multiply_128(std::uint64_t a, std::uint64_t b)
{
#ifdef __SIZEOF_INT128__
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
    const std::uint64_t a_low = a & 0xffffffff, a_high = a >> 32, b_low = b & 0xffffffff, b_high = b >> 32;
    const std::uint64_t low_low = a_low * b_low, low_high = a_low * b_high, high_low = a_high * b_low;
    const std::uint64_t middle = (low_low >> 32) + (low_high & 0xffffffff) + (high_low & 0xffffffff);
    return {a_high * b_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
            (middle << 32) | (low_low & 0xffffffff)};
#endif
}

}  // namespace compiler

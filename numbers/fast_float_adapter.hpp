// What the programs take from fast_float, an exact reader of decimals: the
// one file that includes it is fast_float_adapter.cpp, so that an upgrade of
// the library touches that file alone.
#pragma once

#include <cstdint>

namespace numbers {

// The double nearest to `mantissa` times ten to `exponent`, with the sign
// that `negative` gives it, by Eisel and Lemire's method: false in the rare
// case where that can't decide between two doubles.
bool nearest_double(std::uint64_t mantissa, std::int64_t exponent, bool negative, double& value);

// The decimal at the start of [first, last) as strtod reads it, for a text
// that is neither hexadecimal nor signed with '+', neither of which
// fast_float takes as strtod does: the end of the number, or nullptr where
// there is none. Beyond the range of double it reads as infinity, below it as
// 0 or the nearest subnormal, as strtod does.
const char* read_decimal(const char* first, const char* last, double& value);

}  // namespace numbers

// Where a double lies against a decimal midpoint, decided exactly: what the
// writers of rounded decimal text ask where their floating-point arithmetic
// can't tell.
#pragma once

#include <cstdint>

namespace numbers {

// The sign of m * 2^q - (2d + 1) / 2 * 10^p: on which side of the midpoint
// between the digits d and d + 1 at the place of 10^p the double m * 2^q
// lies, or 0 on it. For m below 2^53, 10 <= d < 100, and the p of any double
// (-326 to 308).
int compare_with_midpoint(std::uint64_t m, int q, int d, int p);

}  // namespace numbers

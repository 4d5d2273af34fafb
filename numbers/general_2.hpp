// Doubles as text, written as printf writes "%.2g" and "%10.2g", with no
// call of the C library.
#pragma once

#include <cstddef>

namespace numbers {

// With a width of w, general_2_longest + w: the field's padding is one store
// of 16 spaces, and the longest text, "-2.2e-308", has 9 characters.
constexpr std::size_t general_2_longest = 16;

// "%*.2g" with `width` at most 16, exactly as the platform's printf writes
// it, for every double; 0 gives "%.2g".
char* write_general_2(char* first, double value, std::size_t width = 0);

}  // namespace numbers

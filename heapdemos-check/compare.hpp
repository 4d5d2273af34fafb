// A program's output held to what one dialogue expects for the same input,
// piece by piece (sessions/reference.hpp): where the two first differ, and
// one line that says why; and what the output showed where the rules leave
// the implementer a choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sessions/reference.hpp"

struct Comparison {
    bool same = true;             // the output is all that is expected, and no more
    std::size_t reached = 0;      // how much of the output agrees before the first difference
    std::size_t expected_at = 0;  // where that difference stands in the expected output
    std::string why;              // "line 3, field 3: 10 characters expected, 9 given: ..."
    // What elements whose text could not be read showed: 0, or other values,
    // where a program left them as they were.
    bool unread_shown_as_zero = false;
    bool unread_shown_otherwise = false;
    // arraydemo: the decimal addresses written as ints ("%d"); the first address listed.
    bool decimal_as_int = false;
    std::uintptr_t first_address = 0;
};

Comparison compare(const sessions::Expected& expected, std::string_view output);

// Where a program's output ends, for a message about a program that crashed or
// hung there: "after the prompt for [2][1]", "after \"Zadej:\"", "before it
// wrote anything".
std::string where_output_ends(std::string_view output);

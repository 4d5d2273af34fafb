// What the report shows of a session: its input, and its output around a
// difference or at its end, with every blank, tab and line end visible.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compare.hpp"
#include "sessions/reference.hpp"

std::vector<std::string> shown_input(const std::string& input);

// The expected and the given line of a difference, one above the other, cut
// to a window around it where they are long, with a mark under it.
std::vector<std::string> shown_difference(const sessions::Expected& expected, std::string_view output,
                                          const Comparison& comparison);

// The last lines of what a program wrote that crashed or was killed; where it
// crashed or hung, what it wrote last `maybe_lost`.
std::vector<std::string> shown_output_end(std::string_view end, bool maybe_lost);

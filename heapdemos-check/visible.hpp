// Text of a program's output or input as the checker shows it: every blank,
// tab and line end visible, in plain ASCII, which any console shows.
#pragma once

#include <string>
#include <string_view>

// "_" for a blank, "\t" for a tab, "\r" and "\n" for the parts of a line end,
// "\xNN" for another byte that is no printable ASCII, and a backslash before
// a "_" or a "\" of the text itself.
std::string visible(std::string_view text);

// The same in double quotes, as one text of a sentence.
std::string quoted(std::string_view text);

// How the marks read, for a legend.
inline constexpr std::string_view visible_legend = "_ is a blank, \\t a tab, \\n a line end";

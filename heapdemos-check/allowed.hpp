// What the rules allow a program to write for an input: the dialogue run
// every way that the implementer may choose, with numbers read by the rules
// and as the platform's scanf reads them, the ways that write the same taken
// as one.
#pragma once

#include <string>
#include <vector>

#include "sessions/reference.hpp"
#include "table.hpp"

// What a session showed of a choice that the rules leave to the implementer:
// the ways the program may have taken, by what it wrote.
struct Choice {
    std::string topic;              // "text that is no integer in the dimension dialogue"
    std::vector<std::string> ways;  // "is got past by the rest of its line", ...
};

// One output that the rules allow: what writing it says of the program's
// choices, and why that is a note, where it is one.
struct Allowed_output {
    sessions::Expected expected;
    std::vector<Choice> choices;
    std::string note;
};

// Every output that the rules allow for the input, the programs' own way first.
std::vector<Allowed_output> allowed_outputs(Exercise exercise, const std::string& input);

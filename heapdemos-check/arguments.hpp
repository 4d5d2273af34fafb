// The checker's command line:
//   heapdemos-check [OPTION...] matrixdemo|arraydemo PROGRAM [ARGUMENT...]
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "table.hpp"

struct Arguments {
    Exercise exercise;
    std::string exercise_name;
    std::vector<std::string> command;  // PROGRAM and its arguments, started directly
    std::uint64_t seed;                // of the random sessions
    std::chrono::milliseconds time_limit{10'000};
    bool strict = false;
    bool tap = false;
    bool fail_fast = false;
    bool valgrind = true;
};

// Reads the command line. On a mistake it writes the usage to standard error
// and ends the process with status 2; for --help it writes it to standard
// output and ends with 0.
Arguments read_arguments(int argc, char** argv);

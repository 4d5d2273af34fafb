// One session of a learner's program: it is run on the session's input, and
// under valgrind's memcheck where the heap is checked, and its output, exit
// status and heap are held to what the exercise's rules give for that input,
// accepting every choice that the rules leave to the implementer.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "allowed.hpp"
#include "table.hpp"

// What every session of one check shares.
struct Check {
    Exercise exercise;
    std::vector<std::string> command;  // the program and its arguments
    std::chrono::milliseconds time_limit;
    // The words that run the program under memcheck (heap.hpp); none where
    // the heap is not checked.
    std::vector<std::string> memcheck;
};

struct Verdict {
    // The one line that says why the session fails; "" where it passes.
    std::string failure;
    // What shows the failure: the input, and the output around the difference.
    std::vector<std::string> details;
    // What departs from the exercise but is sound, or is a known fault of the
    // classic way of writing it, each with its reason.
    std::vector<std::string> notes;
    // The choices that the rules leave to the implementer, as the session showed them.
    std::vector<Choice> choices;
};

// Throws os::Start_error where the program can't be started at all.
Verdict judge(const Check& check, const Session& session);

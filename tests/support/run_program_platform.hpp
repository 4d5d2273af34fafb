// What the two implementations of the harness share (run_program.cpp), and
// what each provides to it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "c_library.hpp"
#include "run_program.hpp"

namespace harness {

using Clock = std::chrono::steady_clock;

// Fails the test for a program that had to be killed. Its output is not kept:
// a comparison with all of it would print it all.
void report_killed(const std::string& program, const std::string& why, std::string_view output);

std::string cap_passed(std::size_t cap);
std::string time_limit_passed(std::chrono::seconds limit);

// How much of the end of its output the message about a killed program quotes.
constexpr std::size_t quoted_output = 100;

// Takes into `result`, whose status is known, what the run of `program` left
// in its files: the output (or, if the program had to be killed, a failure
// that quotes its end), standard error, and where its input was left.
void collect(Run_result& result, const std::string& program, const Run_options& options, const Memory_file& input,
             const Memory_file& output, const Memory_file& errors);

}  // namespace harness

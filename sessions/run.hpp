// One run of a program on one input, bounded as a learner's program must be,
// since it may do anything: standard input given whole (a file, never the
// starter's own), standard output and error captured up to a cap, memory
// bounded, and a time limit. A program that passes the cap or the limit is
// killed with everything it started, and the result says which.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "os/compiler.hpp"

namespace sessions {

// A run's address space, unless it asks for another: enough for any run of
// the exercises' sizes, and a bound on a program that eats memory. Programs
// built with AddressSanitizer reserve far more, and get none.
constexpr long default_address_space_limit = compiler::address_sanitizer ? 0 : 1L << 30;

struct Run_options {
    // Standard output goes to this descriptor, which stays the caller's,
    // instead of being captured; -1 to capture it.
    int output_fd = -1;
    long address_space_limit = default_address_space_limit;  // bytes, 0 for no limit
    std::vector<std::string> environment;  // NAME=value added to the program's environment
    bool ignore_sigpipe = false;  // a closed output then fails writes instead of ending the program
    // Standard input or output in O_NONBLOCK mode, as a parent or a shell may leave them (POSIX).
    bool nonblocking_input = false;
    bool nonblocking_output = false;
    // The program's descriptor 3 is a file whose contents come back in the
    // result's report (POSIX): where valgrind writes its own.
    bool report = false;
    std::chrono::milliseconds time_limit{60'000};
    // How many bytes the program may write to standard output, and to
    // standard error.
    std::size_t output_cap = std::size_t{64} << 20;
};

struct Run_result {
    std::string output;  // empty when the program had to be killed
    std::string errors;  // standard error
    std::string report;  // descriptor 3's file, where it was asked for
    // The exit status, or 128 + the signal that ended the program; -1 if it
    // was killed at its time limit.
    int status = -1;
    // How the program ended where it did not exit by itself ("SIGSEGV:
    // segmentation fault"), but for the harness's own kills; "" otherwise.
    std::string crash;
    bool hung = false;                 // killed at its time limit
    bool output_cap_exceeded = false;  // killed when its output, or its errors, passed the cap
    // Where it was killed: the last bytes of its output, and, at the time
    // limit, how long that output had not grown.
    std::string output_end;
    std::chrono::milliseconds silent_for{0};
    // Where the program left the offset of its standard input, a file: how
    // much of it a command that reads the same file next would not get.
    std::size_t input_left_at = 0;
};

// How much of the end of its output a killed program's result keeps.
constexpr std::size_t kept_output_end = 200;

// Runs `command` (a program, a path or a name found in PATH, and its
// arguments) with `input` as its whole standard input. Throws os::Start_error
// where the program can't be started at all.
Run_result run(const std::vector<std::string>& command, std::string_view input, const Run_options& options = {});

}  // namespace sessions

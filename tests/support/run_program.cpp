// The parts of the harness that are the same on every platform.
#include "run_program.hpp"

#include <algorithm>
#include <gtest/gtest.h>

#include "run_program_platform.hpp"

namespace harness {

void report_killed(const std::string& program, const std::string& why, std::string_view output)
{
    // The min keeps the start from wrapping below 0 when the output is shorter than the quoted
    // tail.
    const std::string_view end = output.substr(output.size() - std::min(output.size(), quoted_output));
    ADD_FAILURE() << program << " was killed: " << why << "; its output ended "
                  << testing::PrintToString(std::string(end));
}

std::string cap_passed(std::size_t cap)
{
    return "its output passed the cap of " + std::to_string(cap) + " bytes";
}

std::string time_limit_passed(std::chrono::seconds limit)
{
    return "it was still running at its time limit of " + std::to_string(limit.count()) + " s";
}

void collect(Run_result& result, const std::string& program, const Run_options& options, const Memory_file& input,
             const Memory_file& output, const Memory_file& errors)
{
    const bool captured = options.output_path.empty();
    const std::size_t size = output.size();
    // The cap holds only for output captured here, not for output sent to a path of the caller's.
    result.output_cap_exceeded = captured && size > options.output_cap;
    // A run that both passed the cap and hung is reported for the cap. Either way result.output is
    // not filled in.
    if (result.output_cap_exceeded || result.hung) {
        const std::string why =
            result.output_cap_exceeded ? cap_passed(options.output_cap) : time_limit_passed(options.time_limit);
        // Only the tail is read from the file, so a runaway output is not loaded whole.
        report_killed(program, why, output.contents(size - std::min<std::size_t>(size, quoted_output)));
    } else if (captured) {
        result.output = output.contents();
    }
    result.errors = errors.contents();
    // The program reads through the same file offset, so this shows how much of its input it
    // consumed.
    result.input_left_at = input.position();
}

}  // namespace harness

using harness::Clock;

// Standard input given whole, or as the caller's descriptor; each platform
// starts the program in start_reading.
Dialogue::Dialogue(const std::string& program, std::string_view whole_input, const Run_options& options)
{
    // This file is closed when the constructor returns, so start_reading must have given the
    // program its own handle on it by then.
    const Memory_file input(whole_input);
    start_reading(program, input.fd(), options);
}

Dialogue::Dialogue(const std::string& program, int input, const Run_options& options)
{
    start_reading(program, input, options);
}

// Adds a chunk and tells whether reading may go on. Output of exactly the cap is still accepted;
// one byte more kills the program and fails the test. The report quotes output_, so clearing comes
// after it.
bool Dialogue::take(std::string_view chunk)
{
    output_ += chunk;
    if (output_.size() <= output_cap_)
        return true;
    kill_program();
    close_output();
    harness::report_killed(program_, harness::cap_passed(output_cap_), output_);
    output_.clear();
    return false;
}

// Succeeds only when the output ends with the text, not when it merely contains it, so output that
// runs on past a prompt keeps it waiting. Text that is already there returns at once without a
// read. The deadline is set once, so the limit covers all the reads together.
bool Dialogue::wait_for(std::string_view text, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!std::string_view(output_).ends_with(text))
        if (!read_more(deadline))
            return false;
    return true;
}

const std::string& Dialogue::read_to_end(std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (read_more(deadline)) {
    }
    return output_;
}

// Waits for at least `count` bytes; the last read may bring more.
bool Dialogue::wait_for_bytes(std::size_t count, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (output_.size() < count)
        if (!read_more(deadline))
            return false;
    return true;
}

Run_options memory_limit_options(long mebibytes)
{
    Run_options options;
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer reserves a huge address range for its shadow memory, so the address space
    // can't be limited; its allocator refuses big single allocations instead, returning null.
    options.environment = {"ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(mebibytes) +
                           ":detect_leaks=1"};
#else
    // Mebibytes to bytes: 256 << 20 is 268435456.
    options.address_space_limit = mebibytes << 20;
#endif
    return options;
}

Run_options out_of_memory_options()
{
    return memory_limit_options(256);
}

std::string own_errors(const Run_result& result)
{
    std::string own;
    std::string_view errors = result.errors;
    while (!errors.empty()) {
        // A last line without a newline is taken whole: for "ab" find gives npos, the min gives 1,
        // and the end is 2. The loop condition keeps size() - 1 from wrapping.
        const std::size_t end = std::min(errors.find('\n'), errors.size() - 1) + 1;
        const std::string_view line = errors.substr(0, end);
        // AddressSanitizer prints this warning when an allocation over its limit returns null, so
        // it isn't the program's own text.
        if (line.find("WARNING: AddressSanitizer failed to allocate") == std::string_view::npos)
            own += line;
        errors.remove_prefix(end);
    }
    return own;
}

bool under_emulator()
{
    return !std::string_view(EMULATOR).empty();
}

bool valgrind_usable()
{
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
    // valgrind can't run a program built with AddressSanitizer, and it doesn't run on Windows.
    return false;
#else
    // valgrind runs the build machine's programs alone, not an emulator's.
    return !std::string_view(VALGRIND).ends_with("NOTFOUND") && !under_emulator();
#endif
}

Run_options valgrind_options()
{
    Run_options options;
    // With --quiet valgrind prints only errors, so a run without any adds nothing to standard
    // error. Every kind of leak counts as an error and changes the exit status.
    options.prefix = {VALGRIND, "--quiet", "--leak-check=full", "--show-leak-kinds=all", "--errors-for-leak-kinds=all",
                      "--error-exitcode=" + std::to_string(valgrind_error_status)};
    options.time_limit = std::chrono::seconds(120);
    return options;
}

Run_options valgrind_options_keeping_memory()
{
    Run_options options;
    // Leaks are not errors here, and --quiet is left out because in_use_at_exit needs the heap
    // summary.
    options.prefix = {VALGRIND, "--leak-check=full", "--errors-for-leak-kinds=none",
                      "--error-exitcode=" + std::to_string(valgrind_error_status)};
    options.time_limit = std::chrono::seconds(120);
    return options;
}

// From "in use at exit: 72 bytes in 1 blocks" it gives "72 bytes in 1 blocks", and an empty string
// if there is no such line.
std::string in_use_at_exit(const Run_result& result)
{
    constexpr std::string_view label = "in use at exit: ";
    const std::size_t start = result.errors.find(label);
    if (start == std::string::npos)
        return "";
    const std::size_t first = start + label.size();
    return result.errors.substr(first, result.errors.find('\n', first) - first);
}

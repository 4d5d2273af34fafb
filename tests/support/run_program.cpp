// The parts of the harness that are the same on every platform.
#include "run_program.hpp"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

#include "os/memory_file.hpp"

namespace harness {

// ADD_FAILURE doesn't end the caller, which can still clean up and return its result.
// PrintToString escapes line ends and control bytes.
void report_killed(const std::string& program, const std::string& why, std::string_view output_end)
{
    ADD_FAILURE() << program << " was killed: " << why << "; its output ended "
                  << testing::PrintToString(std::string(output_end));
}

std::string cap_passed(std::size_t cap)
{
    return "its output passed the cap of " + std::to_string(cap) + " bytes";
}

namespace {

// Whole seconds print without a fraction, 120000 ms as "120"; others get to_string's six decimals,
// 1500 ms as "1.500000".
std::string time_limit_passed(std::chrono::milliseconds limit)
{
    const std::string seconds = limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000)
                                                          : std::to_string(static_cast<double>(limit.count()) / 1000);
    return "it was still running at its time limit of " + seconds + " s";
}

}  // namespace

os::Start_options start_options(const Run_options& options)
{
    os::Start_options start;
    start.environment = options.environment;
    start.memory_limit = options.address_space_limit;
    // One byte above the cap, so output that fills the cap exactly stays below the limit.
    start.file_size_limit = options.output_cap + 1;
    start.ignore_sigpipe = options.ignore_sigpipe;
    start.nonblocking_input = options.nonblocking_input;
    start.nonblocking_output = options.nonblocking_output;
    return start;
}

}  // namespace harness

std::vector<std::string> emulated(const std::string& program)
{
    // A command found on PATH (yes, sleep) is the build machine's own.
    std::vector<std::string> command;
    if (program.find('/') != std::string::npos) {
        // The words are split at whitespace alone, with no quoting; an EMULATOR without words
        // leaves just the program.
        std::istringstream words(EMULATOR);
        for (std::string word; words >> word;)
            command.push_back(word);
    }
    command.push_back(program);
    return command;
}

Run_result run_program(const std::string& program, std::string_view input, const Run_options& options)
{
    // A child forked from this test starts with the test's memory counted as
    // its own; one forked from the small measuring process doesn't.
    std::vector<std::string> command;
    if (options.measure_memory) {
        if (on_windows)
            throw std::invalid_argument("the measuring helper is POSIX's");
        command = emulated(MEASURE);
    }
    // The order nests the commands: the measuring helper runs the prefix, which runs the program.
    // With both options set, the measured peak is that of the prefix's process.
    command.insert(command.end(), options.prefix.begin(), options.prefix.end());
    const std::vector<std::string> started = emulated(program);
    command.insert(command.end(), started.begin(), started.end());

    // This copies the base part alone, as the fields that Run_options adds are handled here, and
    // output_fd can be set without touching the caller's options.
    sessions::Run_options bounded = options;
    if (!options.output_path.empty())
        bounded.output_fd = harness::open_for_writing(options.output_path);
    Run_result result;
    static_cast<sessions::Run_result&>(result) = sessions::run(command, input, bounded);
    if (bounded.output_fd >= 0)
        harness::close_descriptor(bounded.output_fd);

    if (result.output_cap_exceeded)
        harness::report_killed(program, harness::cap_passed(options.output_cap), result.output_end);
    if (result.hung)
        harness::report_killed(program, harness::time_limit_passed(options.time_limit), result.output_end);
    // A helper killed at the time limit has written no line of its own, so the last line there
    // would be the program's.
    if (options.measure_memory && !result.hung) {
        // The last line that the measuring process writes is "<seconds> <peak KiB> ...\n".
        std::string& errors = result.errors;
        // The search starts before the final newline. In "a\n0.5 900 0.1 0.0\n", 18 bytes long, it
        // starts at 16 and finds the newline at 1, so the line begins at 2, 900 is read and "a\n"
        // remains. Without an earlier newline the line begins at 0; the size test keeps the
        // subtraction from wrapping.
        const std::size_t before_last_line = errors.size() < 2 ? std::string::npos : errors.rfind('\n', errors.size() - 2);
        const std::size_t last_line = before_last_line == std::string::npos ? 0 : before_last_line + 1;
        std::sscanf(errors.c_str() + last_line, "%*f %ld", &result.peak_memory_kib);
        errors.erase(last_line);
    }
    return result;
}

// Standard input given whole, or as the caller's descriptor; each platform
// starts the program in start_reading.
Dialogue::Dialogue(const std::string& program, std::string_view whole_input, const Run_options& options)
{
    const os::Memory_file input(whole_input);
    // The process is started before the local file goes out of scope. to_program_ stays -1, so
    // close_input has nothing to close.
    start_reading(program, input.fd(), options);
}

Dialogue::Dialogue(const std::string& program, int input, const Run_options& options)
{
    start_reading(program, input, options);
}

// Exactly output_cap_ bytes still pass. Beyond that, the report has to come before the clear,
// since it quotes the end of output_; the false result stops the loops that wait through
// read_more.
bool Dialogue::take(std::string_view chunk)
{
    output_ += chunk;
    if (output_.size() <= output_cap_)
        return true;
    process_->kill();
    close_output();
    const std::size_t size = output_.size();
    harness::report_killed(program_, harness::cap_passed(output_cap_),
                           std::string_view(output_).substr(size - std::min(size, sessions::kept_output_end)));
    output_.clear();
    return false;
}

// The text is compared before anything is read, so output that already ends with it succeeds at
// once. If more output arrives behind the text in the same chunk, the match is missed and the wait
// goes on. One deadline covers all the reads.
bool Dialogue::wait_for(std::string_view text, std::chrono::milliseconds limit)
{
    const auto deadline = harness::Clock::now() + limit;
    while (!std::string_view(output_).ends_with(text))
        if (!read_more(deadline))
            return false;
    return true;
}

// The result doesn't tell the end of the output from the deadline; past the cap it is empty. It
// refers to output_, so later reads change it.
const std::string& Dialogue::read_to_end(std::chrono::milliseconds limit)
{
    const auto deadline = harness::Clock::now() + limit;
    while (read_more(deadline)) {
    }
    return output_;
}

bool Dialogue::wait_for_bytes(std::size_t count, std::chrono::milliseconds limit)
{
    const auto deadline = harness::Clock::now() + limit;
    while (output_.size() < count)
        if (!read_more(deadline))
            return false;
    return true;
}

// Nothing is read here: a program with more output than its pipe holds would block and be killed
// at the limit, so drain it first with read_to_end. A second call returns -1, as the process is
// gone.
int Dialogue::wait_for_exit(std::chrono::milliseconds limit)
{
    if (!process_)
        return -1;
    int status = -1;
    if (process_->wait_for(limit))
        status = process_->status();
    else
        process_->kill();
    // Taken before the reset, which destroys the process object that knows it.
    processor_time_ = process_->processor_time();
    process_.reset();
    return status;
}

Run_options memory_limit_options(long mebibytes)
{
    Run_options options;
    // With allocator_may_return_null=1 a refused allocation returns null instead of ending the
    // program, so its own handling of the failure runs. The other branch converts to bytes: 256 <<
    // 20 is 268435456.
    if (compiler::address_sanitizer)
        options.environment = {"ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=" +
                               std::to_string(mebibytes) + ":detect_leaks=1"};
    else
        options.address_space_limit = mebibytes << 20;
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
        // For a last line without a newline, find gives npos and min picks size - 1, so end is the
        // whole size: "ab\ncd" is cut into 3 and then 2 bytes.
        const std::size_t end = std::min(errors.find('\n'), errors.size() - 1) + 1;
        const std::string_view line = errors.substr(0, end);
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

std::string valgrind_path()
{
    return VALGRIND;
}

bool valgrind_usable()
{
    // valgrind runs the build machine's programs alone, not an emulator's,
    // and no program built with the sanitizers.
    return !on_windows && !compiler::address_sanitizer && !std::string_view(VALGRIND).ends_with("NOTFOUND") &&
           !under_emulator();
}

Run_options valgrind_options()
{
    Run_options options;
    // All leak kinds count as errors, so even a block still reachable at the end gives
    // valgrind_error_status.
    options.prefix = {VALGRIND, "--quiet", "--leak-check=full", "--show-leak-kinds=all", "--errors-for-leak-kinds=all",
                      "--error-exitcode=" + std::to_string(valgrind_error_status)};
    options.time_limit = std::chrono::seconds(120);
    return options;
}

Run_options valgrind_options_keeping_memory()
{
    Run_options options;
    // Without --quiet, valgrind prints the heap summary that in_use_at_exit searches; with no leak
    // kind counted as an error, kept blocks don't change the exit status.
    options.prefix = {VALGRIND, "--leak-check=full", "--errors-for-leak-kinds=none",
                      "--error-exitcode=" + std::to_string(valgrind_error_status)};
    options.time_limit = std::chrono::seconds(120);
    return options;
}

std::string in_use_at_exit(const Run_result& result)
{
    constexpr std::string_view label = "in use at exit: ";
    const std::size_t start = result.errors.find(label);
    if (start == std::string::npos)
        return "";
    const std::size_t first = start + label.size();
    // From "in use at exit: 72 bytes in 1 blocks\n" this takes "72 bytes in 1 blocks"; if no
    // newline follows, substr stops at the end of the text.
    return result.errors.substr(first, result.errors.find('\n', first) - first);
}

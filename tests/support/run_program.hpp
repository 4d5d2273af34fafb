// Runs a built program as its users do: standard input given explicitly (a
// file, a pipe or a descriptor, never the test's own), standard output
// captured up to a cap, and a time limit. A program that passes the cap or the
// time limit is killed, and the test fails with a message that says which.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The harness has one implementation per platform (run_program_posix.cpp,
// run_program_windows.cpp). On Windows, under wine, a program's memory can't
// be bounded (wine ignores the limits of job objects), and there are no
// non-blocking descriptors and no measuring helper: the options that ask for
// them fail the test there, and a run is bounded by its time limit and the
// size of its input. Nor are there signals: a write to a closed output always
// fails there, as it does on POSIX with ignore_sigpipe.

// Whether the programs are Windows programs, which some tests can't run.
#ifdef _WIN32
inline constexpr bool on_windows = true;
#else
inline constexpr bool on_windows = false;
#endif

// Every run's memory is bounded, so that a faulty program fails its test
// instead of filling the machine. The sanitizers reserve far more address
// space than any bound, so their build has none, nor has Windows (above).
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
constexpr long default_address_space_limit = 0;
#else
constexpr long default_address_space_limit = 1L << 30;
#endif

struct Run_options {
    std::vector<std::string> prefix;  // a command to run the program under, e.g. valgrind
    std::string output_path;          // standard output goes here instead of being captured
    long address_space_limit = default_address_space_limit;  // bytes, 0 for no limit
    std::vector<std::string> environment;  // NAME=value added to the program's environment
    bool ignore_sigpipe = false;      // a closed output then fails writes instead of ending the program
    bool measure_memory = false;      // find the program's peak memory, at the cost of one more process
    // Standard input or output in O_NONBLOCK mode, as a parent or a shell may leave them.
    bool nonblocking_input = false;
    bool nonblocking_output = false;
    std::chrono::seconds time_limit{60};
    // How many bytes the program may write to standard output; a test that
    // needs more says so.
    std::size_t output_cap = std::size_t{64} << 20;
};

struct Run_result {
    std::string output;  // empty when the program had to be killed
    std::string errors;  // standard error, the measuring helper's line taken off
    // The exit status, or 128 + the signal that ended the program. On Windows
    // a program that the harness kills ends with killed_status.
    int status = -1;
    bool hung = false;   // killed at its time limit
    bool output_cap_exceeded = false;  // killed when its output passed the cap
    long peak_memory_kib = 0;          // when measured
    // Where the program left the offset of its standard input, a file: how
    // much of it a command that reads the same file next would not get.
    std::size_t input_left_at = 0;
};

// Runs `program` with `input` as its whole standard input.
Run_result run_program(const std::string& program, std::string_view input, const Run_options& options = {});

// A program driven through pipes, answer by answer, as a script would drive it.
// Its output is read as it comes, up to the cap, where the program is killed
// and the test fails.
class Dialogue {
public:
    explicit Dialogue(const std::string& program, const Run_options& options = {});
    // The same, with the whole of standard input given at once.
    Dialogue(const std::string& program, std::string_view whole_input, const Run_options& options);
    // The same, with standard input from the descriptor `input` (of the C
    // runtime, on Windows), which stays the caller's.
    Dialogue(const std::string& program, int input, const Run_options& options = {});
    ~Dialogue();
    Dialogue(const Dialogue&) = delete;
    Dialogue& operator=(const Dialogue&) = delete;

    // Waits until the program's output so far ends with `text`; false if it
    // doesn't within the limit. What has arrived is in output().
    bool wait_for(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(10));
    void send(std::string_view text);
    void close_input();
    // Stops reading, as `| head` does: the program's further writes fail.
    void close_output();
    // Waits until at least `count` bytes have arrived.
    bool wait_for_bytes(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits until the program is blocked in a read of its standard input
    // (Linux only: it looks in /proc).
    bool wait_until_reading(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits for the end of the program and returns its status (-1 if it hung).
    int wait_for_exit(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // The processor time, user and system, that the program took, once it has
    // ended in wait_for_exit.
    std::chrono::microseconds processor_time() const { return processor_time_; }
    // Reads what the program writes until it closes its output.
    const std::string& read_to_end(std::chrono::milliseconds limit = std::chrono::seconds(10));
    const std::string& output() const { return output_; }

private:
    void start_reading(const std::string& program, int input, const Run_options& options);
    bool read_more(std::chrono::steady_clock::time_point deadline);
    // Appends what the program wrote next. Past the cap it kills the program
    // and fails the test: false then.
    bool take(std::string_view chunk);
    void kill_program();

    std::string program_;
    // The process id and descriptors on POSIX, the handles on Windows; -1 for none.
    std::intptr_t process_ = -1;
    std::intptr_t to_program_ = -1;
    std::intptr_t from_program_ = -1;
    std::size_t output_cap_ = 0;
    std::string output_;
    std::chrono::microseconds processor_time_{0};
};

// Options under which the program can't have more than `mebibytes` of memory.
// The sanitizers reserve far more address space than that, so their build gets
// the limit from AddressSanitizer's allocator instead, one allocation at a time.
Run_options memory_limit_options(long mebibytes);
// Too little memory for the largest matrices and arrays: 256 MiB.
Run_options out_of_memory_options();

// What the program itself wrote to standard error. Under those options the
// sanitizers' allocator adds a warning there for each allocation it refuses.
std::string own_errors(const Run_result& result);

// Whether the program can be run under valgrind: it is installed, and the
// program is not built with sanitizers, which valgrind can't run.
bool valgrind_usable();

// Whether the programs run under an emulator (qemu-user, in a cross build).
// A run's memory is then the emulator's, bounded as a whole
// (cmake/Platform.cmake) and measured with what qemu takes for itself: qemu
// sets no memory limit that its guest asks for.
bool under_emulator();

// Runs the program under valgrind's memcheck; a leak or a memory error makes the
// run end with valgrind_error_status.
Run_options valgrind_options();
constexpr int valgrind_error_status = 99;
// The same for a program that keeps memory until it ends: a memory error
// makes the run end with valgrind_error_status, and the blocks still in use
// at the end are counted in the run's errors, which in_use_at_exit reads.
Run_options valgrind_options_keeping_memory();
// "N bytes in M blocks", as valgrind counted what was in use at the end, or
// "" where it counted nothing.
std::string in_use_at_exit(const Run_result& result);

// The status of a program that the harness killed on Windows, where no signal
// ends a program: what POSIX reports for SIGKILL.
constexpr int killed_status = 128 + 9;


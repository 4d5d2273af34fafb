// Runs a built program as its users do: standard input given explicitly (a
// file, a pipe or a descriptor, never the test's own), standard output
// captured up to a cap, and a time limit, as sessions/run.hpp bounds every
// run. A program that passes the cap or the time limit is killed, and the test
// fails with a message that says which. A cross build's programs run under its
// emulator, and the tests can measure a program's memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/process.hpp"
#include "sessions/run.hpp"

// Under wine a program's memory can't be bounded (wine ignores the limits of
// job objects), and there are no non-blocking descriptors and no measuring
// helper: the options that ask for the last two fail the test there, and a
// run is bounded by its time limit and the size of its input. Nor are there
// signals: a write to a closed output always fails there, as it does on
// POSIX with ignore_sigpipe.

// Whether the programs are Windows programs, which some tests can't run.
#ifdef _WIN32
inline constexpr bool on_windows = true;
#else
inline constexpr bool on_windows = false;
#endif

struct Run_options : sessions::Run_options {
    std::vector<std::string> prefix;  // a command to run the program under, e.g. valgrind
    std::string output_path;          // standard output goes here instead of being captured (POSIX)
    bool measure_memory = false;      // find the program's peak memory, at the cost of one more process (POSIX)
};

struct Run_result : sessions::Run_result {
    long peak_memory_kib = 0;  // when measured; the measuring helper's line is taken off the errors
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

    std::string program_;
    std::unique_ptr<os::Process> process_;
    // The descriptors on POSIX, the handles on Windows; -1 for none.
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
// Where valgrind is, as the build found it.
std::string valgrind_path();

// Whether the programs run under an emulator (qemu-user, in a cross build).
// A run's memory is then the emulator's, bounded as a whole
// (cmake/Platform.cmake) and measured with what qemu takes for itself: qemu
// sets no memory limit that its guest asks for.
bool under_emulator();
// The command that runs a program that the build made, by its path: the
// emulator's words and the program, or the program alone.
std::vector<std::string> emulated(const std::string& program);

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

// What the two platforms' halves of the harness share, and what each provides.
namespace harness {

using Clock = std::chrono::steady_clock;

// Fails the test for a program that had to be killed, quoting the end of its output.
void report_killed(const std::string& program, const std::string& why, std::string_view output_end);
std::string cap_passed(std::size_t cap);

// How a started program is bounded under these options.
os::Start_options start_options(const Run_options& options);

// A descriptor that writes to the file at `path` (POSIX), which the caller
// closes with close_descriptor.
int open_for_writing(const std::string& path);
void close_descriptor(int fd);

}  // namespace harness

// Another program, as the checker and the tests start it: with standard
// descriptors given by the starter, never the starter's own input; in a group
// of its own (a job on Windows), which is ended whole when the program is done
// with, so that nothing it starts is left behind; with its memory and the
// size of the files it writes bounded. Each platform has one file that
// implements this: process_posix.cpp and process_windows.cpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace os {

struct Start_options {
    // NAME=value settings added to the starter's environment.
    std::vector<std::string> environment;
    // Bytes of address space (POSIX), or of memory committed (Windows, where
    // wine ignores it); 0 for no bound.
    long memory_limit = 0;
    // How large a file that the program writes may grow (POSIX, where the
    // system ends the program with SIGXFSZ at the bound); 0 for no bound.
    std::uint64_t file_size_limit = 0;
    // A closed output then fails the program's writes instead of ending it
    // with SIGPIPE (POSIX; Windows has no signals, and the writes fail).
    bool ignore_sigpipe = false;
    // Standard input or output in O_NONBLOCK mode, as a parent or a shell may
    // leave them (POSIX).
    bool nonblocking_input = false;
    bool nonblocking_output = false;
    // A descriptor that the program gets as its descriptor 3, or -1 (POSIX):
    // valgrind writes its report there.
    int report = -1;
};

// The program could not be started at all: it was not found, or it is not a
// program that this system can run. The message says which.
class Start_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program that a command's first word names, as a start finds it: the
// word itself where it names a folder, or else the first program of that
// name in PATH; "" where there is none.
std::string program_path(const std::string& word);

class Process {
public:
    // Starts `command`: its first word is the program, a path or a name that
    // is looked up in PATH, the rest its arguments. `input`, `output` and
    // `errors` are descriptors (of the C runtime, on Windows) that it gets as
    // its standard ones; they stay the caller's. Throws Start_error, or
    // std::runtime_error if the system refuses what starting takes.
    Process(const std::vector<std::string>& command, int input, int output, int errors,
            const Start_options& options = {});
    // Ends whatever of the program's group is still running.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Waits up to `limit` for the program to end; whether it has. Once it has,
    // whatever else of its group is still running is ended.
    bool wait_for(std::chrono::milliseconds limit);
    // Ends the program and everything it started at once, and waits for it.
    void kill();

    // Once the program has ended: its exit status, or 128 + the signal that
    // ended it on POSIX systems.
    int status() const { return status_; }
    // How it ended, where it did not exit by itself: the signal on POSIX
    // systems ("SIGSEGV: segmentation fault"), the exception on Windows
    // ("0xC0000005: access violation"); "" where it exited.
    const std::string& crash() const { return crash_; }
    // The processor time, user and system, that it took.
    std::chrono::microseconds processor_time() const { return processor_time_; }
    // Its process id, while it runs.
    long id() const;

private:
    void ended();

    // The process id on POSIX systems, the process's handle on Windows.
    std::intptr_t process_ = -1;
    // The job that holds the program and all it starts (Windows).
    std::intptr_t job_ = -1;
    bool running_ = false;
    int status_ = -1;
    std::string crash_;
    std::chrono::microseconds processor_time_{0};
};

}  // namespace os

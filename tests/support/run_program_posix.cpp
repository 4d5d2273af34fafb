// The harness on POSIX systems: fork and exec, rlimits for memory and for the
// size of the output, poll on pipes.
#include "run_program.hpp"

#include "c_library.hpp"
#include "run_program_platform.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using harness::Clock;

// The measuring process: see measure.cpp.
const std::string measure = MEASURE;

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// A program that has ended, or closed its input, gets no more: what it wrote and
// its status tell the test what went wrong.
void write_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EPIPE)
            return;
        if (written <= 0)
            fail("write");
        data.remove_prefix(static_cast<std::size_t>(written));
    }
}

int null_device()
{
    static const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return null;
}

void set_nonblocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The command that starts `program`. A cross build's tests run under the
// target's emulator, and so must the programs of the target that they start:
// those named by their path, which the build made. A command found on PATH
// (yes, sleep) is the build machine's own.
std::vector<std::string> emulated(const std::string& program)
{
    std::vector<std::string> command;
    if (program.find('/') != std::string::npos) {
        std::istringstream words(EMULATOR);
        for (std::string word; words >> word;)
            command.push_back(word);
    }
    command.push_back(program);
    return command;
}

// Starts the program with the given descriptors as its standard input and
// output. It dies with the test; and where its output is a file, the kernel
// ends it with SIGXFSZ as the output passes the cap.
pid_t start(const std::vector<std::string>& command, int input, int output, int errors, const Run_options& options)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(input, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(errors, STDERR_FILENO);
        if (options.nonblocking_input)
            set_nonblocking(STDIN_FILENO);
        if (options.nonblocking_output)
            set_nonblocking(STDOUT_FILENO);
        for (const std::string& setting : options.environment)
            ::putenv(const_cast<char*>(setting.c_str()));
        if (options.address_space_limit > 0) {
            const rlimit limit{static_cast<rlim_t>(options.address_space_limit),
                               static_cast<rlim_t>(options.address_space_limit)};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        const rlimit file_size{options.output_cap + 1, options.output_cap + 1};
        ::setrlimit(RLIMIT_FSIZE, &file_size);
        ::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for the child until the deadline; kills it then. -1 if it had to be
// killed. Where asked, it adds the processor time the child took.
int reap(pid_t pid, Clock::time_point deadline, std::chrono::microseconds* processor_time = nullptr)
{
    // Once reaped there is no child: waitpid and kill would take -1 for every process.
    if (pid <= 0)
        return -1;
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (processor_time != nullptr) {
        for (const timeval& time : {usage.ru_utime, usage.ru_stime})
            *processor_time += std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The members of a Dialogue, as this platform's types: the header keeps them
// in a type that holds both platforms'.
int as_fd(std::intptr_t fd)
{
    return static_cast<int>(fd);
}

pid_t process_id(std::intptr_t process)
{
    return static_cast<pid_t>(process);
}

}  // namespace

Run_result run_program(const std::string& program, std::string_view input, const Run_options& options)
{
    // A child forked from this test starts with the test's memory counted as
    // its own; one forked from the small measuring process doesn't.
    std::vector<std::string> command;
    if (options.measure_memory)
        command = emulated(measure);
    command.insert(command.end(), options.prefix.begin(), options.prefix.end());
    const std::vector<std::string> started = emulated(program);
    command.insert(command.end(), started.begin(), started.end());

    const Memory_file input_file(input);
    const Memory_file output_file;
    const Memory_file error_file;
    const int output_fd = options.output_path.empty() ? output_file.fd()
                                                      : ::open(options.output_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (output_fd < 0)
        fail("open");
    const pid_t pid = start(command, input_file.fd(), output_fd, error_file.fd(), options);

    Run_result result;
    result.status = reap(pid, Clock::now() + options.time_limit);
    result.hung = result.status == -1;
    const bool captured = options.output_path.empty();
    if (!captured)
        ::close(output_fd);
    harness::collect(result, program, options, input_file, output_file, error_file);
    if (options.measure_memory && !result.hung) {
        // The last line that the measuring process writes is "<seconds> <peak KiB>\n".
        std::string& errors = result.errors;
        const std::size_t before_last_line = errors.size() < 2 ? std::string::npos : errors.rfind('\n', errors.size() - 2);
        const std::size_t last_line = before_last_line == std::string::npos ? 0 : before_last_line + 1;
        std::sscanf(errors.c_str() + last_line, "%*f %ld", &result.peak_memory_kib);
        errors.erase(last_line);
    }
    return result;
}

Dialogue::Dialogue(const std::string& program, const Run_options& options)
{
    int to[2];
    if (::pipe2(to, O_CLOEXEC) != 0)
        fail("pipe");
    // A write to a program that has ended fails instead of ending the test.
    ::signal(SIGPIPE, SIG_IGN);
    start_reading(program, to[0], options);
    ::close(to[0]);
    to_program_ = to[1];
}

void Dialogue::start_reading(const std::string& program, int input, const Run_options& options)
{
    int from[2];
    if (::pipe2(from, O_CLOEXEC) != 0)
        fail("pipe");
    process_ = start(emulated(program), input, from[1], null_device(), options);
    ::close(from[1]);
    from_program_ = from[0];
    program_ = program;
    output_cap_ = options.output_cap;
}

Dialogue::~Dialogue()
{
    close_input();
    close_output();
    if (process_ > 0)
        reap(process_id(process_), Clock::now());
}

// Appends what the program writes next; false at the end of its output, at the
// deadline, or past the cap.
bool Dialogue::read_more(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ready{as_fd(from_program_), POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
        return false;
    char chunk[4096];
    const ssize_t got = ::read(as_fd(from_program_), chunk, sizeof chunk);
    if (got <= 0)
        return false;
    return take(std::string_view(chunk, static_cast<std::size_t>(got)));
}

void Dialogue::kill_program()
{
    if (process_ > 0)
        ::kill(process_id(process_), SIGKILL);
}

void Dialogue::send(std::string_view text)
{
    write_all(as_fd(to_program_), text);
}

void Dialogue::close_input()
{
    if (to_program_ >= 0)
        ::close(as_fd(to_program_));
    to_program_ = -1;
}

void Dialogue::close_output()
{
    if (from_program_ >= 0)
        ::close(as_fd(from_program_));
    from_program_ = -1;
}

bool Dialogue::wait_until_reading(std::chrono::milliseconds limit)
{
    // The first two fields are the number of the system call the program is
    // blocked in and its first argument, or the file says "running".
    const std::string blocked_in = "/proc/" + std::to_string(process_) + "/syscall";
    const long read_call = under_emulator() ? EMULATOR_READ_CALL : SYS_read;
    const auto deadline = Clock::now() + limit;
    do {
        std::ifstream file(blocked_in);
        long call = -1;
        std::string descriptor;
        if (file >> call >> descriptor && call == read_call && descriptor == "0x0")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (Clock::now() < deadline);
    return false;
}

int Dialogue::wait_for_exit(std::chrono::milliseconds limit)
{
    const int status = reap(process_id(process_), Clock::now() + limit, &processor_time_);
    process_ = -1;
    return status;
}

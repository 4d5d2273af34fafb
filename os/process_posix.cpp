// Another program on POSIX systems: fork and exec, a session of its own, whose
// process group is ended whole, and rlimits for its memory and the files it
// writes.
#include "os/process.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace os {

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

bool is_executable_file(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The starter's environment, each setting in place of an inherited one of the
// same name.
std::vector<std::string> environment_with(const std::vector<std::string>& settings)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view inherited(*entry);
        const std::string_view name = inherited.substr(0, inherited.find('=') + 1);
        bool replaced = false;
        for (const std::string& setting : settings)
            replaced = replaced || std::string_view(setting).starts_with(name);
        if (!replaced)
            environment.emplace_back(inherited);
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    return environment;
}

std::vector<char*> pointers_to(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

void set_nonblocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void set_limit(int resource, rlim_t bound)
{
    const rlimit limit{bound, bound};
    ::setrlimit(resource, &limit);
}

// In the child, between the fork and the exec: only calls that are safe in
// the copy of a process with threads. An exec that fails reports its errno
// through `report_failure`, which the exec closes.
[[noreturn]] void become(const std::string& program, std::vector<char*>& argv, std::vector<char*>& envp, int input,
                         int output, int errors, const Start_options& options, pid_t starter, int report_failure)
{
    // It dies with the thread that started it, and has no terminal: nothing it
    // does reaches the starter's.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != starter)
        ::_exit(127);
    ::setsid();
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    if (options.report >= 0)
        ::dup2(options.report, 3);
    if (options.nonblocking_input)
        set_nonblocking(STDIN_FILENO);
    if (options.nonblocking_output)
        set_nonblocking(STDOUT_FILENO);
    if (options.memory_limit > 0)
        set_limit(RLIMIT_AS, static_cast<rlim_t>(options.memory_limit));
    if (options.file_size_limit > 0)
        set_limit(RLIMIT_FSIZE, static_cast<rlim_t>(options.file_size_limit));
    ::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    ::execve(program.c_str(), argv.data(), envp.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(report_failure, &error, sizeof error);
    ::_exit(127);
}

// How long a child may take to reach its exec, and how many children a start
// makes at most. Under qemu-user a child forked from a process with threads
// (the checker's) now and then deadlocks inside the emulator before it gets
// there (measured: about one start in ten thousand, with ten checkers at
// once); the pipe's end that it holds then never closes, and the start would
// wait for ever. Such a child is ended and the start made again.
constexpr int exec_limit_ms = 10'000;
constexpr int start_attempts = 3;

// Held from the making of a child's report pipe until the parent has closed
// the end that the child writes to: no other thread's child gets a copy of
// it, which would keep it open until that child's own exec.
std::mutex forking;

// What a child's exec made of the pipe it reports through: true where the
// exec failed (its errno in `error`), false where it succeeded, and nothing
// where the child has not got that far within the limit.
std::optional<bool> exec_failed(int report, int& error)
{
    pollfd ready{report, POLLIN, 0};
    int polled = 0;
    while ((polled = ::poll(&ready, 1, exec_limit_ms)) < 0 && errno == EINTR) {
    }
    if (polled == 0)
        return std::nullopt;
    ssize_t got = 0;
    while ((got = ::read(report, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return got > 0;
}

std::string signal_text(int signal)
{
    struct Named {
        int signal;
        const char* name;
    };
    static const Named names[] = {
        {SIGSEGV, "SIGSEGV: segmentation fault"},
        {SIGBUS, "SIGBUS: bus error"},
        {SIGFPE, "SIGFPE: arithmetic error, such as a division by zero"},
        {SIGILL, "SIGILL: illegal instruction"},
        {SIGABRT, "SIGABRT: aborted"},
        {SIGKILL, "SIGKILL: killed"},
        {SIGTERM, "SIGTERM: terminated"},
        {SIGINT, "SIGINT: interrupted"},
        {SIGHUP, "SIGHUP: hangup"},
        {SIGPIPE, "SIGPIPE: its output was closed"},
        {SIGXFSZ, "SIGXFSZ: its output passed the bound on its size"},
        {SIGXCPU, "SIGXCPU: processor time limit passed"},
        {SIGTRAP, "SIGTRAP: trace trap"},
        {SIGSYS, "SIGSYS: bad system call"},
    };
    for (const Named& named : names)
        if (named.signal == signal)
            return named.name;
    return "signal " + std::to_string(signal);
}

}  // namespace

// As execvp finds it. It is found before the fork, which leaves the child
// nothing to do but calls that are safe in a copy of a process with threads.
std::string program_path(const std::string& word)
{
    if (word.find('/') != std::string::npos)
        return word;
    const char* const path = std::getenv("PATH");
    std::string_view folders = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t end = folders.find(':');
        const std::string_view folder = folders.substr(0, end);
        const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + word;
        if (is_executable_file(candidate))
            return candidate;
        if (end == std::string_view::npos)
            return "";
        folders.remove_prefix(end + 1);
    }
}

Process::Process(const std::vector<std::string>& command, int input, int output, int errors,
                 const Start_options& options)
{
    if (command.empty())
        throw Start_error("no program to start");
    const std::string program = program_path(command[0]);
    if (program.empty())
        throw Start_error(command[0] + ": there is no such program in PATH");
    std::vector<std::string> arguments = command;
    std::vector<std::string> environment = environment_with(options.environment);
    std::vector<char*> argv = pointers_to(arguments);
    std::vector<char*> envp = pointers_to(environment);

    const pid_t starter = ::getpid();
    for (int attempt = 1;; ++attempt) {
        int exec_failure[2];
        std::unique_lock lock(forking);
        if (::pipe2(exec_failure, O_CLOEXEC) != 0)
            fail("pipe");
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(exec_failure[0]);
            ::close(exec_failure[1]);
            fail("fork");
        }
        if (pid == 0)
            become(program, argv, envp, input, output, errors, options, starter, exec_failure[1]);
        ::close(exec_failure[1]);
        lock.unlock();
        int error = 0;
        const std::optional<bool> failed = exec_failed(exec_failure[0], error);
        ::close(exec_failure[0]);
        process_ = pid;
        running_ = true;
        if (failed == false)
            return;
        if (failed == true) {
            wait_for(std::chrono::milliseconds::max());
            throw Start_error(command[0] + ": " + std::strerror(error));
        }
        // Stuck before its exec: ended, and started again.
        kill();
        if (attempt == start_attempts)
            throw Start_error(command[0] + ": did not start within " + std::to_string(exec_limit_ms / 1000) + " s, "
                              + std::to_string(start_attempts) + " times");
    }
}

Process::~Process()
{
    if (running_)
        kill();
}

long Process::id() const
{
    return static_cast<long>(process_);
}

bool Process::wait_for(std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    while (running_) {
        // The program is only looked at, and stays a zombie until its group
        // has been ended: its id, the group's, can't be taken by another
        // process meanwhile.
        siginfo_t info{};
        const int waited = ::waitid(P_PID, static_cast<id_t>(process_), &info, WEXITED | WNOHANG | WNOWAIT);
        if (waited == 0 && info.si_pid != 0) {
            ended();
            break;
        }
        if (waited != 0 && errno != EINTR)
            fail("waitid");
        // In milliseconds, as the limit is, which may be the largest there is.
        const auto waited_so_far = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        if (waited_so_far >= limit)
            return false;
        std::this_thread::sleep_for(std::min(std::chrono::milliseconds(1), limit - waited_so_far));
    }
    return true;
}

void Process::kill()
{
    if (!running_)
        return;
    // The program itself first: until it has made its session, the group is not yet there.
    ::kill(static_cast<pid_t>(process_), SIGKILL);
    ::kill(-static_cast<pid_t>(process_), SIGKILL);
    wait_for(std::chrono::milliseconds::max());
}

void Process::ended()
{
    const auto pid = static_cast<pid_t>(process_);
    ::kill(-pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    running_ = false;
    // All of it anew: a start made again ends a child before its program.
    processor_time_ = {};
    for (const timeval& time : {usage.ru_utime, usage.ru_stime})
        processor_time_ += std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
    status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    crash_ = WIFSIGNALED(status) ? signal_text(WTERMSIG(status)) : "";
}

}  // namespace os

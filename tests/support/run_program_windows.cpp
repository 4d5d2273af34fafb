// The harness on Windows: CreateProcess with the standard handles given, a
// job that ends every started program with the test, and pipes read as their
// data arrives. Under wine a helper process may keep the write end of a
// program's output pipe open after the program has ended, so the end of the
// output is taken to be where the program has ended and the pipe is empty,
// not only where the pipe reports its end.
#include "run_program.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <windows.h>

#include "c_library.hpp"
#include "run_program_platform.hpp"

namespace {

using harness::Clock;

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string(what) + " failed with Windows error " + std::to_string(::GetLastError()));
}

// How often a wait looks again: at the program, its output file, its pipe.
constexpr DWORD poll_interval_ms = 2;

// The members of a Dialogue, as this platform's types: the header keeps them
// in a type that holds both platforms'.
HANDLE as_handle(std::intptr_t value)
{
    return reinterpret_cast<HANDLE>(value);
}

std::intptr_t as_member(HANDLE handle)
{
    return reinterpret_cast<std::intptr_t>(handle);
}

HANDLE handle_of(int fd)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE)
        throw std::runtime_error("descriptor " + std::to_string(fd) + " has no handle");
    return handle;
}

HANDLE null_device()
{
    static const HANDLE null = ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, 0, nullptr);
    return null;
}

// Every started program is in this job, which ends them all when the test's
// process ends and closes it, however it ends.
HANDLE job()
{
    static const HANDLE job = [] {
        const HANDLE made = ::CreateJobObjectA(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (made != nullptr)
            ::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        return made;
    }();
    return job;
}

// One word of a command line, quoted as the C runtime splits command lines:
// backslashes are literal except before a quote.
std::string quoted(const std::string& word)
{
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos)
        return word;
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, '\\');
    return text + "\"";
}

// The environment block of the test with `settings` (NAME=value) added.
std::string environment_with(const std::vector<std::string>& settings)
{
    std::string block;
    const LPCH inherited = ::GetEnvironmentStringsA();
    for (const char* entry = inherited; *entry != '\0'; entry += std::strlen(entry) + 1)
        block.append(entry).push_back('\0');
    ::FreeEnvironmentStringsA(inherited);
    for (const std::string& setting : settings)
        block.append(setting).push_back('\0');
    block.push_back('\0');
    return block;
}

// The handle as one that a started program inherits; closed once it has.
HANDLE inheritable(HANDLE handle)
{
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS))
        fail("DuplicateHandle");
    return copy;
}

// Starts the command with the given handles as its standard input, output and
// error, and returns its process handle. The harness makes all its own handles
// uninheritable, so the program inherits these three alone; the lock keeps
// another thread's start from inheriting them too.
HANDLE start(const std::vector<std::string>& command, HANDLE input, HANDLE output, HANDLE errors,
             const Run_options& options)
{
    if (options.address_space_limit > 0 || options.nonblocking_input || options.nonblocking_output ||
        options.measure_memory)
        throw std::invalid_argument("memory limits, non-blocking descriptors and measuring are POSIX-only");
    std::string line;
    for (const std::string& word : command) {
        if (!line.empty())
            line += ' ';
        line += quoted(word);
    }
    std::string environment = options.environment.empty() ? std::string() : environment_with(options.environment);

    static std::mutex starting;
    const std::lock_guard lock(starting);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(input);
    startup.hStdOutput = inheritable(output);
    startup.hStdError = inheritable(errors);
    PROCESS_INFORMATION started{};
    // Suspended until it is in the job, so that nothing it starts escapes.
    const BOOL made = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                                       environment.empty() ? nullptr : environment.data(), nullptr, &startup, &started);
    const DWORD error = ::GetLastError();
    for (const HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        ::CloseHandle(handle);
    if (!made)
        throw std::runtime_error("can't start " + line + ": Windows error " + std::to_string(error));
    if (job() != nullptr)
        ::AssignProcessToJobObject(job(), started.hProcess);
    ::ResumeThread(started.hThread);
    ::CloseHandle(started.hThread);
    return started.hProcess;
}

bool has_ended(HANDLE process)
{
    return process == nullptr || ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

int exit_status(HANDLE process)
{
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return static_cast<int>(code);
}

void terminate(HANDLE process)
{
    ::TerminateProcess(process, killed_status);
    ::WaitForSingleObject(process, INFINITE);
}

// Waits for the program until the deadline, and kills it then: its status, or
// -1 if it had to be killed. The handle is closed. Where asked, it adds the
// processor time the program took.
int reap(HANDLE process, Clock::time_point deadline, std::chrono::microseconds* processor_time = nullptr)
{
    if (process == nullptr)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const auto wait = static_cast<DWORD>(std::clamp<long long>(left.count(), 0, INT_MAX));
    int status = -1;
    if (::WaitForSingleObject(process, wait) == WAIT_OBJECT_0)
        status = exit_status(process);
    else
        terminate(process);
    FILETIME created{}, ended{}, kernel{}, user{};
    if (processor_time != nullptr && ::GetProcessTimes(process, &created, &ended, &kernel, &user)) {
        // In units of 100 ns.
        for (const FILETIME& time : {kernel, user})
            *processor_time += std::chrono::microseconds(
                ((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10);
    }
    ::CloseHandle(process);
    return status;
}

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

Pipe make_pipe()
{
    Pipe pipe;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
    if (!::CreatePipe(&pipe.read, &pipe.write, &attributes, 0))
        fail("CreatePipe");
    return pipe;
}

std::uint64_t file_size(HANDLE file)
{
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(file, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

}  // namespace

Run_result run_program(const std::string& program, std::string_view input, const Run_options& options)
{
    std::vector<std::string> command = options.prefix;
    command.push_back(program);

    const Memory_file input_file(input);
    const Memory_file output_file;
    const Memory_file error_file;
    const bool captured = options.output_path.empty();
    const HANDLE output = captured ? handle_of(output_file.fd())
                                   : ::CreateFileA(options.output_path.c_str(), GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        fail("CreateFile");
    const HANDLE process = start(command, handle_of(input_file.fd()), output, handle_of(error_file.fd()), options);

    // No file size limit stops the program at the cap: it is watched.
    Run_result result;
    const auto deadline = Clock::now() + options.time_limit;
    while (::WaitForSingleObject(process, poll_interval_ms) == WAIT_TIMEOUT) {
        if (captured && file_size(output) > options.output_cap) {
            terminate(process);
            break;
        }
        if (Clock::now() >= deadline) {
            terminate(process);
            result.hung = true;
            break;
        }
    }
    result.status = result.hung ? -1 : exit_status(process);
    ::CloseHandle(process);
    if (!captured)
        ::CloseHandle(output);
    harness::collect(result, program, options, input_file, output_file, error_file);
    return result;
}

Dialogue::Dialogue(const std::string& program, const Run_options& options)
{
    const Pipe to = make_pipe();
    // The descriptor takes the handle over, and closes it.
    const int input = ::_open_osfhandle(as_member(to.read), _O_RDONLY);
    if (input < 0) {
        ::CloseHandle(to.read);
        ::CloseHandle(to.write);
        fail("_open_osfhandle");
    }
    try {
        start_reading(program, input, options);
    } catch (...) {
        ::_close(input);
        ::CloseHandle(to.write);
        throw;
    }
    ::_close(input);
    to_program_ = as_member(to.write);
}

void Dialogue::start_reading(const std::string& program, int input, const Run_options& options)
{
    const Pipe from = make_pipe();
    try {
        process_ = as_member(start({program}, handle_of(input), from.write, null_device(), options));
    } catch (...) {
        ::CloseHandle(from.read);
        ::CloseHandle(from.write);
        throw;
    }
    ::CloseHandle(from.write);
    from_program_ = as_member(from.read);
    program_ = program;
    output_cap_ = options.output_cap;
}

Dialogue::~Dialogue()
{
    close_input();
    close_output();
    if (process_ != -1)
        reap(as_handle(process_), Clock::now());
}

// Appends what the program writes next; false at the end of its output, at the
// deadline, or past the cap.
bool Dialogue::read_more(std::chrono::steady_clock::time_point deadline)
{
    if (from_program_ == -1)
        return false;
    const HANDLE pipe = as_handle(from_program_);
    while (true) {
        // Whether the program has ended is asked before the pipe is: what it
        // wrote before it ended is in the pipe by then.
        const bool ended = has_ended(process_ == -1 ? nullptr : as_handle(process_));
        DWORD waiting = 0;
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr))
            return false;  // the program and every holder of the write end have closed it
        if (waiting > 0)
            break;
        if (ended || Clock::now() >= deadline)
            return false;
        ::Sleep(poll_interval_ms);
    }
    char chunk[4096];
    DWORD got = 0;
    if (!::ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) || got == 0)
        return false;
    return take(std::string_view(chunk, got));
}

void Dialogue::kill_program()
{
    if (process_ != -1)
        terminate(as_handle(process_));
}

// A program that has ended, or closed its input, gets no more: what it wrote
// and its status tell the test what went wrong.
void Dialogue::send(std::string_view text)
{
    while (!text.empty() && to_program_ != -1) {
        DWORD written = 0;
        const auto size = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 20));
        if (!::WriteFile(as_handle(to_program_), text.data(), size, &written, nullptr) || written == 0)
            return;
        text.remove_prefix(written);
    }
}

void Dialogue::close_input()
{
    if (to_program_ != -1)
        ::CloseHandle(as_handle(to_program_));
    to_program_ = -1;
}

void Dialogue::close_output()
{
    if (from_program_ != -1)
        ::CloseHandle(as_handle(from_program_));
    from_program_ = -1;
}

bool Dialogue::wait_until_reading(std::chrono::milliseconds)
{
    ADD_FAILURE() << "Windows can't tell whether a program waits in a read";
    return false;
}

int Dialogue::wait_for_exit(std::chrono::milliseconds limit)
{
    const int status = reap(process_ == -1 ? nullptr : as_handle(process_), Clock::now() + limit, &processor_time_);
    process_ = -1;
    return status;
}

// Another program on Windows: CreateProcess with the standard handles given,
// in a job of its own that ends everything it starts and bounds its memory.
// Under wine the job's limits are ignored, and its ending works.
#include "os/process.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <io.h>
#include <mutex>
#include <windows.h>

namespace os {

namespace {

// What a program that the harness ends reports, as POSIX reports SIGKILL.
constexpr DWORD killed_status = 128 + 9;

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string(what) + " failed with Windows error " + std::to_string(::GetLastError()));
}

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

// The environment block of the starter with `settings` (NAME=value) added.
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

// A job that ends every process in it when its handle is closed, the
// starter's end included, and kills a process that crashes rather than
// letting it wait for someone to close an error box.
HANDLE make_job(long memory_limit)
{
    const HANDLE job = ::CreateJobObjectA(nullptr, nullptr);
    if (job == nullptr)
        fail("CreateJobObject");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (memory_limit > 0) {
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        limits.ProcessMemoryLimit = static_cast<SIZE_T>(memory_limit);
    }
    ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

std::string start_failure(const std::string& program, DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return program + ": there is no such program";
    case ERROR_BAD_EXE_FORMAT:
        return program + ": not a program that Windows can run";
    case ERROR_ACCESS_DENIED:
        return program + ": access denied";
    default:
        return program + ": Windows error " + std::to_string(error);
    }
}

// The exceptions that end a program that crashes, by the status they leave.
std::string exception_text(DWORD code)
{
    struct Named {
        DWORD code;
        const char* text;
    };
    static const Named names[] = {
        {0xC0000005, "access violation"},
        {0xC0000094, "integer division by zero"},
        {0xC00000FD, "stack overflow"},
        {0xC000001D, "illegal instruction"},
        {0xC0000409, "stack buffer overrun, or a fast fail"},
        {0xC0000374, "heap corruption"},
        {0xC000008E, "floating-point division by zero"},
        {0xC0000096, "privileged instruction"},
        {0xC0000008, "invalid handle"},
        {0x80000003, "breakpoint"},
    };
    char hexadecimal[16];
    std::snprintf(hexadecimal, sizeof hexadecimal, "0x%08lX", static_cast<unsigned long>(code));
    for (const Named& named : names)
        if (named.code == code)
            return std::string(hexadecimal) + ": " + named.text;
    return std::string(hexadecimal) + ": an exception";
}

}  // namespace

std::string program_path(const std::string& word)
{
    char found[MAX_PATH + 1];
    const DWORD length = ::SearchPathA(nullptr, word.c_str(), ".exe", sizeof found, found, nullptr);
    return length == 0 || length > MAX_PATH ? std::string() : std::string(found, length);
}

Process::Process(const std::vector<std::string>& command, int input, int output, int errors,
                 const Start_options& options)
{
    if (command.empty())
        throw Start_error("no program to start");
    if (options.nonblocking_input || options.nonblocking_output || options.report >= 0)
        throw std::invalid_argument("non-blocking descriptors and a report descriptor are POSIX-only");
    std::string line;
    for (const std::string& word : command) {
        if (!line.empty())
            line += ' ';
        line += quoted(word);
    }
    std::string environment = options.environment.empty() ? std::string() : environment_with(options.environment);
    // A crash ends the program without an error box that would wait for someone to close it.
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    const HANDLE job = make_job(options.memory_limit);

    // The handles the program inherits are these three alone, every other
    // being uninheritable; the lock keeps another thread's start from
    // inheriting them too.
    static std::mutex starting;
    const std::lock_guard lock(starting);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(handle_of(input));
    startup.hStdOutput = inheritable(handle_of(output));
    startup.hStdError = inheritable(handle_of(errors));
    PROCESS_INFORMATION started{};
    // Suspended until it is in the job, so that nothing it starts escapes.
    const BOOL made = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                                       environment.empty() ? nullptr : environment.data(), nullptr, &startup, &started);
    const DWORD error = ::GetLastError();
    for (const HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        ::CloseHandle(handle);
    if (!made) {
        ::CloseHandle(job);
        // What says that the program can't be run at all, and what may pass.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_EXE_FORMAT ||
            error == ERROR_ACCESS_DENIED)
            throw Start_error(start_failure(command[0], error));
        throw std::runtime_error(start_failure(command[0], error));
    }
    ::AssignProcessToJobObject(job, started.hProcess);
    ::ResumeThread(started.hThread);
    ::CloseHandle(started.hThread);
    process_ = as_member(started.hProcess);
    job_ = as_member(job);
    running_ = true;
}

Process::~Process()
{
    if (running_)
        kill();
    if (process_ != -1)
        ::CloseHandle(as_handle(process_));
    if (job_ != -1)
        ::CloseHandle(as_handle(job_));
}

long Process::id() const
{
    return static_cast<long>(::GetProcessId(as_handle(process_)));
}

bool Process::wait_for(std::chrono::milliseconds limit)
{
    if (!running_)
        return true;
    const auto wait = static_cast<DWORD>(std::clamp<long long>(limit.count(), 0, INT_MAX));
    if (::WaitForSingleObject(as_handle(process_), wait) != WAIT_OBJECT_0)
        return false;
    ended();
    return true;
}

void Process::kill()
{
    if (!running_)
        return;
    ::TerminateJobObject(as_handle(job_), killed_status);
    ::TerminateProcess(as_handle(process_), killed_status);
    ::WaitForSingleObject(as_handle(process_), INFINITE);
    ended();
}

void Process::ended()
{
    // Whatever it started and left running goes with it.
    ::TerminateJobObject(as_handle(job_), killed_status);
    running_ = false;
    DWORD code = 0;
    ::GetExitCodeProcess(as_handle(process_), &code);
    status_ = static_cast<int>(code);
    if ((code & 0xC0000000) == 0xC0000000 || code == 0x80000003)
        crash_ = exception_text(code);
    FILETIME created{}, exited{}, kernel{}, user{};
    if (::GetProcessTimes(as_handle(process_), &created, &exited, &kernel, &user)) {
        // In units of 100 ns.
        for (const FILETIME& time : {kernel, user})
            processor_time_ += std::chrono::microseconds(
                ((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 10);
    }
}

}  // namespace os

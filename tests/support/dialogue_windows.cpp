// The harness's platform half on Windows: pipes read as their data arrives.
// Under wine a helper process may keep the write end of a program's output
// pipe open after the program has ended, so the end of the output is taken to
// be where the program has ended and the pipe is empty, not only where the
// pipe reports its end.
#include "run_program.hpp"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <stdexcept>
#include <windows.h>

namespace {

using harness::Clock;

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string(what) + " failed with Windows error " + std::to_string(::GetLastError()));
}

// How often a wait looks again at the pipe.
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

int null_device()
{
    static const int null = ::_open("NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    return null;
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

// A descriptor of the C runtime that takes the handle over, and closes it.
int descriptor_of(HANDLE handle, int mode)
{
    const int fd = ::_open_osfhandle(as_member(handle), mode);
    if (fd < 0) {
        ::CloseHandle(handle);
        fail("_open_osfhandle");
    }
    return fd;
}

}  // namespace

namespace harness {

int open_for_writing(const std::string&)
{
    throw std::invalid_argument("an output file of the caller's is POSIX-only");
}

void close_descriptor(int fd)
{
    ::_close(fd);
}

}  // namespace harness

Dialogue::Dialogue(const std::string& program, const Run_options& options)
{
    const Pipe to = make_pipe();
    const int input = descriptor_of(to.read, _O_RDONLY);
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
    const int output = descriptor_of(from.write, _O_WRONLY);
    try {
        process_ = std::make_unique<os::Process>(emulated(program), input, output, null_device(),
                                                 harness::start_options(options));
    } catch (...) {
        ::CloseHandle(from.read);
        ::_close(output);
        throw;
    }
    ::_close(output);
    from_program_ = as_member(from.read);
    program_ = program;
    output_cap_ = options.output_cap;
}

Dialogue::~Dialogue()
{
    close_input();
    close_output();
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
        const bool ended = !process_ || process_->wait_for(std::chrono::milliseconds(0));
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

// The harness's platform half on POSIX systems: pipes read with poll, and the
// file a run's output may go to.
#include "run_program.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using harness::Clock;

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

// The members of a Dialogue, as this platform's types: the header keeps them
// in a type that holds both platforms'.
int as_fd(std::intptr_t fd)
{
    return static_cast<int>(fd);
}

}  // namespace

namespace harness {

int open_for_writing(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        fail("open");
    return fd;
}

void close_descriptor(int fd)
{
    ::close(fd);
}

}  // namespace harness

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
    process_ = std::make_unique<os::Process>(emulated(program), input, from[1], null_device(),
                                             harness::start_options(options));
    ::close(from[1]);
    from_program_ = from[0];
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
    const std::string blocked_in = "/proc/" + std::to_string(process_->id()) + "/syscall";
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

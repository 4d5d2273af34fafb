// Runs a command and reports its wall time, peak resident memory and CPU time:
//   measure COMMAND...
// The command inherits standard input, output and error; when it ends, the
// last line on standard error is
//   "<wall seconds> <peak KiB> <user CPU seconds> <system CPU seconds>",
// the last three the command's own, as wait4 reports them, and the exit status is
// the command's (128 + the signal, if a signal ended it). The command is started
// from this small process so that its peak memory is its own, not that of a
// large parent it would otherwise be forked from.
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: measure COMMAND...\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("measure: fork");
        return 2;
    }
    if (child == 0) {
        // Killing this process, as a test does at its time limit, kills the command.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::execvp(argv[1], argv + 1);
        std::perror("measure: exec");
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    std::fprintf(stderr, "%.6f %ld %.6f %.6f\n", elapsed.count(), usage.ru_maxrss, seconds(usage.ru_utime),
                 seconds(usage.ru_stime));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

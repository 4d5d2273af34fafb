// Runs a command and reports its wall time and peak resident memory:
//   measure COMMAND...
// The command inherits standard input, output and error; when it ends, the
// last line on standard error is "<seconds> <peak KiB>", and the exit status is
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
    std::fprintf(stderr, "%.6f %ld\n", elapsed.count(), usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Checks a learner's own matrixdemo or arraydemo, as a teacher would grade it:
//   heapdemos-check [OPTION...] matrixdemo|arraydemo PROGRAM [ARGUMENT...]
// runs PROGRAM, started directly, on the exercise's table of sessions and on
// seeded random ones, several at once; holds each session's output, exit
// status and heap to what the exercise's rules give for its input; and
// reports every session in order, the choices it saw the program make, and a
// summary line last. Exit status 0 when every session passes, 1 when some
// fail, 2 when the program can't be run at all.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "arguments.hpp"
#include "heap.hpp"
#include "judge.hpp"
#include "os/process.hpp"
#include "report.hpp"
#include "table.hpp"

namespace {

constexpr std::size_t random_count = 10;

// Judges the sessions on a few threads and reports each, in order, as soon as
// it and those before it are judged. Returns why the program can't be run,
// or "".
std::string judge_all(const Check& check, const std::vector<Session>& sessions, Report& report, bool fail_fast)
{
    std::mutex mutex;
    std::condition_variable judged;
    std::vector<std::optional<Verdict>> verdicts(sessions.size());
    std::size_t next = 0;
    bool stop = false;
    std::string cannot_run;

    const auto work = [&] {
        while (true) {
            std::size_t k = 0;
            {
                const std::lock_guard lock(mutex);
                if (stop || next == sessions.size())
                    return;
                k = next++;
            }
            Verdict verdict;
            try {
                verdict = judge(check, sessions[k]);
            } catch (const os::Start_error& error) {
                const std::lock_guard lock(mutex);
                cannot_run = error.what();
                stop = true;
                judged.notify_all();
                return;
            } catch (const std::exception& error) {
                verdict.failure = std::string("the checker could not run this session: ") + error.what();
            }
            const std::lock_guard lock(mutex);
            verdicts[k] = std::move(verdict);
            judged.notify_all();
        }
    };
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < std::min(threads, sessions.size()); ++t)
        workers.emplace_back(work);

    for (std::size_t k = 0; k < sessions.size(); ++k) {
        std::unique_lock lock(mutex);
        judged.wait(lock, [&] { return verdicts[k].has_value() || !cannot_run.empty(); });
        if (!cannot_run.empty())
            break;
        const Verdict verdict = std::move(*verdicts[k]);
        lock.unlock();
        if (!report.session(sessions[k], verdict) && fail_fast) {
            const std::lock_guard stopping(mutex);
            stop = true;
            break;
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    return cannot_run;
}

}  // namespace

int main(int argc, char** argv)
{
    const Arguments arguments = read_arguments(argc, argv);

    std::vector<Session> sessions = table_of(arguments.exercise);
    const std::size_t from_the_table = sessions.size();
    for (Session& session : random_sessions(arguments.exercise, arguments.seed, random_count))
        sessions.push_back(std::move(session));

    Check check{arguments.exercise, arguments.command, arguments.time_limit, {}};
    std::string heap = "the heap is not checked (--no-valgrind)";
    if (arguments.valgrind) {
        const std::string valgrind = os::program_path("valgrind");
        if (valgrind.empty()) {
            heap = "the heap is not checked: that takes valgrind, which is not installed here (it runs on Linux)";
        } else {
            check.memcheck = under_memcheck(valgrind);
            heap = "the heap is checked under valgrind's memcheck (" + valgrind + ")";
        }
    }

    Report report(arguments.tap, arguments.strict);
    const std::string seed = std::to_string(arguments.seed);
    report.heading({"heapdemos-check " HEAPDEMOS_VERSION ": " + arguments.command[0] + " as " + arguments.exercise_name,
                    std::to_string(from_the_table) + " sessions of the table and " + std::to_string(random_count) +
                        " random ones, from seed " + seed + " (--seed " + seed + " gives them again)",
                    heap});
    const std::string cannot_run = judge_all(check, sessions, report, arguments.fail_fast);
    if (!cannot_run.empty()) {
        std::printf("%sheapdemos-check: can't run %s\n", arguments.tap ? "Bail out! " : "", cannot_run.c_str());
        return 2;
    }
    report.end(arguments.exercise_name);
    return report.failed() == 0 ? 0 : 1;
}

/*
 * Turns the command line into an Arguments in one pass: options first, up to the first argument
 * that is not one, then the exercise, then the program with its own arguments. Values are checked
 * as they are read, and the first mistake ends the process, so read_arguments returns only when
 * the whole line made sense.
 */
#include "arguments.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr const char* usage = R"(usage: heapdemos-check [OPTION...] matrixdemo|arraydemo PROGRAM [ARGUMENT...]
Runs PROGRAM, your own matrixdemo or arraydemo, on the exercise's sessions: a
table of the cases that matter and seeded random ones. Each session's output
and exit status are held to the exercise's rules, and its heap too, under
valgrind's memcheck, where valgrind is installed.
  --seed N       the first seed of the random sessions (by default one from
                 the clock, which the report names, so that a run can be
                 repeated)
  --timeout S    the time limit of each session, in seconds (10)
  --strict       a note fails its session: the exercise to the letter
  --tap          report in TAP, for course platforms and CI
  --fail-fast    stop at the first session that fails
  --no-valgrind  leave the heap unchecked
Exit status: 0 when every session passes, 1 when some fail, 2 when PROGRAM
can't be run at all.
)";

[[noreturn]] void mistake(const std::string& what)
{
    std::fprintf(stderr, "heapdemos-check: %s\n%s", what.c_str(), usage);
    std::exit(2);
}

std::uint64_t seed_of(const std::string& text)
{
    char* end = nullptr;
    // errno is cleared first because strtoull sets it only on failure and leaves an older value
    // standing.
    errno = 0;
    const unsigned long long seed = std::strtoull(text.c_str(), &end, 10);
    // Empty text needs its own test, since the end pointer then stands on the terminator as it
    // does after a good number. strtoull also accepts "-1" and wraps it round to the largest
    // value, hence the test for a minus.
    if (text.empty() || *end != '\0' || errno == ERANGE || text[0] == '-')
        mistake("--seed takes a whole number, not \"" + text + "\"");
    return seed;
}

std::chrono::milliseconds seconds_of(const std::string& text)
{
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Written as a negated range so that "nan", which strtod accepts and which fails both
    // comparisons, is refused too.
    if (text.empty() || *end != '\0' || !(seconds >= 0.1 && seconds <= 3600))
        mistake("--timeout takes seconds from 0.1 to 3600, not \"" + text + "\"");
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace

Arguments read_arguments(int argc, char** argv)
{
    Arguments arguments{};
    arguments.seed = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    int k = 1;
    // The value of an option given as "--name value" or "--name=value".
    const auto value = [&](std::string_view option, std::string_view name) {
        // "--seed=7" is longer than its name, so the value starts after the "="; "--seed 7" takes
        // the next argument and moves k on, so the loop doesn't read it as an option.
        if (option.size() > name.size())
            return std::string(option.substr(name.size() + 1));
        if (k + 1 >= argc)
            mistake(std::string(name) + " takes a value");
        return std::string(argv[++k]);
    };
    for (; k < argc; ++k) {
        const std::string_view option = argv[k];
        const auto is = [&option](std::string_view name) {
            // An option that starts with the name without equalling it is longer, so the index is
            // in range.
            return option == name || (option.starts_with(name) && option[name.size()] == '=');
        };
        if (option == "--") {
            ++k;
            break;
        }
        // Options after PROGRAM are its own and stay unread, because the loop stops at the
        // exercise's name.
        if (!option.starts_with("-"))
            break;
        if (option == "--help" || option == "-h") {
            std::fputs(usage, stdout);
            std::exit(0);
        } else if (is("--seed")) {
            arguments.seed = seed_of(value(option, "--seed"));
        } else if (is("--timeout")) {
            arguments.time_limit = seconds_of(value(option, "--timeout"));
        } else if (option == "--strict") {
            arguments.strict = true;
        } else if (option == "--tap") {
            arguments.tap = true;
        } else if (option == "--fail-fast") {
            arguments.fail_fast = true;
        } else if (option == "--no-valgrind") {
            arguments.valgrind = false;
        } else {
            mistake("no such option: " + std::string(option));
        }
    }
    if (argc - k < 2)
        mistake("which exercise, and which program?");
    arguments.exercise_name = argv[k];
    if (arguments.exercise_name == "matrixdemo")
        arguments.exercise = Exercise::matrixdemo;
    else if (arguments.exercise_name == "arraydemo")
        arguments.exercise = Exercise::arraydemo;
    else
        mistake("the exercise is matrixdemo or arraydemo, not \"" + arguments.exercise_name + "\"");
    arguments.command.assign(argv + k + 1, argv + argc);
    return arguments;
}

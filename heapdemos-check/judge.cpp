/*
 * Judges one session by running the program once as it is and, where that run crashed or its
 * output is right, a second time under memcheck. The first run's output is compared with each
 * output the rules allow, and the closest one sets what status and heap are expected. Failures are
 * looked for in a fixed order, and the first found is returned: hang or flood, crash, output, exit
 * status, heap. A session that gets through all of them gathers its notes and the remaining
 * choices.
 */
#include "judge.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "compare.hpp"
#include "excerpt.hpp"
#include "heap.hpp"
#include "lines.hpp"
#include "sessions/reference.hpp"
#include "sessions/run.hpp"
#include "visible.hpp"

namespace {

using sessions::Expected;

// Whole seconds are written without a fraction: 10000 ms gives "10 s", 1500 ms gives "1.5 s".
std::string seconds(std::chrono::milliseconds time)
{
    char text[32];
    if (time.count() % 1000 == 0)
        std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(time.count() / 1000));
    else
        std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(time.count()) / 1000);
    return text;
}

// Tells a program that went quiet from one still busy writing. With a limit of 10 s, a silence of
// 3 s counts as still writing, while one of 5 s is already reported as no output.
std::string hang_text(const sessions::Run_result& run, std::chrono::milliseconds limit)
{
    if (2 * run.silent_for < limit && !run.output_end.empty())
        return "still writing at its time limit of " + seconds(limit) + ", " + where_output_ends(run.output_end);
    // duration_cast cuts off the fraction, so half a second is added to round: 9600 ms becomes 10
    // s.
    const std::string silence =
        seconds(std::chrono::duration_cast<std::chrono::seconds>(run.silent_for + std::chrono::milliseconds(500)));
    return "no output for " + silence + " " +
           (run.output_end.empty() ? std::string("after it started") : where_output_ends(run.output_end));
}

std::string flood_text(const sessions::Run_result& run, std::size_t expected_size, std::size_t cap)
{
    std::string why = "floods its output: it wrote on past " + std::to_string(cap >> 20) + " MiB, where " +
                      std::to_string(expected_size) + " bytes are expected";
    // A line repeated without end: the last whole line, and those before it.
    std::string_view end = run.output_end;
    // The cap may have cut the output in the middle of a line; that piece is dropped so that whole
    // lines are compared.
    while (!end.empty() && end.back() != '\n')
        end.remove_suffix(1);
    // Taking away the minimum keeps an empty text from wrapping below 0.
    const std::size_t last_start = line_start(end, end.size() - std::min<std::size_t>(end.size(), 1));
    const std::string_view last = end.substr(last_start);
    // A repeat is claimed where the text ends with the same line twice and that line is shorter
    // than a quarter of the text kept. Otherwise the message quotes the last 60 characters.
    if (!last.empty() && last.size() < end.size() / 4 && end.ends_with(std::string(last) + std::string(last)))
        return why + ": " + quoted(last) + " over and over";
    return why + "; it ended " +
           quoted(run.output_end.substr(run.output_end.size() - std::min<std::size_t>(run.output_end.size(), 60)));
}

// What memcheck found of a session's heap, held to the exercise's rules.
struct Heap_finding {
    // Tells a heap without findings from one that was not examined; judge needs the difference for
    // unread elements.
    bool checked = false;
    std::string failure;  // "" where the heap is as the exercise has it
    std::vector<std::string> notes;
    // Whether values never set were used, where an unread count or element left some.
    bool uninitialised_seen = false;
    std::string fatal_at;  // where a signal that ended the program under memcheck struck
};

// Runs the session again under memcheck and returns at the first failure that ends the
// examination. `options` is a copy, so the changes made here don't reach the caller's.
Heap_finding examine_heap(const Check& check, const Session& session, sessions::Run_options options,
                          const Expected& expected)
{
    // Valgrind's own words must come before the program and its arguments.
    std::vector<std::string> command = check.memcheck;
    command.insert(command.end(), check.command.begin(), check.command.end());
    options.report = true;
    // Memcheck slows a program down many times, so the run gets three times the limit.
    options.time_limit = 3 * check.time_limit;
    const sessions::Run_result run = sessions::run(command, session.input, options);
    const Heap_use heap = read_heap_use(run.report, run.errors);

    Heap_finding finding;
    finding.checked = true;
    finding.fatal_at = heap.fatal_at;
    if (run.hung) {
        finding.failure = "under valgrind's memcheck, " + hang_text(run, options.time_limit);
        return finding;
    }
    if (!heap.whole) {
        // The heap is not whole: the errors that led there tell more.
        for (const Memory_error& error : heap.errors)
            if (!error.uninitialised()) {
                // Uses of unset values are passed over here, so that an invalid access is named as
                // the cause if there is one.
                finding.failure = text_of(error);
                return finding;
            }
        finding.failure = "under valgrind's memcheck it ended otherwise" +
                          (run.crash.empty() ? ", with status " + std::to_string(run.status) : ": " + run.crash) +
                          (heap.fatal_at.empty() ? "" : ", at " + heap.fatal_at);
        return finding;
    }
    // The blocks first, which tell what the errors they lead to come of.
    const std::string fault = heap_fault(check.exercise, expected.blocks, heap.blocks);
    // A block of the wrong size is reported ahead of the invalid writes that follow from it.
    if (!fault.empty()) {
        finding.failure = "the heap: " + fault;
        return finding;
    }
    for (const Memory_error& error : heap.errors) {
        // Where the input leaves a count or an element unread, using the unset value is recorded
        // but doesn't fail the session. For other inputs it is a failure like the rest.
        if (error.uninitialised() && (expected.element_unread || expected.count_unread)) {
            finding.uninitialised_seen = true;
            continue;
        }
        finding.failure = text_of(error);
        return finding;
    }
    // heap_fault has already accepted the blocks; the size test keeps out runs in which none was
    // expected.
    if (check.exercise == Exercise::arraydemo && heap.blocks.size() == 1) {
        if (heap.blocks[0].released)
            finding.notes.push_back("releases its block before the end: the exercise keeps it until the program "
                                    "ends, when the system takes it back");
        // Addresses may differ from run to run, so this run's own output is compared with this
        // run's trace, not the output of the plain run.
        const Comparison listed = compare(expected, run.output);
        if (listed.same && listed.first_address != heap.blocks[0].address) {
            char text[96];
            std::snprintf(text, sizeof text, "%p, where malloc gave %p",
                          reinterpret_cast<const void*>(listed.first_address),
                          reinterpret_cast<const void*>(heap.blocks[0].address));
            finding.failure = std::string("the addresses listed are not those of the block: the first is ") + text;
        }
    }
    if (expected.count_unread && finding.uninitialised_seen)
        finding.notes.push_back("uses the count unset where it can't be read (valgrind saw a value that was never "
                                "set tested): set n to 0 first, or test what scanf returns");
    return finding;
}

// The way of the rules that the output follows, one that it follows to the
// letter rather than where an element it could not read showed some other
// value; or else the one it follows furthest.
std::pair<const Allowed_output*, Comparison> closest(const std::vector<Allowed_output>& allowed,
                                                     std::string_view output)
{
    // A matching output beats one that differs. Of two that match, the one without an unread
    // element shown otherwise wins; of two that differ, the one that agrees further, so that the
    // report shows the likeliest way. Equal ones count as not better, which keeps the earlier.
    const auto better = [](const Comparison& a, const Comparison& b) {
        if (a.same != b.same)
            return a.same;
        if (a.same)
            return !a.unread_shown_otherwise && b.unread_shown_otherwise;
        return a.reached > b.reached;
    };
    // `allowed` must not be empty. The pointer returned leads into it, so the list must outlive
    // the result.
    const Allowed_output* taken = &allowed.front();
    Comparison comparison = compare(taken->expected, output);
    for (const Allowed_output& way : allowed) {
        Comparison other = compare(way.expected, output);
        if (better(other, comparison)) {
            taken = &way;
            comparison = std::move(other);
        }
    }
    return {taken, std::move(comparison)};
}

}  // namespace

Verdict judge(const Check& check, const Session& session)
{
    const std::vector<Allowed_output> allowed = allowed_outputs(check.exercise, session.input);
    std::size_t longest = 0;
    for (const Allowed_output& way : allowed)
        longest = std::max(longest, way.expected.output.size() + 200 * way.expected.addresses);
    // Address listings have no text in the expected output, so each address is allowed 200 bytes,
    // which errs on the large side. The 4 MiB added below keep a merely wrong output under the
    // cap, to be compared as usual.
    sessions::Run_options options;
    options.time_limit = check.time_limit;
    options.output_cap = longest + (std::size_t{4} << 20);
    const sessions::Run_result run = sessions::run(check.command, session.input, options);

    Verdict verdict;
    verdict.details = shown_input(session.input);
    if (run.hung || run.output_cap_exceeded) {
        // A hang is told first where both happened. Output may be lost in a buffer when the
        // program is killed for hanging, hence the flag passed below.
        verdict.failure = run.hung ? hang_text(run, check.time_limit) : flood_text(run, longest, options.output_cap);
        for (std::string& line : shown_output_end(run.output_end, run.hung))
            verdict.details.push_back(std::move(line));
        return verdict;
    }

    const auto [taken, comparison] = closest(allowed, run.output);
    const Expected& expected = taken->expected;
    // The heap, where its check is at hand: where the output is right, and
    // where the program crashed, to tell where and why.
    Heap_finding heap;
    // A wrong output without a crash is explained by its difference, so the slower run is spared.
    if (!check.memcheck.empty() && (comparison.same || !run.crash.empty()))
        heap = examine_heap(check, session, options, expected);

    // The crash comes before the comparison, as an output that breaks off there would differ just
    // because of it.
    if (!run.crash.empty()) {
        verdict.failure =
            run.crash + " " + where_output_ends(run.output) + (heap.fatal_at.empty() ? "" : ", at " + heap.fatal_at);
        for (std::string& line : shown_output_end(run.output, true))
            verdict.details.push_back(std::move(line));
        // The heap's failure goes into the details, as the crash itself is the verdict. Text made
        // by text_of begins with "valgrind: " and needs no further introduction.
        if (!heap.failure.empty())
            verdict.details.push_back(
                heap.failure.starts_with("valgrind: ") ? heap.failure : "under valgrind's memcheck, " + heap.failure);
        return verdict;
    }
    if (!comparison.same) {
        verdict.failure = comparison.why;
        if (expected.count_unread)
            verdict.failure += ": a count that can't be read ends the run as one that is not positive";
        for (std::string& line : shown_difference(expected, run.output, comparison))
            verdict.details.push_back(std::move(line));
        return verdict;
    }
    // Where the rules leave the status open, whatever the program returned is accepted and
    // recorded as its choice.
    if (expected.status_chosen) {
        verdict.choices.push_back({check.exercise == Exercise::arraydemo
                                       ? "the exit status after \"Chyba - konec\""
                                       : "the exit status where the input ends in the dimension dialogue",
                                   {std::to_string(run.status)}});
    } else if (run.status != expected.status) {
        verdict.failure =
            "exit status " + std::to_string(expected.status) + " expected, " + std::to_string(run.status) + " given";
        return verdict;
    }
    if (!heap.failure.empty()) {
        verdict.failure = heap.failure;
        return verdict;
    }

    verdict.choices.insert(verdict.choices.end(), taken->choices.begin(), taken->choices.end());
    if (expected.element_unread) {
        // Left as it was, an element may show 0 too; memcheck tells, where it runs.
        Choice choice{"an element whose text can't be read", {}};
        // An output that shows 0 fits both ways. If memcheck ran and saw no unset value used,
        // "holds 0" is recorded alone; if it saw one, or another value was shown, "is left as it
        // was" alone. Without memcheck a shown 0 leaves both in the list.
        if (!comparison.unread_shown_otherwise && !heap.uninitialised_seen)
            choice.ways.push_back("holds 0");
        if (comparison.unread_shown_otherwise || heap.uninitialised_seen || !heap.checked)
            choice.ways.push_back("is left as it was, unset");
        verdict.choices.push_back(std::move(choice));
    }
    if (!taken->note.empty())
        verdict.notes.push_back(taken->note);
    if (comparison.decimal_as_int)
        verdict.notes.push_back(
            std::string("writes each decimal address as an int (\"%d\"), which ") +
            (sizeof(void*) > 4 ? "cuts a 64-bit address to 32 bits"
                               : "writes an address above 2 GiB as a negative number") +
            ": print it as an unsigned integer as wide as a pointer (\"%\" PRIuPTR of (uintptr_t) (p_p + i))");
    // These are the errors of the plain run, so valgrind's trace is not among them.
    if (!run.errors.empty())
        verdict.notes.push_back("writes to standard error, " + quoted(run.errors.substr(0, 60)) +
                                ": the exercise writes nothing there");
    verdict.notes.insert(verdict.notes.end(), heap.notes.begin(), heap.notes.end());
    return verdict;
}

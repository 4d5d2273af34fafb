#include "judge.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "compare.hpp"
#include "heap.hpp"
#include "sessions/reference.hpp"
#include "sessions/run.hpp"
#include "visible.hpp"

namespace {

using sessions::Choices;
using sessions::Expected;
using sessions::Reading;
using sessions::Skip;

// What the rules allow a program to write for the input, one way of the
// implementer's: what it says of the program to have taken this way, and
// why that is a note, where it is one.
struct Candidate {
    Expected expected;
    std::vector<Choice> choices;
    std::string note;
};

struct Way {
    Choices choices;
    Reading reading;
};

Expected dialogue(Exercise exercise, const std::string& input, const Way& way)
{
    return exercise == Exercise::matrixdemo ? sessions::matrixdemo_dialogue(input, way.choices, way.reading)
                                            : sessions::arraydemo_dialogue(input, way.reading);
}

bool same_run(const Expected& a, const Expected& b)
{
    if (a.output != b.output || a.status != b.status || a.blocks != b.blocks || a.pieces.size() != b.pieces.size())
        return false;
    for (std::size_t k = 0; k < a.pieces.size(); ++k)
        if (a.pieces[k].unread != b.pieces[k].unread)
            return false;
    return true;
}

// The number that an element's field or listing line shows.
std::string number_shown(std::string_view text)
{
    const std::size_t after_label = text.find(": ");
    if (after_label != std::string_view::npos)
        text.remove_prefix(after_label + 2);
    const std::size_t first = text.find_first_not_of(' ');
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

// Where the platform's scanf reads the input otherwise than the rules: the
// first element that differs.
std::string scanf_note(const Expected& by_scanf, const Expected& by_the_rules)
{
    std::string note = "reads numbers as this platform's scanf does, which takes \"1e\", \"0x\", \"1e+\" and a lone "
                       "\"-\" whole, where the exercise takes the longest text that forms a number";
    if (by_scanf.pieces.size() != by_the_rules.pieces.size())
        return note;
    for (std::size_t k = 0; k < by_scanf.pieces.size(); ++k) {
        const sessions::Piece& piece = by_scanf.pieces[k];
        const bool element = piece.part == sessions::Part::field || piece.part == sessions::Part::value_line;
        if (element && by_scanf.text(piece) != by_the_rules.text(by_the_rules.pieces[k])) {
            std::string where = "[";
            where.append(std::to_string(piece.row)).append("]");
            if (piece.column > 0)
                where.append("[").append(std::to_string(piece.column)).append("]");
            return note + ": element " + where + " shows " + number_shown(by_scanf.text(piece)) + " where the exercise's " +
                   "shows " + number_shown(by_the_rules.text(by_the_rules.pieces[k]));
        }
    }
    return note;
}

std::string skip_text(Skip skip)
{
    switch (skip) {
    case Skip::line:
        return "is got past by the rest of its line";
    case Skip::word:
        return "is got past by its word";
    case Skip::character:
        break;
    }
    return "is got past by its first character";
}

// Every output that the rules allow for the input, each with what taking it
// says of the program, the program's own ways first.
std::vector<Candidate> candidates_for(Exercise exercise, const std::string& input)
{
    std::vector<Way> ways;
    for (const Reading reading : {Reading::by_the_rules, Reading::by_scanf}) {
        if (exercise == Exercise::arraydemo) {
            ways.push_back({{}, reading});
            continue;
        }
        for (const Skip skip : {Skip::line, Skip::word, Skip::character})
            for (const bool asks_again : {true, false})
                ways.push_back({{skip, asks_again}, reading});
    }
    struct Group {
        Expected expected;
        std::vector<Way> ways;
    };
    std::vector<Group> groups;
    for (const Way& way : ways) {
        Expected expected = dialogue(exercise, input, way);
        const auto same = std::find_if(groups.begin(), groups.end(),
                                       [&expected](const Group& group) { return same_run(group.expected, expected); });
        if (same != groups.end())
            same->ways.push_back(way);
        else
            groups.push_back({std::move(expected), {way}});
    }

    std::vector<Candidate> candidates;
    for (Group& group : groups) {
        Candidate candidate{std::move(group.expected), {}, {}};
        std::vector<Skip> skips;
        bool asks_again = false;
        bool ends_at_once = false;
        bool by_the_rules = false;
        for (const Way& way : group.ways) {
            if (std::find(skips.begin(), skips.end(), way.choices.text_in_dimensions) == skips.end())
                skips.push_back(way.choices.text_in_dimensions);
            (way.choices.asks_again_at_the_end ? asks_again : ends_at_once) = true;
            by_the_rules = by_the_rules || way.reading == Reading::by_the_rules;
        }
        if (groups.size() > 1 && exercise == Exercise::matrixdemo) {
            if (skips.size() < 3) {
                Choice choice{"text that is no integer in the dimension dialogue", {}};
                for (const Skip skip : skips)
                    choice.ways.push_back(skip_text(skip));
                candidate.choices.push_back(std::move(choice));
            }
            if (asks_again != ends_at_once)
                candidate.choices.push_back({"where the input ends in the dimension dialogue",
                                             {asks_again ? "asks again (\"Zadej:\") before it ends"
                                                         : "ends at once, without asking again"}});
        }
        if (!by_the_rules) {
            Way rules_way = group.ways.front();
            rules_way.reading = Reading::by_the_rules;
            candidate.note = scanf_note(candidate.expected, dialogue(exercise, input, rules_way));
        }
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

// The text's lines as the checker shows them, at most `most` of them.
std::vector<std::string> shown_lines(std::string_view text, std::size_t most = 12)
{
    std::vector<std::string> lines;
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        if (count < most)
            lines.push_back("  " + visible(text.substr(at, end - at)));
        at = end;
    }
    if (count > most)
        lines.push_back("  ... (" + std::to_string(count) + " lines in all)");
    if (lines.empty())
        lines.push_back("  (nothing)");
    return lines;
}

std::vector<std::string> shown_input(const std::string& input)
{
    std::vector<std::string> details{"input (" + std::string(visible_legend) + "):"};
    for (std::string& line : shown_lines(input))
        details.push_back(std::move(line));
    return details;
}

// Where the line that holds `at` begins.
std::size_t line_start(std::string_view text, std::size_t at)
{
    const std::size_t newline = at == 0 ? std::string_view::npos : text.rfind('\n', std::min(at, text.size()) - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

std::size_t line_number(std::string_view text, std::size_t at)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(at, text.size())), '\n')) + 1;
}

// The expected and the given line of a difference, one above the other, cut
// to a window around it where they are long, with a mark under it.
std::vector<std::string> shown_difference(const Expected& expected, std::string_view output, const Comparison& comparison)
{
    constexpr std::size_t before = 40;
    constexpr std::size_t width = 100;
    struct Side {
        const char* label;
        std::string_view text;
        std::size_t at;
        bool known;
    };
    // The address listings are expected by their properties, with no text.
    const bool expected_known = comparison.expected_at < expected.output.size() || expected.addresses == 0;
    const Side sides[] = {{"expected", expected.output, comparison.expected_at, expected_known},
                          {"   given", output, comparison.reached, true}};
    std::vector<std::string> lines;
    std::size_t mark = 0;
    for (const Side& side : sides) {
        if (!side.known)
            continue;
        const std::size_t start = line_start(side.text, side.at);
        const std::size_t end = std::min(side.text.find('\n', side.at), side.text.size() - std::min<std::size_t>(side.text.size(), 1)) + 1;
        const std::string label = std::string(side.label) + ", line " + std::to_string(line_number(side.text, side.at)) + ": ";
        const std::string head = visible(side.text.substr(start, side.at - start));
        std::string line = visible(side.text.substr(start, end > start ? end - start : 0));
        std::size_t column = head.size();
        if (line.size() > width && column > before) {
            line = "..." + line.substr(column - before);
            column = before + 3;
        }
        if (line.size() > width)
            line = line.substr(0, width) + "...";
        if (side.at >= side.text.size())
            line += "(the output ends here)";
        lines.push_back(label + line);
        mark = label.size() + column;
    }
    lines.push_back(std::string(mark, ' ') + "^");
    return lines;
}

std::string seconds(std::chrono::milliseconds time)
{
    char text[32];
    if (time.count() % 1000 == 0)
        std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(time.count() / 1000));
    else
        std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(time.count()) / 1000);
    return text;
}

std::string hang_text(const sessions::Run_result& run, std::chrono::milliseconds limit)
{
    if (2 * run.silent_for < limit && !run.output_end.empty())
        return "still writing at its time limit of " + seconds(limit) + ", " + where_output_ends(run.output_end);
    const std::string silence = seconds(std::chrono::duration_cast<std::chrono::seconds>(run.silent_for + std::chrono::milliseconds(500)));
    return "no output for " + silence + " " +
           (run.output_end.empty() ? std::string("after it started") : where_output_ends(run.output_end));
}

std::string flood_text(const sessions::Run_result& run, std::size_t expected_size, std::size_t cap)
{
    std::string why = "floods its output: it wrote on past " + std::to_string(cap >> 20) + " MiB, where " +
                      std::to_string(expected_size) + " bytes are expected";
    // A line repeated without end: the last whole line, and those before it.
    std::string_view end = run.output_end;
    while (!end.empty() && end.back() != '\n')
        end.remove_suffix(1);
    const std::size_t last_start = line_start(end, end.size() - std::min<std::size_t>(end.size(), 1));
    const std::string_view last = end.substr(last_start);
    if (!last.empty() && last.size() < end.size() / 4 && end.ends_with(std::string(last) + std::string(last)))
        return why + ": " + quoted(last) + " over and over";
    return why + "; it ended " + quoted(run.output_end.substr(run.output_end.size() - std::min<std::size_t>(run.output_end.size(), 60)));
}

std::string bytes(std::size_t size)
{
    return std::to_string(size) + " B";
}

std::string blocks_made(const std::vector<Block>& blocks)
{
    if (blocks.empty())
        return "none made";
    std::string text = std::to_string(blocks.size()) + " made: ";
    for (std::size_t k = 0; k < blocks.size(); ++k)
        text += (k == 0 ? "" : k + 1 == blocks.size() ? " and " : ", ") + bytes(blocks[k].size);
    return text;
}

// What is wrong with the blocks a matrixdemo run made, or "".
std::string matrix_heap_fault(const std::vector<std::size_t>& wanted, const std::vector<Block>& made)
{
    if (wanted.empty())
        return made.empty() ? "" : "no block expected, the run ending before the matrix is made; " + blocks_made(made);
    const std::size_t r = wanted.size() - 1;
    const std::size_t s = wanted[1] / sizeof(double);
    if (made.size() != wanted.size())
        return std::to_string(wanted.size()) + " blocks expected, the row table of " + bytes(wanted[0]) + " and " +
               std::to_string(r) + (r == 1 ? " row of " : " rows of ") + bytes(wanted[1]) + "; " + blocks_made(made);
    if (made[0].size != wanted[0])
        return "the first block, the row table of " + std::to_string(r) + " pointers, should have " + bytes(wanted[0]) +
               "; it has " + bytes(made[0].size);
    for (std::size_t i = 1; i <= r; ++i)
        if (made[i].size != wanted[i])
            return "the block of row " + std::to_string(i) + ", " + std::to_string(s) + " doubles, should have " +
                   bytes(wanted[i]) + "; it has " + bytes(made[i].size);
    if (!made[0].released)
        return "the row table is never released";
    for (std::size_t i = 1; i <= r; ++i) {
        if (!made[i].released)
            return "the block of row " + std::to_string(i) + " is never released";
        if (made[i].released_at > made[0].released_at)
            return "the row table is released before the block of row " + std::to_string(i) +
                   ": release the rows first, then the table";
    }
    return "";
}

// What is wrong with the blocks an arraydemo run made, or "".
std::string array_heap_fault(const std::vector<std::size_t>& wanted, const std::vector<Block>& made)
{
    if (wanted.empty())
        return made.empty() ? "" : "no block expected, the run ending with \"Chyba - konec\"; " + blocks_made(made);
    const std::size_t n = wanted[0] / sizeof(int);
    if (made.size() != 1)
        return "one block expected, of " + std::to_string(n) + " ints, " + bytes(wanted[0]) + "; " + blocks_made(made);
    if (made[0].size != wanted[0])
        return "the block of " + std::to_string(n) + " ints should have " + bytes(wanted[0]) + "; it has " +
               bytes(made[0].size);
    return "";
}

std::string memory_error_text(const Memory_error& error)
{
    // "Address 0x4a4a040 is 8 bytes inside a block of size 16 free'd".
    const bool after_release = error.detail.find("a block of size") != std::string::npos && error.detail.ends_with("free'd");
    return std::string("valgrind: ") + (after_release ? "a use after release: " : "") + error.what + " at " +
           error.where + (error.detail.empty() ? "" : ": " + error.detail);
}

bool uninitialised(const Memory_error& error)
{
    return error.kind.starts_with("Uninit");
}

// What memcheck found of a session's heap, held to the exercise's rules.
struct Heap_finding {
    bool checked = false;
    std::string failure;  // "" where the heap is as the exercise has it
    std::vector<std::string> notes;
    // Whether values never set were used, where an unread count or element left some.
    bool uninitialised_seen = false;
    std::string fatal_at;  // where a signal that ended the program under memcheck struck
};

Heap_finding examine_heap(const Check& check, const Session& session, sessions::Run_options options,
                          const Expected& expected)
{
    std::vector<std::string> command = check.memcheck;
    command.insert(command.end(), check.command.begin(), check.command.end());
    options.report = true;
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
            if (!uninitialised(error)) {
                finding.failure = memory_error_text(error);
                return finding;
            }
        finding.failure = "under valgrind's memcheck it ended otherwise" +
                          (run.crash.empty() ? ", with status " + std::to_string(run.status) : ": " + run.crash) +
                          (heap.fatal_at.empty() ? "" : ", at " + heap.fatal_at);
        return finding;
    }
    // The blocks first, which tell what the errors they lead to come of.
    const std::string fault = check.exercise == Exercise::matrixdemo ? matrix_heap_fault(expected.blocks, heap.blocks)
                                                                     : array_heap_fault(expected.blocks, heap.blocks);
    if (!fault.empty()) {
        finding.failure = "the heap: " + fault;
        return finding;
    }
    for (const Memory_error& error : heap.errors) {
        if (uninitialised(error) && (expected.element_unread || expected.count_unread)) {
            finding.uninitialised_seen = true;
            continue;
        }
        finding.failure = memory_error_text(error);
        return finding;
    }
    if (check.exercise == Exercise::arraydemo && heap.blocks.size() == 1) {
        if (heap.blocks[0].released)
            finding.notes.push_back("releases its block before the end: the exercise keeps it until the program "
                                    "ends, when the system takes it back");
        const Comparison listed = compare(expected, run.output);
        if (listed.same && listed.first_address != heap.blocks[0].address) {
            char text[96];
            std::snprintf(text, sizeof text, "%p, where malloc gave %p", reinterpret_cast<const void*>(listed.first_address),
                          reinterpret_cast<const void*>(heap.blocks[0].address));
            finding.failure = std::string("the addresses listed are not those of the block: the first is ") + text;
        }
    }
    if (expected.count_unread && finding.uninitialised_seen)
        finding.notes.push_back("uses the count unset where it can't be read (valgrind saw a value that was never "
                                "set tested): set n to 0 first, or test what scanf returns");
    return finding;
}

// The last lines of what a program wrote that crashed or was killed; where it
// crashed or hung, that may not be all it wrote.
void show_output_end(Verdict& verdict, std::string_view end, bool maybe_lost)
{
    if (!end.empty()) {
        verdict.details.push_back("its output ended:");
        std::size_t start = end.size();
        for (int lines = 0; lines < 4 && start > 0; ++lines)
            start = line_start(end, start - 1);
        for (std::string& line : shown_lines(end.substr(start), 4))
            verdict.details.push_back(std::move(line));
    }
    if (maybe_lost)
        verdict.details.push_back("(what a program writes may wait in its buffer, and is lost where it crashes or is killed)");
}

// The way of the rules that the output follows, one that it follows to the
// letter rather than where an element it could not read showed some other
// value; or else the one it follows furthest.
std::pair<const Candidate*, Comparison> closest(const std::vector<Candidate>& candidates, std::string_view output)
{
    const auto better = [](const Comparison& a, const Comparison& b) {
        if (a.same != b.same)
            return a.same;
        if (a.same)
            return !a.unread_shown_otherwise && b.unread_shown_otherwise;
        return a.reached > b.reached;
    };
    const Candidate* taken = &candidates.front();
    Comparison comparison = compare(taken->expected, output);
    for (const Candidate& candidate : candidates) {
        Comparison other = compare(candidate.expected, output);
        if (better(other, comparison)) {
            taken = &candidate;
            comparison = std::move(other);
        }
    }
    return {taken, std::move(comparison)};
}

}  // namespace

Verdict judge(const Check& check, const Session& session)
{
    const std::vector<Candidate> candidates = candidates_for(check.exercise, session.input);
    std::size_t longest = 0;
    for (const Candidate& candidate : candidates)
        longest = std::max(longest, candidate.expected.output.size() + 200 * candidate.expected.addresses);
    sessions::Run_options options;
    options.time_limit = check.time_limit;
    options.output_cap = longest + (std::size_t{4} << 20);
    const sessions::Run_result run = sessions::run(check.command, session.input, options);

    Verdict verdict;
    verdict.details = shown_input(session.input);
    if (run.hung || run.output_cap_exceeded) {
        verdict.failure = run.hung ? hang_text(run, check.time_limit) : flood_text(run, longest, options.output_cap);
        show_output_end(verdict, run.output_end, run.hung);
        return verdict;
    }

    const auto [candidate, comparison] = closest(candidates, run.output);
    const Expected& expected = candidate->expected;
    // The heap, where its check is at hand: where the output is right, and
    // where the program crashed, to tell where and why.
    Heap_finding heap;
    if (!check.memcheck.empty() && (comparison.same || !run.crash.empty()))
        heap = examine_heap(check, session, options, expected);

    if (!run.crash.empty()) {
        verdict.failure = run.crash + " " + where_output_ends(run.output) +
                          (heap.fatal_at.empty() ? "" : ", at " + heap.fatal_at);
        show_output_end(verdict, run.output, true);
        if (!heap.failure.empty())
            verdict.details.push_back(heap.failure.starts_with("valgrind: ") ? heap.failure
                                                                             : "under valgrind's memcheck, " + heap.failure);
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
    if (expected.status_chosen) {
        verdict.choices.push_back({check.exercise == Exercise::arraydemo
                                       ? "the exit status after \"Chyba - konec\""
                                       : "the exit status where the input ends in the dimension dialogue",
                                   {std::to_string(run.status)}});
    } else if (run.status != expected.status) {
        verdict.failure = "exit status " + std::to_string(expected.status) + " expected, " +
                          std::to_string(run.status) + " given";
        return verdict;
    }
    if (!heap.failure.empty()) {
        verdict.failure = heap.failure;
        return verdict;
    }

    verdict.choices.insert(verdict.choices.end(), candidate->choices.begin(), candidate->choices.end());
    if (expected.element_unread) {
        // Left as it was, an element may show 0 too; memcheck tells, where it runs.
        Choice choice{"an element whose text can't be read", {}};
        if (!comparison.unread_shown_otherwise && !heap.uninitialised_seen)
            choice.ways.push_back("holds 0");
        if (comparison.unread_shown_otherwise || heap.uninitialised_seen || !heap.checked)
            choice.ways.push_back("is left as it was, unset");
        verdict.choices.push_back(std::move(choice));
    }
    if (!candidate->note.empty())
        verdict.notes.push_back(candidate->note);
    if (comparison.decimal_as_int)
        verdict.notes.push_back(
            std::string("writes each decimal address as an int (\"%d\"), which ") +
            (sizeof(void*) > 4 ? "cuts a 64-bit address to 32 bits" : "writes an address above 2 GiB as a negative number") +
            ": print it as an unsigned integer as wide as a pointer (\"%\" PRIuPTR of (uintptr_t) (p_p + i))");
    if (!run.errors.empty())
        verdict.notes.push_back("writes to standard error, " + quoted(run.errors.substr(0, 60)) +
                                ": the exercise writes nothing there");
    verdict.notes.insert(verdict.notes.end(), heap.notes.begin(), heap.notes.end());
    return verdict;
}

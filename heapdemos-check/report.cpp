/*
 * Prints the results of a check to standard output and keeps the totals that its last lines need.
 * heading comes first, then session once for each judged session in the order to be shown, then
 * end. session merges a verdict's notes and choices into lists that end prints, so end speaks only
 * of sessions reported before it. Nothing here takes a lock, so calls must not overlap.
 */
#include "report.hpp"

#include <algorithm>
#include <cstdio>

void Report::comment(const std::string& line)
{
    if (tap_)
        std::printf("#   %s\n", line.c_str());
    else
        std::printf("      %s\n", line.c_str());
}

void Report::heading(const std::vector<std::string>& lines)
{
    // A TAP stream opens with its version line, so nothing may be printed before this.
    if (tap_)
        std::printf("TAP version 13\n");
    for (const std::string& line : lines)
        std::printf(tap_ ? "# %s\n" : "%s\n", line.c_str());
}

bool Report::session(const Session& session, const Verdict& verdict)
{
    ++judged_;
    const bool passes = verdict.failure.empty() && (!strict_ || verdict.notes.empty());
    if (passes)
        ++passed_;
    if (!verdict.notes.empty())
        ++noted_;
    std::string numbers;
    // A note's number is its place in notes_ counted from 1, so the list may only be appended to:
    // reordering it would falsify numbers already printed. With A and B known, a session with B
    // and C shows "notes 2, 3".
    for (const std::string& note : verdict.notes) {
        auto known =
            std::find_if(notes_.begin(), notes_.end(), [&note](const Note& seen) { return seen.text == note; });
        if (known == notes_.end())
            known = notes_.insert(notes_.end(), {note, 0});
        ++known->sessions;
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(known - notes_.begin() + 1);
    }
    if (tap_)
        std::printf("%s %zu - %s\n", passes ? "ok" : "not ok", judged_, session.name.c_str());
    else
        std::printf("%s  %s%s\n", passes ? "pass" : "FAIL", session.name.c_str(),
                    numbers.empty() ? "" : ("  (notes " + numbers + ")").c_str());
    if (!verdict.failure.empty()) {
        comment(verdict.failure);
        for (const std::string& line : verdict.details)
            comment(line);
    }
    // TAP output gets no numbered list at the end, so the full text goes here, for passing
    // sessions too.
    if (tap_)
        for (const std::string& note : verdict.notes)
            comment("note: " + note);
    for (const Choice& choice : verdict.choices) {
        auto seen = std::find_if(choices_.begin(), choices_.end(),
                                 [&choice](const Seen& known) { return known.topic == choice.topic; });
        if (seen == choices_.end()) {
            choices_.push_back({choice.topic, choice.ways, choice.ways});
            continue;
        }
        // ways shrinks to what this session allows as well, while shown grows: {a, b} and then {b,
        // c} leave {b} and {a, b, c}. Once empty, ways stays empty, which end takes as a choice
        // that varied.
        std::erase_if(seen->ways, [&choice](const std::string& way) {
            return std::find(choice.ways.begin(), choice.ways.end(), way) == choice.ways.end();
        });
        for (const std::string& way : choice.ways)
            if (std::find(seen->shown.begin(), seen->shown.end(), way) == seen->shown.end())
                seen->shown.push_back(way);
    }
    std::fflush(stdout);
    return passes;
}

void Report::end(const std::string& exercise)
{
    if (!tap_ && !notes_.empty()) {
        std::printf(strict_ ? "notes, which fail their sessions (--strict):\n" : "notes:\n");
        for (std::size_t k = 0; k < notes_.size(); ++k)
            std::printf("  %zu. %s (%zu session%s)\n", k + 1, notes_[k].text.c_str(), notes_[k].sessions,
                        notes_[k].sessions == 1 ? "" : "s");
    }
    if (!choices_.empty()) {
        std::printf(tap_ ? "# choices that the exercise leaves open, as the program made them:\n"
                         : "choices that the exercise leaves open, as the program made them:\n");
        for (const Seen& choice : choices_) {
            // A program that made the choice otherwise in other sessions shows every way it took.
            const std::vector<std::string>& ways = choice.ways.empty() ? choice.shown : choice.ways;
            std::string text = choice.topic + (choice.ways.empty() ? ", not the same in every session: " : ": ");
            for (std::size_t k = 0; k < ways.size(); ++k)
                text += (k == 0 ? "" : choice.ways.empty() ? "; " : ", or ") + ways[k];
            std::printf(tap_ ? "#   %s\n" : "  %s\n", text.c_str());
        }
    }
    // The plan comes last, since a run that stops early reports fewer sessions than it was given.
    if (tap_)
        std::printf("1..%zu\n", judged_);
    std::string summary =
        exercise + ": " + std::to_string(passed_) + " of " + std::to_string(judged_) + " sessions pass";
    if (noted_ > 0)
        summary += ", " + std::to_string(noted_) + " with notes" + (strict_ ? ", which fail them (--strict)" : "");
    std::printf(tap_ ? "# %s\n" : "%s\n", summary.c_str());
    std::fflush(stdout);
}

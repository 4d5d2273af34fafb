// What the checker writes to standard output: each session as it is judged,
// the choices it saw, and a summary line last; as text for people, or as TAP
// for course platforms and CI.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "judge.hpp"

class Report {
public:
    // `strict`: a session with notes fails.
    Report(bool tap, bool strict) : tap_(tap), strict_(strict) {}

    // Lines about the check as a whole, before the sessions.
    void heading(const std::vector<std::string>& lines);
    // Reports one session; whether it passes.
    bool session(const Session& session, const Verdict& verdict);
    // The choices seen, and the summary line: "matrixdemo: 37 of 40 sessions pass".
    void end(const std::string& exercise);

    std::size_t failed() const { return judged_ - passed_; }

private:
    // A line about the session just reported.
    void comment(const std::string& line);

    bool tap_;
    bool strict_;
    std::size_t judged_ = 0;
    std::size_t passed_ = 0;
    std::size_t noted_ = 0;
    // Each note seen, and in how many sessions; as text, a session names its
    // notes by their numbers in this list, which the end gives whole.
    struct Note {
        std::string text;
        std::size_t sessions;
    };
    std::vector<Note> notes_;
    // Each choice seen: the ways that every session so far allows, and all
    // that any session showed.
    struct Seen {
        std::string topic;
        std::vector<std::string> ways;
        std::vector<std::string> shown;
    };
    std::vector<Seen> choices_;
};

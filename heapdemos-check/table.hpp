// The sessions that a learner's program is run on: a table of the dialogues'
// cases that matter, and seeded random sessions of well-formed input, which
// the same seed gives again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class Exercise { matrixdemo, arraydemo };

struct Session {
    std::string name;
    std::string input;
};

std::vector<Session> table_of(Exercise exercise);

// `count` sessions, each from its own seed: the first `seed`, then seed + 1, ...
std::vector<Session> random_sessions(Exercise exercise, std::uint64_t seed, std::size_t count);

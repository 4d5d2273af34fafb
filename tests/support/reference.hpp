// Both dialogues written again from their rules alone, reading with strtol and
// strtod, to tell what the programs must write for any input. The input is
// taken as the programs' standard input delivers it, and the output is written
// as theirs writes it, both in the platform's text mode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Expected {
    std::string output;  // arraydemo: up to its address listings, which differ from run to run
    int status = 0;
    std::size_t addresses = 0;  // arraydemo: how many lines each address listing has
    // How much of the input the dialogue used, as the C library's reads count
    // it: where a file given as standard input is left for the next reader.
    std::size_t input_used = 0;
};

Expected matrixdemo_reference(std::string_view input);
Expected arraydemo_reference(std::string_view input);
using Reference = Expected (*)(std::string_view input);

// What a complete run of arraydemo that read `elements` writes before its
// address listings: the prompts and the two listings of the values, with the
// platform's line ends.
std::string arraydemo_before_addresses(const std::vector<int>& elements);

// Checks the two address listings that end a complete run of arraydemo with n
// elements: the headings, one line per position, each address as "%p" writes
// it, addresses rising by sizeof(int), and each decimal line naming the
// address of its hexadecimal twin.
void expect_addresses(std::string_view listings, std::size_t n);

// Checks a run's output and status against what the reference expects.
void expect_as_reference(const Expected& expected, std::string_view output, int status);

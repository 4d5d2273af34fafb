// Tables of cases for parameterised tests: every row has a `name`, which gtest
// shows in its messages and uses to name the test.
#pragma once

#include <concepts>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace support {

template <typename Row>
concept Named_row = requires(const Row& row) {
    { row.name } -> std::convertible_to<std::string>;
};

// A test file brings this in with `using support::PrintTo;` in the namespace
// of its rows, where gtest looks for it.
template <Named_row Row>
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// For INSTANTIATE_TEST_SUITE_P: names each test after its row.
inline constexpr auto by_name = []<Named_row Row>(const testing::TestParamInfo<Row>& info) {
    return std::string(info.param.name);
};

// A whole run of a program: its standard input, and the standard output and
// exit status it must give, with its lines ended by "\n": the program writes
// them as its platform's text mode writes them.
struct Case {
    const char* name;
    std::string input;
    std::string output;
    int status;
};

void expect_run(const std::string& program, const Case& c);

}  // namespace support

/*
 * Runs a program on one case's input and checks all it gave, stopping at a hang, since a killed
 * run's output and status prove nothing.
 */
#include "case_table.hpp"

#include "sessions/c_library.hpp"
#include "run_program.hpp"

using sessions::written_in_text_mode;

namespace support {

void expect_run(const std::string& program, const Case& c)
{
    const Run_result result = run_program(program, c.input);
    ASSERT_FALSE(result.hung);
    EXPECT_EQ(result.output, written_in_text_mode(c.output));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.errors, "") << "the programs write nothing to standard error";
}

}  // namespace support

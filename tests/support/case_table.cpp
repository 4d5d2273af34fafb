#include "case_table.hpp"

#include "run_program.hpp"

namespace support {

void expect_run(const std::string& program, const Case& c)
{
    const Run_result result = run_program(program, c.input);
    ASSERT_FALSE(result.hung);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.errors, "") << "the programs write nothing to standard error";
}

}  // namespace support

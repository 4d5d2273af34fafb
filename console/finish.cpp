#include "finish.hpp"

#include <cstdlib>

#include "input.hpp"
#include "output.hpp"

namespace console {

int finish(int status)
{
    standard_output.flush();
    return standard_output.failed() || standard_input_failed() ? EXIT_FAILURE : status;
}

}  // namespace console

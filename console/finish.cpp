#include "finish.hpp"

#include <cstdlib>

#include "input.hpp"
#include "output.hpp"

namespace console {

int finish(int status)
{
    standard_output.flush();
    standard_input.give_back_unread();
    return standard_input.failed() ? EXIT_FAILURE : status;
}

void end_after_write_failure()
{
    standard_input.give_back_unread();
    // Not std::exit: this may be called while the program is already ending,
    // from the destructor of standard_output.
    std::_Exit(EXIT_FAILURE);
}

}  // namespace console

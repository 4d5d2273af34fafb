#include "streams/finish.hpp"

#include <cstdlib>

#include "os/os.hpp"
#include "streams/input.hpp"
#include "streams/output.hpp"

namespace streams {

namespace {

// The end of every run: the input that was read ahead and not used goes
// back, and a read error makes the run a failure.
int end_of_run(int status)
{
    standard_input.give_back_unread();
    return standard_input.failed() ? EXIT_FAILURE : status;
}

}  // namespace

int finish(int status)
{
    standard_output.flush();  // a write that fails ends the run below instead
    return end_of_run(status);
}

void end_after_write_failure()
{
    os::exit(end_of_run(EXIT_FAILURE));
}

}  // namespace streams

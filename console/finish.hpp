// The end of a run, whose status both standard streams have a say in.
#pragma once

namespace console {

// Flushes standard output and returns `status`, or EXIT_FAILURE if any of the
// output could not be written or standard input ended with a read error: the
// value for main to return.
int finish(int status);

}  // namespace console

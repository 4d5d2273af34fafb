// How a run ends, decided here alone, whichever way it ends:
// - main returns finish(status) after the last of the dialogue;
// - a write to standard output that fails ends the run at once with
//   EXIT_FAILURE, since nothing the run still does could reach the user
//   (output written before the failure stays written);
// - either way, a seekable standard input is left just after the last byte
//   that a read consumed, as the C library leaves it, for whatever reads it
//   next.
// The standard streams do nothing when the process ends: what they hold is
// written out and given back here, once, and not by destructors whose order
// would matter.
#pragma once

namespace streams {

// Writes out what standard output holds, gives back the input read ahead,
// and returns `status`, or EXIT_FAILURE if standard input ended with a read
// error: the value for main to return.
int finish(int status);

// Standard output calls this when a write fails: gives back the input read
// ahead and ends the process with EXIT_FAILURE.
[[noreturn]] void end_after_write_failure();

}  // namespace streams

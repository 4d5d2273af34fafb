// Runs the program once its module is ready, and tells the page's terminal
// how the run ended (linked in with --pre-js, so that it sees the runtime).
//
// The runtime's own call of main can't tell: the first read that waits
// unwinds main's stack, and main's return value comes back later, to the
// read's wake-up, which drops it. So the module is built not to run main
// itself (INVOKE_RUN=0), and main is called here through ccall, whose async
// mode gives a promise of what main returns once its waits are over. A run
// that ends through exit() or _Exit() ends in an ExitStatus thrown from the
// program's stack: at once, or as the promise's rejection.
Module['onRuntimeInitialized'] = function () {
  var terminal = Module['terminal'];
  function ended(outcome) {
    if (outcome instanceof ExitStatus) {
      terminal.ended(outcome.status);
    } else if (typeof outcome == 'number') {
      // main returned: the runtime ends as the C library ends a program,
      // with the functions registered with atexit and the destructors of
      // static objects, and then throws the ExitStatus.
      try {
        exit(outcome);
      } catch (thrown) {
        ended(thrown);
        return;
      }
      terminal.ended(outcome);
    } else {
      terminal.failed();
    }
  }
  var returned;
  try {
    returned = ccall('main', 'number', ['number', 'number'], [0, 0], {async: true});
  } catch (thrown) {
    ended(thrown);
    return;
  }
  returned.then(ended, ended);
};

// The lines of main.cpp at the steps whose line was not taken as they
// happened (run_history.js), found by running the program again: a second
// instance of the same compiled module, each of its reads given at once
// what the same read of the run was given, its steps counted as the run's
// were, the stack taken (code_lines.js) at the steps around the one asked
// for, and the replay stopped there. A program is the same run again on the
// same input, so the replay makes the run's steps, of the same kinds in the
// same order; it checks that, and where a step differs it stops, and the
// steps left have no line rather than a wrong one.
//
// The module is the program's factory (its emscripten MODULARIZE function)
// and the compiled WebAssembly.Module of the run; the replays take their
// turns, one at a time, and leave the run alone. Where the browser's stacks
// give no lines, there is no replay.
'use strict';

const Replay = (() => {
  const around = 64;  // the steps on each side of the one asked for whose lines a replay takes

  // Thrown from the replay's hooks to stop it.
  class Stop {}

  class Replay {
    constructor(createModule, compiled, history, lines) {
      this.createModule = createModule;
      this.compiled = compiled;
      this.history = history;
      this.lines = lines;
      this.turn = Promise.resolve();
    }

    // A promise of the line at a step: a number, or null where none can be
    // found.
    lineAt(step) {
      const known = this.history.lineAt(step);
      if (known !== undefined || !this.lines.marks)
        return Promise.resolve(known === undefined ? null : known);
      this.turn = this.turn.then(() => {
        if (this.history.lineAt(step) === undefined)
          return this.replay(Math.max(0, step - around), Math.min(this.history.count - 1, step + around));
        return undefined;
      });
      return this.turn.then(() => {
        const line = this.history.lineAt(step);
        return line === undefined ? null : line;
      });
    }

    // Runs the program again to the step `to`, taking the lines of the
    // steps from `from` on that are not yet known; those that it can't
    // reach have none.
    replay(from, to) {
      const history = this.history;
      let step = -1;
      let userStep = 0;  // of history.userSteps, the next that the replay passes
      let reads = 0;
      const next = (kindMade) => {
        step++;
        while (userStep < history.userSteps.length && history.userSteps[userStep] === step) {
          userStep++;
          step++;
        }
        const kindKept = history.kindAt(step);
        if (step >= history.count || !(kindKept === kindMade || kindKept === 'unread' && kindMade === 'filled'))
          throw new Stop();
        if (step >= from && history.lineAt(step) === undefined)
          history.setLine(step, this.lines.capture());
        if (step >= to)
          throw new Stop();
      };
      const ended = (resolve) => () => {
        for (let at = from; at <= to; at++) {
          if (history.lineAt(at) === undefined)
            history.setLine(at, 0);
        }
        resolve();
      };
      return new Promise((resolve) => {
        const terminal = {
          write: () => next('write'),
          read: (room, deliver) => {
            next('read');
            if (reads === history.given.length)
              throw new Stop();
            deliver(history.given[reads++]);
          },
          ended: ended(resolve),
          failed: ended(resolve),
        };
        const heapView = {
          malloc: () => next('malloc'),
          free: () => next('free'),
          filling: () => {},
          filled: () => next('filled'),
          unread: () => {},
        };
        this.createModule({
          terminal,
          heapView,
          print: () => {},
          printErr: () => {},
          instantiateWasm: (imports, receive) => {
            WebAssembly.instantiate(this.compiled, imports).then((instance) => receive(instance, this.compiled));
            return {};
          },
        }).catch(ended(resolve));
      });
    }
  }

  if (typeof module === 'object')
    module.exports = Replay;
  return Replay;
})();

// Every step of one run of the program, kept so that the page can show it
// again: each thing the program does that the page hears of (its output
// written, a read of its input, a malloc, a free, a number stored or a read
// that found none), each line that the user sends, and the end. The run's
// terminal (terminal_model.js) and heap (heap_model.js) sit in it: the
// program's module calls it as both, and it hands each event on, stamped
// with its step.
//
// Of each step it keeps its kind, one number (the address of a cell or a
// block, or whether a read waited) and the line of main.cpp that the
// program was on (code_lines.js), where that is known: taken from the stack
// as it happens at every read and write and the first steps of all, and
// found for the other steps by a replay (replay.js). Of the screen it keeps
// how far the transcript reached at each step, and the start of each
// output's and each sent line's text. Of the input it keeps what each read
// was given, which the replay gives again.
'use strict';

const RunHistory = ((TerminalModel, HeapModel) => {
  const kinds = ['write', 'read', 'send', 'malloc', 'free', 'filled', 'unread', 'end'];
  const kind = Object.fromEntries(kinds.map((name, i) => [name, i]));
  const linesTakenLive = 256;  // the first steps, whose lines are taken as they happen
  const unknownLine = 0;
  const noLine = 0xffff;
  const excerptLength = 80;
  const chunkLength = 1 << 16;

  // One number for each step, in chunks, so that a long run's columns grow
  // without being copied.
  class Column {
    constructor(Type) {
      this.Type = Type;
      this.chunks = [];
    }

    set(step, value) {
      const chunk = Math.floor(step / chunkLength);
      while (this.chunks.length <= chunk)
        this.chunks.push(new this.Type(chunkLength));
      this.chunks[chunk][step % chunkLength] = value;
    }

    get(step) {
      const chunk = this.chunks[Math.floor(step / chunkLength)];
      return chunk === undefined ? 0 : chunk[step % chunkLength];
    }
  }

  class RunHistory {
    // listener: the page's, as a TerminalModel's (show, wait, end);
    // elementSize: the bytes of the program's elements; memory() the
    // module's memory as 32-bit words; lines: the program's CodeLines, or
    // null where there are none (and they may be given before the program
    // starts).
    constructor(listener, elementSize, memory, lines) {
      this.lines = lines;
      this.terminal = new TerminalModel({
        show: (text) => {
          this.shown(text);
          listener.show(text);
        },
        wait: () => {
          this.details.set(this.count - 1, 1);
          listener.wait();
        },
        end: (interrupted) => listener.end(interrupted),
      });
      this.heap = new HeapModel(elementSize, memory);
      this.count = 0;
      this.kinds = new Column(Uint8Array);
      this.details = new Column(Uint32Array);
      this.codeLines = new Column(Uint16Array);
      this.userSteps = [];  // the steps that the program did not make: the lines sent, and the end
      this.reach = [];  // {step, length}: how long the transcript was as the step began, where it had grown
      this.shownLength = 0;
      this.excerpts = new Map();  // step: the start of what a write or a sending showed
      this.given = [];  // what each read was given, in order
      this.givenEnds = [];  // and how far into the input each reached
      this.status = null;  // how the run ended: {status, interrupted}
    }

    add(kindOfStep, detail) {
      const step = this.count++;
      this.kinds.set(step, kindOfStep);
      this.details.set(step, detail);
      const last = this.reach[this.reach.length - 1];
      if (last === undefined ? this.shownLength > 0 : last.length !== this.shownLength)
        this.reach.push({step, length: this.shownLength});
      if (kindOfStep === kind.send || kindOfStep === kind.end) {
        this.userSteps.push(step);
        this.setLine(step, 0);
      } else if (this.lines !== null
                 && (step < linesTakenLive || kindOfStep === kind.write || kindOfStep === kind.read)) {
        this.setLine(step, this.lines.capture());
      }
      return step;
    }

    // The start of what a write or a sending showed is copied character by
    // character: a slice of the text would keep all of it.
    shown(text) {
      this.shownLength += text.length;
      const step = this.count - 1;
      const kindOfStep = this.kinds.get(step);
      if (step >= 0 && (kindOfStep === kind.write || kindOfStep === kind.send)) {
        const excerpt = this.excerpts.get(step) || '';
        if (excerpt.length < excerptLength)
          this.excerpts.set(step, excerpt + Array.from(text.slice(0, excerptLength - excerpt.length)).join(''));
      }
    }

    // The program's terminal, for its module (terminal_library.js,
    // run_main.js).

    write(bytes) {
      this.add(kind.write, 0);
      this.terminal.write(bytes);
    }

    read(room, deliver) {
      this.add(kind.read, 0);
      this.terminal.read(room, (bytes) => {
        this.given.push(bytes);
        this.givenEnds.push((this.givenEnds.length === 0 ? 0 : this.givenEnds[this.givenEnds.length - 1]) + bytes.length);
        deliver(bytes);
      });
    }

    ended(status) {
      this.finish(status, false);
      this.terminal.ended(status);
    }

    failed() {
      this.finish(null, false);
      this.terminal.failed();
    }

    // The user, through the page's keys.

    send(text) {
      if (this.status !== null)
        return;
      const step = this.add(kind.send, 0);
      // The line is the read's that the sending answers.
      const line = this.lineAt(this.lastOf(kind.read, step));
      if (typeof line === 'number')
        this.setLine(step, line);
      this.terminal.send(text);
    }

    interrupt(typed) {
      this.finish(130, true);
      this.terminal.interrupt(typed);
    }

    finish(status, interrupted) {
      if (this.status === null && !this.terminal.over) {
        this.status = {status, interrupted};
        this.heap.ended(this.add(kind.end, 0), interrupted);
      }
    }

    // The program's heap, for its module (os/web_heap_view.cpp).

    malloc(size, address) {
      this.heap.malloc(this.add(kind.malloc, address), size, address);
    }

    free(address) {
      this.heap.free(this.add(kind.free, address), address);
    }

    filling(address) {
      this.heap.filling(this.count, address);
    }

    filled(address, value) {
      this.heap.filled(this.add(kind.filled, address), address, value);
    }

    // Told right after filled() of the same read, which it makes a read
    // that found no number.
    unread(address, consumed) {
      this.kinds.set(this.count - 1, kind.unread);
      this.heap.unread(this.count - 1, address, consumed);
    }

    // The steps.

    kindAt(step) {
      return kinds[this.kinds.get(step)];
    }

    // The address of a cell or block, or for a read whether it waited.
    detailAt(step) {
      return this.details.get(step);
    }

    // The line of main.cpp at a step: a number, null where there is none,
    // or undefined where it is not yet known.
    lineAt(step) {
      const line = this.codeLines.get(step);
      return line === unknownLine ? undefined : line === noLine ? null : line;
    }

    // A line found: 0 for none.
    setLine(step, line) {
      this.codeLines.set(step, line === 0 ? noLine : line);
    }

    // How many characters of the transcript the screen showed once the
    // step was made: all that was shown before the next step began.
    transcriptAt(step) {
      if (step >= this.count - 1)
        return this.shownLength;
      let low = 0;
      let high = this.reach.length;
      while (low < high) {
        const middle = (low + high) >>> 1;
        if (this.reach[middle].step <= step + 1)
          low = middle + 1;
        else
          high = middle;
      }
      return low === 0 ? 0 : this.reach[low - 1].length;
    }

    // The start of what a write or a sending showed.
    excerptAt(step) {
      return this.excerpts.get(step) || '';
    }

    // The last step of a kind up to a step, or -1.
    lastOf(kindOfStep, step) {
      for (let at = step; at >= 0; at--) {
        if (this.kinds.get(at) === kindOfStep)
          return at;
      }
      return -1;
    }

    // The text that the input held from `consumed` bytes on, to the end of
    // its line, as far as the reads were given it: what a read that found
    // no number met.
    textFrom(consumed) {
      let piece = 0;
      while (piece < this.givenEnds.length && this.givenEnds[piece] <= consumed)
        piece++;
      const bytes = [];
      let at = consumed - (piece === 0 ? 0 : this.givenEnds[piece - 1]);
      for (; piece < this.given.length && bytes.length < excerptLength; piece++, at = 0) {
        const given = this.given[piece];
        for (; at < given.length && given[at] !== 10 && bytes.length < excerptLength; at++)
          bytes.push(given[at]);
        if (at < given.length)
          break;
      }
      return new TextDecoder().decode(new Uint8Array(bytes)).replace(/\r$/, '');
    }
  }

  if (typeof module === 'object')
    module.exports = RunHistory;
  return RunHistory;
})(typeof module === 'object' ? require('./terminal_model.js') : TerminalModel,
   typeof module === 'object' ? require('./heap_model.js') : HeapModel);

// The terminal of one run of the program, without the page: what the program
// writes, decoded and with its tabs expanded as a terminal shows them; what
// the user sends, echoed and queued as a terminal in canonical mode queues
// it; what each of the program's reads takes from the queue; what tells a
// screen reader of each wait for a line, and of the end: how the run ended
// and its last lines; and the transcript, as the program wrote it and the
// user typed it, for the page to copy.
//
// The program's module calls write, read, ended and failed
// (terminal_library.js, run_main.js); the page (terminal.js) sends the
// user's lines and interrupts, and hands what the run tells its listener to
// the screen (terminal_screen.js). The tests under node run it on tables of
// cases (tests/web/terminal_model_test.cjs).
'use strict';

const TerminalModel = (() => {
  const tabStop = 8;
  const longestName = 80;  // characters of the screen's last line that name the line
  const endLines = 3;  // of the screen's last lines, told at the end
  const longestEnd = 200;  // characters of them

  // The end of a text, at most so many characters of it from a blank on.
  function endOf(text, longest) {
    if (text.length <= longest)
      return text;
    const end = text.slice(-longest);
    return end.slice(end.indexOf(' ') + 1);
  }

  // The name that the screen's last line gives the line where the user
  // types: its text without the blanks around it; of a long one, such as
  // prompts answered ahead, its end.
  function nameOf(text) {
    return endOf(text.trim(), longestName);
  }

  // What a screen reader is told of the screen's last lines at the end:
  // the last three that hold more than blanks, each with its runs of
  // blanks as one (a table's fields, which a voice reads alike), one line
  // to a line; as many of them as fit in 200 characters, or of a longer
  // last line its end.
  function endLinesOf(lines) {
    const told = lines.slice(-endLines).map((line) => line.trim().replace(/\s+/g, ' '));
    while (told.length > 1 && told.join('\n').length > longestEnd)
      told.shift();
    return endOf(told.join('\n'), longestEnd);
  }

  class TerminalModel {
    // listener: what the run tells as it goes, each a function:
    //   show(text)        text for the screen, its tabs expanded
    //   wait()            the program waits for a line
    //   end(interrupted)  the run is over: ended, failed or interrupted
    constructor(listener) {
      this.listener = listener;
      this.decoder = new TextDecoder();
      this.encoder = new TextEncoder();
      this.column = 0;  // of the screen's last line, for the tab stops
      this.openLine = '';  // the screen's last line, which a line end has not yet ended
      this.endedLines = [];  // the last lines that a line end ended and that hold more than blanks
      this.written = [];  // the transcript: what the program wrote and the user sent, as they were
      this.queue = [];  // what was sent and not read: byte arrays, and null for an end of the input
      this.waiting = null;  // the read that waits for the next line: {room, deliver}
      this.told = false;  // whether the wait for the line was told
      this.started = false;  // whether the program has asked for a line yet
      this.announced = '';  // what the live region was last given
      this.over = false;  // whether the program has ended or been interrupted
      this.end = null;  // how the run ended, until it is told: {czech, english, lines}
    }

    // Shows text as a terminal does, tabs expanded.
    show(text) {
      let shown = '';
      let from = 0;
      for (let tab = text.indexOf('\t'); tab !== -1; tab = text.indexOf('\t', from)) {
        const piece = text.slice(from, tab);
        this.advance(piece);
        const spaces = tabStop - this.column % tabStop;
        shown += piece + ' '.repeat(spaces);
        this.column += spaces;
        from = tab + 1;
      }
      const rest = text.slice(from);
      this.advance(rest);
      shown += rest;
      if (shown !== '') {
        this.remember(shown);
        this.listener.show(shown);
      }
    }

    // The column after a piece of text without tabs.
    advance(piece) {
      const lineStart = piece.lastIndexOf('\n');
      this.column = lineStart === -1 ? this.column + piece.length : piece.length - lineStart - 1;
    }

    // Keeps the screen's last line and the last three ended lines that hold
    // more than blanks, which name the line once the program waits and are
    // told at the end: looked for from the end of what is shown, no further
    // back than they are.
    remember(shown) {
      const last = shown.lastIndexOf('\n');
      if (last === -1) {
        this.openLine += shown;
        return;
      }
      // Line by line back from the last line end; the first line of what
      // is shown goes on from the open line before it.
      const found = [];
      for (let end = last; end !== -1 && found.length < endLines;) {
        const start = end === 0 ? -1 : shown.lastIndexOf('\n', end - 1);
        const line = start === -1 ? this.openLine + shown.slice(0, end) : shown.slice(start + 1, end);
        if (/\S/.test(line))
          found.unshift(line.trimEnd());
        end = start;
      }
      this.endedLines = this.endedLines.concat(found).slice(-endLines);
      this.openLine = shown.slice(last + 1);
    }

    write(bytes) {
      if (!this.over) {
        const text = this.decoder.decode(bytes, {stream: true});
        this.written.push(text);
        this.show(text);
      }
    }

    // The transcript: what the program wrote, tabs and all, and what the
    // user sent, as a terminal's screen holds them.
    transcript() {
      return this.written.join('');
    }

    // Gives the program at most `room` bytes of what was sent, no further
    // than the end of one sending, or waits for the next.
    read(room, deliver) {
      if (this.queue.length === 0) {
        this.waiting = {room, deliver};
        this.told = false;
        this.listener.wait();
        return;
      }
      const sent = this.queue[0];
      if (sent === null) {
        this.queue.shift();
        deliver(new Uint8Array(0));
      } else if (sent.length <= room) {
        this.queue.shift();
        deliver(sent);
      } else {
        this.queue[0] = sent.subarray(room);
        deliver(sent.subarray(0, room));
      }
    }

    // The user sends a line: its text with its line end, or without one
    // (Ctrl+D on a line that holds text); '' (Ctrl+D on an empty line) ends
    // the input. What is sent is echoed, while the program runs.
    send(text) {
      if (this.over)
        return;
      if (text === '') {
        this.queue.push(null);
      } else {
        this.written.push(text);
        this.show(text);
        this.queue.push(this.encoder.encode(text));
      }
      if (this.waiting !== null) {
        const {room, deliver} = this.waiting;
        this.waiting = null;
        this.read(room, deliver);
      }
    }

    // Once the screen shows all that was written, the wait for a line is
    // told, once: the name of the line, from the screen's last line that
    // holds more than blanks; the text for the live region that announces
    // it; and whether it is the program's first. Else null.
    tellWait() {
      if (this.waiting === null || this.told || this.over)
        return null;
      this.told = true;
      const first = !this.started;
      this.started = true;
      const last = this.endedLines.length > 0 ? this.endedLines[this.endedLines.length - 1] : '';
      const name = nameOf(/\S/.test(this.openLine) ? this.openLine : last);
      // The same prompt again is news too, which a live region would not
      // announce if its text stayed the same: a non-breaking space tells it
      // from the one before.
      this.announced = this.announced === name ? name + '\u00a0' : name;
      return {name, announcement: this.announced, first};
    }

    // Once the screen shows all that was written, how the run ended and
    // the screen's last lines, once; else null.
    tellEnd() {
      const end = this.end;
      this.end = null;
      return end;
    }

    finish(czech, english, interrupted = false) {
      if (this.over)
        return;
      this.over = true;
      const rest = this.decoder.decode();
      this.written.push(rest);
      this.show(rest);
      const lines = /\S/.test(this.openLine) ? this.endedLines.concat([this.openLine]) : this.endedLines;
      this.end = {czech, english, lines: endLinesOf(lines)};
      this.listener.end(interrupted);
    }

    ended(code) {
      this.finish('Program skončil se stavem ' + code + '.', 'The program ended with status ' + code + '.');
    }

    failed() {
      this.finish('Program selhal.', 'The program failed.');
    }

    // As a terminal's interrupt: the program ends where it waits, what was
    // typed and not sent is shown with "^C", and the status is the shell's
    // for SIGINT, 128 + 2.
    interrupt(typed) {
      if (this.over)
        return;
      this.written.push(typed + '^C\n');
      this.show(typed + '^C\n');
      this.finish('Program skončil se stavem 130.', 'The program ended with status 130.', true);
    }
  }

  TerminalModel.tabStop = tabStop;

  if (typeof module === 'object')
    module.exports = TerminalModel;
  return TerminalModel;
})();

// The terminal of one run of the program, without the page: what the program
// writes, decoded and with its tabs expanded as a terminal shows them; what
// the user sends, echoed and queued as a terminal in canonical mode queues
// it; what each of the program's reads takes from the queue; what tells a
// screen reader of each wait for a line; and how the run ended.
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

  // The name that the screen's last line gives the line where the user
  // types: its text without the blanks around it; of a long one, such as
  // prompts answered ahead, its end, from a blank on.
  function nameOf(text) {
    let name = text.trim();
    if (name.length > longestName) {
      name = name.slice(-longestName);
      name = name.slice(name.indexOf(' ') + 1);
    }
    return name;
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
      this.lastLine = '';  // the last line that a line end ended and that holds more than blanks
      this.queue = [];  // what was sent and not read: byte arrays, and null for an end of the input
      this.waiting = null;  // the read that waits for the next line: {room, deliver}
      this.told = false;  // whether the wait for the line was told
      this.started = false;  // whether the program has asked for a line yet
      this.announced = '';  // what the live region was last given
      this.over = false;  // whether the program has ended or been interrupted
      this.end = null;  // how the run ended, until it is told: {czech, english}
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

    // Keeps the screen's last line and the last ended line that holds more
    // than blanks, which name the line once the program waits.
    remember(shown) {
      const end = shown.lastIndexOf('\n');
      if (end === -1) {
        this.openLine += shown;
        return;
      }
      const ended = shown.slice(0, end).trimEnd();
      const start = ended.lastIndexOf('\n');
      const last = start === -1 ? this.openLine + ended : ended.slice(start + 1);
      if (/\S/.test(last))
        this.lastLine = last;
      this.openLine = shown.slice(end + 1);
    }

    write(bytes) {
      if (!this.over)
        this.show(this.decoder.decode(bytes, {stream: true}));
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
    // the input. What is sent is echoed.
    send(text) {
      if (text === '') {
        this.queue.push(null);
      } else {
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
      const name = nameOf(/\S/.test(this.openLine) ? this.openLine : this.lastLine);
      // The same prompt again is news too, which a live region would not
      // announce if its text stayed the same: a non-breaking space tells it
      // from the one before.
      this.announced = this.announced === name ? name + '\u00a0' : name;
      return {name, announcement: this.announced, first};
    }

    // Once the screen shows all that was written, how the run ended, once;
    // else null.
    tellEnd() {
      const end = this.end;
      this.end = null;
      return end;
    }

    finish(czech, english, interrupted = false) {
      if (this.over)
        return;
      this.over = true;
      this.show(this.decoder.decode());
      this.end = {czech, english};
      this.listener.end(interrupted);
    }

    ended(code) {
      this.finish('Program skoncil se stavem ' + code + '.', 'The program ended with status ' + code + '.');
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
      this.show(typed + '^C\n');
      this.finish('Program skoncil se stavem 130.', 'The program ended with status 130.', true);
    }
  }

  TerminalModel.tabStop = tabStop;

  if (typeof module === 'object')
    module.exports = TerminalModel;
  return TerminalModel;
})();

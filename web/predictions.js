// "Nejdřív hádej / Predict first", without the page: at a few moments of a
// run (prediction_moments.js) the page holds back what the program does next
// and asks the learner what it will be; the answers and how many were right.
//
// It stands between the module and the run's history (run_history.js): the
// module calls it as its terminal and heap, and it hands each call on at
// once, so the program runs exactly as without it. What the history tells
// for the page (show, wait, end) it passes on or, from a moment on, holds
// until the question is answered or skipped, then passes on in order. The
// page asks it, not the terminal, whether a wait or the end is to be told,
// and how many steps it may show.
//
// Each moment comes once a run; and since the learner's last line sent at
// a prompt, once a question was asked and an element was read ahead (from a
// line sent before its prompt could be seen, as a paste sends its lines), no
// more moments ask. The rest of a line sent at its prompt is not ahead: the
// learner chose to type several numbers on it.
'use strict';

const Predictions = ((PredictionText, PredictionMoments) => {
  const encoder = new TextEncoder();

  class Predictions {
    // program: {name, handle, elementSize}; listener: the page's, as a
    // RunHistory's (show, wait, end), and ask(question) as one opens; on:
    // whether questions are asked; history(this) makes the run's history.
    constructor(program, listener, on, history) {
      Object.assign(this, {program, listener, on});
      this.queue = [];  // what is held: each question {question, step}, and the page's events after it
      this.told = null;  // the question last told to the page
      this.results = [];  // whether each question answered or skipped was right
      this.lastRead = null;  // the number read last, until it is known not to be a read that found none
      this.waitTold = false;  // whether the program waits and the page has told the learner so
      this.sent = [];  // the lines sent and not yet read to their end: {left: bytes, atPrompt}
      this.fromPrompt = false;  // whether the program reads from a line sent at its prompt
      this.turn = {asked: false, ahead: false};  // since that line: whether a moment asked, an element was read ahead
      this.writing = false;  // whether the text shown is the program's, not a line's echo
      this.history = history(this);
      this.moments = new PredictionMoments(program, this.history);
    }

    get question() {
      return this.queue.length === 0 ? null : this.queue[0].question;
    }

    shownCount() {
      return this.queue.length === 0 ? this.history.count : this.queue[0].step;
    }

    // A moment that came, or null: whether it asks, holding what comes from its step on.
    reached(moment) {
      if (moment !== null && this.on && !(this.turn.asked && this.turn.ahead)) {
        this.turn.asked = true;
        this.queue.push({question: moment.make(), step: moment.step});
      }
    }

    // An event for the page ({kind: 'show', 'wait' or 'end', value}), held behind a question.
    pass(event) {
      if (this.queue.length > 0)
        this.queue.push(event);
      else
        this.listener[event.kind](event.value);
    }

    // After each call from the module or the page, a question newly open is told.
    announce() {
      const open = this.question;
      if (open !== null && open !== this.told) {
        this.told = open;
        this.listener.ask(open);
      }
    }

    // The open question is done with: what it held goes on, to the next.
    release() {
      this.queue.shift();
      while (this.queue.length > 0 && this.queue[0].question === undefined) {
        const {kind, value} = this.queue.shift();
        this.listener[kind](value);
      }
      this.announce();
    }

    // Nothing is held any more, and no question open.
    cancel() {
      this.queue.splice(0).filter((item) => item.question === undefined).forEach(({kind, value}) => this.listener[kind](value));
    }

    // The learner's answer to the open question: null where it is no answer
    // of its kind (its hint says what is), else the verdict {right, words}.
    answer(text) {
      const given = PredictionText.readers[this.question.kind](text.trim(), this.program.handle);
      return given === undefined ? null : this.done(given === this.question.expected, false);
    }

    skip() {
      return this.done(false, true);
    }

    done(right, skipped) {
      const words = PredictionText.verdict(right, skipped, this.question);
      this.results.push(right);
      this.release();
      return {right, words};
    }

    // How many of the questions answered or skipped were right, [czech,
    // english], or null before any was.
    score() {
      const right = this.results.filter((result) => result).length;
      return this.results.length === 0 ? null : PredictionText.score(right, this.results.length);
    }

    // The switch turned: off, nothing more is held or asked.
    switched(on) {
      this.on = on;
      if (!on)
        this.cancel();
    }

    // The number read last was one: an element read ahead, unless from a line sent at its prompt.
    settle() {
      if (this.lastRead !== null) {
        this.turn.ahead ||= !this.fromPrompt && this.history.heap.blockAt(this.lastRead.address) !== null;
        this.lastRead = null;
      }
    }

    // The history's listener.
    show(text) {
      let rest = text;
      const heading = this.writing ? this.moments.written(text) : null;
      if (heading !== null) {
        this.pass({kind: 'show', value: text.slice(0, heading.cut)});
        this.reached(heading.moment);
        rest = text.slice(heading.cut);
      }
      if (rest !== '')
        this.pass({kind: 'show', value: rest});
    }

    wait() {
      this.waitTold = false;
      this.pass({kind: 'wait'});
    }

    end(interrupted) {
      this.pass({kind: 'end', value: interrupted});
    }

    // The page's calls, as a terminal's.
    tellWait() {
      const wait = this.queue.length > 0 ? null : this.history.terminal.tellWait();
      this.waitTold ||= wait !== null;
      return wait;
    }

    tellEnd() {
      return this.queue.length > 0 ? null : this.history.terminal.tellEnd();
    }

    // A line sent at a prompt that the learner was told of, with nothing
    // held, begins a turn at their own pace.
    send(text) {
      this.settle();
      const atPrompt = this.waitTold && this.queue.length === 0;
      if (atPrompt)
        this.turn = {asked: false, ahead: false};
      this.sent.push({left: encoder.encode(text).length, atPrompt});
      this.waitTold = false;
      this.history.send(text);
      this.announce();
    }

    interrupt(typed) {
      this.cancel();
      this.history.interrupt(typed);
    }

    // The module's calls, as its terminal and its heap (failed and
    // filling below).
    write(bytes) {
      this.settle();
      this.writing = true;
      this.history.write(bytes);
      this.writing = false;
      this.announce();
    }

    // No read goes past the end of one line sent (terminal_model.js).
    read(room, deliver) {
      this.settle();
      this.history.read(room, (bytes) => {
        const line = this.sent[0];
        this.fromPrompt = line.atPrompt;
        line.left -= bytes.length;
        if (line.left === 0)
          this.sent.shift();
        deliver(bytes);
      });
      this.announce();
    }

    ended(status) {
      this.settle();
      this.reached(this.moments.ended());
      this.history.ended(status);
      this.announce();
    }

    malloc(size, address) {
      this.settle();
      this.reached(this.moments.malloc(size));
      this.history.malloc(size, address);
      this.announce();
    }

    free(address) {
      this.settle();
      this.reached(this.moments.free(address));
      this.history.free(address);
      this.announce();
    }

    filled(address, value) {
      this.settle();
      this.history.filled(address, value);
      this.lastRead = {address, value, step: this.history.count - 1};
    }

    unread(address, consumed) {
      const read = this.lastRead;
      this.lastRead = null;
      this.history.unread(address, consumed);
      this.reached(this.moments.unread(address, consumed, read));
      this.announce();
    }
  }

  // The module's calls that only go on.
  for (const name of ['failed', 'filling']) {
    Predictions.prototype[name] = function (...values) {
      this.settle();
      this.history[name](...values);
      this.announce();
    };
  }

  if (typeof module === 'object')
    module.exports = Predictions;
  return Predictions;
})(typeof module === 'object' ? require('./prediction_text.js') : PredictionText,
   typeof module === 'object' ? require('./prediction_moments.js') : PredictionMoments);

// "Nejdřív hádej / Predict first", without the page: at a few moments of a
// run the page holds back what the program does next and asks the learner
// what it will be, its answer expected being what the program then really
// does, as its module tells the view of the heap (the size that malloc is
// asked for, the block freed first, the address that the reader fills, the
// number it stores), never a model of it. The words are prediction_text.js's.
//
// It stands between the module and the run's history (run_history.js): the
// module calls it as its terminal and heap, and it hands each call on at
// once, so the program runs exactly as without it. What the history tells
// for the page (show, wait, end) it passes on or, from a moment on, holds
// until the question is answered or skipped, then passes on in order. The
// page asks it, not the terminal, whether a wait or the end is to be told,
// and how many steps it may show.
//
// The moments: matrixdemo's first malloc (the row table), its second (a
// row) and its first free; arraydemo's hexadecimal listing once its heading
// is written, and its end, where its block is still held; in both the first
// read that finds no number where text is left. Each asks at most once a
// run; and since the learner's last line sent at a prompt, once a question
// was asked and an element was read ahead (from a line sent before its
// prompt could be seen, as a paste sends its lines), no more moments ask.
// The rest of a line sent at its prompt is not ahead: the learner chose to
// type several numbers on it.
'use strict';

const Predictions = ((PredictionText, HeapPicture) => {
  const hexHeading = 'Adresy prvku pole v sestnactkove soust.\n';
  const addressAsked = 3;  // arraydemo's element whose address is asked for, or its last of fewer
  const encoder = new TextEncoder();

  // A question: its id, kind and hint, the answer expected, and from the
  // facts, its words, the answer as it is written and the reason.
  const questionOf = (id, kind, expected, facts) => ({id, kind, hint: PredictionText.hints[kind], expected,
                                                      ...PredictionText.questions[id](facts)});

  class Predictions {
    // program: {name, handle, elementSize}; listener: the page's, as a
    // RunHistory's (show, wait, end), and ask(question) as one opens; on:
    // whether questions are asked; history(this) makes the run's history.
    constructor(program, listener, on, history) {
      Object.assign(this, {program, listener, on});
      this.queue = [];  // what is held: each question {question, step}, and the page's events after it
      this.told = null;  // the question last told to the page
      this.considered = new Set();  // the questions whose moment has come
      this.results = [];  // whether each question answered or skipped was right
      this.made = {malloc: 0, free: 0};  // the calls of each
      this.lastRead = null;  // the number read last, until it is known not to be a read that found none
      this.waitTold = false;  // whether the program waits and the page has told the learner so
      this.sent = [];  // the lines sent and not yet read to their end: {left: bytes, atPrompt}
      this.fromPrompt = false;  // whether the program reads from a line sent at its prompt
      this.turn = {asked: false, ahead: false};  // since that line: whether a moment asked, an element was read ahead
      this.writing = false;  // whether the text shown is the program's, not a line's echo
      this.tail = '';  // the end of the program's text, where the hexadecimal listing's heading may begin
      this.history = history(this);
    }

    get question() {
      return this.queue.length === 0 ? null : this.queue[0].question;
    }

    shownCount() {
      return this.queue.length === 0 ? this.history.count : this.queue[0].step;
    }

    // A moment has come: whether it asks, holding what comes from the step on.
    moment(id, step, make) {
      if (!this.considered.has(id) && this.on && !(this.turn.asked && this.turn.ahead)) {
        this.turn.asked = true;
        this.queue.push({question: make(), step});
      }
      this.considered.add(id);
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
      if (this.writing && this.program.name === 'arraydemo' && !this.considered.has('address')) {
        const seen = this.tail + text;
        const at = seen.indexOf(hexHeading);
        this.tail = seen.slice(1 - hexHeading.length);
        if (at !== -1) {
          const cut = at + hexHeading.length - (seen.length - text.length);
          this.pass({kind: 'show', value: text.slice(0, cut)});
          this.moment('address', this.history.count - 1, () => this.addressQuestion());
          rest = text.slice(cut);
        }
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
      const block = this.history.heap.blocks[0];
      // Asked only where the block is still held as the program ends.
      if (this.program.name === 'arraydemo' && block !== undefined && block.freeStep === -1)
        this.moment('freed', this.history.count, () => questionOf('freed', 'yesNo', 'no', {handle: this.program.handle, size: block.size}));
      this.history.ended(status);
      this.announce();
    }

    malloc(size, address) {
      this.settle();
      const id = ['table', 'row'][this.made.malloc++];
      if (this.program.name === 'matrixdemo' && id !== undefined) {
        this.moment(id, this.history.count, () => {
          const [rows, columns] = this.history.heap.outside.slice(-2).map((read) => read.value);
          return questionOf(id, 'bytes', size, {handle: this.program.handle, rows, columns, size});
        });
      }
      this.history.malloc(size, address);
      this.announce();
    }

    // The block freed first: the table, or a row, named by its slot in it.
    free(address) {
      this.settle();
      if (this.program.name === 'matrixdemo' && this.made.free++ === 0) {
        this.moment('firstFree', this.history.count, () => {
          const table = this.history.heap.blocks[0];
          const slot = table.address === address ? -1 : this.history.heap.tableWords(table).indexOf(address);
          return questionOf('firstFree', 'block', slot === -1 ? 'table' : 'row', {handle: this.program.handle, slot});
        });
      }
      this.history.free(address);
      this.announce();
    }

    filled(address, value) {
      this.settle();
      this.history.filled(address, value);
      this.lastRead = {address, value, step: this.history.count - 1};
    }

    unread(address, consumed) {
      const {value, step} = this.lastRead;
      this.lastRead = null;
      this.history.unread(address, consumed);
      const left = this.considered.has('unread') ? '' : this.history.textFrom(consumed);
      if (left !== '' && this.history.heap.blockAt(address) !== null) {
        this.moment('unread', step, () => {
          const {handle, elementSize} = this.program;
          const name = HeapPicture.cellName(this.history.heap, address, step, handle) || HeapPicture.pointer(address);
          return questionOf('unread', 'number', value, {name, left, value, elementSize});
        });
      }
      this.announce();
    }

    // The address of element 3 (or the last of fewer): where the reader
    // filled it.
    addressQuestion() {
      const {handle, elementSize} = this.program;
      const block = this.history.heap.blocks[0];
      const index = Math.min(addressAsked, this.history.heap.cells(block)) - 1;
      const address = this.history.detailAt(block.steps[index]);
      return questionOf('address', 'address', address, {handle, index, start: block.address, address, elementSize});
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
   typeof module === 'object' ? require('./heap_picture.js') : HeapPicture);

// The moments of a run at which "Nejdřív hádej / Predict first"
// (predictions.js) may ask, found in the module's calls as the view of the
// heap hears them, each with its question and its answer expected, which is
// what the program then really does (the size that malloc is asked for, the
// block freed first, the address that the reader fills, the number it
// stores), never a model of it. The words are prediction_text.js's.
//
// The moments: matrixdemo's first malloc (the row table), its second (a
// row) and its first free; arraydemo's hexadecimal listing once its heading
// is written, and its end, where its block is still held; in both the first
// read that finds no number where text is left. Each comes at most once a
// run. A moment is {step, make()}: the first step that its question holds
// back, and what makes the question, only where it is asked.
'use strict';

const PredictionMoments = ((PredictionText, HeapPicture) => {
  const hexHeading = 'Adresy prvku pole v sestnactkove soust.\n';
  const addressAsked = 3;  // arraydemo's element whose address is asked for, or its last of fewer

  // A question: its id, kind and hint, the answer expected, and from the
  // facts, its words, the answer as it is written and the reason.
  const questionOf = (id, kind, expected, facts) => ({id, kind, hint: PredictionText.hints[kind], expected,
                                                      ...PredictionText.questions[id](facts)});

  class PredictionMoments {
    // program: {name, handle, elementSize}; history: the run's
    // (run_history.js), which each call is asked about before it is handed
    // the call.
    constructor(program, history) {
      Object.assign(this, {program, history});
      this.came = new Set();  // the moments that have come
      this.made = {malloc: 0, free: 0};  // the calls of each
      this.tail = '';  // the end of the program's text, where the hexadecimal listing's heading may begin
    }

    // The moment, where it comes for the first time, else null.
    come(id, step, make) {
      if (this.came.has(id))
        return null;
      this.came.add(id);
      return {step, make};
    }

    // The program's text as it is shown: where the hexadecimal listing's
    // heading ends in it, {cut, moment}, else null.
    written(text) {
      if (this.program.name !== 'arraydemo' || this.came.has('address'))
        return null;
      const seen = this.tail + text;
      const at = seen.indexOf(hexHeading);
      this.tail = seen.slice(1 - hexHeading.length);
      if (at === -1)
        return null;
      return {cut: at + hexHeading.length - (seen.length - text.length),
              moment: this.come('address', this.history.count - 1, () => this.addressQuestion())};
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

    malloc(size) {
      const id = ['table', 'row'][this.made.malloc++];
      if (this.program.name !== 'matrixdemo' || id === undefined)
        return null;
      return this.come(id, this.history.count, () => {
        const [rows, columns] = this.history.heap.outside.slice(-2).map((read) => read.value);
        return questionOf(id, 'bytes', size, {handle: this.program.handle, rows, columns, size});
      });
    }

    // The block freed first: the table, or a row, named by its slot in it.
    free(address) {
      if (this.program.name !== 'matrixdemo' || this.made.free++ !== 0)
        return null;
      return this.come('firstFree', this.history.count, () => {
        const table = this.history.heap.blocks[0];
        const slot = table.address === address ? -1 : this.history.heap.tableWords(table).indexOf(address);
        return questionOf('firstFree', 'block', slot === -1 ? 'table' : 'row', {handle: this.program.handle, slot});
      });
    }

    // Asked only where the block is still held as the program ends.
    ended() {
      const block = this.history.heap.blocks[0];
      if (this.program.name !== 'arraydemo' || block === undefined || block.freeStep !== -1)
        return null;
      return this.come('freed', this.history.count,
                       () => questionOf('freed', 'yesNo', 'no', {handle: this.program.handle, size: block.size}));
    }

    // A read that found no number, once the history has it: the value that
    // it stored at the step (the read's, filled). Asked where text is left
    // and the cell is an element's.
    unread(address, consumed, {value, step}) {
      const left = this.came.has('unread') ? '' : this.history.textFrom(consumed);
      if (left === '' || this.history.heap.blockAt(address) === null)
        return null;
      return this.come('unread', step, () => {
        const {handle, elementSize} = this.program;
        const name = HeapPicture.cellName(this.history.heap, address, step, handle) || HeapPicture.pointer(address);
        return questionOf('unread', 'number', value, {name, left, value, elementSize});
      });
    }
  }

  if (typeof module === 'object')
    module.exports = PredictionMoments;
  return PredictionMoments;
})(typeof module === 'object' ? require('./prediction_text.js') : PredictionText,
   typeof module === 'object' ? require('./heap_picture.js') : HeapPicture);

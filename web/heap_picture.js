// What the page's view of the heap (heap_view.js) draws of a run's heap at
// a step (heap_model.js), without the page: the blocks that malloc had
// given by then, the freed ones marked with the step that freed them; which
// are tables of pointers and which blocks their slots point to, drawn
// beside them; each block's gap after the block before it in memory; the
// names that C gives the slots and the cells (p_M[1], p_M[1][2], p_p[2]),
// with each cell's address and what the reader stored there, or the text
// that it could not read; of many, which are drawn; the calls made by then;
// and how the run ended, if it had.
//
// Of more than 64 blocks, or of a table's more than 64 slots, two at each
// end are drawn and the one being filled (or filled last); of a block's
// lines of cells, the first and the last, the one being filled (or filled
// next) and the one before it. Up to 256 calls the list tells each, beyond
// them runs of like calls (consecutive mallocs of one size, consecutive
// frees of blocks of one size), which the programs make few of.
'use strict';

const HeapPicture = ((HeapModel) => {
  const drawnBlocks = 64;
  const endsDrawn = 2;  // of the slots or blocks, at each end, beyond drawnBlocks
  const perLine = 8;  // cells in a line of a block
  const listedCalls = 256;
  const sizeMax = 2 ** (8 * HeapModel.pointerSize) - 1;  // of wasm32's size_t

  // Which of n things are drawn: all, or beyond drawnBlocks those at the
  // ends and the one at `also` (-1 for none): a sorted list of indices.
  function drawnOf(n, also) {
    if (n <= drawnBlocks)
      return Array.from({length: n}, (_, i) => i);
    const shown = new Set();
    for (let i = 0; i < endsDrawn; i++) {
      shown.add(i);
      shown.add(n - 1 - i);
    }
    if (also >= 0)
      shown.add(also);
    return Array.from(shown).sort((a, b) => a - b);
  }

  // The picture of one step. Each part is {count, drawn}: how many things
  // it has, and those drawn, in order, each {index, ...}.
  class Picture {
    constructor(model, step, {handle, textFrom}) {
      this.model = model;
      this.step = step;
      this.handle = handle;
      this.textFrom = textFrom;
      this.existing = model.blocksAt(step);
      this.byAddress = this.existing.slice().sort((a, b) => a.address - b.address || a.order - b.order);
      this.placeOf = new Map(this.byAddress.map((block, i) => [block, i]));
      const asked = model.askedAt(step);
      this.asked = asked;
      this.current = asked !== null ? asked.block : model.readIntoAt(step);
    }

    // The bytes between a block and the one before it in memory, or null
    // where there is none or they overlap (a freed block's place used again).
    gapBefore(block) {
      const before = this.byAddress[this.placeOf.get(block) - 1];
      if (before === undefined || before.address + before.size > block.address)
        return null;
      return block.address - (before.address + before.size);
    }

    // A block's head: its block, name, the step that freed it (-1 while
    // live) and its gap.
    head(block, name) {
      return {block, name, freed: block.freedBy(this.step) ? block.freeStep : -1, gap: this.gapBefore(block)};
    }

    // A block of elements, with its cells in lines: {..., filling, lines},
    // filling the index of the cell asked for (-1 for none), each drawn line
    // {index, address, cells}, each cell {index, name, address, state,
    // value, left}: the value as the reader stored it, and of one that it
    // could not read, the text that it met.
    cells(block, name) {
      const model = this.model;
      const count = model.cells(block);
      const lines = Math.ceil(count / perLine);
      const filling = this.asked !== null && this.asked.block === block ? this.asked.index : -1;
      const reached = Math.floor((filling >= 0 ? filling : model.filledAt(block, this.step)) / perLine);
      const drawn = Array.from(new Set([0, reached - 1, reached, lines - 1]))
        .filter((i) => i >= 0 && i < lines).sort((a, b) => a - b).map((line) => {
          const cells = [];
          for (let index = line * perLine; index < Math.min(count, (line + 1) * perLine); index++) {
            const {state, value} = model.cellAt(block, index, this.step);
            const unread = state === HeapModel.unreadable;
            cells.push({index, name: name === null ? null : name + '[' + index + ']',
                        address: block.address + index * model.elementSize, state, value: unread ? 0 : value,
                        left: unread ? this.textFrom(value) : null});
          }
          return {index: line, address: block.address + line * perLine * model.elementSize, cells};
        });
      return {...this.head(block, name), filling, lines: {count: lines, drawn}};
    }

    // A table of pointers, {..., slots}, each drawn slot {index, name, held,
    // row}: the address it held by the step and the block it points to, or
    // null where it held no address of a block that malloc had given.
    table(block, name, words) {
      const count = words.length;
      let also = -1;
      for (let i = 0; i < count && also === -1 && this.current !== null; i++) {
        if (words[i] === this.current.address)
          also = i;
      }
      const drawn = drawnOf(count, also).map((index) => {
        const slotName = name === null ? null : name + '[' + index + ']';
        const target = this.model.heldAt(words[index], this.step);
        const row = target === null || target === block ? null : this.cells(target, slotName);
        return {index, name: slotName, held: row === null ? null : words[index], row};
      });
      return {...this.head(block, name), slots: {count, drawn}};
    }

    blocks() {
      const model = this.model;
      const tables = new Map();
      const reached = new Set();
      for (const block of this.existing) {
        const words = model.tableWords(block);
        if (words === null)
          continue;
        tables.set(block, words);
        for (const held of words) {
          const target = model.heldAt(held, this.step);
          if (target !== null && target !== block)
            reached.add(target);
        }
      }
      const alone = this.existing.filter((block) => !reached.has(block));
      return {
        count: alone.length,
        drawn: drawnOf(alone.length, alone.indexOf(this.current)).map((index) => {
          const block = alone[index];
          const name = block === model.blocks[0] ? this.handle : null;
          return {index, ...(tables.has(block) ? this.table(block, name, tables.get(block)) : this.cells(block, name))};
        }),
      };
    }
  }

  // "%p" as emscripten's printf writes it; a failed malloc's result as C
  // names it.
  function pointer(address) {
    return address === 0 ? 'NULL' : '0x' + address.toString(16);
  }

  function callText({free, size, address}) {
    return free ? 'free(' + pointer(address) + ')' : 'malloc(' + size + ') = ' + pointer(address);
  }

  function runText(run) {
    if (run.count === 1)
      return callText(run);
    if (run.free)
      return 'free(p) x ' + run.count + ', p = ' + pointer(run.first) + ' to ' + pointer(run.last);
    if (run.first === 0)
      return 'malloc(' + run.size + ') x ' + run.count + ' = NULL';
    return 'malloc(' + run.size + ') x ' + run.count + ' = ' + pointer(run.first) + ' to ' + pointer(run.last);
  }

  // The calls made by the step: {count, summarised, listed}, each listed
  // {text, step}, the step a run's first call's.
  function calls(model, step) {
    const made = model.callsAt(step);
    if (made.length <= listedCalls)
      return {count: made.length, summarised: false, listed: made.map((call) => ({text: callText(call), step: call.step}))};
    const runs = [];
    for (const call of made) {
      const run = runs[runs.length - 1];
      if (run !== undefined && run.free === call.free && run.size === call.size && (run.last === 0) === (call.address === 0)) {
        run.count++;
        run.last = call.address;
      } else {
        runs.push({free: call.free, size: call.size, address: call.address, count: 1, first: call.address,
                   last: call.address, step: call.step});
      }
    }
    return {count: made.length, summarised: true, listed: runs.map((run) => ({text: runText(run), step: run.step}))};
  }

  // How the run stood at the step: {ended ('returned', 'interrupted' or
  // null while it runs), allocated (the blocks that malloc gave), live,
  // bytes (of the live blocks), tooBig}. tooBig, where the run ended with
  // no call of malloc at all after reading counts whose block size_t can't
  // hold: {name, count, bytes, total} of the first such count. counts: the
  // names of the program's counts, in the order it reads them, each with
  // the bytes of what it counts ({name: 'n', bytes: 4}).
  function standing(model, step, counts) {
    const end = model.endAt(step);
    const existing = model.blocksAt(step);
    const live = existing.filter((block) => !block.freedBy(step));
    let tooBig = null;
    if (end !== null && !end.interrupted && model.callsAt(step).length === 0) {
      const reads = model.outsideAt(step).slice(-counts.length);
      if (reads.length === counts.length && reads.every((read) => read.state === HeapModel.number)) {
        const over = counts.findIndex(({bytes}, i) => reads[i].value * bytes > sizeMax);
        if (over >= 0) {
          const {name, bytes} = counts[over];
          tooBig = {name, count: reads[over].value, bytes, total: reads[over].value * bytes};
        }
      }
    }
    return {
      ended: end === null ? null : end.interrupted ? 'interrupted' : 'returned',
      allocated: existing.length,
      live: live.length,
      bytes: live.reduce((sum, block) => sum + block.size, 0),
      tooBig,
    };
  }

  // C's name of the cell at an address at a step, as the picture names it,
  // or null.
  function cellName(model, address, step, handle) {
    const place = model.placeAt(address, step);
    if (place === null)
      return null;
    const {block, index} = place;
    const first = model.blocks[0];
    if (block === first)
      return handle + '[' + index + ']';
    const words = model.tableWords(first);
    if (words === null)
      return null;
    const slot = words.findIndex((held) => held === block.address && model.heldAt(held, step) === block);
    return slot === -1 ? null : handle + '[' + slot + '][' + index + ']';
  }

  // "%.2g" without its field's padding, as matrixdemo's table writes a
  // double, or an int as "%d" does. JavaScript rounds a tie away from zero,
  // the C library to the even digit: a value that is exactly halfway
  // (0.125, 12.5) is rounded down where its second digit is even.
  function general2(value) {
    if (value !== value)
      return 'nan';
    if (value === Infinity || value === -Infinity)
      return value < 0 ? '-inf' : 'inf';
    const sign = value < 0 || Object.is(value, -0) ? '-' : '';
    const magnitude = Math.abs(value);
    if (magnitude === 0)
      return sign + '0';
    let rounded = magnitude.toExponential(1);
    const exact = magnitude.toExponential(99);
    if (/^\d\.[02468]50*e/.test(exact))
      rounded = exact.slice(0, 3) + exact.slice(exact.indexOf('e'));
    const exponent = Number(rounded.slice(rounded.indexOf('e') + 1));
    const digits = rounded[0] + rounded[2];
    let text;
    if (exponent < -4 || exponent >= 2) {
      text = (digits[1] === '0' ? digits[0] : digits[0] + '.' + digits[1]) + 'e' + (exponent < 0 ? '-' : '+')
             + String(Math.abs(exponent)).padStart(2, '0');
    } else if (exponent === 1) {
      text = digits;
    } else {
      text = exponent === 0 ? digits[0] + '.' + digits[1] : '0.' + '0'.repeat(-exponent - 1) + digits;
      text = text.replace(/\.?0+$/, '');
    }
    return sign + text;
  }

  function valueText(value, elementSize) {
    return elementSize === 8 ? general2(value) : String(value);
  }

  // The live and freed blocks at a step as the view draws them. options:
  // handle, the name of the program's pointer to its first block ("p_M");
  // textFrom(consumed), the input's text from that many bytes on.
  function of(model, step, options) {
    return new Picture(model, step, options).blocks();
  }

  const HeapPicture = {of, calls, standing, cellName, valueText, pointer, perLine, sizeMax};
  if (typeof module === 'object')
    module.exports = HeapPicture;
  return HeapPicture;
})(typeof module === 'object' ? require('./heap_model.js') : HeapModel);

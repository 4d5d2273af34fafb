// The heap of one run as the program uses it, from what its module tells
// (os/web_heap_view.cpp), with every change stamped with the step of the run
// that made it (run_history.js), so that the heap can be seen as it was at
// any step: each malloc and free of the program's own code, each element
// that the reader is about to fill and then fills, or finds no number for,
// and the numbers read into the program's variables outside the heap. A
// freed block is kept, marked with the step that freed it. The view draws
// it (heap_picture.js); nothing here is guessed: a block is what malloc
// gave, a cell's value what the reader stored.
//
// A block that the reader never filled and whose first word holds the
// address of a later block is a table of pointers. The program stores its
// slots itself, unseen: what a table holds is read from the module's memory
// while it is live, and kept when it is freed (the module tells of a free
// before the block goes back to the allocator).
'use strict';

const HeapModel = (() => {
  const notRead = 0;  // the states of a cell
  const number = 1;
  const unreadable = 2;  // the reader found no number and stored 0
  const pointerSize = 4;  // wasm32's, as a Uint32Array reads them

  // The last index in a list ordered by `key` whose key is at most `value`,
  // or -1.
  function lastAtMost(list, value, key) {
    let low = 0;
    let high = list.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (key(list[middle]) <= value)
        low = middle + 1;
      else
        high = middle;
    }
    return low - 1;
  }

  class Block {
    constructor(address, size, step, order) {
      this.address = address;
      this.size = size;
      this.order = order;  // of the blocks that malloc gave
      this.mallocStep = step;
      this.freeStep = -1;
      this.words = null;  // a table's slots, as it held them when freed
      // Of each cell, once one is read: the value (for one that can't be
      // read, how far the reader had consumed the input), the state and the
      // step; and a cell's earlier reads, should one be read again.
      this.values = null;
      this.states = null;
      this.steps = null;
      this.earlier = null;
    }

    freedBy(step) {
      return this.freeStep !== -1 && this.freeStep <= step;
    }

    holds(address) {
      return address >= this.address && address < this.address + this.size;
    }
  }

  class HeapModel {
    // elementSize: the bytes of the program's elements (8 for doubles, 4
    // for ints); memory() gives the module's memory as 32-bit words, or
    // undefined before it has one.
    constructor(elementSize, memory) {
      this.elementSize = elementSize;
      this.memory = memory;
      this.blocks = [];  // all that malloc gave, in order
      this.live = new Map();  // the live blocks by address
      this.atAddress = new Map();  // all blocks by address: the blocks that have been there, in order
      this.calls = [];  // {step, free, size, address}
      this.asked = null;  // the cell being asked for: {from: its first step, block, index}
      this.fillings = [];  // the cells that were asked for while steps went by: {from, to, block, index}
      this.readInto = [];  // each change of the block that the reader fills: {step, block}
      this.outside = [];  // the reads outside the heap: {step, state, value}
      this.end = null;  // {step, interrupted}
    }

    // The module's events, each with the step that it is (or, for a cell
    // about to be filled, the step that comes next).

    malloc(step, size, address) {
      if (address !== 0) {
        const block = new Block(address, size, step, this.blocks.length);
        this.blocks.push(block);
        this.live.set(address, block);
        this.atAddress.set(address, (this.atAddress.get(address) || []).concat(block));
      }
      this.calls.push({step, free: false, size, address});
    }

    free(step, address) {
      const block = this.live.get(address);
      if (block !== undefined) {
        const words = this.tableWords(block);
        if (words !== null)
          block.words = words.slice();
        block.freeStep = step;
        this.live.delete(address);
      }
      this.calls.push({step, free: true, size: block === undefined ? -1 : block.size, address});
    }

    filling(nextStep, address) {
      const block = this.blockAt(address);
      this.asked = block === null ? null : {from: nextStep, block, index: this.indexIn(block, address)};
    }

    filled(step, address, value) {
      this.store(step, address, number, value);
    }

    // A read that found no number stored 0: filled() was told, and now
    // that the read found none, `consumed` bytes into the input.
    unread(step, address, consumed) {
      this.store(step, address, unreadable, consumed);
    }

    ended(step, interrupted) {
      if (this.end === null) {
        this.end = {step, interrupted};
        this.answered(step);
      }
    }

    // The cell asked for is no longer: it was read at the step, or the run
    // ended there.
    answered(step) {
      const asked = this.asked;
      if (asked !== null && step > asked.from)
        this.fillings.push({from: asked.from, to: step, block: asked.block, index: asked.index});
      this.asked = null;
    }

    store(step, address, state, value) {
      this.answered(step);
      const block = this.blockAt(address);
      if (block === null) {
        const last = this.outside[this.outside.length - 1];
        if (last !== undefined && last.step === step) {
          last.state = state;
          last.value = value;
        } else {
          this.outside.push({step, state, value});
        }
        return;
      }
      const index = this.indexIn(block, address);
      if (block.values === null) {
        const cells = this.cells(block);
        block.values = new Float64Array(cells);
        block.states = new Uint8Array(cells);
        block.steps = new Uint32Array(cells);
      }
      const readInto = this.readInto[this.readInto.length - 1];
      if (readInto === undefined || readInto.block !== block)
        this.readInto.push({step, block});
      if (block.states[index] !== notRead && block.steps[index] !== step) {
        block.earlier = block.earlier || [];
        block.earlier.push({index, step: block.steps[index], state: block.states[index], value: block.values[index]});
      }
      block.values[index] = value;
      block.states[index] = state;
      block.steps[index] = step;
    }

    // The live block that holds an address: mostly the one read into
    // last, or one that starts there. Other addresses, such as those of the
    // variables on the stack that the counts are read into, below the heap,
    // are in no block.
    blockAt(address) {
      const last = this.readInto[this.readInto.length - 1];
      if (last !== undefined && last.block.freeStep === -1 && last.block.holds(address))
        return last.block;
      const block = this.live.get(address);
      if (block !== undefined)
        return block;
      if (this.blocks.length === 0 || address < this.blocks[0].address)
        return null;
      for (const candidate of this.live.values()) {
        if (candidate.holds(address))
          return candidate;
      }
      return null;
    }

    indexIn(block, address) {
      return Math.floor((address - block.address) / this.elementSize);
    }

    cells(block) {
      return Math.floor(block.size / this.elementSize);
    }

    // What a block holds as words: as it was freed, or in the memory now.
    wordsOf(block) {
      if (block.words !== null)
        return block.words;
      const memory = this.memory();
      if (block.freeStep !== -1 || memory === undefined)
        return null;
      return memory.subarray(block.address >>> 2, (block.address >>> 2) + Math.floor(block.size / pointerSize));
    }

    // What a table of pointers holds, or null for a block that is none.
    tableWords(block) {
      if (block.values !== null || block.size < pointerSize || block.size % pointerSize !== 0)
        return null;
      const words = this.wordsOf(block);
      const there = words === null ? undefined : this.atAddress.get(words[0]);
      return there !== undefined && there[there.length - 1].order > block.order ? words : null;
    }

    // The heap at a step: what it was once the step was made.

    // The blocks that malloc had given.
    blocksAt(step) {
      return this.blocks.slice(0, lastAtMost(this.blocks, step, (block) => block.mallocStep) + 1);
    }

    // The block that malloc had given by the step and that holds an
    // address, and the cell there: {block, index}, or null.
    placeAt(address, step) {
      const block = this.blocksAt(step).reverse().find((candidate) => candidate.holds(address));
      return block === undefined ? null : {block, index: this.indexIn(block, address)};
    }

    // A cell: {state, value}, as it was read by the step.
    cellAt(block, index, step) {
      if (block.states !== null && block.states[index] !== notRead && block.steps[index] <= step)
        return {state: block.states[index], value: block.values[index]};
      const earlier = (block.earlier || []).filter((read) => read.index === index && read.step <= step).pop();
      return earlier === undefined ? {state: notRead, value: 0} : {state: earlier.state, value: earlier.value};
    }

    // How many cells of a block had been read by the step.
    filledAt(block, step) {
      let filled = 0;
      for (let i = 0; block.steps !== null && i < block.steps.length; i++)
        filled += block.states[i] !== notRead && block.steps[i] <= step ? 1 : 0;
      return filled;
    }

    // The cell being asked for: {block, index}, or null.
    askedAt(step) {
      const asked = this.asked;
      if (asked !== null && step >= asked.from)
        return asked;
      const at = lastAtMost(this.fillings, step, (filling) => filling.from);
      return at >= 0 && step < this.fillings[at].to ? this.fillings[at] : null;
    }

    // The block that the reader was filling or had filled last, or null.
    readIntoAt(step) {
      const at = lastAtMost(this.readInto, step, (change) => change.step);
      return at < 0 ? null : this.readInto[at].block;
    }

    // The block that a table's slot pointed to: the one at the address it
    // holds that malloc gave before the step (the program stores the
    // address that malloc returned once malloc has returned), or null.
    heldAt(address, step) {
      const there = this.atAddress.get(address);
      if (there === undefined)
        return null;
      const at = lastAtMost(there, step - 1, (block) => block.mallocStep);
      return at < 0 ? null : there[at];
    }

    // The calls made by the step.
    callsAt(step) {
      return this.calls.slice(0, lastAtMost(this.calls, step, (call) => call.step) + 1);
    }

    // The reads outside the heap by the step, in order: {step, state,
    // value}, the value as a cell's.
    outsideAt(step) {
      return this.outside.slice(0, lastAtMost(this.outside, step, (read) => read.step) + 1);
    }

    endAt(step) {
      return this.end !== null && this.end.step <= step ? this.end : null;
    }
  }

  HeapModel.number = number;
  HeapModel.unreadable = unreadable;
  HeapModel.pointerSize = pointerSize;

  if (typeof module === 'object')
    module.exports = HeapModel;
  return HeapModel;
})();

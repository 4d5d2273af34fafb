// The heap of one run as the program uses it, from what its module tells
// (os/web_heap_view.cpp): each malloc and free of the program's own code, in
// order, and each element that the reader is about to fill and then fills.
// The page's view (heap_view.js) draws it; the tests under node read it too
// (tests/web/heap_calls.cjs). Nothing here is guessed: a block is what
// malloc gave, a cell's value what the reader stored.
//
// Up to 256 calls the list tells each, and the first 256 are kept one by
// one; beyond them it tells runs of like calls (consecutive mallocs of one
// size, consecutive frees of blocks of one size), which the programs make few
// of, however many calls.
//
// The view's counts and sizes are written with their digits in groups of
// three, as each language groups them (grouped).
'use strict';

const HeapModel = (() => {
  const listedCalls = 256;

  // "%p" as emscripten's printf writes it; a failed malloc's result as C
  // names it.
  function pointer(address) {
    return address === 0 ? 'NULL' : '0x' + address.toString(16);
  }

  // A count in the view's Czech and English texts: 12 498 with a
  // non-breaking space, and 12,498.
  function grouped(count) {
    const digits = String(count);
    const groups = [];
    for (let end = digits.length; end > 0; end -= 3)
      groups.unshift(digits.slice(Math.max(0, end - 3), end));
    return {czech: groups.join('\u00a0'), english: groups.join(',')};
  }

  class Block {
    constructor(address, size) {
      this.address = address;
      this.size = size;
      this.values = null;  // the cells' values and whether each was filled, once one is
      this.known = null;
      this.filled = 0;  // how many cells were filled
    }
  }

  function callText(size, address) {
    return size === -1 ? 'free(' + pointer(address) + ')' : 'malloc(' + size + ') = ' + pointer(address);
  }

  function runText(run) {
    if (run.count === 1)
      return callText(run.free ? -1 : run.size, run.first);
    if (run.free)
      return 'free(p) x ' + run.count + ', p = ' + pointer(run.first) + ' to ' + pointer(run.last);
    if (run.first === 0)
      return 'malloc(' + run.size + ') x ' + run.count + ' = NULL';
    return 'malloc(' + run.size + ') x ' + run.count + ' = ' + pointer(run.first) + ' to ' + pointer(run.last);
  }

  class HeapModel {
    // elementSize: the bytes of the program's elements (8 for doubles, 4
    // for ints). onChange is called at the first change after each look().
    constructor(elementSize, onChange = () => {}) {
      this.elementSize = elementSize;
      this.onChange = onChange;
      this.changed = false;
      this.calls = [];  // the first calls, each [size or -1 for a free, address]
      this.callCount = 0;
      this.runs = [];  // all calls in runs: {free, size, count, first, last}
      this.blocks = new Map();  // the live blocks by address, in the order they were allocated
      this.allocated = 0;  // the blocks that malloc gave
      this.fillingBlock = null;  // the cell that the reader is about to fill
      this.fillingIndex = -1;
      this.lastBlock = null;  // the block of the cell filled last
      this.end = null;  // 'returned' or 'interrupted', once the run is over
    }

    change() {
      if (!this.changed) {
        this.changed = true;
        this.onChange();
      }
    }

    // Whether anything changed since the last look, which the view makes
    // when it draws.
    look() {
      const changed = this.changed;
      this.changed = false;
      return changed;
    }

    addCall(free, size, address) {
      if (this.callCount++ < listedCalls)
        this.calls.push([free ? -1 : size, address]);
      const run = this.runs[this.runs.length - 1];
      if (run !== undefined && run.free === free && run.size === size && (run.last === 0) === (address === 0)) {
        run.count++;
        run.last = address;
      } else {
        this.runs.push({free, size, count: 1, first: address, last: address});
      }
      this.change();
    }

    malloc(size, address) {
      if (address !== 0) {
        this.blocks.set(address, new Block(address, size));
        this.allocated++;
      }
      this.addCall(false, size, address);
    }

    free(address) {
      const block = this.blocks.get(address);
      if (block !== undefined) {
        this.blocks.delete(address);
        if (this.lastBlock === block)
          this.lastBlock = null;
      }
      this.addCall(true, block === undefined ? -1 : block.size, address);
    }

    // The block that holds an element's address: the one the reader filled
    // last, or one that starts there. Other addresses, such as the
    // dimensions' variables on the stack, are in no block.
    blockAt(address) {
      let block = this.lastBlock;
      if (block !== null && address >= block.address && address < block.address + block.size)
        return block;
      block = this.blocks.get(address);
      if (block === undefined)
        return null;
      this.lastBlock = block;
      return block;
    }

    filling(address) {
      const block = this.blockAt(address);
      if (block !== null) {
        this.fillingBlock = block;
        this.fillingIndex = (address - block.address) / this.elementSize;
        this.change();
      }
    }

    filled(address, value) {
      const block = this.blockAt(address);
      this.fillingBlock = null;
      if (block === null)
        return;
      const index = (address - block.address) / this.elementSize;
      if (block.values === null) {
        const cells = this.cells(block);
        block.values = new Float64Array(cells);
        block.known = new Uint8Array(cells);
      }
      if (!block.known[index]) {
        block.known[index] = 1;
        block.filled++;
      }
      block.values[index] = value;
      this.change();
    }

    // The read found no number: it stored 0, which filled() was told.
    unread() {}

    // The run is over: it returned (or ended through exit), or was
    // interrupted.
    ended(interrupted) {
      if (this.end === null) {
        this.end = interrupted ? 'interrupted' : 'returned';
        this.fillingBlock = null;
        this.change();
      }
    }

    cells(block) {
      return Math.floor(block.size / this.elementSize);
    }

    // Whether the list tells each call, or runs of them.
    summarised() {
      return this.callCount > listedCalls;
    }

    // The list's lines: each call as C reads it, or beyond 256 calls each
    // run.
    lines() {
      if (this.summarised())
        return this.runs.map(runText);
      return this.calls.map(([size, address]) => callText(size, address));
    }

    // The blocks still live, in the order they were allocated, and their
    // bytes.
    live() {
      let bytes = 0;
      for (const block of this.blocks.values())
        bytes += block.size;
      return {count: this.blocks.size, bytes};
    }
  }

  HeapModel.pointer = pointer;
  HeapModel.grouped = grouped;

  if (typeof module === 'object')
    module.exports = HeapModel;
  return HeapModel;
})();

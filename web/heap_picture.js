// What the page's view of the heap (heap_view.js) draws of a run's heap as
// it is now (heap_model.js), without the page: which live blocks are row
// tables and which rows their slots point to, and, of many, which blocks,
// slots and lines of cells are drawn. The tests under node read it too
// (tests/web/heap_calls.cjs).
//
// The slots are not read by the reader: what they hold comes from the
// module's memory, as the program stored it. A block is a table of slots
// where it was never read into and its first slot holds the address of
// another live block; the rows that its slots point to are drawn beside
// them, not on their own.
//
// Of more than 64 blocks, or of a table's more than 64 slots, two at each
// end are drawn and the one being filled (or filled last); of a block's
// lines of cells, the first and the last, the one being filled (or filled
// next) and the one before it.
'use strict';

const HeapPicture = (() => {
  const drawnBlocks = 64;
  const endsDrawn = 2;  // of the slots or blocks, at each end, beyond drawnBlocks
  const perLine = 8;  // cells in a line of a block
  const pointerSize = 4;  // wasm32's, as a Uint32Array reads them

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

  // Each part of the picture is {count, drawn}: how many things it has, and
  // those drawn, in order, each {index, ...}.
  //
  // A block of elements: {block, filling, lines}: the index of the cell
  // being filled (-1 for none), and its lines of cells.
  function cellsOf(model, block) {
    const lines = Math.ceil(model.cells(block) / perLine);
    const filling = model.fillingBlock === block ? model.fillingIndex : -1;
    const reached = Math.floor((filling >= 0 ? filling : block.filled) / perLine);
    const drawn = Array.from(new Set([0, reached - 1, reached, lines - 1]))
      .filter((i) => i >= 0 && i < lines).sort((a, b) => a - b).map((index) => ({index}));
    return {block, filling, lines: {count: lines, drawn}};
  }

  // A row table: {block, slots}, each drawn slot {index, held, row}: the
  // address it holds and the block of elements that it points to, or null
  // where it holds no address of a live block.
  function tableOf(model, table, memory, current) {
    const count = table.size / pointerSize;
    const base = table.address >>> 2;
    let also = -1;
    if (current !== null) {
      for (let i = 0; i < count && also === -1; i++) {
        if (memory[base + i] === current.address)
          also = i;
      }
    }
    const drawn = drawnOf(count, also).map((index) => {
      const held = memory[base + index];
      const target = held !== table.address ? model.blocks.get(held) : undefined;
      return {index, held, row: target !== undefined ? cellsOf(model, target) : null};
    });
    return {block: table, slots: {count, drawn}};
  }

  // The live blocks as the view draws them, each drawn block a table or a
  // block of elements. memory: the module's memory as 32-bit words, or
  // undefined before the module has one.
  function of(model, memory) {
    const live = Array.from(model.blocks.values());
    const tables = new Set();
    const reached = new Set();
    if (memory !== undefined) {
      for (const block of live) {
        const first = memory[block.address >>> 2];
        if (block.filled === 0 && block.size >= pointerSize && block.size % pointerSize === 0
            && first !== block.address && model.blocks.has(first))
          tables.add(block);
      }
      for (const table of tables) {
        const base = table.address >>> 2;
        for (let i = 0; i < table.size / pointerSize; i++) {
          const held = memory[base + i];
          if (held !== table.address && model.blocks.has(held))
            reached.add(held);
        }
      }
    }
    const alone = live.filter((block) => !reached.has(block.address));
    const current = model.fillingBlock !== null ? model.fillingBlock : model.lastBlock;
    const drawn = drawnOf(alone.length, alone.indexOf(current)).map((index) => {
      const block = alone[index];
      const picture = tables.has(block) ? tableOf(model, block, memory, current) : cellsOf(model, block);
      return {index, ...picture};
    });
    return {count: alone.length, drawn};
  }

  const HeapPicture = {of, perLine};
  if (typeof module === 'object')
    module.exports = HeapPicture;
  return HeapPicture;
})();

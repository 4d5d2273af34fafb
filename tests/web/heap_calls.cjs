// Runs one program's node build as dialogues.mjs does, on the real standard
// descriptors, with the page's history of a run (web/run_history.js) as its
// view of the heap, as the page's is, and writes what it heard to a file
// once the program ends: the events as they came (the first 1000), the
// list of calls as the page's view tells it (web/heap_picture.js), and at
// each element of a block that the reader is about to fill (the first 1000)
// what the view would draw then, from the module's memory as it is then:
// each drawn block's address and index, and its drawn slots (each its index,
// the address it holds and the row it points to) or its drawn lines of cells.
//
//   node heap_calls.cjs PROGRAM.js WEB ELEMENT_SIZE RECORD.json
//
// WEB is the page's scripts (web/).
'use strict';
const {readFileSync, writeFileSync} = require('node:fs');
const {dirname, join} = require('node:path');
const {runInThisContext} = require('node:vm');

const [program, web, elementSize, record] = process.argv.slice(2);
const RunHistory = require(join(web, 'run_history.js'));
const HeapPicture = require(join(web, 'heap_picture.js'));
const history = new RunHistory(null, Number(elementSize), () => Module.HEAPU32, null);
const events = [];
const pictures = [];
const kept = 1000;

const drawn = (part, describe) => ({count: part.count, drawn: part.drawn.map(describe)});
// The view as it is drawn while the reader waits for the cell, at the step
// that comes next.
const picture = () => drawn(HeapPicture.of(history.heap, history.count, {handle: 'p', textFrom: () => ''}),
                            ({index, block, slots, lines}) => (
  slots ? {index, address: block.address,
           slots: drawn(slots, (slot) => ({index: slot.index, held: slot.held, row: slot.row && slot.row.block.address}))}
        : {index, address: block.address, lines: drawn(lines, (line) => line.index)}));

function listen(name) {
  return (...values) => {
    if (events.length < kept)
      events.push([name, ...values]);
    history[name](...values);
    if (name === 'filling' && history.heap.asked !== null && pictures.length < kept)
      pictures.push(picture());
  };
}

const Module = {heapView: Object.fromEntries(['malloc', 'free', 'filling', 'filled', 'unread'].map(
  (name) => [name, listen(name)]))};
process.on('exit', () => {
  const calls = HeapPicture.calls(history.heap, history.count - 1);
  writeFileSync(record, JSON.stringify({events, lines: calls.listed.map((call) => call.text), calls: calls.count,
                                        summarised: calls.summarised, pictures}));
});
// The module takes a Module object that it finds in its scope as its own:
// here a parameter of the function that it runs in, as a CommonJS module
// would, with require and __dirname beside it. It puts its memory there.
runInThisContext(`(function (Module, require, __dirname) {${readFileSync(program, 'utf8')}\n})`, {filename: program})(
  Module, require, dirname(program));

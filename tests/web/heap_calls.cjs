// Runs one program's node build as dialogues.mjs does, on the real standard
// descriptors, with the page's model of the heap (web/heap_model.js)
// listening as the page's does, and writes what it heard to a file once the
// program ends: the events as they came (the first 1000), the model's list
// of calls, and at each element of a block that the reader is about to fill
// (the first 1000) what the page's view would draw (web/heap_picture.js),
// from the module's memory as it is then: each drawn block's address and
// index, and its drawn slots (each its index, the address it holds and the
// row it points to) or its drawn lines of cells.
//
//   node heap_calls.cjs PROGRAM.js HEAP_MODEL.js HEAP_PICTURE.js ELEMENT_SIZE RECORD.json
'use strict';
const {readFileSync, writeFileSync} = require('node:fs');
const {dirname} = require('node:path');
const {runInThisContext} = require('node:vm');

const [program, modelFile, pictureFile, elementSize, record] = process.argv.slice(2);
const HeapModel = require(modelFile);
const HeapPicture = require(pictureFile);
const model = new HeapModel(Number(elementSize));
const events = [];
const pictures = [];
const kept = 1000;

const drawn = (part, describe) => ({count: part.count, drawn: part.drawn.map(describe)});
const picture = (memory) => drawn(HeapPicture.of(model, memory), ({index, block, slots, lines}) => (
  slots ? {index, address: block.address,
           slots: drawn(slots, (slot) => ({index: slot.index, held: slot.held, row: slot.row && slot.row.block.address}))}
        : {index, address: block.address, lines: drawn(lines, (line) => line.index)}));

function listen(name) {
  return (...values) => {
    if (events.length < kept)
      events.push([name, ...values]);
    model[name](...values);
    if (name === 'filling' && model.fillingBlock !== null && pictures.length < kept)
      pictures.push(picture(Module.HEAPU32));
  };
}

const Module = {heapView: {malloc: listen('malloc'), free: listen('free'), filling: listen('filling'), filled: listen('filled')}};
process.on('exit', () => {
  writeFileSync(record, JSON.stringify({events, lines: model.lines(), calls: model.callCount,
                                        summarised: model.summarised(), pictures}));
});
// The module takes a Module object that it finds in its scope as its own:
// here a parameter of the function that it runs in, as a CommonJS module
// would, with require and __dirname beside it. It puts its memory there.
runInThisContext(`(function (Module, require, __dirname) {${readFileSync(program, 'utf8')}\n})`, {filename: program})(
  Module, require, dirname(program));

// Runs one program's node build as dialogues.mjs does, on the real standard
// descriptors, with the page's model of the heap (web/heap_model.js)
// listening as the page's does, and writes what it heard to a file once the
// program ends: the events as they came (the first 1000), and the model's
// list of calls.
//
//   node heap_calls.cjs PROGRAM.js HEAP_MODEL.js ELEMENT_SIZE RECORD.json
'use strict';
const {readFileSync, writeFileSync} = require('node:fs');
const {dirname} = require('node:path');
const {runInThisContext} = require('node:vm');

const [program, modelFile, elementSize, record] = process.argv.slice(2);
const HeapModel = require(modelFile);
const model = new HeapModel(Number(elementSize));
const events = [];
const kept = 1000;

function listen(name) {
  return (...values) => {
    if (events.length < kept)
      events.push([name, ...values]);
    model[name](...values);
  };
}

const heapView = {malloc: listen('malloc'), free: listen('free'), filling: listen('filling'), filled: listen('filled')};
process.on('exit', () => {
  writeFileSync(record, JSON.stringify({events, lines: model.lines(), calls: model.callCount,
                                        summarised: model.summarised()}));
});
// The module takes a Module object that it finds in its scope as its own:
// here a parameter of the function that it runs in, as a CommonJS module
// would, with require and __dirname beside it.
runInThisContext(`(function (Module, require, __dirname) {${readFileSync(program, 'utf8')}\n})`, {filename: program})(
  {heapView}, require, dirname(program));

// The page's history of a run and what it shows at a step, without a
// program: each case plays a program's events into the history
// (web/run_history.js) as the module would, on a small memory of its own,
// and checks what the history, the heap at a step (web/heap_model.js,
// web/heap_picture.js), the words for it (web/step_text.js) and the line
// lookup (web/code_lines.js) make of them.
//
//   node history_test.cjs WEB
'use strict';
const {isDeepStrictEqual} = require('node:util');
const Report = require('./report.cjs');
const {join} = require('node:path');

const web = process.argv[2];
const RunHistory = require(join(web, 'run_history.js'));
const HeapPicture = require(join(web, 'heap_picture.js'));
const StepText = require(join(web, 'step_text.js'));
const CodeLines = require(join(web, 'code_lines.js'));

const bytes = (text) => new TextEncoder().encode(text);

// A history and its memory, and a program that plays into it: each event
// [name, ...arguments]; ['store', address, value] writes a word of memory
// as the program does, unseen; ['scribble', address, count] overwrites
// words, as the allocator may once a block is freed.
function play(events, elementSize = 8) {
  const memory = new Uint32Array(1024);
  const history = new RunHistory({show: () => {}, wait: () => {}, end: () => {}}, elementSize, () => memory, null);
  const reads = [];
  for (const [name, ...values] of events) {
    if (name === 'store')
      memory[values[0] >>> 2] = values[1];
    else if (name === 'scribble')
      memory.fill(0xdeadbeef, values[0] >>> 2, (values[0] >>> 2) + values[1]);
    else if (name === 'write')
      history.write(bytes(values[0]));
    else if (name === 'read')
      history.read(values[0], (given) => reads.push(new TextDecoder().decode(given)));
    else
      history[name](...values);
  }
  return {history, memory, reads};
}

const steps = (history) => Array.from({length: history.count}, (_, step) => step);
const compare = (what, seen, expected) => (isDeepStrictEqual(seen, expected)
  ? [] : [`${what}: ${JSON.stringify(seen)}, not ${JSON.stringify(expected)}`]);
const pictureAt = (history, step) => HeapPicture.of(history.heap, step, {handle: 'p_M', textFrom: (c) => history.textFrom(c)});

// A matrix of two rows of one double: the table at 16, the rows at 32 and
// 48, each slot stored once its malloc has returned, as the program does.
const matrix = [
  ['malloc', 8, 16], ['malloc', 8, 32], ['store', 16, 32], ['malloc', 8, 48], ['store', 20, 48],
  ['filling', 32], ['filled', 32, 1.5], ['filling', 48], ['filled', 48, 2],
];

// The picture's blocks, rows beside their slots: [name, address, freed, held
// by each slot or cells' values].
function outline(drawn) {
  return drawn.drawn.map((part) => (part.slots
    ? [part.name, part.block.address, part.freed, part.slots.drawn.map((slot) => slot.row === null ? null
      : [slot.name, slot.held, slot.row.freed, slot.row.lines.drawn[0].cells.map((cell) => cell.value)])]
    : [part.name, part.block.address, part.freed, part.lines.drawn.flatMap((line) => line.cells.map((cell) => cell.value))]));
}

const cases = [
  ['the screen at each step: what was shown before the next step began', () => {
    const {history} = play([['write', 'Zadej:\n'], ['read', 8], ['send', '2\t3\n'], ['filled', 900, 2],
                            ['write', 'ab'], ['ended', 0]]);
    return [
      ...compare('the kinds', steps(history).map((step) => history.kindAt(step)),
                 ['write', 'read', 'send', 'filled', 'write', 'end']),
      ...compare('the transcript at each step', steps(history).map((step) => history.transcriptAt(step)),
                 [7, 7, 17, 17, 19, 19]),
      ...compare('the excerpts', steps(history).map((step) => history.excerptAt(step)),
                 ['Zadej:\n', '', '2       3\n', '', 'ab', '']),
    ];
  }],
  ['a read that waits, and one given what was sent ahead', () => {
    const {history, reads} = play([['read', 8], ['send', '1 2\n'], ['send', '3\n'], ['read', 8], ['read', 2]]);
    return [
      ...compare('the reads', reads, ['1 2\n', '3\n']),
      ...compare('whether each read waited', [0, 3, 4].map((step) => history.detailAt(step)), [1, 0, 1]),
    ];
  }],
  ['the text from a place in the input, to its line end, over the reads', () => {
    const {history} = play([['send', 'ab'], ['read', 8], ['send', 'c,5\r\nd'], ['read', 8], ['read', 8]]);
    return compare('the texts', [0, 1, 2, 3, 7, 8].map((consumed) => history.textFrom(consumed)),
                   ['abc,5', 'bc,5', 'c,5', ',5', 'd', '']);
  }],
  ['a slot points to its row from the step after the row\'s malloc', () => {
    const {history} = play(matrix);
    const held = (step) => outline(pictureAt(history, step))[0][3].map((slot) => slot && slot[1]);
    return compare('the slots at each step from the table\'s malloc', [0, 1, 2, 3].map(held),
                   [[null, null], [null, null], [32, null], [32, 48]]);
  }],
  ['freed blocks kept, as the table held its slots when it was freed', () => {
    const {history} = play([...matrix, ['free', 32], ['free', 48], ['free', 16], ['scribble', 16, 8],
                            ['malloc', 8, 16]]);
    const end = history.count - 1;
    return [
      ...compare('at the end', outline(pictureAt(history, end - 1)),
                 [['p_M', 16, 7, [['p_M[0]', 32, 5, [1.5]], ['p_M[1]', 48, 6, [2]]]]]),
      ...compare('a block where the table was', outline(pictureAt(history, end)).slice(1),
                 [[null, 16, -1, [0]]]),
      ...compare('its gap, beside the freed table', pictureAt(history, end).drawn.map((part) => part.gap),
                 [null, null]),
      ...compare('the gaps between the table and its rows',
                 pictureAt(history, 5).drawn[0].slots.drawn.map((slot) => slot.row.gap), [8, 8]),
    ];
  }],
  ['a cell read again holds at each step what was read by then', () => {
    const {history} = play([['malloc', 16, 64], ['filled', 64, 5], ['filled', 72, 6], ['filled', 64, 7]], 8);
    const cellsAt = (step) => outline(pictureAt(history, step))[0][3];
    return compare('the cells', [1, 2, 3].map(cellsAt), [[5, 0], [5, 6], [7, 6]]);
  }],
  ['the cell asked for while steps go by, and at the present', () => {
    const {history} = play([['malloc', 16, 64], ['filling', 64], ['write', 'a'], ['read', 8], ['send', '1\n'],
                            ['filled', 64, 1], ['filling', 72], ['filled', 72, 2], ['filling', 64], ['write', 'b'],
                            ['read', 8]]);
    const asked = (step) => pictureAt(history, step).drawn[0].filling;
    return compare('the cell asked for at each step', steps(history).map(asked), [-1, 0, 0, 0, -1, -1, 0, 0]);
  }],
  ['the cell asked for when the run was interrupted', () => {
    const {history} = play([['malloc', 16, 64], ['filling', 72], ['read', 8], ['interrupt', '']]);
    return compare('the cell asked for at each step', steps(history).map((step) => pictureAt(history, step).drawn[0].filling),
                   [-1, 1, -1]);
  }],
  ['beyond 64 blocks and 256 calls, the picture at a step summed up as at the present', () => {
    const events = [];
    for (let i = 0; i < 300; i++)
      events.push(['malloc', 8, 1 << 20 | i * 16]);
    for (let i = 0; i < 300; i++)
      events.push(['free', 1 << 20 | i * 16]);
    const {history} = play(events);
    const calls = (step) => HeapPicture.calls(history.heap, step);
    const drawn = (step) => pictureAt(history, step).drawn.map((part) => part.index);
    return [
      ...compare('the calls at step 100', [calls(99).summarised, calls(99).listed.length], [false, 100]),
      ...compare('the calls at the end', calls(599).listed.map((call) => call.text),
                 ['malloc(8) x 300 = 0x100000 to 0x1012b0', 'free(p) x 300, p = 0x100000 to 0x1012b0']),
      ...compare('the blocks drawn at step 64 and at the end', [drawn(63), drawn(599)],
                 [Array.from({length: 64}, (_, i) => i), [0, 1, 298, 299]]),
    ];
  }],
  ['a count that size_t can\'t hold, and others', () => {
    const counts = [{name: 'r', bytes: 4}, {name: 's', bytes: 8}];
    const standing = (events) => {
      const {history} = play([...events, ['ended', 1]]);
      return HeapPicture.standing(history.heap, history.count - 1, counts).tooBig;
    };
    return [
      ...compare('the rows', standing([['filled', 900, 1073741824], ['filled', 904, 1]]),
                 {name: 'r', count: 1073741824, bytes: 4, total: 4294967296}),
      ...compare('the columns, at the most that fit', standing([['filled', 900, 1], ['filled', 904, 536870911]]), null),
      ...compare('a count not read', standing([['filled', 900, 2000000000], ['filled', 904, 0], ['unread', 904, 3]]),
                 null),
      ...compare('a malloc made', standing([['filled', 900, 2000000000], ['filled', 904, 1], ['malloc', 8, 0]]), null),
    ];
  }],
  ['the line of the innermost frame that the table holds', () => {
    const lines = new CodeLines('int main()\n{\n}\n', {calls: [[10, 5, 0], [20, 7]], functions: ['main']});
    return compare('the lines and functions', [lines.lineOf([99, 20, 10]), lines.lineOf([10]), lines.lineOf([99]),
                                               lines.functionAt(5), lines.functionAt(7), lines.lines.length],
                   [7, 5, 0, 'main', '', 3]);
  }],
  ['a stack with no wasm frame gives no line, and no marks from then on', () => {
    const lines = new CodeLines('', {calls: [], functions: []});
    return compare('the line, and whether lines are marked', [lines.capture(), lines.marks], [0, false]);
  }],
];

const report = new Report();
for (const [name, check] of cases)
  report.case(name, check());
report.end();

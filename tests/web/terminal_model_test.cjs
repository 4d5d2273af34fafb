// The page's terminal model (web/terminal_model.js) under node, on tables of
// cases: what it shows of the program's output and of the lines sent, what
// each read of the program takes from what was sent, what tells a screen
// reader of each wait for a line, and how a run ends.
//
//   node terminal_model_test.cjs TERMINAL_MODEL.js
'use strict';
const {isDeepStrictEqual} = require('node:util');

const TerminalModel = require(process.argv[2]);
const bytes = (text) => new TextEncoder().encode(text);
const text = (array) => new TextDecoder().decode(array);

// A run's terminal with a listener that notes what it is told, and the
// program's side of it: what each read got, in order, as text ('' for the
// end of the input), while a read that waits is noted as waiting.
function terminal() {
  const told = {shown: '', waits: 0, ends: []};
  const model = new TerminalModel({
    show: (shown) => { told.shown += shown; },
    wait: () => { told.waits++; },
    end: (interrupted) => { told.ends.push(interrupted); },
  });
  const reads = [];
  const read = (room) => {
    const at = reads.length;
    reads.push('waiting');
    model.read(room, (given) => { reads[at] = text(given); });
  };
  return {model, told, reads, read};
}

// The steps of a case: ['write', text or bytes], ['send', text],
// ['read', room], ['wait'] (the screen has caught up and tells the wait),
// ['end', code], ['interrupt', typed].
function play(steps) {
  const run = terminal();
  const waits = [];
  for (const [step, value] of steps) {
    if (step === 'write')
      run.model.write(typeof value === 'string' ? bytes(value) : value);
    else if (step === 'send')
      run.model.send(value);
    else if (step === 'read')
      run.read(value);
    else if (step === 'wait')
      waits.push(run.model.tellWait());
    else if (step === 'end')
      run.model.ended(value);
    else if (step === 'interrupt')
      run.model.interrupt(value);
  }
  return {...run, waits};
}

const euro = bytes('\u20ac');  // three bytes, which a write may split
const outputCases = [
  ['tabs stop every 8 columns', [['write', '1\t12345678\tab\t\n\tx']],
   '1       12345678        ab      \n        x'],
  ['the column goes on from one write to the next', [['write', 'abc'], ['write', '\td\te']],
   'abc     d       e'],
  ['a line end in a write starts the columns again', [['write', 'abcdefghij'], ['write', 'k\nl\tm']],
   'abcdefghijk\nl       m'],
  ['the echo of a line goes on from the prompt', [['write', 'Zadej: '], ['send', '1\t2\n'], ['write', '\tx']],
   'Zadej: 1        2\n        x'],
  ['a character split between writes', [['write', euro.subarray(0, 1)], ['write', euro.subarray(1)], ['write', '\t.']],
   '\u20ac       .'],
  ['a character cut off by the end', [['write', 'a'], ['write', euro.subarray(0, 2)], ['end', 0]],
   'a\ufffd'],
  ['nothing written after the end', [['write', 'a\n'], ['end', 0], ['write', 'b\n']],
   'a\n'],
  ['Ctrl+C: what was typed, "^C" and a line end', [['write', 'Zadej: '], ['interrupt', '12'], ['write', 'x']],
   'Zadej: 12^C\n'],
];

// What each read gets: a line, no further than the end of one sending, in
// pieces as long as the room; an empty read (the end of the input) only for
// Ctrl+D on an empty line; and a wait for the next line otherwise.
const readCases = [
  ['a line shorter than the room', [['send', 'abc\n'], ['read', 8], ['read', 8]],
   ['abc\n', 'waiting']],
  ['a line exactly as long as the room leaves nothing behind', [['send', 'abcd'], ['read', 4], ['read', 4]],
   ['abcd', 'waiting']],
  ['a line longer than the room, in pieces', [['send', 'abcdefghij\n'], ['read', 4], ['read', 4], ['read', 4], ['read', 4]],
   ['abcd', 'efgh', 'ij\n', 'waiting']],
  ['two lines sent ahead, one a read', [['send', '1\n'], ['send', '2\n'], ['read', 8], ['read', 8]],
   ['1\n', '2\n']],
  ['a read that waits gets the next line', [['read', 8], ['send', '5\n'], ['read', 8]],
   ['5\n', 'waiting']],
  ['Ctrl+D on a line of text sends it without a line end', [['send', '8'], ['send', ''], ['read', 8], ['read', 8], ['read', 8]],
   ['8', '', 'waiting']],
  ['Ctrl+D on an empty line to a read that waits', [['read', 8], ['send', ''], ['read', 8], ['send', '1\n']],
   ['', '1\n']],
];

const nbsp = '\u00a0';
const long = Array.from({length: 6}, (_, i) => `Zadej prvek na pozici [${i + 1}]: `).join('');
const longName = 'prvek na pozici [4]: Zadej prvek na pozici [5]: Zadej prvek na pozici [6]:';  // of its last 80 columns
// What tells each wait: the line's name, the live region's text, and whether
// it is the first wait. The same prompt again gets a non-breaking space, so
// that the live region's text changes and is announced.
const waitCases = [
  ['a prompt', [['write', 'Zadej pocet prvku\n'], ['read', 8], ['wait']],
   [{name: 'Zadej pocet prvku', announcement: 'Zadej pocet prvku', first: true}]],
  ['told once a wait', [['write', 'Zadej: '], ['read', 8], ['wait'], ['wait']],
   [{name: 'Zadej:', announcement: 'Zadej:', first: true}, null]],
  ['no wait, nothing told', [['write', 'Zadej: '], ['wait']], [null]],
  ['the same prompt again and again', [
    ['write', 'Zadej:\n'], ['read', 8], ['wait'], ['send', '0 0\n'],
    ['write', 'Zadej:\n'], ['read', 8], ['wait'], ['send', '0 0\n'],
    ['write', 'Zadej:\n'], ['read', 8], ['wait']],
   [{name: 'Zadej:', announcement: 'Zadej:', first: true},
    {name: 'Zadej:', announcement: 'Zadej:' + nbsp, first: false},
    {name: 'Zadej:', announcement: 'Zadej:', first: false}]],
  ['the last line that holds more than blanks', [['write', '  Zadej:  \n \t\n\n'], ['read', 8], ['wait']],
   [{name: 'Zadej:', announcement: 'Zadej:', first: true}]],
  ['the echo is the last line', [['write', 'Zadej: '], ['read', 8], ['wait'], ['send', '7\n'], ['read', 8], ['wait']],
   [{name: 'Zadej:', announcement: 'Zadej:', first: true},
    {name: 'Zadej: 7', announcement: 'Zadej: 7', first: false}]],
  ['of a long line, its end from a blank on', [['write', long], ['read', 8], ['wait']],
   [{name: longName, announcement: longName, first: true}]],
  ['nothing told after the end', [['write', 'Zadej: '], ['read', 8], ['interrupt', ''], ['wait']], [null]],
];

const endCases = [
  ['a status', [['end', 0]], {czech: 'Program skoncil se stavem 0.', english: 'The program ended with status 0.'}, [false]],
  ['the first end alone', [['end', 1], ['end', 0], ['interrupt', '']],
   {czech: 'Program skoncil se stavem 1.', english: 'The program ended with status 1.'}, [false]],
  ['Ctrl+C', [['read', 8], ['interrupt', '4']],
   {czech: 'Program skoncil se stavem 130.', english: 'The program ended with status 130.'}, [true]],
];

const checks = [
  ...outputCases.map(([name, steps, shown]) => [`output: ${name}`, () => {
    const {told} = play(steps);
    return told.shown === shown ? [] : [`shown ${JSON.stringify(told.shown)}, not ${JSON.stringify(shown)}`];
  }]),
  ...readCases.map(([name, steps, expected]) => [`reads: ${name}`, () => {
    const {reads, told} = play(steps);
    const problems = isDeepStrictEqual(reads, expected) ? [] : [`the reads got ${JSON.stringify(reads)}, not ${JSON.stringify(expected)}`];
    const waits = expected.filter((got) => got === 'waiting').length;
    if (told.waits < waits)
      problems.push(`${told.waits} waits told, for ${waits} reads that wait`);
    return problems;
  }]),
  ...waitCases.map(([name, steps, expected]) => [`waits: ${name}`, () => {
    const {waits} = play(steps);
    const problems = isDeepStrictEqual(waits, expected) ? [] : [`told ${JSON.stringify(waits)}, not ${JSON.stringify(expected)}`];
    const announced = waits.filter((wait) => wait !== null).map((wait) => wait.announcement);
    if (announced.some((text, i) => i > 0 && text === announced[i - 1]))
      problems.push(`a live region would not announce the same text again: ${JSON.stringify(announced)}`);
    return problems;
  }]),
  ...endCases.map(([name, steps, end, ends]) => [`ends: ${name}`, () => {
    const {model, told} = play(steps);
    const problems = [];
    const first = model.tellEnd();
    if (!isDeepStrictEqual([first, model.tellEnd()], [end, null]))
      problems.push(`the end told is ${JSON.stringify(first)}, not once ${JSON.stringify(end)}`);
    if (!isDeepStrictEqual(told.ends, ends))
      problems.push(`the listener heard the ends ${JSON.stringify(told.ends)}, not ${JSON.stringify(ends)}`);
    return problems;
  }]),
];

let failures = 0;
for (const [name, check] of checks) {
  const problems = check();
  if (problems.length === 0) {
    console.log(`ok    ${name}`);
  } else {
    ++failures;
    console.log(`FAIL  ${name}\n    ${problems.join('\n    ')}`);
  }
}
console.log(`${checks.length - failures} of ${checks.length} cases as expected`);
process.exit(failures === 0 ? 0 : 1);

// The page's parts that need no page, under node, on tables of cases: the
// terminal's model (web/terminal_model.js): what it shows of the program's
// output and of the lines sent, what each read of the program takes from
// what was sent, what tells a screen reader of each wait for a line, how a
// run ends and what of its last lines is told, and the transcript that the
// page copies; the screen's rows (web/terminal_rows.js): how lines wrap at
// 80 columns and fall into chunks and segments; and the page's counts in
// Czech and English (web/step_text.js).
//
//   node terminal_model_test.cjs WEB_FOLDER
'use strict';
const {isDeepStrictEqual} = require('node:util');
const Report = require('./report.cjs');
const {resolve} = require('node:path');

const TerminalModel = require(resolve(process.argv[2], 'terminal_model.js'));
const TerminalRows = require(resolve(process.argv[2], 'terminal_rows.js'));
const StepText = require(resolve(process.argv[2], 'step_text.js'));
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

// How each run ends, told once, with the screen's last lines that hold
// more than blanks: three at most, within 200 characters.
const ended = (code, lines) => ({czech: `Program skončil se stavem ${code}.`,
                                 english: `The program ended with status ${code}.`, lines});
const table = '         1       2.5       3.1\t\n        -7        12   1.2e+02\t\n';
const prompts = Array.from({length: 6}, (_, i) => `Zadej prvek na pozici [${i + 1}]: `).join('');
const endCases = [
  ['a status', [['end', 0]], ended(0, ''), [false]],
  ['the first end alone', [['end', 1], ['end', 0], ['interrupt', '']], ended(1, ''), [false]],
  ['Ctrl+C', [['read', 8], ['interrupt', '4']], ended(130, '4^C'), [true]],
  ['the last three lines, their blanks as one', [['write', 'Zadej:\n2 2\n\n  \n' + table], ['end', 0]],
   ended(0, '2 2\n1 2.5 3.1\n-7 12 1.2e+02'), [false]],
  ['a last line without a line end', [['write', 'Zadej pocet prvku\n'], ['send', '0\n'], ['write', 'Chyba - konec'], ['end', 1]],
   ended(1, 'Zadej pocet prvku\n0\nChyba - konec'), [false]],
  ['lines from writes before', [['write', 'a\nb'], ['write', 'c\n'], ['write', 'd'], ['write', '\n\n'], ['end', 0]],
   ended(0, 'a\nbc\nd'), [false]],
  ['as many lines as fit in 200 characters', [['write', `${'a'.repeat(40)}\n${prompts}\n4 5 6\n`], ['end', 0]],
   ended(0, prompts.trim() + '\n4 5 6'), [false]],
  ['of a long last line its end', [['write', 'x\n' + prompts.repeat(2)], ['end', 0]],
   ended(0, prompts.repeat(2).trim().slice(-200).replace(/^\S* /, '')), [false]],
];

// The transcript: the program's output as written, tabs and all, and the
// lines as sent, Ctrl+C's "^C" included.
const transcriptCases = [
  ['output, echo and tabs', [['write', 'Zadej: '], ['send', '1\t2\n'], ['write', '\t3\t\n']], 'Zadej: 1\t2\n\t3\t\n'],
  ['a line sent without its line end, and the end of the input',
   [['write', 'a: '], ['send', '8'], ['send', ''], ['write', '\n']], 'a: 8\n'],
  ['a character split between writes, and Ctrl+C',
   [['write', euro.subarray(0, 2)], ['write', euro.subarray(2)], ['interrupt', '7']], '\u20ac7^C\n'],
  ['nothing after the end', [['write', 'a'], ['end', 0], ['write', 'b'], ['send', 'c\n']], 'a'],
];

// Where a text falls into the screen's rows: the rows of each ended line,
// each piece's length and kind ('chunk', 'segment', or either closing), and
// the column of the end in its row. 80 columns are one row, and a long
// line's segments each hold whole rows.
const {columns, linesPerChunk, segmentLength} = TerminalRows;
const rowsCases = [
  ['lines of 0, 64, 80, 81 and 161 columns', ['\n', 'x'.repeat(64) + '\n', 'x'.repeat(80) + '\n', 'x'.repeat(81) + '\n', 'x'.repeat(161)],
   {rows: [1, 1, 1, 2], column: 1}],
  ['a row filled exactly', ['x'.repeat(2 * columns)], {rows: [], column: columns}],
  ['a line written in parts', ['x'.repeat(50), 'x'.repeat(50), '\n'], {rows: [2], column: 0}],
  ['a chunk closed at its last line', ['y\n'.repeat(linesPerChunk) + 'z'],
   {rows: Array(linesPerChunk).fill(1), column: 1, pieces: [[2 * linesPerChunk, 'closes chunk', linesPerChunk], [1, 'chunk']]}],
  ['a chunk closed at its last row, before its last line', ['x'.repeat(100) + '\n' + 'y\n'.repeat(linesPerChunk - 2) + 'z\n'],
   {rows: [2, ...Array(linesPerChunk - 1).fill(1)], column: 0,
    pieces: [[2 * linesPerChunk + 97, 'closes chunk', linesPerChunk], [2, 'chunk']]}],
  ['long lines: a chunk of as many rows, of its text outside segments', [('x'.repeat(2 * segmentLength) + '\n').repeat(21)],
   {rows: Array(21).fill(2 * segmentLength / columns), column: 0,
    pieces: [[segmentLength, 'chunk'], [segmentLength, 'closes segment'],
             ...Array(19).fill([[segmentLength + 1, 'chunk'], [segmentLength, 'closes segment']]).flat(),
             [1, 'closes chunk', 20 * 2 * segmentLength / columns],
             [segmentLength, 'chunk'], [segmentLength, 'closes segment'], [1, 'chunk']]}],
  ['a long line: its first segment plain, then whole segments', ['ab\n' + 'x'.repeat(segmentLength - 10), 'x'.repeat(segmentLength + 30), '\n'],
   {rows: [1, 2 * segmentLength / columns + 1], column: 0,
    pieces: [[segmentLength - 7, 'chunk'], [10, 'chunk'], [segmentLength, 'closes segment'],
             [20, 'segment'], [1, 'chunk']]}],
];

// The page's counts, grouped by three digits: a non-breaking space in
// Czech, a comma in English.
const groupingCases = [
  [0, '0', '0'], [999, '999', '999'], [1000, `1${nbsp}000`, '1,000'], [53617, `53${nbsp}617`, '53,617'],
  [400000, `400${nbsp}000`, '400,000'], [4294967292, `4${nbsp}294${nbsp}967${nbsp}292`, '4,294,967,292'],
];

// The rows of the lines ended in the texts, the pieces, and the column.
function placeRows(texts) {
  const rows = new TerminalRows();
  const pieces = texts.flatMap((text) => rows.place(text));
  const lineRows = texts.join('').split('\n').slice(0, -1).map((line) => TerminalRows.rowsOf(line.length));
  return {rows: lineRows, column: rows.column(),
          pieces: pieces.map((p) => [p.text.length, (p.closes ? 'closes ' : '') + (p.closes || (p.segment ? 'segment' : 'chunk')),
                                     ...(p.closes === 'chunk' ? [p.rows] : [])])};
}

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
  ...transcriptCases.map(([name, steps, expected]) => [`transcript: ${name}`, () => {
    const {model} = play(steps);
    return model.transcript() === expected ? [] : [`the transcript is ${JSON.stringify(model.transcript())}, not ${JSON.stringify(expected)}`];
  }]),
  ...rowsCases.map(([name, texts, expected]) => [`rows: ${name}`, () => {
    const placed = placeRows(texts);
    const problems = [];
    if (!isDeepStrictEqual(placed.rows, expected.rows) || placed.column !== expected.column)
      problems.push(`rows ${JSON.stringify(placed.rows)} and column ${placed.column}, not ${JSON.stringify(expected.rows)} and ${expected.column}`);
    if (expected.pieces && !isDeepStrictEqual(placed.pieces, expected.pieces))
      problems.push(`pieces ${JSON.stringify(placed.pieces)}, not ${JSON.stringify(expected.pieces)}`);
    if (placed.pieces.reduce((sum, [length]) => sum + length, 0) !== texts.join('').length)
      problems.push('the pieces are not the whole text');
    return problems;
  }]),
  ...groupingCases.map(([count, czech, english]) => [`grouped: ${count}`, () => {
    const got = [StepText.grouped(count, 'cs'), StepText.grouped(count, 'en')];
    return isDeepStrictEqual(got, [czech, english]) ? [] : [`grouped as ${JSON.stringify(got)}`];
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

const report = new Report();
for (const [name, check] of checks)
  report.case(name, check());
report.end();

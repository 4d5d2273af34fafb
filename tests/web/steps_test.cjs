// The steps of the programs' runs as the page keeps them, under node, on the
// page's own modules (page_module.cjs): the line of main.cpp marked at the
// program's waits and at each malloc and free, against the lines that this
// test finds by searching main.cpp's text, so that it follows the file; the
// same lines from the replay, at the steps whose lines were not taken as
// they happened, while the run waits; the calls' lines; and what the view
// of the heap draws at a step (web/heap_picture.js) and says of it
// (web/step_text.js): the blocks and cells just before the first free, the
// freed blocks and the gaps between blocks at the end, C's names, the
// cells' addresses against arraydemo's own listing, a text that can't be
// read, and a count whose block size_t can't hold.
//
//   node steps_test.cjs SITE WEB
//
// SITE is the web build's site, WEB the page's scripts (web/).
'use strict';
const {isDeepStrictEqual} = require('node:util');
const Report = require('./report.cjs');
const {join} = require('node:path');

const [site, web] = process.argv.slice(2);
const {pageModule} = require('./page_module.cjs');
const HeapPicture = require(join(web, 'heap_picture.js'));
const StepText = require(join(web, 'step_text.js'));
const programs = {matrixdemo: pageModule(site, web, 'matrixdemo'), arraydemo: pageModule(site, web, 'arraydemo')};

// The number of the line of main.cpp that holds the text: the first such
// line after the first that holds `after`, where that is given.
function lineOf(program, text, after = null) {
  const lines = programs[program].source.split('\n');
  const from = after === null ? 0 : lines.findIndex((line) => line.includes(after));
  const at = lines.findIndex((line, i) => i >= from && line.includes(text));
  if (from === -1 || at === -1)
    throw new Error(`${program}/main.cpp has no line with ${JSON.stringify(text)} after ${JSON.stringify(after)}`);
  return at + 1;
}

const matrix = {
  readRows: lineOf('matrixdemo', 'streams::read(r)'),
  readElement: lineOf('matrixdemo', 'streams::read(p_2p[i][j])'),
  mallocTable: lineOf('matrixdemo', 'std::malloc(rows * sizeof(double*))'),
  mallocRow: lineOf('matrixdemo', 'std::malloc(columns * sizeof(double))'),
  freeRow: lineOf('matrixdemo', 'std::free(p_2p[i])', 'void uvolneni'),
  freeTable: lineOf('matrixdemo', 'std::free(p_2p)', 'void uvolneni'),
  finish: lineOf('matrixdemo', 'return streams::finish(EXIT_SUCCESS)'),
};
const array = {
  readCount: lineOf('arraydemo', 'streams::read(n)'),
  readElement: lineOf('arraydemo', 'streams::read(p_p[i])'),
  malloc: lineOf('arraydemo', 'std::malloc('),
  finish: lineOf('arraydemo', 'return streams::finish(EXIT_SUCCESS)'),
};

const steps = (history) => Array.from({length: history.count}, (_, step) => step);
const ofKind = (history, kind) => steps(history).filter((step) => history.kindAt(step) === kind);
const waits = (history) => ofKind(history, 'read').filter((step) => history.detailAt(step) === 1);
// Of long lists, the first difference.
function compare(what, seen, expected) {
  if (isDeepStrictEqual(seen, expected))
    return [];
  if (Array.isArray(seen) && Array.isArray(expected) && seen.length === expected.length && seen.length > 20) {
    const at = seen.findIndex((item, i) => !isDeepStrictEqual(item, expected[i]));
    return [`${what}, ${at + 1} of ${seen.length}: ${JSON.stringify(seen[at])}, not ${JSON.stringify(expected[at])}`];
  }
  return [`${what}: ${JSON.stringify(seen)}, not ${JSON.stringify(expected)}`];
}
const picture = (program, history, step) => HeapPicture.of(history.heap, step, {
  handle: programs[program].handle, textFrom: (consumed) => history.textFrom(consumed)});
const announce = (program, history, step) => StepText.announcement({history, ...programs[program]}, step);

// The blocks of a picture, rows beside their slots included: each
// {name, address, freed, gap, cells: [[name, state, value, left]]}.
function blocksOf(drawn) {
  const all = [];
  const add = (part) => {
    const cells = part.lines ? part.lines.drawn.flatMap((line) => line.cells.map(
      (cell) => [cell.name, cell.state, cell.value, cell.left])) : [];
    all.push({name: part.name, address: part.block.address, freed: part.freed, gap: part.gap, cells});
    for (const slot of part.slots ? part.slots.drawn : []) {
      if (slot.row !== null)
        add(slot.row);
    }
  };
  drawn.drawn.forEach(add);
  return all;
}

const matrixSession = ['2 3\n', '1\n', '2.5\n', '3.14159\n', '-7\n', '12.34\n', '123\n'];
const values = [1, 2.5, 3.14159, -7, 12.34, 123];
const number = 1;
const unreadable = 2;

const cases = [
  ['matrixdemo', 'the lines of a 2 x 3 matrix typed line by line', matrixSession, ({history}) => {
    const frees = ofKind(history, 'free');
    const writes = ofKind(history, 'write');
    return [
      ...compare('the lines of the waits', waits(history).map((step) => history.lineAt(step)),
                 [matrix.readRows, ...Array(6).fill(matrix.readElement)]),
      ...compare('the lines of the mallocs', ofKind(history, 'malloc').map((step) => history.lineAt(step)),
                 [matrix.mallocTable, matrix.mallocRow, matrix.mallocRow]),
      ...compare('the lines of the frees', frees.map((step) => history.lineAt(step)),
                 [matrix.freeRow, matrix.freeRow, matrix.freeTable]),
      ...compare('the line of the table written', history.lineAt(writes[writes.length - 1]), matrix.finish),
    ];
  }],
  ['matrixdemo', 'the calls\' lines and functions', matrixSession, ({history, lines}) => {
    const listed = HeapPicture.calls(history.heap, history.count - 1).listed;
    return compare('the calls', listed.map(({text, step}) => [text.slice(0, 4), history.lineAt(step),
                                                             lines.functionAt(history.lineAt(step))]),
                   [['mall', matrix.mallocTable, 'vyroba_2D_pole'], ['mall', matrix.mallocRow, 'vyroba_2D_pole'],
                    ['mall', matrix.mallocRow, 'vyroba_2D_pole'], ['free', matrix.freeRow, 'uvolneni'],
                    ['free', matrix.freeRow, 'uvolneni'], ['free', matrix.freeTable, 'uvolneni']]);
  }],
  ['matrixdemo', 'just before the first free: three blocks and six cells', matrixSession, ({history}) => {
    const before = ofKind(history, 'free')[0] - 1;
    const blocks = blocksOf(picture('matrixdemo', history, before));
    const names = ['p_M[0][0]', 'p_M[0][1]', 'p_M[0][2]', 'p_M[1][0]', 'p_M[1][1]', 'p_M[1][2]'];
    return compare('the blocks', blocks.map(({name, freed, cells}) => [name, freed, cells]),
                   [['p_M', -1, []],
                    ['p_M[0]', -1, [0, 1, 2].map((j) => [names[j], number, values[j], null])],
                    ['p_M[1]', -1, [3, 4, 5].map((j) => [names[j], number, values[j], null])]]);
  }],
  ['matrixdemo', 'at the end: the freed blocks kept, and the gaps between them', matrixSession, ({history}) => {
    const frees = ofKind(history, 'free');
    const [table, first, second] = blocksOf(picture('matrixdemo', history, history.count - 1));
    const problems = compare('the steps that freed the blocks', [first.freed, second.freed, table.freed],
                             frees);
    const rowBytes = 3 * 8;
    if (!(first.gap >= 0 && second.gap >= 0 && second.address === first.address + rowBytes + second.gap
          && first.address === table.address + 2 * 4 + first.gap))
      problems.push(`the gaps ${first.gap} and ${second.gap} are not those between ${JSON.stringify([table, first, second])}`);
    return problems;
  }],
  ['matrixdemo', 'the announcement of a row\'s malloc', matrixSession, ({history}) => {
    const step = ofKind(history, 'malloc')[1];
    const [czech, english] = announce('matrixdemo', history, step);
    const pattern = (words, of, line) => new RegExp(
      `^${words} ${step + 1} ${of} ${history.count}: malloc\\(24\\) = 0x[0-9a-f]+, ${line} ${matrix.mallocRow}$`);
    return pattern('Krok', 'z', 'řádek').test(czech) && pattern('Step', 'of', 'line').test(english)
      ? [] : [`the announcement is ${JSON.stringify([czech, english])}`];
  }],
  ['matrixdemo', 'the screen at the wait for the first element', matrixSession, ({history, shown}) => {
    const step = waits(history)[1];
    const screen = shown().slice(0, history.transcriptAt(step));
    return screen.endsWith('2 3\nZadej prvek na pozici [1][1]: ') ? [] : [`the screen there ends ${JSON.stringify(screen.slice(-40))}`];
  }],
  ['arraydemo', 'the lines, names and addresses of an array', ['3\n', '1 -5 7\n'], ({history, shown}) => {
    const listing = [...shown().matchAll(/^Adresa prvku\[\d+\]: (0x[0-9a-f]+)$/gm)].map((found) => found[1]);
    const [block] = blocksOf(picture('arraydemo', history, history.count - 1));
    const cells = picture('arraydemo', history, history.count - 1).drawn[0].lines.drawn[0].cells;
    const writes = ofKind(history, 'write');
    return [
      ...compare('the lines of the waits', waits(history).map((step) => history.lineAt(step)),
                 [array.readCount, array.readElement]),
      ...compare('the line of the malloc', ofKind(history, 'malloc').map((step) => history.lineAt(step)), [array.malloc]),
      ...compare('the line of the listings written', history.lineAt(writes[writes.length - 1]), array.finish),
      ...compare('the cells', block.cells, [['p_p[0]', number, 1, null], ['p_p[1]', number, -5, null],
                                            ['p_p[2]', number, 7, null]]),
      ...compare('the cells\' addresses', cells.map((cell) => HeapPicture.pointer(cell.address)), listing),
    ];
  }],
  ['matrixdemo', '"1,5": a cell that can\'t be read, and the text left', ['1 2\n', '1,5\n'], ({history}) => {
    const [, row] = blocksOf(picture('matrixdemo', history, history.count - 1));
    const unread = ofKind(history, 'unread');
    return [
      ...compare('the cells', row.cells, [['p_M[0][0]', number, 1, null], ['p_M[0][1]', unreadable, 0, ',5']]),
      ...compare('the announcement', announce('matrixdemo', history, unread[0]),
                 [`Krok ${unread[0] + 1} z ${history.count}: p_M[0][1]: „,5“ není číslo, uložena 0, řádek ${matrix.readElement}`,
                  `Step ${unread[0] + 1} of ${history.count}: p_M[0][1]: ",5" is no number, 0 stored, line ${matrix.readElement}`]),
    ];
  }],
  ['arraydemo', '"1,5" in an array', ['2\n', '1,5\n'], ({history}) => {
    const [block] = blocksOf(picture('arraydemo', history, history.count - 1));
    return compare('the cells', block.cells, [['p_p[0]', number, 1, null], ['p_p[1]', unreadable, 0, ',5']]);
  }],
];

// A count whose block size_t can't hold: no malloc, and why; where a malloc
// was made, no such reason.
const tooBigCases = [
  ['arraydemo', '2000000000\n', {name: 'n', count: 2000000000, bytes: 4, total: 8000000000}],
  ['matrixdemo', '2000000000 1\n', {name: 'r', count: 2000000000, bytes: 4, total: 8000000000}],
  ['matrixdemo', '1 600000000\n', {name: 's', count: 600000000, bytes: 8, total: 4800000000}],
  ['arraydemo', '1073741823\n', null],
  ['arraydemo', '0\n', null],
];
for (const [program, input, tooBig] of tooBigCases) {
  cases.push([program, `a count of ${JSON.stringify(input)}`, [input], ({history}) => {
    const standing = HeapPicture.standing(history.heap, history.count - 1, programs[program].counts);
    const problems = compare('the count that size_t can\'t hold', standing.tooBig, tooBig);
    const [czech, english] = StepText.standing(standing, history.heap.calls.length);
    if (tooBig !== null && !(czech.includes(StepText.grouped(tooBig.total, 'cs') + '\u00a0B je víc, než pojme size_t')
                             && english.includes(StepText.grouped(tooBig.total, 'en') + '\u00a0B is more than size_t holds')))
      problems.push(`the view says ${JSON.stringify([czech, english])}`);
    return problems;
  }]);
}

// The replay, while the run waits: 1000 elements pasted on one line but for
// the last, so that most of the steps' lines were not taken as they
// happened; then the run goes on to its end.
async function checkReplay() {
  const n = 1000;
  const session = programs.arraydemo.start([`${n}\n`, Array.from({length: n - 1}, (_, i) => i).join(' ') + '\n']);
  const problems = [];
  if (await session.rested() !== 'waiting')
    return ['the run did not wait for the last element'];
  const {history, replay} = session;
  const filled = ofKind(history, 'filled');
  const notTaken = steps(history).filter((step) => history.lineAt(step) === undefined);
  if (notTaken.length < n / 2)
    problems.push(`only ${notTaken.length} steps were left to the replay`);
  const lines = [];
  for (const step of filled)
    lines.push(await replay.lineAt(step));
  problems.push(...compare('the lines of the elements read', lines, [array.readCount, ...Array(n - 1).fill(array.readElement)]));
  problems.push(...compare('the line of the wait', history.lineAt(history.count - 1), array.readElement));
  session.send(`${n}\n`);
  if (await session.rested() !== 'ended' || history.status.status !== 0
      || !session.shown().includes(`\nPrvek[${n}]: ${n}\nPrvky pomoci pointerove aritmetiky\n`))
    problems.push('the run did not go on to its end');
  return problems;
}

(async () => {
  const report = new Report();
  for (const [program, name, sendings, check] of cases) {
    const session = await programs[program].run(sendings);
    report.case(`${program}: ${name}`, check(session));
  }
  report.case('arraydemo: the replay of the lines not taken, while the run waits', await checkReplay());
  report.end();
})();

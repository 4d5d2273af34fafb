// "Predict first" under node, on the programs' own page modules (the site's
// PROGRAM.js and PROGRAM.wasm), run as the page runs them, with the page's
// questions (web/predictions.js, prediction_moments.js, prediction_text.js)
// between the module and the history of the run (web/run_history.js), and a learner who types
// each line at its prompt, or pastes several at once, and answers or skips
// each question as it opens: the questions asked and the answers expected,
// against the program's own output; the screen held at each question and
// given on in order; the verdicts, reasons and the count; the program's
// output and every step the same as with the switch off; a paste that
// answers everything ahead; and what the learner may type as an answer, and
// the switch as localStorage keeps it.
//
//   node predictions_test.cjs SITE WEB
//
// SITE is the web build's site, WEB the page's scripts (web/).
'use strict';
const {readFileSync} = require('node:fs');
const {isDeepStrictEqual} = require('node:util');
const Report = require('./report.cjs');
const {join} = require('node:path');
const vm = require('node:vm');

const [site, web] = process.argv.slice(2);
const Predictions = require(join(web, 'predictions.js'));
const PredictionText = require(join(web, 'prediction_text.js'));
const RunHistory = require(join(web, 'run_history.js'));
const CodeLines = require(join(web, 'code_lines.js'));
const HeapPicture = require(join(web, 'heap_picture.js'));
const PredictionView = require(join(web, 'prediction_view.js'));

const programs = {
  matrixdemo: {name: 'matrixdemo', handle: 'p_M', elementSize: 8},
  arraydemo: {name: 'arraydemo', handle: 'p_p', elementSize: 4},
};
for (const program of Object.values(programs)) {
  const script = join(site, program.name + '.js');
  program.createModule = vm.runInThisContext(`${readFileSync(script, 'utf8')}\n;${program.name}`, {filename: script});
  program.compiled = new WebAssembly.Module(readFileSync(join(site, program.name + '.wasm')));
  program.lines = () => new CodeLines(readFileSync(join(site, program.name + '.main.cpp'), 'utf8'),
                                      JSON.parse(readFileSync(join(site, program.name + '.lines.json'), 'utf8')));
}

// A run of a program as the page makes it, with the switch on or off. typed:
// what the learner types, each a line sent once the page has told them that
// the program waits (and no question is open), or a paste, an array of
// lines sent at once. answers: what the learner does with each question as
// it opens: a text typed into the form, a function of the question and the
// run that gives one, null to skip it, 'interrupt' for Ctrl+C, or 'off' to
// turn the switch off. Resolves once the page has told the end, or the
// program waits with nothing left to type: {questions, verdicts, shown,
// history, predictions}, each question asked with the screen and the steps
// shown as it opened.
function run(name, typed, answers = [], on = true) {
  const program = programs[name];
  const left = typed.slice();
  const toDo = answers.slice();
  const questions = [];
  const verdicts = [];
  let shown = '';
  let ended = false;
  let predictions = null;
  let module = null;
  return new Promise((resolve) => {
    let asked = false;
    const later = () => {
      if (!asked) {
        asked = true;
        setImmediate(act);
      }
    };
    function act() {
      asked = false;
      const open = predictions.question;
      if (open !== null) {
        const todo = toDo.shift();
        if (todo === 'interrupt') {
          predictions.interrupt('');
        } else if (todo === 'off') {
          predictions.switched(false);
        } else {
          verdicts.push(todo === null || todo === undefined ? predictions.skip()
                        : predictions.answer(typeof todo === 'function' ? todo(open, predictions.history) : todo));
        }
        later();
      } else if (ended && predictions.tellEnd() !== null) {
        resolve({questions, verdicts, shown, history: predictions.history, predictions});
      } else if (predictions.tellWait() !== null) {
        if (left.length === 0)
          resolve({questions, verdicts, shown, history: predictions.history, predictions, waiting: true});
        else
          [].concat(left.shift()).forEach((line) => predictions.send(line));
      }
    }
    predictions = new Predictions(program, {
      show: (text) => { shown += text; },
      wait: later,
      end: () => {
        ended = true;
        later();
      },
      ask: (question) => {
        questions.push({question, shown, steps: predictions.shownCount(), made: predictions.history.count});
        later();
      },
    }, on, (listener) => new RunHistory(listener, program.elementSize, () => module.HEAPU32, program.lines()));
    module = {
      terminal: predictions,
      heapView: predictions,
      print: () => {},
      printErr: () => {},
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(program.compiled, imports).then((instance) => receive(instance, program.compiled));
        return {};
      },
    };
    program.createModule(module);
  });
}

const compare = (what, seen, expected) => (isDeepStrictEqual(seen, expected)
  ? [] : [`${what}: ${JSON.stringify(seen)}, not ${JSON.stringify(expected)}`]);
const ids = (session) => session.questions.map(({question}) => question.id);
const expected = (session) => session.questions.map(({question}) => question.expected);
const words = (session) => session.verdicts.map((verdict) => verdict && verdict.words);
// The program's listing under its heading, the last on the screen: one
// typed may be echoed before it.
const listed = (session, heading) => {
  const lines = session.shown.split(heading).pop().split('\n').slice(1);
  return lines.filter((line) => line.startsWith('Adresa prvku[')).map((line) => line.split(': ')[1]);
};
const hexListing = (session) => listed(session, 'Adresy prvku pole v sestnactkove soust.');
const decimalListing = (session) => listed(session, 'Adresy prvku pole v desitkove soust.');
const steps = (history) => Array.from({length: history.count}, (_, step) =>
  [history.kindAt(step), history.detailAt(step), history.lineAt(step)]);
const nbsp = '\u00a0';

const matrixTyped = ['2 3\n', '1\n', '2.5\n', '3.14159\n', '-7\n', '12.34\n', '123\n'];
const arrayTyped = ['3\n', '1\n', '-5\n', '7\n'];
const hexHeading = 'Adresy prvku pole v sestnactkove soust.\n';
// The address of element 3 as the learner works it out from the block's
// start, in decimal.
const third = (question, history) => String(history.heap.blocks[0].address + 2 * 4);

// Each case: [name, program, typed, answers, check(session)], and false where the switch is off.
const cases = [
  ['a 2 x 3 matrix typed at its prompts, each answer right', 'matrixdemo', matrixTyped, ['8', '24 B', 'řádek'],
   (session) => [
     ...compare('the questions', ids(session), ['table', 'row', 'firstFree']),
     ...compare('the answers expected', expected(session), [8, 24, 'row']),
     ...compare('the verdicts', words(session), [['Správně.', 'Right.'], ['Správně.', 'Right.'], ['Správně.', 'Right.']]),
     ...compare('the count', session.predictions.score(), ['Předpovědi: 3 z 3 správně.', 'Predictions: 3 of 3 right.']),
     ...compare('the screen at each question', session.questions.map(({shown}) => shown.split('\n').slice(-3)),
                [['Zadej:', '2 3', ''], ['Zadej:', '2 3', ''], ['Zadej prvek na pozici [2][2]: 12.34', 'Zadej prvek na pozici [2][3]: 123', '']]),
     ...compare('the steps shown at each question: to the malloc, to the next, to the first free',
                session.questions.map(({steps}) => session.history.kindAt(steps)), ['malloc', 'malloc', 'free']),
     ...compare('the run gone on behind the last', session.questions[2].made > session.questions[2].steps, true),
   ]],
  ['a wrong answer each time, and the reasons', 'matrixdemo', matrixTyped, ['6', '16', 'tabulka'],
   (session) => [
     ...compare('the verdicts', words(session), [
       [`Správně je 8${nbsp}B: 2 řádky × 4${nbsp}B na ukazatel = 8${nbsp}B.`,
        `The answer is 8${nbsp}B: 2 rows × 4${nbsp}B per pointer = 8${nbsp}B.`],
       [`Správně je 24${nbsp}B: 3 sloupce × 8${nbsp}B na double = 24${nbsp}B.`,
        `The answer is 24${nbsp}B: 3 columns × 8${nbsp}B per double = 24${nbsp}B.`],
       ['Správně je řádek: nejdřív řádek p_M[0], tabulka p_M až po řádcích: drží jejich adresy.',
        'The answer is a row: the row p_M[0] first, the table p_M after the rows: it holds their addresses.']]),
     ...compare('the count', session.predictions.score(), ['Předpovědi: 0 z 3 správně.', 'Predictions: 0 of 3 right.']),
   ]],
  ['a question skipped, an answer of no kind, and the count', 'matrixdemo', matrixTyped, [null, 'osm', '24', 'p_M[1]'],
   (session) => [
     ...compare('the verdicts', words(session), [
       [`Přeskočeno. Správně je 8${nbsp}B: 2 řádky × 4${nbsp}B na ukazatel = 8${nbsp}B.`,
        `Skipped. The answer is 8${nbsp}B: 2 rows × 4${nbsp}B per pointer = 8${nbsp}B.`],
       null, ['Správně.', 'Right.'], ['Správně.', 'Right.']]),
     ...compare('the hint', session.questions[1].question.hint,
                ['Napište počet bajtů, například 16.', 'Type a number of bytes, such as 16.']),
     ...compare('the count', session.predictions.score(), ['Předpovědi: 2 z 3 správně.', 'Predictions: 2 of 3 right.']),
   ]],
  ['arraydemo with 3 elements typed at their prompts', 'arraydemo', arrayTyped, [third, 'ne'],
   (session) => {
     const [address, freed] = session.questions;
     return [
       ...compare('the questions', ids(session), ['address', 'freed']),
       ...compare('the address expected, as listed', [HeapPicture.pointer(address.question.expected), String(address.question.expected)],
                  [hexListing(session)[2], decimalListing(session)[2]]),
       ...compare('the words', address.question.words, ['Jakou adresu vypíše program u prvku [3], tedy p_p + 2? Jako %p, nebo desítkově.',
                                                        'What address will the program list for element [3], p_p + 2? As %p writes it, or in decimal.']),
       ...compare('the answer expected at the end', freed.question.expected, 'no'),
       ...compare('the verdicts', words(session), [['Správně.', 'Right.'], ['Správně.', 'Right.']]),
       ...compare('the screen at the address', address.shown.endsWith('Adresy prvku pole v sestnactkove soust.\n'), true),
       ...compare('the screen at the end', freed.shown.endsWith(`Adresa prvku[3]: ${decimalListing(session)[2]}\n`), true),
       ...compare('the steps shown at the end', session.history.kindAt(freed.steps), 'end'),
     ];
   }],
  ['arraydemo\'s reasons', 'arraydemo', arrayTyped, ['0x10', 'ano'], (session) => {
    const start = HeapPicture.pointer(session.history.heap.blocks[0].address);
    const address = session.questions[0].question.expected;
    return compare('the verdicts', words(session), [
      [`Správně je ${HeapPicture.pointer(address)}: začátek bloku ${start} + 2 × 4${nbsp}B na int = ${HeapPicture.pointer(address)}, desítkově ${address}.`,
       `The answer is ${HeapPicture.pointer(address)}: the block's start ${start} + 2 × 4${nbsp}B per int = ${HeapPicture.pointer(address)}, ${address} in decimal.`],
      [`Správně je ne: program free(p_p) nevolá; blok (12${nbsp}B) vezme zpět systém, až proces skončí.`,
       `The answer is no: the program never calls free(p_p); the system takes the block (12${nbsp}B) back when the process ends.`]]);
  }],
  ['"1,5": what the next element holds, and why', 'matrixdemo', ['2 3\n', '1,5\n'], ['8', '24', '1,5', 'r'],
   (session) => [
     ...compare('the questions', ids(session), ['table', 'row', 'unread', 'firstFree']),
     ...compare('the answers expected', expected(session), [8, 24, 0, 'row']),
     ...compare('the question', session.questions[2].question.words, ['Jaké číslo bude v p_M[0][1]?', 'What number will p_M[0][1] hold?']),
     ...compare('the screen then', session.questions[2].shown.split('\n').slice(-2), ['Zadej prvek na pozici [1][1]: 1,5', '']),
     ...compare('the verdict', words(session)[2], [
       'Správně je 0: „,5“ není číslo: čtení číslo nenašlo, uložilo 0 a text nechalo ve vstupu.',
       'The answer is 0: ",5" is no number: the read found none, stored 0 and left the text in the input.']),
   ]],
  ['"1,5" in arraydemo, 0 typed with a decimal comma', 'arraydemo', ['2\n', '1,5\n'], ['0,0', null, null],
   (session) => [
     ...compare('the questions', ids(session), ['unread', 'address', 'freed']),
     ...compare('the first verdict', words(session)[0], ['Správně.', 'Right.']),
     ...compare('the address asked for, of the last of two', session.questions[1].question.words[1].split(',')[0],
                'What address will the program list for element [2]'),
   ]],
  ['a matrix pasted whole: only the first moment\'s questions', 'matrixdemo', [matrixTyped], ['8', '24'],
   (session) => compare('the questions', ids(session), ['table', 'row'])],
  ['a matrix on one line typed at its prompt: every question', 'matrixdemo', ['2 3 1 2 3 4 5 6\n'], ['8', '24', 'row'],
   (session) => compare('the questions', ids(session), ['table', 'row', 'firstFree'])],
  ['a row typed on one line at its first prompt asks again at the frees', 'matrixdemo', ['2 3\n', '1 2 3 4 5 6\n'],
   ['8', '24', 'row'], (session) => compare('the questions', ids(session), ['table', 'row', 'firstFree'])],
  ['arraydemo pasted whole', 'arraydemo', [arrayTyped], [third],
   (session) => compare('the questions', ids(session), ['address'])],
  ['arraydemo\'s elements on one line typed at its prompt', 'arraydemo', ['3\n', '1 -5 7\n'], [third, 'ne'],
   (session) => compare('the questions', ids(session), ['address', 'freed'])],
  ['the listing\'s heading typed as the count: no question', 'arraydemo', [hexHeading], [],
   (session) => compare('the questions', ids(session), [])],
  ['the listing\'s heading typed as an element: asked at the program\'s own heading', 'arraydemo', ['3\n', hexHeading], [null, null, null],
   (session) => [
     ...compare('the questions', ids(session), ['unread', 'address', 'freed']),
     ...compare('the address expected, as listed', HeapPicture.pointer(session.questions[1].question.expected), hexListing(session)[2]),
   ]],
  ['a matrix whose row can\'t be had: the table freed first', 'matrixdemo', ['2 500000000\n'], ['8', '4000000000', 'table'],
   (session) => [
     ...compare('the answers expected', expected(session), [8, 4000000000, 'table']),
     ...compare('the verdicts', words(session)[2], ['Správně.', 'Right.']),
   ]],
  ['Ctrl+C at a question: what was held is shown, and no more is asked', 'matrixdemo', matrixTyped, ['interrupt'],
   (session) => [
     ...compare('the questions', ids(session), ['table']),
     ...compare('the screen', session.shown.split('\n').slice(-3), ['2 3', 'Zadej prvek na pozici [1][1]: ^C', '']),
     ...compare('the count', session.predictions.score(), null),
   ]],
  ['the switch turned off at a question', 'matrixdemo', matrixTyped, ['off'],
   (session) => compare('the questions', ids(session), ['table'])],
  ['with the switch off, none', 'arraydemo', arrayTyped, [],
   (session) => compare('the questions', ids(session), []), false],
];

// The program runs the same with the switch on and off: its output, the
// screen, and every step's kind, detail and line.
async function sameRun(name, typed, answers) {
  const [on, off] = [await run(name, typed, answers), await run(name, typed, [], false)];
  return [
    ...compare('the screen', on.shown, off.shown),
    ...compare('the transcript', on.history.terminal.transcript(), off.history.terminal.transcript()),
    ...compare('the steps', steps(on.history), steps(off.history)),
  ];
}

// 100,000 elements, each typed at its prompt, with "1,5" among them, ask
// no more than a 2 x 3 matrix does.
async function bigRun() {
  const n = 100000;
  const typed = [`${n}\n`, ...Array.from({length: n}, (_, i) => (i === n - 2 ? '1,5\n' : `${i}\n`))];
  const [big, small] = [await run('arraydemo', typed, []), await run('matrixdemo', ['2 3\n', '1,5\n'], [])];
  return [...compare('the questions', ids(big), ['unread', 'address', 'freed']),
          ...compare('no more than a 2 x 3 matrix\'s', ids(big).length <= ids(small).length, true)];
}

// The heading of arraydemo's hexadecimal listing cut between two writes, as
// a full output buffer may cut it: what comes before its end is shown,
// the rest held.
function cutHeading() {
  const shown = [];
  const block = {address: 0x520da8, steps: [5, 6, 7]};
  const history = {count: 9, heap: {blocks: [block], cells: () => 3}, detailAt: (step) => block.address + (step - 5) * 4,
                   write: (text) => predictions.show(text)};
  const predictions = new Predictions(programs.arraydemo, {show: (text) => shown.push(text), ask: () => {}}, true,
                                      () => history);
  ['Prvek[3]: 7\nAdresy prvku pole v sest', 'nactkove soust.\nAdresa prvku[1]: 0x520da8\n'].forEach((text) => predictions.write(text));
  return [...compare('what was shown', shown, ['Prvek[3]: 7\nAdresy prvku pole v sest', 'nactkove soust.\n']),
          ...compare('the address asked for', predictions.question && predictions.question.expected, 0x520db0)];
}

// What the learner may type, as each kind of answer.
const readerCases = [
  ['bytes', ['8', '8 B', '8B', '8 b', '8 bajtů', '8 bytes', '1 000', `1${nbsp}000`, '1,000', '4000000000'],
   [8, 8, 8, 8, 8, 8, 1000, 1000, 1000, 4000000000]],
  ['bytes', ['', 'osm', '8.5', '-8', '1,00', '8 kB'], Array(6).fill(undefined)],
  ['address', ['0x520ca0', '0X520CA0', '5377184', '5 377 184'], [0x520ca0, 0x520ca0, 5377184, 5377184]],
  ['address', ['520ca0', '0x', 'p_p + 2'], Array(3).fill(undefined)],
  ['number', ['0', '-0', '0.0', '0,0', '1,5', '.5', '1e3'], [0, -0, 0, 0, 1.5, 0.5, 1000]],
  ['number', ['', 'nula', '1,5,'], Array(3).fill(undefined)],
  ['block', ['řádek', 'Řádek', 'radek', 'r', 'row', 'a row', 'the row', 'p_M[0]', 'p_m[1]'], Array(9).fill('row')],
  ['block', ['tabulka', 'tabulku', 't', 'table', 'the table', 'p_M'], Array(6).fill('table')],
  ['block', ['blok', 'p_M[]', 'p_p[0]'], Array(3).fill(undefined)],
  ['yesNo', ['ano', 'A', 'yes', 'Y', 'ne', 'N', 'no', 'nevím'], ['yes', 'yes', 'yes', 'yes', 'no', 'no', 'no', undefined]],
];

// localStorage: off unless turned on; the one key, removed when off; a
// browser that keeps no storage throws, and the switch is then off.
function storageCases() {
  const kept = new Map();
  const storage = () => ({getItem: (key) => (kept.has(key) ? kept.get(key) : null),
                          setItem: (key, value) => kept.set(key, String(value)), removeItem: (key) => kept.delete(key)});
  const seen = [PredictionView.remembered(storage)];
  PredictionView.remember(storage, true);
  seen.push(PredictionView.remembered(storage), [...kept.keys()].length);
  PredictionView.remember(storage, false);
  seen.push(PredictionView.remembered(storage), kept.size);
  const none = () => {
    throw new Error('The operation is insecure.');
  };
  PredictionView.remember(none, true);
  seen.push(PredictionView.remembered(none));
  return compare('off, on, one key, off, none kept, no storage', seen, [false, true, 1, false, 0, false]);
}

(async () => {
  const report = new Report();
  for (const [name, program, typed, answers, check, on = true] of cases)
    report.case(`${program}: ${name}`, check(await run(program, typed, answers, on)));
  report.case('matrixdemo: the same run with the switch on and off', await sameRun('matrixdemo', matrixTyped, ['6', null, 'row']));
  report.case('matrixdemo: the same run, "1,5"', await sameRun('matrixdemo', ['2 3\n', '1,5\n'], []));
  report.case('arraydemo: the same run, pasted', await sameRun('arraydemo', [arrayTyped], []));
  report.case('arraydemo: the same run, typed', await sameRun('arraydemo', arrayTyped, ['1', 'yes']));
  report.case('arraydemo: the same run, the listing\'s heading typed as the count', await sameRun('arraydemo', [hexHeading], []));
  report.case('arraydemo: the same run, the listing\'s heading typed as an element', await sameRun('arraydemo', ['3\n', hexHeading], []));
  report.case('arraydemo: 100,000 elements ask no more than a 2 x 3 matrix', await bigRun());
  report.case('arraydemo: the listing\'s heading cut between two writes', cutHeading());
  for (const [kind, texts, values] of readerCases)
    report.case(`answers read as ${kind}: ${texts.join(' | ')}`, compare('read', texts.map((text) => PredictionText.readers[kind](text, 'p_M')), values));
  report.case('the switch in localStorage', storageCases());
  report.end();
})();

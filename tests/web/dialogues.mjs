// Both programs as Emscripten builds them, run under node on a table of
// sessions against their plain scanf/printf renditions built by the same emcc
// (tests/stdio): the two must write the same bytes and end with the same
// status, with nothing on standard error. The addresses that arraydemo lists
// are checked in each output on its own (the "%p" form of Emscripten's
// printf, each 4 past the one before, the hexadecimal listing the decimal
// one, each line at its position) and then masked, since the two programs'
// heaps start at different places. Where the memory can't be had the
// rendition is no yardstick (it writes through the null pointer that malloc
// gave it), and the programs are held to what they write natively.
//
//   node dialogues.mjs FOLDER
//
// Then what the page's view of the heap hears from the programs, through
// the page's own history of a run (web/run_history.js, run by
// heap_calls.cjs): the programs' malloc and free calls alone, in order, and
// each element read; and what the view draws of a big row table
// (web/heap_picture.js).
//
// FOLDER holds matrixdemo.js, arraydemo.js, stdio_matrixdemo.js and
// stdio_arraydemo.js. Every run gets its input from a file and a time limit.
import {spawn} from 'node:child_process';
import {mkdtempSync, openSync, closeSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import Report from './report.cjs';

const folder = process.argv[2];
const timeLimitMs = 20000;
const outputLimit = 1 << 20;

const matrixdemoSessions = [
  ['a matrix', '2 3\n1 2.5 3.14159\n-7 12.34 123\n'],
  ['rejected pairs', '0 3\n-2 4\n3 0\n2 2\n1 2\n3 4\n'],
  ['a pair over two lines', '2\n\n2\n5 6 7 8\n'],
  ['CRLF line ends', '2 2\r\n1.5\r\n-2\r\n3e2\r\n0.004\r\n'],
  ['the end of the input at an element', '2 2\n1\n'],
  ['the end of the input after one element without a line end', '1 3\n7'],
  ['the end of the input before the dimensions', ''],
  ['the end of the input after one dimension', '3'],
  ['the end of the input after a rejected pair', '0 0\n'],
  ['doubles beyond the range of double and below it', '2 4\n1e400 -1e400 1e-400 -1e-400\n4.9e-324 2.2250738585072014e-308 1.7976931348623157e308 2e308\n'],
  ['midpoints of the rounding', '1 6\n0.125 1.25 12.5 -125 99.5 0.995\n'],
  ['the other forms of strtod', '1 5\ninf -Infinity nan 0x1.8p3 -0X.8P-2\n'],
  // Emscripten's strtod, unlike glibc's, gives "-nan" no sign.
  ['a negative NaN', '1 2\n-nan -NaN(1)\n'],
  ['a long number', `1 1\n${'3'.repeat(5000)}.${'1'.repeat(5000)}e-4990\n`],
  ['a text element', '1 3\n1 abc 3\n'],
];

const arraydemoSessions = [
  ['an array', '3\n1 -5 7\n'],
  ['one element a line', '4\n10\n-20\n30\n2147483647\n'],
  ['the ends of int', '2\n-2147483648 2147483647\n'],
  ['CRLF line ends', '2\r\n5\r\n6\r\n'],
  ['the end of the input at an element', '3\n1\n'],
  ['a count of 0', '0\n'],
  ['a negative count', '-4\n'],
  ['no count', ''],
  ['a count that is no number', 'abc\n'],
  ['many elements', `300\n${Array.from({length: 300}, (_, i) => i * 7 - 1000).join(' ')}\n`],
];

// Where the memory for the matrix or the block can't be had within the 4 GiB
// that wasm32 addresses: what each program writes natively, and status 1.
const matrixOpening = 'Zadej pocet radku a sloupcu:\nZadej:\n';
const allocationFailures = [
  ['matrixdemo', 'a row table beyond the address space', '1073741823 1\n', matrixOpening],
  ['matrixdemo', 'a row beyond the address space', '1 1073741823\n', matrixOpening],
  ['matrixdemo', 'rows that run out of memory one by one', '100000 100000\n', matrixOpening],
  ['arraydemo', 'a block beyond the address space', '1073741823\n', 'Zadej pocet prvku\nChyba - konec'],
];

const scratch = mkdtempSync(join(tmpdir(), 'web-dialogues-'));
let inputs = 0;

// Runs a script under node: by default a program's, alone.
function run(script, input, nodeArguments = [join(folder, script)]) {
  const inputFile = join(scratch, `input-${inputs++}`);
  writeFileSync(inputFile, input);
  const stdin = openSync(inputFile, 'r');
  return new Promise((resolve) => {
    const child = spawn(process.execPath, nodeArguments, {stdio: [stdin, 'pipe', 'pipe']});
    closeSync(stdin);
    const out = [];
    const err = [];
    let size = 0;
    let note = '';
    const timer = setTimeout(() => {
      note = `no end within ${timeLimitMs} ms`;
      child.kill('SIGKILL');
    }, timeLimitMs);
    const collect = (into) => (chunk) => {
      size += chunk.length;
      if (size > outputLimit && note === '') {
        note = `more than ${outputLimit} bytes of output`;
        child.kill('SIGKILL');
      }
      into.push(chunk);
    };
    child.stdout.on('data', collect(out));
    child.stderr.on('data', collect(err));
    child.on('close', (status, signal) => {
      clearTimeout(timer);
      resolve({
        output: Buffer.concat(out).toString('latin1'),
        errors: Buffer.concat(err).toString('latin1'),
        status: signal === null ? status : `signal ${signal}`,
        note,
      });
    });
  });
}

// Emscripten's "%p": "0x" and the digits the value needs, in lower case.
const percentP = (address) => (address === 0n ? '0' : '0x' + address.toString(16));

// The address listings of one output, the one reading of them that every
// check here makes: each listing's addresses, as written, and the output
// with each address replaced by "ADDRESS"; or a complaint where the
// listings don't agree: as long as each other, each line at its position,
// the hexadecimal address the "%p" of the decimal one, each 4 past the one
// before.
function readAddressListings(output) {
  const hexadecimal = [];
  const decimal = [];
  let listing = null;
  let misplaced = null;
  const lines = output.split('\n').map((line) => {
    if (line === 'Adresy prvku pole v sestnactkove soust.')
      listing = hexadecimal;
    else if (line === 'Adresy prvku pole v desitkove soust.')
      listing = decimal;
    const found = /^(Adresa prvku\[(\d+)\]: )(.*)$/.exec(line);
    if (found === null || listing === null)
      return line;
    listing.push(found[3]);
    if (Number(found[2]) !== listing.length && misplaced === null)
      misplaced = `address line ${found[2]} is the listing's line ${listing.length}`;
    return found[1] + 'ADDRESS';
  });
  if (misplaced !== null)
    return {complaint: misplaced};
  if (hexadecimal.length !== decimal.length)
    return {complaint: 'the two address listings differ in length'};
  for (let i = 0; i < decimal.length; ++i) {
    if (!/^[0-9]+$/.test(decimal[i]))
      return {complaint: `decimal address ${i + 1} is no number: ${decimal[i]}`};
    const address = BigInt(decimal[i]);
    if (hexadecimal[i] !== percentP(address))
      return {complaint: `hexadecimal address ${i + 1}, ${hexadecimal[i]}, is not "%p" of ${decimal[i]}`};
    if (i > 0 && address !== BigInt(decimal[i - 1]) + 4n)
      return {complaint: `address ${i + 1} is not 4 past the one before`};
  }
  return {hexadecimal, decimal, masked: lines.join('\n')};
}

const show = (text) => JSON.stringify(text.length > 400 ? text.slice(0, 400) + '...' : text);

async function compare(program, name, input) {
  const [mine, plain] = await Promise.all([run(`${program}.js`, input), run(`stdio_${program}.js`, input)]);
  const problems = [];
  for (const [who, result] of [[program, mine], [`stdio_${program}`, plain]]) {
    if (result.note !== '')
      problems.push(`${who}: ${result.note}`);
    if (result.errors !== '')
      problems.push(`${who} wrote to standard error: ${show(result.errors)}`);
  }
  const a = readAddressListings(mine.output);
  const b = readAddressListings(plain.output);
  if (a.complaint)
    problems.push(`${program}: ${a.complaint}`);
  if (b.complaint)
    problems.push(`stdio_${program}: ${b.complaint}`);
  if (a.masked !== undefined && b.masked !== undefined && a.masked !== b.masked)
    problems.push(`the outputs differ:\n  ${program}:       ${show(a.masked)}\n  stdio_${program}: ${show(b.masked)}`);
  if (mine.status !== plain.status)
    problems.push(`status ${mine.status}, the rendition's ${plain.status}`);
  return problems;
}

async function expect(program, name, input, output) {
  const result = await run(`${program}.js`, input);
  const problems = [];
  if (result.note !== '')
    problems.push(result.note);
  if (result.output !== output)
    problems.push(`wrote ${show(result.output)}, not ${show(output)}`);
  if (result.errors !== '')
    problems.push(`wrote to standard error: ${show(result.errors)}`);
  if (result.status !== 1)
    problems.push(`status ${result.status}, not 1`);
  return problems;
}

// What the view of the heap hears. Each check gets the program's output and
// the record that heap_calls.cjs writes, and gives its complaints.
const here = dirname(fileURLToPath(import.meta.url));
const elementSizes = {matrixdemo: 8, arraydemo: 4};
const pointerPattern = '(0x[0-9a-f]+)';
const address = (text) => parseInt(text, 16);

// Whether the lines are the patterns, each a regular expression's source:
// the groups that they caught, or null.
function matchLines(lines, patterns) {
  if (lines.length !== patterns.length)
    return null;
  const caught = [];
  for (let i = 0; i < lines.length; ++i) {
    const found = new RegExp(`^${patterns[i]}$`).exec(lines[i]);
    if (found === null)
      return null;
    caught.push(...found.slice(1));
  }
  return caught;
}

// The reads, each a "filling" of the element and then its "filled" with the
// value, into the elements that the addresses give, in order.
function checkFills(events, addresses, values) {
  const fills = events.filter(([name]) => name === 'filling' || name === 'filled');
  const expected = addresses.flatMap((at, i) => [['filling', at], ['filled', at, values[i]]]);
  const inBlocks = fills.filter(([, at]) => addresses.includes(at));
  return JSON.stringify(inBlocks) === JSON.stringify(expected)
    ? [] : [`the reads into the blocks were ${JSON.stringify(inBlocks)}, not ${JSON.stringify(expected)}`];
}

// What the view draws of a matrix of `rows` rows of one element each, at
// the wait for [33][1]: the row table alone, for its rows are drawn beside
// its slots, and of its slots those at `drawn`, each pointing to the row
// that malloc gave for it.
const rowTable = (rows, drawn) => (output, record) => {
  const caught = matchLines(record.lines.slice(0, rows + 1),
                            [`malloc\\(${4 * rows}\\) = ${pointerPattern}`, ...Array(rows).fill(`malloc\\(8\\) = ${pointerPattern}`)]);
  if (caught === null)
    return [`the calls were ${JSON.stringify(record.lines)}`];
  const [table, ...rowAddresses] = caught.map(address);
  const slots = drawn.map((index) => ({index, held: rowAddresses[index], row: rowAddresses[index]}));
  const expected = {count: 1, drawn: [{index: 0, address: table, slots: {count: rows, drawn: slots}}]};
  const seen = record.pictures[32];
  return JSON.stringify(seen) === JSON.stringify(expected)
    ? [] : [`at [33][1] the view draws ${JSON.stringify(seen)}, not ${JSON.stringify(expected)}`];
};
const matrixOfRows = (rows) => `${rows} 1\n${Array.from({length: rows}, (_, i) => i + 1).join(' ')}\n`;

const heapSessions = [
  ['matrixdemo', 'the calls of a 2 x 3 matrix', '2 3\n1 2.5 3.14159\n-7 12.34 123\n', 0, (output, record) => {
    const caught = matchLines(record.lines, [`malloc\\(8\\) = ${pointerPattern}`, `malloc\\(24\\) = ${pointerPattern}`,
                                             `malloc\\(24\\) = ${pointerPattern}`, `free\\(${pointerPattern}\\)`,
                                             `free\\(${pointerPattern}\\)`, `free\\(${pointerPattern}\\)`]);
    if (caught === null)
      return [`the calls were ${JSON.stringify(record.lines)}`];
    const [table, first, second, freedFirst, freedSecond, freedTable] = caught;
    if (freedFirst !== first || freedSecond !== second || freedTable !== table)
      return [`the rows and then the table were not freed: ${JSON.stringify(record.lines)}`];
    const rows = [address(first), address(second)];
    return checkFills(record.events, rows.flatMap((row) => [row, row + 8, row + 16]), [1, 2.5, 3.14159, -7, 12.34, 123]);
  }],
  ['arraydemo', 'the one block of an array, kept to the end', '3\n1 -5 7\n', 0, (output, record) => {
    const listings = readAddressListings(output);
    if (listings.complaint !== undefined || listings.hexadecimal.length !== 3)
      return [`no listing of the three elements' addresses: ${listings.complaint}`];
    const printed = listings.hexadecimal[0];
    if (JSON.stringify(record.lines) !== JSON.stringify([`malloc(12) = ${printed}`]))
      return [`the calls were ${JSON.stringify(record.lines)}, not the one malloc at ${printed}`];
    const block = address(printed);
    return checkFills(record.events, [block, block + 4, block + 8], [1, -5, 7]);
  }],
  ['arraydemo', 'no call for a count of 0', '0\n', 1, (output, record) =>
    record.calls === 0 ? [] : [`the calls were ${JSON.stringify(record.lines)}`]],
  ['arraydemo', 'a block that can\'t be had', '1073741823\n', 1, (output, record) =>
    JSON.stringify(record.lines) === '["malloc(4294967292) = NULL"]' ? [] : [`the calls were ${JSON.stringify(record.lines)}`]],
  // 64 slots are the most that are all drawn; of more, two at each end and
  // the one whose row is being filled.
  ['matrixdemo', 'a row table of 64 slots, all drawn', matrixOfRows(64), 0,
   rowTable(64, Array.from({length: 64}, (_, i) => i))],
  ['matrixdemo', 'a row table of 65 slots, drawn in part', matrixOfRows(65), 0, rowTable(65, [0, 1, 32, 63, 64])],
  ['matrixdemo', 'a row table that can\'t be had', '1073741823 1\n', 1, (output, record) =>
    JSON.stringify(record.lines) === '["malloc(4294967292) = NULL"]' ? [] : [`the calls were ${JSON.stringify(record.lines)}`]],
  // 30000 rows of 160000 bytes are more than 4 GiB: the rows are had until
  // one fails, then freed, last first, and the table after them.
  ['matrixdemo', 'the summary of rows that run out of memory', '30000 20000\n', 1, (output, record) => {
    const caught = matchLines(record.lines, [
      `malloc\\(120000\\) = ${pointerPattern}`, `malloc\\(160000\\) x (\\d+) = ${pointerPattern} to ${pointerPattern}`,
      'malloc\\(160000\\) = NULL', `free\\(p\\) x (\\d+), p = ${pointerPattern} to ${pointerPattern}`,
      `free\\(${pointerPattern}\\)`]);
    if (caught === null || !record.summarised)
      return [`the summary was ${JSON.stringify(record.lines)}`];
    const [table, rows, first, last, freed, freedFirst, freedLast, freedTable] = caught;
    const problems = [];
    if (freed !== rows || freedFirst !== last || freedLast !== first || freedTable !== table)
      problems.push(`the rows were not freed, last first, before the table: ${JSON.stringify(record.lines)}`);
    if (record.calls !== 2 * Number(rows) + 3)
      problems.push(`${record.calls} calls, not the ${2 * Number(rows) + 3} summed up`);
    if (Number(rows) * 160000 < 2 ** 32 - 2 ** 30)
      problems.push(`only ${rows} rows were had`);
    return problems;
  }],
];

async function heapCalls(program, name, input, status, check) {
  const record = join(scratch, `heap-${inputs}.json`);
  const web = join(here, '..', '..', 'web');
  const result = await run(`${program}.js`, input, [join(here, 'heap_calls.cjs'), join(folder, `${program}.js`), web,
                                                   String(elementSizes[program]), record]);
  if (result.note !== '' || result.errors !== '' || result.status !== status)
    return [`${result.note} status ${result.status}, not ${status}; on standard error ${show(result.errors)}`];
  return check(result.output, JSON.parse(readFileSync(record, 'utf8')));
}

const checks = [
  ...matrixdemoSessions.map(([name, input]) => ['matrixdemo', name, () => compare('matrixdemo', name, input)]),
  ...arraydemoSessions.map(([name, input]) => ['arraydemo', name, () => compare('arraydemo', name, input)]),
  ...allocationFailures.map(([program, name, input, output]) => [program, name, () => expect(program, name, input, output)]),
  ...heapSessions.map(([program, name, input, status, check]) => [program, `heap: ${name}`,
                                                                 () => heapCalls(program, name, input, status, check)]),
];

// A few runs at a time: each is mostly node starting up.
const report = new Report('sessions');
let next = 0;
async function worker() {
  while (next < checks.length) {
    const [program, name, check] = checks[next++];
    report.case(`${program}: ${name}`, await check());
  }
}
await Promise.all([worker(), worker(), worker(), worker()]);
rmSync(scratch, {recursive: true, force: true});
report.end();

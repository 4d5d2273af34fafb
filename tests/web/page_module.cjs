// Runs a program's page module (the site's PROGRAM.js and PROGRAM.wasm, as
// the page loads them) under node, as the page runs it: its events kept by
// the page's history of the run (web/run_history.js), which holds its
// terminal and its heap, the lines of main.cpp taken from the module's
// stack through the site's PROGRAM.lines.json (web/code_lines.js), and the
// lines not taken found by the page's replay (web/replay.js).
//
// A session is the lines that the user sends, each once the program waits
// for one; a run ends where the program ends, or waits with nothing left to
// send.
'use strict';
const {readFileSync} = require('node:fs');
const {join} = require('node:path');
const vm = require('node:vm');

const elementSizes = {matrixdemo: 8, arraydemo: 4};
const handles = {matrixdemo: 'p_M', arraydemo: 'p_p'};
const counts = {matrixdemo: [{name: 'r', bytes: 4}, {name: 's', bytes: 8}], arraydemo: [{name: 'n', bytes: 4}]};

function pageModule(site, web, program) {
  const CodeLines = require(join(web, 'code_lines.js'));
  const RunHistory = require(join(web, 'run_history.js'));
  const Replay = require(join(web, 'replay.js'));
  const script = join(site, program + '.js');
  const createModule = vm.runInThisContext(`${readFileSync(script, 'utf8')}\n;${program}`, {filename: script});
  const compiled = new WebAssembly.Module(readFileSync(join(site, program + '.wasm')));
  const source = readFileSync(join(site, program + '.main.cpp'), 'utf8');
  const table = JSON.parse(readFileSync(join(site, program + '.lines.json'), 'utf8'));

  // A run: {history, replay, lines, shown(), rested(), send(...lines)}.
  // rested() gives a promise of 'waiting' or 'ended', once the program
  // waits with nothing left to send, or has ended.
  function start(sendings) {
    const left = sendings.slice();
    const lines = new CodeLines(source, table);
    let shown = '';
    let module = null;
    let rest = null;
    let resting = null;
    const rested = (how) => setImmediate(() => {
      resting = how;
      if (rest !== null)
        rest(how);
    });
    const history = new RunHistory({
      show: (text) => { shown += text; },
      // As the user, who answers once the prompt is there.
      wait: () => setImmediate(() => (left.length === 0 ? rested('waiting') : history.send(left.shift()))),
      end: () => rested('ended'),
    }, elementSizes[program], () => module.HEAPU32, lines);
    module = {
      terminal: history,
      heapView: history,
      print: () => {},
      printErr: () => {},
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
        return {};
      },
    };
    createModule(module);
    return {
      history,
      lines,
      replay: new Replay(createModule, compiled, history, lines),
      shown: () => shown,
      rested: () => new Promise((resolve) => {
        if (resting !== null)
          resolve(resting);
        else
          rest = resolve;
      }),
      send: (...more) => {
        left.push(...more);
        if (resting === 'waiting') {
          resting = null;
          history.send(left.shift());
        }
      },
    };
  }

  // A whole session: the run once it has rested.
  async function run(sendings) {
    const session = start(sendings);
    await session.rested();
    return session;
  }

  return {start, run, source, handle: handles[program], elementSize: elementSizes[program], counts: counts[program]};
}

module.exports = {pageModule};

// The page's terminal, which runs the program: each run a fresh instance of
// its module with a memory and a standard input of its own, its history
// (run_history.js) holding its terminal (terminal_model.js), shown on the
// screen (terminal_screen.js) and fed by the keys (terminal_keys.js), and
// its heap; the run shown at any of its steps (run_view.js), with the
// program's main.cpp and the line that the program is on, found from its
// stack (code_lines.js) or by a replay (replay.js). With "Predict first"
// on, the questions (predictions.js) stand between the module and the
// history, and the page shows the steps that they let through and asks in
// their form (prediction_view.js). The page tells a screen reader of
// each wait for a line and, at the end, of the run's last lines and how it
// ended; shows a status in Czech and in English while the program loads
// and once it has ended; copies the run's transcript on "Copy the output";
// and starts a new run only on "Run again".
//
// The page loads the program's module first (its factory has the
// program's name), then the page's parts, and then this script, whose data
// attributes name the program, give the bytes of its elements, the name of
// its pointer to its first block and its counts ("r:4 s:8"). Each is a
// plain script that makes one global object, not a JavaScript module: a
// page opened from the disk (file://) can't load modules at all, where
// these still run and say why the program can't be had. The module is
// compiled once, and each run and each replay made from it.
'use strict';

(() => {
  const script = document.currentScript;
  const createModule = window[script.dataset.program];
  const screenElement = document.getElementById('screen');
  const line = document.getElementById('line');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const prompt = document.getElementById('prompt');
  const copy = document.getElementById('copy');
  const copied = document.getElementById('copied');
  const touchKeys = document.getElementById('keys');
  const program = {
    elementSize: Number(script.dataset.elementSize),
    handle: script.dataset.handle,
    counts: script.dataset.counts.split(' ').map((count) => {
      const [name, bytes] = count.split(':');
      return {name, bytes: Number(bytes)};
    }),
  };
  let predictions = null;  // the questions of the run on the page, which the page asks what to tell
  let run = null;  // its terminal

  const running = () => run !== null && !run.over;
  const screen = new TerminalScreen(screenElement, line, touchKeys, () => caughtUp());
  const view = new RunView(program, screen);
  const {steps, code} = view;
  const keys = new TerminalKeys(screenElement, line, touchKeys, {
    running,
    send: (text) => predictions.send(text),
    // Ctrl+C ends the run where it is, with no question open.
    interrupt: (typed) => {
      predictions.interrupt(typed);
      predictionView.close();
    },
    // Keys for the program go back to the present first.
    typing: () => {
      if (steps.step !== null)
        steps.pick(null);
    },
    step: (change) => steps.by(change),
  });

  // The switch "Predict first", which holds from the next question on,
  // and the form of the questions, after which the focus goes back where
  // the learner types.
  const predictionView = new PredictionView(
    document.getElementById('predict-first'), document.getElementById('question'), document.getElementById('verdict'),
    () => window.localStorage, (on) => {
      if (predictions !== null) {
        predictions.switched(on);
        view.draw();
      }
    }, () => (running() ? keys.focus() : screen.focus()));

  // The module compiled, main.cpp and the line of each of its calls; the
  // code alone may be missing, and then no line is marked.
  const loaded = (async () => {
    const response = await fetch(script.dataset.program + '.wasm');
    if (!response.ok)
      throw new Error(response.statusText);
    const compiled = await WebAssembly.compile(await response.arrayBuffer());
    try {
      const [source, table] = await Promise.all([
        fetch(script.dataset.program + '.main.cpp').then((got) => (got.ok ? got.text() : Promise.reject())),
        fetch(script.dataset.program + '.lines.json').then((got) => (got.ok ? got.json() : Promise.reject()))]);
      view.lines = new CodeLines(source, table);
      code.load(view.lines);
    } catch {
      code.tell(['Kód programu se nepodařilo načíst.', 'The program\'s code could not be loaded.']);
    }
    return compiled;
  })();

  // Shows a status in Czech and in English.
  function tell(czech, english) {
    Bilingual.put(status, [czech, english]);
  }

  // The screen shows all the program wrote: its wait for a line is told,
  // the loading line goes at the first, and its end is shown.
  function caughtUp() {
    const end = predictions.tellEnd();
    if (end !== null) {
      showEnd(end);
      return;
    }
    const wait = predictions.tellWait();
    if (wait !== null) {
      if (wait.first)
        status.textContent = '';
      keys.named(wait.name);
      prompt.textContent = wait.announcement;
    }
  }

  // After a run the results stay: the focus goes to the screen, where no
  // key starts a run, and only the button starts the next one. A screen
  // reader hears once the run's last lines and how it ended, and with the
  // questions on, how many were right.
  function showEnd(end) {
    const hadFocus = keys.close();
    // With how many of the questions asked were right.
    const score = predictions.score() || ['', ''];
    const [czech, english] = [end.czech, end.english].map((words, i) => (score[i] === '' ? words : words + ' ' + score[i]));
    prompt.textContent = end.lines === '' ? '' : end.lines + '\n';
    Bilingual.append(prompt, [czech, english]);
    tell(czech, english);
    again.hidden = false;
    if (hadFocus)
      screen.focus();
  }

  function start() {
    const module = {
      // The runtime's own messages would go to the browser's console.
      print: () => {},
      printErr: () => {},
    };
    const thisPredictions = new Predictions({name: script.dataset.program, ...program}, {
      show: (text) => screen.put(text),
      wait: () => {
        screen.catchUp();
        view.draw();
      },
      end: () => {
        screen.catchUp();
        view.draw();
      },
      ask: (question) => {
        const answered = (verdict) => {
          view.draw();
          return verdict;
        };
        predictionView.ask(question, (text) => answered(thisPredictions.answer(text)),
                           () => answered(thisPredictions.skip()));
        view.draw();
      },
    }, predictionView.on, (listener) => new RunHistory(listener, program.elementSize, () => module.HEAPU32, view.lines));
    const thisHistory = thisPredictions.history;
    predictions = thisPredictions;
    run = thisHistory.terminal;
    module.terminal = thisPredictions;
    module.heapView = thisPredictions;
    view.begin(thisPredictions);
    screen.clear();
    tell('Načítám program…', 'Loading the program…');
    prompt.textContent = '';
    copied.textContent = '';
    predictionView.clear();
    again.hidden = true;
    keys.open();
    loaded.then((compiled) => {
      thisHistory.lines = view.lines;
      if (view.lines !== null)
        view.replay = new Replay(createModule, compiled, thisHistory, view.lines);
      module.instantiateWasm = (imports, receive) => {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
        return {};
      };
      return createModule(module);
    }).catch(() => {
      thisHistory.terminal.finish('Program se nepodařilo načíst. Stránku je třeba otevřít z webového serveru, který má i soubor programu .wasm.',
                                  'The program could not be loaded. Open the page from a web server that also has the program\'s .wasm file.');
    });
  }

  // Back from the back/forward cache, the focus is where it was left: in
  // the question open, or where the learner types, or on the screen.
  window.addEventListener('pageshow', (event) => {
    if (event.persisted) {
      if (predictionView.open !== null)
        predictionView.input.focus();
      else if (running())
        keys.focus();
      else
        screen.focus();
    }
  });
  again.addEventListener('click', start);

  // The transcript alone, exactly as the program wrote it and the user
  // typed it. Pages served by plain http (a school's server) have no
  // clipboard API: there a selection of it is copied as a user's would be.
  function copyTranscript() {
    const text = run === null ? '' : run.transcript();
    if (navigator.clipboard)
      return navigator.clipboard.writeText(text);
    const holder = document.createElement('textarea');
    holder.value = text;
    holder.className = 'unseen';
    document.body.appendChild(holder);
    holder.select();
    const done = document.execCommand('copy');
    holder.remove();
    copy.focus();
    return done ? Promise.resolve() : Promise.reject(new Error('no copy'));
  }
  copy.addEventListener('click', () => {
    copied.textContent = '';
    copyTranscript().then(
      () => Bilingual.put(copied, ['Výstup je zkopírován.', 'The output was copied.']),
      () => Bilingual.put(copied, ['Výstup se nepodařilo zkopírovat.', 'The output could not be copied.']));
  });

  if (typeof createModule !== 'function') {
    keys.close();
    tell('Program se nepodařilo načíst: jeho skript chybí nebo je blokován.',
         'The program could not be loaded: its script is missing or blocked.');
    return;
  }
  start();
})();

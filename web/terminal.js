// The page's terminal, which runs the program: each run a fresh instance of
// its module with a memory and a standard input of its own, its history
// (run_history.js) holding its terminal (terminal_model.js), shown on the
// screen (terminal_screen.js) and fed by the keys (terminal_keys.js), and
// its heap, drawn by the view of the heap (heap_view.js); the program's
// main.cpp beside it (code_view.js), the line that the program is on found
// from its stack (code_lines.js) or by a replay (replay.js); and the step
// control (step_control.js), which shows the run at any of its steps,
// each move told once (step_text.js). With "Predict first" on, the
// questions (predictions.js) stand between the module and the history, and
// the page shows the steps that they let through and asks in their form
// (prediction_view.js). The page tells a screen reader of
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
  const told = document.getElementById('step-told');
  const program = {
    elementSize: Number(script.dataset.elementSize),
    handle: script.dataset.handle,
    counts: script.dataset.counts.split(' ').map((count) => {
      const [name, bytes] = count.split(':');
      return {name, bytes: Number(bytes)};
    }),
  };
  const heapView = new HeapView(document.getElementById('memory'), document.getElementById('memory-button'),
                                program, (step) => lead(step));
  const code = new CodeView(document.getElementById('code'), document.getElementById('code-button'));
  const steps = new StepControl(document.getElementById('steps'), (step) => moved(step));
  let predictions = null;  // the questions of the run on the page, which the page asks what to tell
  let history = null;  // of the run
  let run = null;  // its terminal
  let lines = null;  // the program's CodeLines, once loaded
  let replay = null;  // of the run on the page, where lines are marked

  const running = () => run !== null && !run.over;
  const screen = new TerminalScreen(screenElement, line, touchKeys, () => caughtUp());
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
        draw();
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
      lines = new CodeLines(source, table);
      code.load(lines);
    } catch {
      code.tell(['Kód programu se nepodařilo načíst.', 'The program\'s code could not be loaded.']);
    }
    return compiled;
  })();

  // Puts words in Czech and in English into an element, a blank between
  // them, which a copy of them keeps.
  function bilingual(element, czech, english) {
    [czech, english].forEach((words, i) => {
      const part = document.createElement('span');
      part.lang = i === 0 ? 'cs' : 'en';
      part.textContent = words;
      if (i > 0)
        element.appendChild(document.createTextNode(' '));
      element.appendChild(part);
    });
  }

  // Shows a status in Czech and in English.
  function tell(czech, english) {
    status.textContent = '';
    bilingual(status, czech, english);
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
    bilingual(prompt, czech, english);
    tell(czech, english);
    again.hidden = false;
    if (hadFocus)
      screen.focus();
  }

  // The line of main.cpp at a step: a number, or null where there is none
  // or it is not yet known, which a replay then finds, and `found` is
  // called once it has.
  function lineAt(step, found) {
    const known = history.lineAt(step);
    if (known === undefined && replay !== null)
      replay.lineAt(step).then(found);
    return typeof known === 'number' ? known : null;
  }

  // The run as it was at the step shown, drawn at the next frame: the
  // step control, the heap, the code's mark and the screen.
  let drawAsked = false;
  function draw() {
    if (drawAsked)
      return;
    drawAsked = true;
    requestAnimationFrame(() => {
      drawAsked = false;
      const thisHistory = history;
      steps.grown(predictions.shownCount());
      const step = steps.shown();
      // A question of an address is worked out from the block's start.
      heapView.cellAddresses = predictions.question === null || predictions.question.kind !== 'address';
      heapView.update(history, step, (callStep) => {
        const callLine = lineAt(callStep, () => thisHistory === history && draw());
        return callLine === null ? null : StepText.place(callLine, lines.functionAt(callLine));
      });
      code.mark(step < 0 ? null : lineAt(step, () => thisHistory === history && draw()));
      if (lines !== null && !lines.marks)
        code.tell(['Tento prohlížeč neudává ve volání funkcí místa v kódu WebAssembly, a tak stránka nemůže '
                   + 'označit řádek, na kterém program je.', 'This browser\'s call stacks give no places in '
                   + 'WebAssembly code, so the page can\'t mark the line that the program is on.']);
      screen.showUpTo(steps.step === null ? null : history.transcriptAt(step));
      if (step >= 0)
        steps.say(StepText.announcement({history, ...program, shown: predictions.shownCount()}, step));
    });
  }

  // The learner moved to a step, or back to the present (null): told
  // once, with its line, on the slider that has the focus or else in a
  // live region.
  function moved(step) {
    told.textContent = '';
    draw();
    const shown = steps.shown();
    if (shown < 0)
      return;
    const thisHistory = history;
    const tellIt = () => {
      if (thisHistory !== history || steps.shown() !== shown)
        return;
      const words = StepText.announcement({history, ...program, shown: predictions.shownCount()}, shown);
      steps.say(words);
      if (document.activeElement !== steps.slider)
        told.textContent = words.join(' / ');
    };
    if (history.lineAt(shown) !== undefined || replay === null)
      tellIt();
    else
      replay.lineAt(shown).then(tellIt);
  }

  // A call chosen in the view of the heap: its step, and its line in the
  // code, once it is known.
  function lead(step) {
    steps.pick(step);
    const leadTo = () => {
      const callLine = history.lineAt(step);
      if (typeof callLine === 'number' && steps.shown() === step)
        code.lead(callLine);
    };
    if (history.lineAt(step) === undefined && replay !== null)
      replay.lineAt(step).then(leadTo);
    else
      leadTo();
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
        draw();
      },
      end: () => {
        screen.catchUp();
        draw();
      },
      ask: (question) => {
        const answered = (verdict) => {
          draw();
          return verdict;
        };
        predictionView.ask(question, (text) => answered(thisPredictions.answer(text)),
                           () => answered(thisPredictions.skip()));
        draw();
      },
    }, predictionView.on, (listener) => new RunHistory(listener, program.elementSize, () => module.HEAPU32, lines));
    const thisHistory = thisPredictions.history;
    predictions = thisPredictions;
    history = thisHistory;
    run = thisHistory.terminal;
    module.terminal = thisPredictions;
    module.heapView = thisPredictions;
    replay = null;
    steps.pick(null);
    steps.grown(0);
    draw();
    screen.clear();
    tell('Načítám program…', 'Loading the program…');
    prompt.textContent = '';
    copied.textContent = '';
    predictionView.clear();
    again.hidden = true;
    keys.open();
    loaded.then((compiled) => {
      thisHistory.lines = lines;
      if (lines !== null)
        replay = new Replay(createModule, compiled, thisHistory, lines);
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
      () => bilingual(copied, 'Výstup je zkopírován.', 'The output was copied.'),
      () => bilingual(copied, 'Výstup se nepodařilo zkopírovat.', 'The output could not be copied.'));
  });

  if (typeof createModule !== 'function') {
    keys.close();
    tell('Program se nepodařilo načíst: jeho skript chybí nebo je blokován.',
         'The program could not be loaded: its script is missing or blocked.');
    return;
  }
  start();
})();

// The page's terminal, which runs the program: each run a fresh module with a
// memory and a standard input of its own, its terminal (terminal_model.js)
// shown on the screen (terminal_screen.js) and fed by the keys
// (terminal_keys.js), and its heap told to the view of the heap
// (heap_view.js). The page tells a screen reader of each wait for a line
// and, at the end, of the run's last lines and how it ended; shows a status
// in Czech and in English while the program loads and once it has ended;
// copies the run's transcript on "Copy the output"; and starts a new run
// only on "Run again".
//
// The page loads the program's module first (its factory has the
// program's name), then the view of the heap and the terminal's parts, and
// then this script, whose data-program attribute names the program and
// whose data-element-size gives the bytes of its elements. Each is a plain
// script that makes one global object, not a JavaScript module: a page
// opened from the disk (file://) can't load modules at all, where these
// still run and say why the program can't be had.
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
  const heapView = new HeapView(document.getElementById('memory'), document.getElementById('memory-button'),
                                Number(script.dataset.elementSize));
  let run = null;  // the terminal of the run on the page

  const running = () => run !== null && !run.over;
  const screen = new TerminalScreen(screenElement, line, touchKeys, () => caughtUp());
  const keys = new TerminalKeys(screenElement, line, touchKeys, {
    running,
    send: (text) => run.send(text),
    interrupt: (typed) => run.interrupt(typed),
  });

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
    const end = run.tellEnd();
    if (end !== null) {
      showEnd(end);
      return;
    }
    const wait = run.tellWait();
    if (wait !== null) {
      if (wait.first)
        status.textContent = '';
      keys.named(wait.name);
      prompt.textContent = wait.announcement;
    }
  }

  // After a run the results stay: the focus goes to the screen, where no
  // key starts a run, and only the button starts the next one. A screen
  // reader hears once the run's last lines and how it ended.
  function showEnd(end) {
    const hadFocus = keys.close();
    prompt.textContent = end.lines === '' ? '' : end.lines + '\n';
    bilingual(prompt, end.czech, end.english);
    tell(end.czech, end.english);
    again.hidden = false;
    if (hadFocus)
      screen.focus();
  }

  function start() {
    const module = {
      terminal: null,
      heapView: null,
      // The runtime's own messages would go to the browser's console.
      print: () => {},
      printErr: () => {},
    };
    const heap = heapView.start(module);
    module.heapView = heap;
    const thisRun = new TerminalModel({
      show: (text) => screen.put(text),
      wait: () => screen.catchUp(),
      end: (interrupted) => {
        heap.ended(interrupted);
        screen.catchUp();
      },
    });
    run = thisRun;
    module.terminal = thisRun;
    screen.clear();
    tell('Načítám program…', 'Loading the program…');
    prompt.textContent = '';
    copied.textContent = '';
    again.hidden = true;
    keys.open();
    createModule(module).catch(() => {
      thisRun.finish('Program se nepodařilo načíst. Stránku je třeba otevřít z webového serveru, který má i soubor programu .wasm.',
                     'The program could not be loaded. Open the page from a web server that also has the program\'s .wasm file.');
    });
  }

  // Back from the back/forward cache, the focus is where it was left.
  window.addEventListener('pageshow', (event) => {
    if (event.persisted) {
      if (running())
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

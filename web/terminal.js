// The page's terminal: a screen that shows the program's output as it is
// written, and a line that the user edits and sends as a terminal in
// canonical mode does. Enter sends the line with its line end; Backspace
// edits it before that; Ctrl+D sends it as it is, or on an empty line ends
// the input; Ctrl+C interrupts the program, unless text is selected, which it
// copies. Tab types a tab; Escape and then Tab moves the focus on. What is
// typed is echoed onto the screen when it is sent, and tabs stop every 8
// columns.
//
// The screen keeps the whole transcript, in chunks of a few thousand lines:
// the chunks before the last are laid out only while they are in view, so a
// run's cost grows with its output, not with its square. Output is put on the
// screen once a frame, a frame's worth at a time, so that the page paints as
// it goes.
//
// The page loads the program's module first (its factory has the program's
// name), the view of the heap (heap_model.js, heap_view.js), and then this
// script, whose data-program attribute names the program and whose
// data-element-size gives the bytes of its elements. Each run tells its own
// model of the heap what the program does with it.
'use strict';

(function () {
  var script = document.currentScript;
  var createModule = window[script.dataset.program];
  var screen = document.getElementById('screen');
  var line = document.getElementById('line');
  var status = document.getElementById('status');
  var again = document.getElementById('again');
  var touchKeys = document.getElementById('keys');
  var prompt = document.getElementById('prompt');
  var heapView = new HeapView(document.getElementById('memory'), document.getElementById('memory-button'),
                              Number(script.dataset.elementSize));
  var lineName = line.getAttribute('aria-label');
  var tabStop = 8;
  var linesPerChunk = 2000;
  var segmentLength = 8192;
  var longestName = 80;  // characters of the screen's last line that name the line
  var charactersPerFrame = 1 << 20;  // of output put on the screen, laid out before the frame is painted

  // Shows a status in Czech and in English.
  function tell(czech, english) {
    status.textContent = '';
    [czech, english].forEach(function (words, i) {
      var part = document.createElement('span');
      part.lang = i === 0 ? 'cs' : 'en';
      part.textContent = words;
      status.appendChild(part);
    });
  }

  // What is shown and not yet put on the screen; the screen's last, open
  // chunk, which reads on into the line, with its lines so far, its widest
  // and the columns of its last; and the last line's open segment.
  var pending = [];
  var frameAsked = false;
  var openChunk = null;
  var openLines = 0;
  var openWidest = 0;
  var openColumns = 0;
  var openSegment = null;
  var openSegmentColumns = 0;

  function clearScreen() {
    while (screen.firstChild !== line)
      screen.removeChild(screen.firstChild);
    pending = [];
    openChunk = null;
    openColumns = 0;
    openSegment = null;
  }

  function openNewChunk() {
    openChunk = document.createElement('span');
    openChunk.className = 'open';
    screen.insertBefore(openChunk, line);
    openLines = 0;
    openWidest = 0;
  }

  // A full chunk keeps the size of its lines for when it is out of view and
  // not laid out.
  function closeChunk() {
    openChunk.className = 'chunk';
    openChunk.style.setProperty('--lines', openLines);
    openChunk.style.setProperty('--columns', openWidest);
    openChunk = null;
    openSegment = null;
  }

  // Each piece is a text node of its own: the browser copies a text node
  // whole to append to it.
  function addText(text) {
    if (text !== '') {
      openChunk.appendChild(document.createTextNode(text));
      openSegment = null;
    }
  }

  // A line is laid out whole, and one of megabytes (a long run's prompts,
  // which end in no line end) would take seconds: beyond segmentLength
  // columns it goes on in segments, each laid out only while in view.
  function addSegments(text) {
    while (text !== '') {
      if (openSegment === null || openSegmentColumns === segmentLength) {
        openSegment = document.createElement('span');
        openSegment.className = 'segment';
        openSegmentColumns = 0;
        openChunk.appendChild(openSegment);
      }
      var part = text.slice(0, segmentLength - openSegmentColumns);
      openSegment.appendChild(document.createTextNode(part));
      openSegmentColumns += part.length;
      openSegment.style.setProperty('--columns', openSegmentColumns);
      text = text.slice(part.length);
    }
  }

  // Puts text on the screen: into the open chunk until it holds its lines,
  // then into a new one.
  function putOnScreen(text) {
    var from = 0;  // where the line being looked at goes on
    var plainFrom = 0;  // where the text not yet put goes on
    while (from < text.length) {
      if (openChunk === null)
        openNewChunk();
      var end = text.indexOf('\n', from);
      var lineEnd = end === -1 ? text.length : end;
      if (openColumns + lineEnd - from > segmentLength) {
        addText(text.slice(plainFrom, from));
        var plainColumns = Math.max(0, segmentLength - openColumns);
        addText(text.slice(from, from + plainColumns));
        addSegments(text.slice(from + plainColumns, lineEnd));
        plainFrom = lineEnd;
      }
      openColumns += lineEnd - from;
      if (end === -1)
        break;
      openWidest = Math.max(openWidest, openColumns);
      openColumns = 0;
      from = end + 1;
      if (++openLines === linesPerChunk) {
        addText(text.slice(plainFrom, from));
        plainFrom = from;
        closeChunk();
      }
    }
    if (plainFrom < text.length)
      addText(plainFrom === 0 ? text : text.slice(plainFrom));
  }

  // The screen's last line that holds more than blanks; of a long one, such
  // as prompts answered ahead, its end, from a blank on.
  function lastScreenLine() {
    for (var chunk = line.previousSibling; chunk !== null; chunk = chunk.previousSibling) {
      var text = chunk.textContent.trimEnd();
      if (text === '')
        continue;
      var last = text.slice(text.lastIndexOf('\n') + 1).trim();
      if (last.length > longestName) {
        last = last.slice(-longestName);
        last = last.slice(last.indexOf(' ') + 1);
      }
      return last;
    }
    return '';
  }

  // Whether the learner is at the end of the screen, where it follows the
  // output; scrolled back, they stay where they read.
  function atEnd() {
    return screen.scrollTop + screen.clientHeight >= screen.scrollHeight - 4;
  }

  function followEnd() {
    screen.scrollTop = screen.scrollHeight;
    var cursor = line.hidden ? 0 : line.offsetLeft + line.offsetWidth + line.offsetHeight;
    screen.scrollLeft = Math.max(0, cursor - screen.clientWidth);
    keepLineInView();
  }

  // The line stays in view above an on-screen keyboard, which narrows the
  // visual viewport.
  function keepLineInView() {
    if (document.activeElement !== line || !window.visualViewport)
      return;
    var box = line.getBoundingClientRect();
    var view = window.visualViewport;
    var below = box.bottom - (view.offsetTop + view.height);
    var above = view.offsetTop - box.top;
    // Whole pixels: a scroll by a fraction may be rounded to nothing.
    if (below > 0)
      window.scrollBy(0, Math.ceil(below));
    else if (above > 0)
      window.scrollBy(0, -Math.ceil(above));
  }

  function askFrame() {
    if (!frameAsked) {
      frameAsked = true;
      requestAnimationFrame(showPending);
    }
  }

  // Once a frame: what the program wrote, as much as a frame lays out in
  // good time, and then, once all of it is shown, the program's wait for a
  // line or its end.
  function showPending() {
    frameAsked = false;
    var following = atEnd();
    var put = 0;
    while (pending.length > 0 && put < charactersPerFrame) {
      var text = pending.shift();
      putOnScreen(text);
      put += text.length;
    }
    if (pending.length > 0) {
      askFrame();
    } else if (run !== null) {
      run.caughtUp();
    }
    if (following)
      followEnd();
  }

  // One run of the program: a fresh module, with a memory and a standard
  // input of its own.
  function Run(heap) {
    this.heap = heap;
    this.decoder = new TextDecoder();
    this.column = 0;
    this.queue = [];  // what was sent and not read: byte arrays, and null for an end of the input
    this.waiting = null;  // the read that waits for the next line: [room, deliver]
    this.prompted = false;  // whether the wait for the line is told
    this.started = false;  // whether the program has asked for a line yet
    this.over = false;  // whether the program has ended or been interrupted
    this.end = null;  // the status to show once the screen has caught up: [czech, english]
  }

  // Shows text as a terminal does, tabs expanded.
  Run.prototype.show = function (text) {
    var tab = text.indexOf('\t');
    var shown = '';
    var from = 0;
    while (tab !== -1) {
      var piece = text.slice(from, tab);
      var lineStart = piece.lastIndexOf('\n');
      this.column = lineStart === -1 ? this.column + piece.length : piece.length - lineStart - 1;
      var spaces = tabStop - this.column % tabStop;
      shown += piece + ' '.repeat(spaces);
      this.column += spaces;
      from = tab + 1;
      tab = text.indexOf('\t', from);
    }
    var rest = text.slice(from);
    var restLineStart = rest.lastIndexOf('\n');
    this.column = restLineStart === -1 ? this.column + rest.length : rest.length - restLineStart - 1;
    shown += rest;
    if (shown !== '') {
      pending.push(shown);
      askFrame();
    }
  };

  Run.prototype.write = function (bytes) {
    if (!this.over)
      this.show(this.decoder.decode(bytes, {stream: true}));
  };

  // Gives the program at most `room` bytes of what was sent, no further than
  // the end of one sending, or waits for the next.
  Run.prototype.read = function (room, deliver) {
    if (this.queue.length === 0) {
      this.waiting = [room, deliver];
      this.prompted = false;
      askFrame();
      return;
    }
    var sent = this.queue[0];
    if (sent === null) {
      this.queue.shift();
      deliver(new Uint8Array(0));
    } else if (sent.length <= room) {
      this.queue.shift();
      deliver(sent);
    } else {
      this.queue[0] = sent.subarray(room);
      deliver(sent.subarray(0, room));
    }
  };

  Run.prototype.send = function (bytes) {
    this.queue.push(bytes);
    if (this.waiting !== null) {
      var waiting = this.waiting;
      this.waiting = null;
      this.read(waiting[0], waiting[1]);
    }
  };

  // The screen shows all the program wrote: its wait for a line is told,
  // the loading line goes at the first, and its end is shown.
  Run.prototype.caughtUp = function () {
    if (this.end !== null) {
      showEnd(this.end[0], this.end[1]);
      this.end = null;
    } else if (this.waiting !== null && !this.prompted && !this.over) {
      this.prompted = true;
      if (!this.started) {
        this.started = true;
        status.textContent = '';
      }
      var last = lastScreenLine();
      line.setAttribute('aria-label', last === '' ? lineName : lineName + ': ' + last);
      // The same prompt again is news too: a blank tells it from the one before.
      prompt.textContent = prompt.textContent === last ? last + '\u00a0' : last;
    }
  };

  Run.prototype.finish = function (czech, english) {
    if (this.over)
      return;
    this.over = true;
    this.heap.ended(false);
    this.show(this.decoder.decode());
    this.end = [czech, english];
    askFrame();
  };

  Run.prototype.ended = function (code) {
    this.finish('Program skoncil se stavem ' + code + '.', 'The program ended with status ' + code + '.');
  };

  Run.prototype.failed = function () {
    this.finish('Program selhal.', 'The program failed.');
  };

  // As a terminal's interrupt: the program ends where it waits, what is on
  // the screen stays, and the status is the shell's for SIGINT, 128 + 2.
  Run.prototype.interrupt = function () {
    if (this.over)
      return;
    this.heap.ended(true);
    this.show(line.value + '^C\n');
    line.value = '';
    this.ended(130);
  };

  // After a run the results stay: the focus goes to the screen, where no
  // key starts a run, and only the button starts the next one.
  function showEnd(czech, english) {
    var hadFocus = document.activeElement === line || document.activeElement === document.body
                   || touchKeys.contains(document.activeElement);
    line.hidden = true;
    touchKeys.hidden = true;
    line.setAttribute('aria-label', lineName);
    prompt.textContent = '';
    tell(czech, english);
    again.hidden = false;
    if (hadFocus)
      screen.focus({preventScroll: true});
  }

  var run = null;

  function start() {
    var module = {
      terminal: null,
      // The runtime's own messages would go to the browser's console.
      print: function () {},
      printErr: function () {},
    };
    module.heapView = heapView.start(module);
    run = new Run(module.heapView);
    module.terminal = run;
    var thisRun = run;
    clearScreen();
    tell('Nacitam program...', 'Loading the program...');
    prompt.textContent = '';
    again.hidden = true;
    line.value = '';
    fitLine();
    line.hidden = false;
    touchKeys.hidden = false;
    line.focus();
    createModule(module).catch(function () {
      thisRun.finish('Program se nepodarilo nacist. Stranku je treba otevrit z weboveho serveru, ktery ma i soubor programu .wasm.',
                     'The program could not be loaded. Open the page from a web server that also has the program\'s .wasm file.');
    });
  }

  // The line is as wide as what is typed in it, so that it reads on from
  // the prompt.
  function fitLine() {
    var columns = 0;
    for (var i = 0; i < line.value.length; i++)
      columns = line.value[i] === '\t' ? columns + tabStop - columns % tabStop : columns + 1;
    line.style.width = (columns + 1) + 'ch';
  }

  function running() {
    return run !== null && !run.over;
  }

  function sendLine(lineEnd) {
    var text = line.value + lineEnd;
    line.value = '';
    fitLine();
    if (text === '') {
      run.send(null);
      return;
    }
    run.show(text);
    run.send(new TextEncoder().encode(text));
  }

  // A pasted text goes into the line as if typed, each line end an Enter;
  // what follows the last line end stays in the line.
  function paste(text) {
    var lines = text.split(/\r\n|\r|\n/);
    for (var i = 0; running() && i < lines.length; i++) {
      line.setRangeText(lines[i], line.selectionStart, line.selectionEnd, 'end');
      if (i < lines.length - 1)
        sendLine('\n');
    }
    fitLine();
  }

  function selected() {
    return line.selectionStart !== line.selectionEnd && document.activeElement === line
           || String(window.getSelection()) !== '';
  }

  var leaving = false;  // Escape was pressed: a Tab now moves the focus on
  var composing = false;

  line.addEventListener('input', fitLine);
  line.addEventListener('compositionstart', function () { composing = true; });
  line.addEventListener('compositionend', function () { composing = false; });
  line.addEventListener('paste', function (event) {
    event.preventDefault();
    if (running())
      paste(event.clipboardData.getData('text/plain'));
  });
  line.addEventListener('focus', keepLineInView);
  if (window.visualViewport)
    window.visualViewport.addEventListener('resize', keepLineInView);

  // The keys go to the screen and the line in it. An input method's own
  // Enter (while it composes, and the 229 of the key that ends it) only ends
  // its composition.
  screen.addEventListener('keydown', function (event) {
    if (!running() || composing || event.isComposing || event.keyCode === 229)
      return;
    var control = event.ctrlKey && !event.altKey && !event.metaKey;
    var plain = !event.ctrlKey && !event.altKey && !event.metaKey;
    var wasLeaving = leaving;
    if (!['Shift', 'Control', 'Alt', 'Meta'].includes(event.key))
      leaving = event.key === 'Escape';
    if (control && event.key.toLowerCase() === 'c') {
      if (!selected()) {
        event.preventDefault();
        run.interrupt();
      }
      return;
    }
    if (event.target !== line)
      return;
    if (event.key === 'Enter' && plain) {
      event.preventDefault();
      sendLine('\n');
    } else if (control && event.key.toLowerCase() === 'd') {
      event.preventDefault();
      sendLine('');
    } else if (event.key === 'Tab' && plain && !event.shiftKey && !wasLeaving) {
      event.preventDefault();
      line.setRangeText('\t', line.selectionStart, line.selectionEnd, 'end');
      fitLine();
    }
  });

  // The touch keys act without taking the focus from the line, so that the
  // on-screen keyboard stays.
  touchKeys.addEventListener('pointerdown', function (event) { event.preventDefault(); });
  document.getElementById('ctrl-d').addEventListener('click', function () {
    if (running())
      sendLine('');
  });
  document.getElementById('ctrl-c').addEventListener('click', function () {
    if (running())
      run.interrupt();
  });

  // A click anywhere on the screen is a click where the user types, unless
  // it selects.
  screen.addEventListener('click', function () {
    if (running() && window.getSelection().isCollapsed)
      line.focus();
  });
  // Back from the back/forward cache, the focus is where it was left.
  window.addEventListener('pageshow', function (event) {
    if (event.persisted)
      (running() ? line : screen).focus({preventScroll: true});
  });
  again.addEventListener('click', start);

  if (typeof createModule !== 'function') {
    line.hidden = true;
    tell('Program se nepodarilo nacist: jeho skript chybi nebo je blokovan.',
         'The program could not be loaded: its script is missing or blocked.');
    return;
  }
  start();
})();

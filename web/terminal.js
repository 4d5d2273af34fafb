// The page's terminal: a screen that shows the program's output as it is
// written, and a line that the user edits and sends as a terminal in
// canonical mode does. Enter sends the line with its line end; Backspace
// edits it before that; Ctrl+D sends it as it is, or on an empty line ends
// the input. What is typed is echoed onto the screen when it is sent, and tabs
// stop every 8 columns.
//
// The page loads the program's module first (its factory has the program's
// name) and then this script, whose data-program attribute names it.
'use strict';

(function () {
  var script = document.currentScript;
  var createModule = window[script.dataset.program];
  var screen = document.getElementById('screen');
  var line = document.getElementById('line');
  var status = document.getElementById('status');
  var again = document.getElementById('again');
  var tabStop = 8;

  // One run of the program: a fresh module, with a memory and a standard
  // input of its own.
  function Run() {
    this.decoder = new TextDecoder();
    this.column = 0;
    this.queue = [];  // what was sent and not read: byte arrays, and null for an end of the input
    this.waiting = null;  // the read that waits for the next line: [room, deliver]
    this.over = false;
  }

  // Writes text to the screen as a terminal shows it.
  Run.prototype.show = function (text) {
    var shown = '';
    for (var i = 0; i < text.length; i++) {
      var c = text[i];
      if (c === '\t') {
        var spaces = tabStop - this.column % tabStop;
        shown += ' '.repeat(spaces);
        this.column += spaces;
      } else {
        shown += c;
        this.column = c === '\n' ? 0 : this.column + 1;
      }
    }
    if (shown === '')
      return;
    var last = screen.lastChild;
    if (last !== null && last.nodeType === Node.TEXT_NODE)
      last.appendData(shown);
    else
      screen.appendChild(document.createTextNode(shown));
    line.scrollIntoView({block: 'nearest'});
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

  Run.prototype.finish = function (czech, english) {
    this.over = true;
    this.show(this.decoder.decode());
    line.hidden = true;
    status.textContent = '';
    [czech, english].forEach(function (words, i) {
      var part = document.createElement('span');
      part.lang = i === 0 ? 'cs' : 'en';
      part.textContent = words;
      status.appendChild(part);
    });
    again.hidden = false;
    again.focus();
  };

  Run.prototype.ended = function (code) {
    this.finish('Program skoncil se stavem ' + code + '.', 'The program ended with status ' + code + '.');
  };

  Run.prototype.failed = function () {
    this.finish('Program selhal.', 'The program failed.');
  };

  var run = null;

  function start() {
    run = new Run();
    var thisRun = run;
    screen.textContent = '';
    status.textContent = '';
    again.hidden = true;
    line.value = '';
    fitLine();
    line.hidden = false;
    line.focus();
    createModule({
      terminal: thisRun,
      // The runtime's own messages would go to the browser's console.
      print: function () {},
      printErr: function () {},
    }).catch(function () {
      thisRun.finish('Program se nepodarilo nacist; stranku je treba otevrit z weboveho serveru.',
                     'The program could not be loaded: open the page from a web server.');
    });
  }

  // The line is as wide as what is typed in it, so that it reads on from
  // the prompt.
  function fitLine() {
    line.style.width = (line.value.length + 1) + 'ch';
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

  line.addEventListener('input', fitLine);
  line.addEventListener('keydown', function (event) {
    if (run === null || run.over || event.isComposing)
      return;
    if (event.key === 'Enter') {
      event.preventDefault();
      sendLine('\n');
    } else if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'd') {
      event.preventDefault();
      sendLine('');
    }
  });
  // A click anywhere on the terminal is a click where the user types.
  document.getElementById('terminal').addEventListener('click', function () {
    if (!line.hidden && window.getSelection().isCollapsed)
      line.focus();
  });
  again.addEventListener('click', start);
  start();
})();

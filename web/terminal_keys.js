// The keys of the page's terminal: the line that the user edits and sends as
// a terminal in canonical mode does, and the touch keys. Enter sends the
// line with its line end; Backspace edits it before that; Ctrl+D sends it as
// it is, or on an empty line ends the input; Ctrl+C interrupts the program,
// unless text is selected, which it copies. Tab types a tab; Escape and then
// Tab moves the focus on. A paste goes into the line as if typed, each line
// end an Enter. A click on the screen that selects nothing is a click where
// the user types, and so is a key typed on the screen while the line isn't
// focused: it goes on into the line.
//
// Alt+Left and Alt+Right, which a terminal's line doesn't use, move the
// page's step control a step back and forward; any key for the program
// takes the page back to the present first.
//
// What the keys do to the run goes to the page (terminal.js) through the
// actions it gives; the line is as wide as what is typed in it, so that it
// reads on from the prompt.
'use strict';

const TerminalKeys = (() => {
  const modifiers = ['Shift', 'Control', 'Alt', 'Meta'];

  class TerminalKeys {
    // screen: the screen, which holds the line; line: the input; touchKeys:
    // the touch keys' bar, which holds #ctrl-d and #ctrl-c; actions, each a
    // function: running() whether a run takes keys, send(text) a line or
    // '' for the end of the input, interrupt(typed) with what the line held,
    // typing() before any key for the program, step(change) a step back (-1)
    // or forward (1).
    constructor(screen, line, touchKeys, actions) {
      this.screen = screen;
      this.line = line;
      this.touchKeys = touchKeys;
      this.actions = actions;
      this.name = line.getAttribute('aria-label');
      this.leaving = false;  // Escape was pressed: a Tab now moves the focus on
      this.composing = false;
      line.addEventListener('beforeinput', () => actions.typing());
      line.addEventListener('input', () => this.fit());
      line.addEventListener('compositionstart', () => { this.composing = true; });
      line.addEventListener('compositionend', () => { this.composing = false; });
      screen.addEventListener('paste', (event) => {
        event.preventDefault();
        if (actions.running()) {
          actions.typing();
          this.toLine();
          this.paste(event.clipboardData.getData('text/plain'));
        }
      });
      screen.addEventListener('keydown', (event) => this.key(event));
      // The touch keys act without taking the focus from the line, so that
      // the on-screen keyboard stays.
      touchKeys.addEventListener('pointerdown', (event) => event.preventDefault());
      touchKeys.querySelector('#ctrl-d').addEventListener('click', () => {
        if (actions.running())
          this.send('');
      });
      touchKeys.querySelector('#ctrl-c').addEventListener('click', () => this.interrupt());
      screen.addEventListener('click', () => {
        if (actions.running() && window.getSelection().isCollapsed)
          line.focus();
      });
    }

    // A new run: the line empty, shown with the touch keys, and focused.
    open() {
      this.line.value = '';
      this.fit();
      this.line.hidden = false;
      this.touchKeys.hidden = false;
      this.line.focus();
    }

    // The run is over: the line and the touch keys go, and its name is its
    // own again. Gives whether the focus was on them, or nowhere.
    close() {
      const focused = document.activeElement;
      const hadFocus = focused === this.line || focused === document.body || this.touchKeys.contains(focused);
      this.line.hidden = true;
      this.touchKeys.hidden = true;
      this.line.setAttribute('aria-label', this.name);
      return hadFocus;
    }

    focus() {
      this.line.focus({preventScroll: true});
    }

    // The focus goes on to the line from elsewhere on the screen, its caret
    // at the end of what it holds.
    toLine() {
      if (document.activeElement !== this.line) {
        this.line.focus();
        this.line.setSelectionRange(this.line.value.length, this.line.value.length);
      }
    }

    // The line named by the screen's last line, as it waits for the user.
    named(last) {
      this.line.setAttribute('aria-label', last === '' ? this.name : this.name + ': ' + last);
    }

    fit() {
      const text = this.line.value;
      const tabStop = TerminalModel.tabStop;
      let columns = 0;
      for (let i = 0; i < text.length; i++)
        columns = text[i] === '\t' ? columns + tabStop - columns % tabStop : columns + 1;
      this.line.style.width = (columns + 1) + 'ch';
    }

    send(lineEnd) {
      this.actions.typing();
      const text = this.line.value + lineEnd;
      this.line.value = '';
      this.fit();
      this.actions.send(text);
    }

    interrupt() {
      if (!this.actions.running())
        return;
      this.actions.typing();
      const typed = this.line.value;
      this.line.value = '';
      this.actions.interrupt(typed);
    }

    // A pasted text goes into the line as if typed, each line end an
    // Enter; what follows the last line end stays in the line.
    paste(text) {
      const lines = text.split(/\r\n|\r|\n/);
      for (let i = 0; this.actions.running() && i < lines.length; i++) {
        this.line.setRangeText(lines[i], this.line.selectionStart, this.line.selectionEnd, 'end');
        if (i < lines.length - 1)
          this.send('\n');
      }
      this.fit();
    }

    selected() {
      const line = this.line;
      return line.selectionStart !== line.selectionEnd && document.activeElement === line
             || String(window.getSelection()) !== '';
    }

    // The keys go to the screen and the line in it, and those typed on the
    // screen itself on into the line: a character, Backspace, Enter and
    // Ctrl+D. An input method's own Enter (while it composes, and the 229 of
    // the key that ends it) only ends its composition.
    key(event) {
      if (!this.actions.running() || this.composing || event.isComposing || event.keyCode === 229)
        return;
      const control = event.ctrlKey && !event.altKey && !event.metaKey;
      const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
      const wasLeaving = this.leaving;
      if (!modifiers.includes(event.key))
        this.leaving = event.key === 'Escape';
      const alt = event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey;
      if (alt && event.target === this.line && (event.key === 'ArrowLeft' || event.key === 'ArrowRight')) {
        event.preventDefault();
        this.actions.step(event.key === 'ArrowLeft' ? -1 : 1);
        return;
      }
      if (control && event.key.toLowerCase() === 'c') {
        if (!this.selected()) {
          event.preventDefault();
          this.interrupt();
        }
        return;
      }
      if (event.target !== this.line) {
        const typed = plain && (event.key.length === 1 || event.key === 'Backspace' || event.key === 'Enter');
        if (event.target !== this.screen || !(typed || control && event.key.toLowerCase() === 'd'))
          return;
        this.toLine();
        if (event.key.length === 1 || event.key === 'Backspace') {
          event.preventDefault();
          this.actions.typing();
          const line = this.line;
          const from = event.key === 'Backspace' ? Math.max(0, line.selectionStart - 1) : line.selectionStart;
          line.setRangeText(event.key === 'Backspace' ? '' : event.key, from, line.selectionEnd, 'end');
          this.fit();
          return;
        }
      }
      if (event.key === 'Enter' && plain) {
        event.preventDefault();
        this.send('\n');
      } else if (control && event.key.toLowerCase() === 'd') {
        event.preventDefault();
        this.send('');
      } else if (event.key === 'Tab' && plain && !event.shiftKey && !wasLeaving) {
        event.preventDefault();
        this.actions.typing();
        this.line.setRangeText('\t', this.line.selectionStart, this.line.selectionEnd, 'end');
        this.fit();
      }
    }
  }

  return TerminalKeys;
})();

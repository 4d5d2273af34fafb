// The region "Kód / Code": the program's own main.cpp, as the build put it
// into the site, with its line numbers, and the line that the program is on
// at the step shown (code_lines.js) marked aria-current="step" and kept in
// view. Its button shows and hides it, as the view of the heap's does.
// Where the browser's stacks give no lines, the code is shown unmarked and
// the region says why.
'use strict';

const CodeView = (() => {
  function bilingual(czech, english) {
    const made = document.createElement('span');
    made.textContent = czech + ' ';
    const part = made.appendChild(document.createElement('span'));
    part.lang = 'en';
    part.textContent = english;
    return made;
  }

  class CodeView {
    // region: the section that shows the code, holding .code-lines and
    // .code-note; button: the one that hides and shows it.
    constructor(region, button) {
      this.region = region;
      this.button = button;
      this.list = region.querySelector('.code-lines');
      this.note = region.querySelector('.code-note');
      this.items = [];
      this.marked = null;
      button.addEventListener('click', () => this.show(button.getAttribute('aria-expanded') !== 'true'));
      this.show(window.matchMedia('(min-width: 900px)').matches);
    }

    show(shown) {
      this.button.setAttribute('aria-expanded', String(shown));
      this.region.hidden = !shown;
      if (shown)
        this.keepInView();
    }

    // The program's lines (CodeLines), each an item: its number, then its
    // text.
    load(lines) {
      this.items = lines.lines.map((text, i) => {
        const item = document.createElement('li');
        item.id = 'code-line-' + (i + 1);
        item.tabIndex = -1;
        const number = item.appendChild(document.createElement('span'));
        number.className = 'number';
        number.textContent = String(i + 1);
        item.appendChild(document.createElement('code')).textContent = text;
        return item;
      });
      this.list.replaceChildren(...this.items);
    }

    // Marks the line that the program is on: a number, or null for none.
    mark(line) {
      const item = typeof line === 'number' ? this.items[line - 1] : undefined;
      if (this.marked === item)
        return;
      if (this.marked)
        this.marked.removeAttribute('aria-current');
      this.marked = item || null;
      if (this.marked) {
        this.marked.setAttribute('aria-current', 'step');
        this.keepInView();
      }
    }

    // Brings a line into view and gives it the focus, the region shown.
    lead(line) {
      const item = this.items[line - 1];
      if (item === undefined)
        return;
      this.show(true);
      item.focus({preventScroll: true});
      this.keepInView(item);
    }

    // The marked line, or one led to, within the region's own view.
    keepInView(item = this.marked) {
      if (!item || this.region.hidden)
        return;
      const region = this.region;
      const top = item.offsetTop;
      if (top < region.scrollTop || top + item.offsetHeight > region.scrollTop + region.clientHeight)
        region.scrollTop = Math.max(0, top - region.clientHeight / 3);
    }

    // Why no line is marked, or nothing.
    tell(words) {
      if (words !== null && this.note.textContent === words[0] + ' ' + words[1])
        return;
      this.note.replaceChildren();
      this.note.hidden = words === null;
      if (words !== null)
        this.note.appendChild(bilingual(words[0], words[1]));
    }
  }

  return CodeView;
})();

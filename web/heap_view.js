// The page's view of the heap, beside the terminal: the run's live blocks,
// each with its address as "%p" writes it and its size, a row table's slots
// pointing by arrows and by the addresses they hold to their rows, the cells
// as the reader filled them ("?" before), the one being asked for marked
// aria-current; and the list of the program's heap calls in order
// (heap_model.js). What of the blocks is drawn, and which slots point where,
// heap_picture.js chooses; here it is drawn, with a line that tells how many
// are left out wherever some are. The pictures are lists of text, so that a
// screen reader reads the same facts; the arrows alone are drawn for the eye.
//
// It draws at most once a frame, and only while it is shown and something
// changed.
'use strict';

const HeapView = (() => {
  // "%.2g" without its field's padding, as the table writes it. JavaScript
  // rounds a tie away from zero, the C library to the even digit: a value
  // that is exactly halfway (0.125, 12.5) is rounded down where its second
  // digit is even.
  function general2(value) {
    if (value !== value)
      return 'nan';
    if (value === Infinity || value === -Infinity)
      return value < 0 ? '-inf' : 'inf';
    const sign = value < 0 || Object.is(value, -0) ? '-' : '';
    const magnitude = Math.abs(value);
    if (magnitude === 0)
      return sign + '0';
    let rounded = magnitude.toExponential(1);
    const exact = magnitude.toExponential(99);
    if (/^\d\.[02468]50*e/.test(exact))
      rounded = exact.slice(0, 3) + exact.slice(exact.indexOf('e'));
    const exponent = Number(rounded.slice(rounded.indexOf('e') + 1));
    const digits = rounded[0] + rounded[2];
    let text;
    if (exponent < -4 || exponent >= 2) {
      text = (digits[1] === '0' ? digits[0] : digits[0] + '.' + digits[1]) + 'e' + (exponent < 0 ? '-' : '+')
             + String(Math.abs(exponent)).padStart(2, '0');
    } else if (exponent === 1) {
      text = digits;
    } else {
      text = exponent === 0 ? digits[0] + '.' + digits[1] : '0.' + '0'.repeat(-exponent - 1) + digits;
      text = text.replace(/\.?0+$/, '');
    }
    return sign + text;
  }

  function element(tag, className, text) {
    const made = document.createElement(tag);
    if (className)
      made.className = className;
    if (text !== undefined)
      made.textContent = text;
    return made;
  }

  function bilingual(tag, className, czech, english) {
    const made = element(tag, className, czech + ' ');
    made.appendChild(element('span', '', english)).lang = 'en';
    return made;
  }

  // Adds to the list the things drawn of a part of the picture
  // (heap_picture.js), each by `add`, with a line that tells how many are
  // left out wherever some are.
  function addWithGaps(list, {count, drawn}, add, czech, english) {
    let next = 0;
    const gap = (left) => list.appendChild(bilingual('li', 'gap', '\u2026 ' + czech + ': ' + HeapModel.grouped(left).czech,
                                                     english + ': ' + HeapModel.grouped(left).english + ' \u2026'));
    for (const thing of drawn) {
      if (thing.index > next)
        gap(thing.index - next);
      add(thing);
      next = thing.index + 1;
    }
    if (count > next)
      gap(count - next);
  }

  class HeapView {
    // region: the section that shows the view; button: the one that hides
    // and shows it; elementSize: the bytes of the program's elements; cells
    // as "%d" writes them for ints, as the table does for doubles.
    constructor(region, button, elementSize) {
      this.region = region;
      this.button = button;
      this.blocksPlace = region.querySelector('.heap-blocks');
      this.callsTitle = region.querySelector('.heap-calls-title');
      this.callsPlace = region.querySelector('.heap-calls');
      this.endPlace = region.querySelector('.heap-end');
      this.elementSize = elementSize;
      this.cellText = elementSize === 8 ? general2 : String;
      this.model = null;
      this.module = null;
      this.frameAsked = false;
      button.addEventListener('click', () => this.show(button.getAttribute('aria-expanded') !== 'true'));
      // Shown from the start where it fits beside the screen (style.css).
      this.show(window.matchMedia('(min-width: 69em)').matches);
    }

    show(shown) {
      this.button.setAttribute('aria-expanded', String(shown));
      this.region.hidden = !shown;
      if (shown && this.model !== null) {
        this.model.changed = true;
        this.askFrame();
      }
    }

    // A fresh model for a run, empty; module: the object that the program's
    // module is made from, which holds its memory once it runs.
    start(module) {
      this.module = module;
      this.model = new HeapModel(this.elementSize, () => this.askFrame());
      this.model.changed = true;
      this.askFrame();
      return this.model;
    }

    askFrame() {
      if (!this.frameAsked && !this.region.hidden) {
        this.frameAsked = true;
        requestAnimationFrame(() => {
          this.frameAsked = false;
          if (!this.region.hidden && this.model.look())
            this.draw();
        });
      }
    }

    draw() {
      this.drawBlocks();
      this.drawCalls();
    }

    drawBlocks() {
      const list = element('ul', 'blocks');
      const blocks = HeapPicture.of(this.model, this.module.HEAPU32);
      addWithGaps(list, blocks, (picture) => {
        const item = element('li');
        item.appendChild(picture.slots ? this.table(picture) : this.block(picture));
        list.appendChild(item);
      }, 'vynecháno bloků', 'blocks left out');
      if (this.model.blocks.size === 0)
        list.appendChild(bilingual('li', 'none', 'Žádný živý blok.', 'No live block.'));
      this.blocksPlace.replaceChildren(list);
    }

    head(block, kind) {
      const head = element('p', 'head');
      head.appendChild(element('span', 'address', HeapModel.pointer(block.address)));
      head.appendChild(document.createTextNode(' '));
      head.appendChild(element('span', 'size', HeapModel.grouped(block.size).czech + '\u00a0B'));
      const notes = [];
      if (kind !== null)
        notes.push(bilingual('span', 'kind', kind[0], kind[1]));
      const end = this.model.end;
      if (end === 'returned')
        notes.push(bilingual('span', 'mark', 'držen do konce procesu', 'held until the process ended'));
      else if (end === 'interrupted')
        notes.push(bilingual('span', 'mark', 'nikdy neuvolněn', 'never released'));
      for (const note of notes) {
        head.appendChild(document.createTextNode(' '));
        head.appendChild(note);
      }
      return head;
    }

    // A row table: its slots, each with the address it holds and, beside
    // it past an arrow, the row it points to.
    table({block, slots}) {
      const picture = element('div', 'block table');
      picture.appendChild(this.head(block, ['tabulka ukazatelů', 'table of pointers']));
      const list = element('ol', 'slots');
      addWithGaps(list, slots, ({held, row}) => {
        const slot = element('li', 'slot');
        // A slot not yet stored holds what the allocator left there: not
        // yet an address the program made.
        slot.appendChild(element('span', 'cell pointer', row !== null ? HeapModel.pointer(held) : '?'));
        if (row !== null) {
          slot.appendChild(element('span', 'arrow', '\u2192')).setAttribute('aria-hidden', 'true');
          slot.appendChild(bilingual('span', 'unseen', 'ukazuje na', 'points to'));
          slot.appendChild(this.block(row));
        }
        list.appendChild(slot);
      }, 'vynecháno ukazatelů a řádků', 'pointers and rows left out');
      picture.appendChild(list);
      return picture;
    }

    // A block of elements: its cells in lines, each line led by its address
    // where there are more.
    block({block, filling, lines}) {
      const perLine = HeapPicture.perLine;
      const picture = element('div', 'block');
      picture.appendChild(this.head(block, null));
      const cells = this.model.cells(block);
      const list = element('ol', 'lines');
      addWithGaps(list, lines, ({index: line}) => {
        const item = element('li', 'line');
        if (lines.count > 1)
          item.appendChild(element('span', 'at', HeapModel.pointer(block.address + line * perLine * this.elementSize)));
        const row = element('ol', 'cells');
        row.start = line * perLine + 1;
        for (let i = line * perLine; i < Math.min(cells, (line + 1) * perLine); i++) {
          const known = block.known !== null && block.known[i] === 1;
          const cell = element('li', 'cell', known ? this.cellText(block.values[i]) : '?');
          if (i === filling)
            cell.setAttribute('aria-current', 'true');
          row.appendChild(cell);
        }
        item.appendChild(row);
        list.appendChild(item);
      }, 'vynecháno řádek buněk', 'lines of cells left out');
      picture.appendChild(list);
      return picture;
    }

    drawCalls() {
      const model = this.model;
      const list = document.createDocumentFragment();
      for (const text of model.lines())
        list.appendChild(element('li', '', text));
      this.callsPlace.replaceChildren(list);
      this.callsTitle.replaceChildren();
      const calls = HeapModel.grouped(model.callCount);
      this.callsTitle.appendChild(model.summarised()
        ? bilingual('span', '', 'Volání (' + calls.czech + ', shrnutá po skupinách)',
                    '/ Calls (' + calls.english + ', summed up in runs)')
        : bilingual('span', '', 'Volání', '/ Calls'));
      let end = null;
      const live = model.live();
      const count = HeapModel.grouped(live.count);
      const bytes = HeapModel.grouped(live.bytes);
      const blocks = (language) => '(' + count[language] + ', ' + bytes[language] + '\u00a0B)';
      if (model.end !== null && model.allocated === 0) {
        end = ['Nic nebylo alokováno.', 'Nothing was allocated.'];
      } else if (model.end !== null && live.count === 0) {
        end = ['Vše uvolněno.', 'All was released.'];
      } else if (model.end === 'returned') {
        end = ['Bez free: bloky ' + blocks('czech') + ' držené do konce procesu vzal zpět systém.',
               'No free: the blocks ' + blocks('english') + ' held until the process ended were taken back by the system.'];
      } else if (model.end === 'interrupted') {
        end = ['Program přerušen: bloky ' + blocks('czech') + ' nikdy neuvolněné vzal zpět systém.',
               'The program was interrupted: the blocks ' + blocks('english') + ' never released were taken back by the system.'];
      } else if (model.callCount === 0) {
        end = ['Zatím žádné volání.', 'No calls yet.'];
      }
      this.endPlace.replaceChildren();
      if (end !== null)
        this.endPlace.appendChild(bilingual('span', '', end[0], end[1]));
    }
  }

  return HeapView;
})();

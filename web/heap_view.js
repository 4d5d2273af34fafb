// The page's view of the heap, beside the terminal: the run's heap at the
// step shown (heap_model.js, heap_picture.js), its blocks each with its
// name in C, its address as "%p" writes it, its size and the gap after the
// block before it, the freed ones marked with the step that freed them; a
// table's slots pointing by arrows and by the addresses they hold to their
// rows; each cell with its name, its value as the reader stored it ("?"
// before), or the text it could not read, and its address; the cell being
// asked for marked aria-current; then the program's heap calls made by the
// step, in order, each with its line of main.cpp, which it leads to; and
// how the run stood (step_text.js). heap_picture.js chooses what of the
// blocks is drawn; here it is drawn, with a line that tells how many are
// left out wherever some are. The pictures are lists of text, so that a
// screen reader reads the same facts; the arrows alone are drawn for the
// eye.
//
// It draws as the page draws its frame, and only while it is shown.
'use strict';

const HeapView = (() => {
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

  const bytes = (count) => StepText.grouped(count, 'cs') + '\u00a0B';

  // Adds to the list the things drawn of a part of the picture, each by
  // `add`, with a line that tells how many are left out wherever some are.
  function addWithGaps(list, {count, drawn}, add, czech, english) {
    let next = 0;
    const gap = (left) => list.appendChild(bilingual('li', 'left-out', '\u2026 ' + czech + ': '
                                                     + StepText.grouped(left, 'cs'),
                                                     english + ': ' + StepText.grouped(left, 'en') + ' \u2026'));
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
    // and shows it. run: the program's facts, {elementSize, handle,
    // counts}, as step_text.js and heap_picture.js take them. lead(step):
    // called when a call is chosen in the list.
    constructor(region, button, run, lead) {
      this.region = region;
      this.button = button;
      this.blocksPlace = region.querySelector('.heap-blocks');
      this.callsTitle = region.querySelector('.heap-calls-title');
      this.callsPlace = region.querySelector('.heap-calls');
      this.endPlace = region.querySelector('.heap-end');
      this.run = run;
      this.lead = lead;
      this.history = null;
      this.step = -1;
      this.place = null;
      this.cellAddresses = true;  // whether each cell shows its address
      button.addEventListener('click', () => this.show(button.getAttribute('aria-expanded') !== 'true'));
      // Shown from the start where it fits beside the screen (style.css).
      this.show(window.matchMedia('(min-width: 69em)').matches);
    }

    show(shown) {
      this.button.setAttribute('aria-expanded', String(shown));
      this.region.hidden = !shown;
      this.draw();
    }

    // The heap of a run (run_history.js) at a step, drawn now, as the page
    // draws its frame; place(step): where the call made at a step was made,
    // [czech, english] or null while not known.
    update(history, step, place) {
      this.history = history;
      this.step = step;
      this.place = place;
      this.draw();
    }

    draw() {
      if (this.region.hidden || this.history === null)
        return;
      const heap = this.history.heap;
      const picture = HeapPicture.of(heap, this.step, {handle: this.run.handle,
                                                       textFrom: (consumed) => this.history.textFrom(consumed)});
      const calls = HeapPicture.calls(heap, this.step);
      const standing = HeapPicture.standing(heap, this.step, this.run.counts);
      this.drawBlocks(picture, standing);
      this.drawCalls(calls, standing);
    }

    drawBlocks(picture, standing) {
      const list = element('ul', 'blocks');
      addWithGaps(list, picture, (part) => {
        const item = element('li');
        item.appendChild(part.slots ? this.table(part, standing) : this.block(part, standing));
        list.appendChild(item);
      }, 'vynecháno bloků', 'blocks left out');
      if (picture.count === 0)
        list.appendChild(bilingual('li', 'none', 'Žádný blok.', 'No block.'));
      this.blocksPlace.replaceChildren(list);
    }

    // A block's head: its name, address and size and what it is; and
    // under it its gap after the block before it, and whether it was freed
    // or kept to the end.
    head(picture, {block, name, freed, gap}, kind, standing) {
      const spaced = (line, parts) => parts.forEach((part, i) => {
        if (i > 0)
          line.appendChild(document.createTextNode(' '));
        line.appendChild(part);
      });
      const head = [];
      if (name !== null)
        head.push(element('span', 'name', name));
      head.push(element('span', 'address', HeapPicture.pointer(block.address)), element('span', 'size', bytes(block.size)));
      if (kind !== null)
        head.push(bilingual('span', 'kind', kind[0], kind[1]));
      spaced(picture.appendChild(element('p', 'head')), head);
      const notes = [];
      if (gap !== null)
        notes.push(bilingual('span', 'gap', 'mezera ' + bytes(gap) + ' od bloku před ním',
                             '/ a gap of ' + StepText.grouped(gap, 'en') + '\u00a0B after the block before'));
      if (freed !== -1)
        notes.push(bilingual('span', 'mark', 'uvolněn v kroku ' + StepText.grouped(freed + 1, 'cs'),
                             'freed at step ' + StepText.grouped(freed + 1, 'en')));
      else if (standing.ended === 'returned')
        notes.push(bilingual('span', 'mark', 'držen do konce procesu', 'held until the process ended'));
      else if (standing.ended === 'interrupted')
        notes.push(bilingual('span', 'mark', 'nikdy neuvolněn', 'never released'));
      if (notes.length > 0)
        spaced(picture.appendChild(element('p', 'notes')), notes);
    }

    // A table of pointers: its slots, each with its name and the address
    // it holds and, beside it past an arrow, the row it points to.
    table(part, standing) {
      const picture = element('div', part.freed === -1 ? 'block table' : 'block table freed');
      this.head(picture, part, ['tabulka ukazatelů', 'table of pointers'], standing);
      const list = element('ol', 'slots');
      addWithGaps(list, part.slots, ({name, held, row}) => {
        const slot = element('li', 'slot');
        // A slot not yet stored holds what the allocator left there: not
        // yet an address the program made.
        const cell = slot.appendChild(element('span', 'cell pointer'));
        if (name !== null)
          cell.append(element('span', 'name', name), ' ');
        cell.appendChild(element('span', 'value', held !== null ? HeapPicture.pointer(held) : '?'));
        if (row !== null) {
          slot.appendChild(element('span', 'arrow', '\u2192')).setAttribute('aria-hidden', 'true');
          slot.appendChild(bilingual('span', 'unseen', 'ukazuje na', 'points to'));
          slot.appendChild(this.block(row, standing));
        }
        list.appendChild(slot);
      }, 'vynecháno ukazatelů a řádků', 'pointers and rows left out');
      picture.appendChild(list);
      return picture;
    }

    // A block of elements: its cells in lines, each cell its name, value
    // and address.
    block(part, standing) {
      const picture = element('div', part.freed === -1 ? 'block' : 'block freed');
      this.head(picture, part, null, standing);
      const list = element('ol', 'lines');
      addWithGaps(list, part.lines, ({cells}) => {
        const row = element('ol', 'cells');
        for (const cell of cells)
          row.appendChild(this.cell(cell, cell.index === part.filling));
        list.appendChild(element('li', 'line')).appendChild(row);
      }, 'vynecháno řádek buněk', 'lines of cells left out');
      picture.appendChild(list);
      return picture;
    }

    // A cell: its name, its value (or the text it could not read) and its
    // address, a blank between them for a screen reader and a copy.
    cell({name, address, state, value, left}, asked) {
      const cell = element('li', state === HeapModel.unreadable ? 'cell unread' : 'cell');
      const parts = name === null ? [] : [element('span', 'name', name)];
      if (state === HeapModel.unreadable) {
        parts.push(element('span', 'value', '0'),
                   left === '' ? bilingual('span', 'left', 'konec vstupu', '/ the end of the input')
                               : bilingual('span', 'left', 'nepřečteno „' + left + '“', '/ not read: "' + left + '"'));
      } else {
        parts.push(element('span', 'value', state === HeapModel.number
          ? HeapPicture.valueText(value, this.run.elementSize) : '?'));
      }
      if (this.cellAddresses)
        parts.push(element('span', 'address', HeapPicture.pointer(address)));
      parts.forEach((part, i) => {
        if (i > 0)
          cell.appendChild(document.createTextNode(' '));
        cell.appendChild(part);
      });
      if (asked)
        cell.setAttribute('aria-current', 'true');
      return cell;
    }

    // The calls, each a button that leads to its step and line; the one
    // that has the focus keeps it as the list is drawn again.
    drawCalls(calls, standing) {
      const focused = Array.from(this.callsPlace.querySelectorAll('.call')).indexOf(document.activeElement);
      const list = document.createDocumentFragment();
      for (const {text, step} of calls.listed) {
        const button = list.appendChild(element('li')).appendChild(element('button', 'call'));
        button.type = 'button';
        button.appendChild(element('span', 'text', text));
        const place = this.place(step);
        if (place !== null && place[0] !== '') {
          button.appendChild(document.createTextNode(' '));
          button.appendChild(bilingual('span', 'place', place[0], '/ ' + place[1]));
        }
        button.addEventListener('click', () => this.lead(step));
      }
      this.callsPlace.replaceChildren(list);
      const again = this.callsPlace.querySelectorAll('.call')[focused];
      if (again !== undefined)
        again.focus({preventScroll: true});
      this.callsTitle.replaceChildren(calls.summarised
        ? bilingual('span', '', 'Volání (' + StepText.grouped(calls.count, 'cs') + ', shrnutá po skupinách)',
                    '/ Calls (' + StepText.grouped(calls.count, 'en') + ', summed up in runs)')
        : bilingual('span', '', 'Volání', '/ Calls'));
      const end = StepText.standing(standing, calls.count);
      this.endPlace.replaceChildren();
      if (end !== null)
        this.endPlace.appendChild(bilingual('span', '', end[0], end[1]));
    }
  }

  return HeapView;
})();

// The page's view of the heap, beside the terminal: the run's live blocks,
// each with its address as "%p" writes it and its size, a row table's slots
// pointing by arrows and by the addresses they hold to their rows, the cells
// as the reader filled them ("?" before), the one being asked for marked
// aria-current; and the list of the program's heap calls in order
// (heap_model.js). The pictures are lists of text, so that a screen reader
// reads the same facts; the arrows alone are drawn for the eye.
//
// The slots are not read by the reader: the view reads what they hold from
// the module's memory, as the program stored it. A block is drawn as a
// table of slots where it was never read into and holds the address of a
// live block.
//
// It draws at most once a frame, and only while it is shown and something
// changed. Beyond 64 live blocks it draws the first and the last, and the
// one being filled; a block of many cells is drawn as its first and last
// lines of cells and the one being filled.
'use strict';

var HeapView = (function () {
  var drawnBlocks = 64;
  var endsDrawn = 2;  // of the slots or blocks, at each end, beyond drawnBlocks
  var perLine = 8;  // cells in a line of a block
  var pointerSize = 4;  // wasm32's, as HEAPU32 reads them

  // "%.2g" without its field's padding, as the table writes it. JavaScript
  // rounds a tie away from zero, the C library to the even digit: a value
  // that is exactly halfway (0.125, 12.5) is rounded down where its second
  // digit is even.
  function general2(value) {
    if (value !== value)
      return 'nan';
    if (value === Infinity || value === -Infinity)
      return value < 0 ? '-inf' : 'inf';
    var sign = value < 0 || Object.is(value, -0) ? '-' : '';
    var magnitude = Math.abs(value);
    if (magnitude === 0)
      return sign + '0';
    var rounded = magnitude.toExponential(1);
    var exact = magnitude.toExponential(99);
    if (/^\d\.[02468]50*e/.test(exact))
      rounded = exact.slice(0, 3) + exact.slice(exact.indexOf('e'));
    var exponent = Number(rounded.slice(rounded.indexOf('e') + 1));
    var digits = rounded[0] + rounded[2];
    var text;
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
    var made = document.createElement(tag);
    if (className)
      made.className = className;
    if (text !== undefined)
      made.textContent = text;
    return made;
  }

  function bilingual(tag, className, czech, english) {
    var made = element(tag, className, czech + ' ');
    made.appendChild(element('span', '', english)).lang = 'en';
    return made;
  }

  function number(n) {
    return n.toLocaleString('en-US');
  }

  // region: the section that shows the view; button: the one that hides
  // and shows it; elementSize: the bytes of the program's elements; cells
  // as "%d" writes them for ints, as the table does for doubles.
  function HeapView(region, button, elementSize) {
    var view = this;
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
    button.addEventListener('click', function () {
      view.show(button.getAttribute('aria-expanded') !== 'true');
    });
    this.show(window.matchMedia('(min-width: 900px)').matches);
  }

  HeapView.prototype.show = function (shown) {
    this.button.setAttribute('aria-expanded', String(shown));
    this.region.hidden = !shown;
    document.body.classList.toggle('memory-shown', shown);
    if (shown && this.model !== null) {
      this.model.changed = true;
      this.askFrame();
    }
  };

  // A fresh model for a run, empty; module: the object that the program's
  // module is made from, which holds its memory once it runs.
  HeapView.prototype.start = function (module) {
    var view = this;
    this.module = module;
    this.model = new HeapModel(this.elementSize, function () { view.askFrame(); });
    this.model.changed = true;
    this.askFrame();
    return this.model;
  };

  HeapView.prototype.askFrame = function () {
    if (!this.frameAsked && !this.region.hidden) {
      this.frameAsked = true;
      var view = this;
      requestAnimationFrame(function () {
        view.frameAsked = false;
        if (!view.region.hidden && view.model.look())
          view.draw();
      });
    }
  };

  HeapView.prototype.draw = function () {
    this.drawBlocks();
    this.drawCalls();
  };

  // Which of n things are drawn: all, or beyond drawnBlocks those at the
  // ends and the one at `also` (-1 for none): a sorted list of indices.
  function drawnOf(n, also) {
    if (n <= drawnBlocks) {
      return Array.from({length: n}, function (_, i) { return i; });
    }
    var shown = new Set();
    for (var i = 0; i < endsDrawn; i++) {
      shown.add(i);
      shown.add(n - 1 - i);
    }
    if (also >= 0)
      shown.add(also);
    return Array.from(shown).sort(function (a, b) { return a - b; });
  }

  // Adds the things at the indices, with a line that tells how many are
  // left out wherever some are.
  function addWithGaps(list, indices, n, add, czech, english) {
    var next = 0;
    indices.forEach(function (i) {
      if (i > next)
        list.appendChild(bilingual('li', 'gap', '... ' + czech + ': ' + number(i - next), english + ': ' + number(i - next) + ' ...'));
      add(i);
      next = i + 1;
    });
    if (n > next)
      list.appendChild(bilingual('li', 'gap', '... ' + czech + ': ' + number(n - next), english + ': ' + number(n - next) + ' ...'));
  }

  HeapView.prototype.drawBlocks = function () {
    var model = this.model;
    var memory = this.module.HEAPU32;
    var view = this;
    var live = Array.from(model.blocks.values());
    // The tables, and the blocks their slots reach, which are drawn beside
    // their slots.
    var tables = [];
    var reached = new Set();
    if (memory !== undefined) {
      live.forEach(function (block) {
        var first = memory[block.address >>> 2];
        if (block.filled === 0 && block.size >= pointerSize && block.size % pointerSize === 0
            && first !== block.address && model.blocks.has(first))
          tables.push(block);
      });
      tables.forEach(function (table) {
        var slots = table.size / pointerSize;
        for (var i = 0; i < slots; i++) {
          var held = memory[(table.address >>> 2) + i];
          if (held !== table.address && model.blocks.has(held))
            reached.add(held);
        }
      });
    }
    var list = element('ul', 'blocks');
    var alone = live.filter(function (block) { return !reached.has(block.address); });
    var current = model.fillingBlock !== null ? model.fillingBlock : model.lastBlock;
    addWithGaps(list, drawnOf(alone.length, alone.indexOf(current)), alone.length, function (i) {
      var item = element('li');
      var block = alone[i];
      item.appendChild(tables.includes(block) ? view.table(block, memory, current) : view.block(block));
      list.appendChild(item);
    }, 'vynechano bloku', 'blocks left out');
    if (live.length === 0) {
      list.appendChild(bilingual('li', 'none', 'Zadny zivy blok.', 'No live block.'));
    }
    this.blocksPlace.replaceChildren(list);
  };

  HeapView.prototype.head = function (block, kind) {
    var head = element('p', 'head');
    head.appendChild(element('span', 'address', HeapModel.pointer(block.address)));
    head.appendChild(document.createTextNode(' '));
    head.appendChild(element('span', 'size', block.size + ' B'));
    var notes = [];
    if (kind !== null)
      notes.push(bilingual('span', 'kind', kind[0], kind[1]));
    var end = this.model.end;
    if (end === 'returned')
      notes.push(bilingual('span', 'mark', 'drzen do konce procesu', 'held until the process ended'));
    else if (end === 'interrupted')
      notes.push(bilingual('span', 'mark', 'nikdy neuvolnen', 'never released'));
    notes.forEach(function (note) {
      head.appendChild(document.createTextNode(' '));
      head.appendChild(note);
    });
    return head;
  };

  // A row table: its slots, each with the address it holds and, beside it
  // past an arrow, the block it points to.
  HeapView.prototype.table = function (table, memory, current) {
    var model = this.model;
    var picture = element('div', 'block table');
    picture.appendChild(this.head(table, ['tabulka ukazatelu', 'table of pointers']));
    var slots = table.size / pointerSize;
    var base = table.address >>> 2;
    var also = -1;
    if (current !== null) {
      for (var i = 0; i < slots && also === -1; i++) {
        if (memory[base + i] === current.address)
          also = i;
      }
    }
    var list = element('ol', 'slots');
    var view = this;
    addWithGaps(list, drawnOf(slots, also), slots, function (i) {
      var held = memory[base + i];
      var target = held !== table.address ? model.blocks.get(held) : undefined;
      var slot = element('li', 'slot');
      // A slot not yet stored holds what the allocator left there: not yet
      // an address the program made.
      slot.appendChild(element('span', 'cell pointer', target !== undefined ? HeapModel.pointer(held) : '?'));
      if (target !== undefined) {
        slot.appendChild(element('span', 'arrow', '\u2192')).setAttribute('aria-hidden', 'true');
        slot.appendChild(bilingual('span', 'unseen', 'ukazuje na', 'points to'));
        slot.appendChild(view.block(target));
      }
      list.appendChild(slot);
    }, 'vynechano ukazatelu a radku', 'pointers and rows left out');
    picture.appendChild(list);
    return picture;
  };

  // A block of elements: its cells in lines of perLine, each line led by
  // its address where there are more; of many lines, the first, the one
  // being filled (or filled next) and the one before it, and the last.
  HeapView.prototype.block = function (block) {
    var model = this.model;
    var picture = element('div', 'block');
    picture.appendChild(this.head(block, null));
    var cells = model.cells(block);
    var lines = Math.ceil(cells / perLine);
    var filling = model.fillingBlock === block ? model.fillingIndex : -1;
    var reached = Math.floor((filling >= 0 ? filling : block.filled) / perLine);
    var shown = [0, reached - 1, reached, lines - 1];
    var list = element('ol', 'lines');
    var view = this;
    addWithGaps(list, Array.from(new Set(shown)).filter(function (i) { return i >= 0 && i < lines; })
                     .sort(function (a, b) { return a - b; }), lines, function (line) {
      var item = element('li', 'line');
      if (lines > 1)
        item.appendChild(element('span', 'at', HeapModel.pointer(block.address + line * perLine * view.elementSize)));
      var row = element('ol', 'cells');
      row.start = line * perLine + 1;
      for (var i = line * perLine; i < Math.min(cells, (line + 1) * perLine); i++) {
        var known = block.known !== null && block.known[i] === 1;
        var cell = element('li', 'cell', known ? view.cellText(block.values[i]) : '?');
        if (i === filling)
          cell.setAttribute('aria-current', 'true');
        row.appendChild(cell);
      }
      item.appendChild(row);
      list.appendChild(item);
    }, 'vynechano radek bunek', 'lines of cells left out');
    picture.appendChild(list);
    return picture;
  };

  HeapView.prototype.drawCalls = function () {
    var model = this.model;
    var list = document.createDocumentFragment();
    model.lines().forEach(function (text) { list.appendChild(element('li', '', text)); });
    this.callsPlace.replaceChildren(list);
    this.callsTitle.replaceChildren();
    this.callsTitle.appendChild(model.summarised()
      ? bilingual('span', '', 'Volani (' + number(model.callCount) + ', shrnuta po skupinach)',
                  '/ Calls (' + number(model.callCount) + ', summed up in runs)')
      : bilingual('span', '', 'Volani', '/ Calls'));
    var end = null;
    var live = model.live();
    if (model.end !== null && model.allocated === 0) {
      end = ['Nic nebylo alokovano.', 'Nothing was allocated.'];
    } else if (model.end !== null && live.count === 0) {
      end = ['Vse uvolneno.', 'All was released.'];
    } else if (model.end === 'returned') {
      end = ['Bez free: bloky (' + live.count + ', ' + live.bytes + ' B) drzene do konce procesu vzal zpet system.',
             'No free: the blocks (' + live.count + ', ' + live.bytes + ' B) held until the process ended were taken back by the system.'];
    } else if (model.end === 'interrupted') {
      end = ['Program prerusen: bloky (' + live.count + ', ' + live.bytes + ' B) nikdy neuvolnene vzal zpet system.',
             'The program was interrupted: the blocks (' + live.count + ', ' + live.bytes + ' B) never released were taken back by the system.'];
    } else if (model.callCount === 0) {
      end = ['Zatim zadne volani.', 'No calls yet.'];
    }
    this.endPlace.replaceChildren();
    if (end !== null)
      this.endPlace.appendChild(bilingual('span', '', end[0], end[1]));
  };

  return HeapView;
})();

// The page's screen: the whole transcript of a run, as the terminal's model
// (terminal_model.js) gives it, in rows of 80 columns (terminal_rows.js),
// and the line where the user types at its end; following the end while
// the learner is there, sideways too where the window is narrower than the
// rows, and keeping the line and the touch keys in view above an on-screen
// keyboard.
//
// It keeps the transcript in chunks of a few thousand lines: the chunks
// before the last, and a long line's full segments, are laid out only while
// they are in view, so a run's cost grows with its output, not with its
// square. Output is put on the screen once a frame, a frame's worth at a
// time, so that the page paints as it goes; once all of it is shown, the
// screen tells that it has caught up, at the frame that a catchUp() asks
// for too.
//
// At a step of the past the screen shows the transcript as it was then:
// what came after is dimmed, and the place in view.
'use strict';

const TerminalScreen = (() => {
  const charactersPerFrame = 1 << 20;  // of output put on the screen, laid out before the frame is painted
  // The rows' box is half a column wider than 80 columns (style.css), so
  // that 80 of them fit whatever the rounding of their widths.
  const boxColumns = TerminalRows.columns + 0.5;

  class TerminalScreen {
    // screen: the element that scrolls the transcript; line: the input at
    // its end, in the box of the rows; touchKeys: kept in view with the
    // line; caughtUp: called at each frame that leaves nothing to put.
    constructor(screen, line, touchKeys, caughtUp) {
      this.screen = screen;
      this.line = line;
      this.rowsBox = line.parentNode;
      this.touchKeys = touchKeys;
      this.caughtUp = caughtUp;
      this.rows = new TerminalRows();
      this.frameAsked = false;
      // The shades of the text that came after a step of the past, after
      // the line, where clear() leaves them.
      this.shades = [0, 1].map((i) => {
        const shade = this.rowsBox.appendChild(document.createElement('div'));
        shade.className = i === 0 ? 'later row' : 'later';
        shade.hidden = true;
        return shade;
      });
      this.clear();
      line.addEventListener('focus', () => this.keepLineInView());

      if (window.visualViewport)
        window.visualViewport.addEventListener('resize', () => this.keepLineInView());
    }

    // Empties the screen, and drops what was not yet put on it. Its last,
    // open chunk reads on into the line, and so does a long line's open
    // segment.
    clear() {
      while (this.rowsBox.firstChild !== this.line)
        this.rowsBox.removeChild(this.rowsBox.firstChild);
      this.rows.clear();
      this.pending = [];
      this.openChunk = null;
      this.openSegment = null;
      this.shownUpTo = null;
      if (this.shades)
        this.shades.forEach((shade) => { shade.hidden = true; });
    }

    // Text to put on the screen at the next frame.
    put(text) {
      this.pending.push(text);
      this.askFrame();
    }

    catchUp() {
      this.askFrame();
    }

    focus() {
      this.screen.focus({preventScroll: true});
    }

    askFrame() {
      if (!this.frameAsked) {
        this.frameAsked = true;
        requestAnimationFrame(() => this.showPending());
      }
    }

    // Once a frame: what the program wrote, as much as a frame lays out in
    // good time, and then, once all of it is shown, the news that the
    // screen has caught up.
    showPending() {
      this.frameAsked = false;
      const following = this.atEnd();
      let put = 0;
      while (this.pending.length > 0 && put < charactersPerFrame) {
        const text = this.pending.shift();
        this.putOnScreen(text);
        put += text.length;
      }
      if (this.pending.length > 0)
        this.askFrame();
      else
        this.caughtUp();
      if (following)
        this.followEnd();
    }

    // Puts text on the screen, piece by piece as the rows place it: each
    // a text node of its own, for the browser copies a text node whole to
    // append to it. A full chunk keeps the rows of its lines for when it is
    // out of view and not laid out, and a full segment its own.
    putOnScreen(text) {
      for (const piece of this.rows.place(text)) {
        if (this.openChunk === null) {
          this.openChunk = document.createElement('span');
          this.openChunk.className = 'open';
          this.rowsBox.insertBefore(this.openChunk, this.line);
        }
        const node = document.createTextNode(piece.text);
        if (piece.segment) {
          if (this.openSegment === null)
            this.openSegment = this.openChunk.appendChild(document.createElement('span'));
          this.openSegment.appendChild(node);
        } else {
          this.openSegment = null;
          this.openChunk.appendChild(node);
        }
        if (piece.closes === 'segment') {
          this.openSegment.className = 'segment';
          this.openSegment.style.setProperty('--rows', TerminalRows.segmentLength / TerminalRows.columns);
          this.openSegment = null;
        } else if (piece.closes === 'chunk') {
          this.openChunk.className = 'chunk';
          this.openChunk.style.setProperty('--rows', piece.rows);
          this.openChunk = null;
        }
      }
    }

    // The transcript as it was `length` characters in, what came after
    // dimmed and the place in view; null for all of it, as it is now, and
    // the end in view. Two shades laid over the rows dim it: one from the
    // place to the end of its row, one over all the rows below; the text
    // itself stays as it is, so that nothing of it is laid out again.
    showUpTo(length) {
      if (length === this.shownUpTo)
        return;
      this.shownUpTo = length;
      const place = length === null ? null : this.placeOf(length);
      this.shades.forEach((shade) => { shade.hidden = place === null; });
      if (place === null) {
        if (length === null)
          this.followEnd();
        return;
      }
      const next = document.createRange();
      next.setStart(place.node, place.offset);
      next.setEnd(place.node, Math.min(place.node.length, place.offset + 1));
      const at = next.getClientRects()[0] || next.getBoundingClientRect();
      const origin = this.rowsBox.getBoundingClientRect();
      const [row, below] = this.shades;
      row.style.top = (at.top - origin.top) + 'px';
      row.style.height = at.height + 'px';
      row.style.left = (at.left - origin.left) + 'px';
      below.style.top = (at.bottom - origin.top) + 'px';
      const box = this.screen.getBoundingClientRect();
      if (at.top < box.top || at.bottom > box.bottom)
        this.screen.scrollTop += at.top - box.top - this.screen.clientHeight / 2;
    }

    // The text node and the offset in it where the transcript is `length`
    // characters long, or null where the screen shows less.
    placeOf(length) {
      const walker = document.createTreeWalker(this.rowsBox, NodeFilter.SHOW_TEXT);
      let before = 0;
      let last = null;
      while (walker.nextNode()) {
        last = walker.currentNode;
        if (before + last.length > length)
          return {node: last, offset: length - before};
        before += last.length;
      }
      return last !== null && before === length ? {node: last, offset: last.length} : null;
    }

    // Whether the learner is at the end of the screen, where it follows the
    // output; scrolled back, they stay where they read.
    atEnd() {
      const screen = this.screen;
      return screen.scrollTop + screen.clientHeight >= screen.scrollHeight - 4;
    }

    // The end in view: the last row, and sideways the line where the user
    // types or, once it is gone, the column where the text ends.
    followEnd() {
      const screen = this.screen;
      const line = this.line;
      screen.scrollTop = screen.scrollHeight;
      const column = this.rowsBox.offsetWidth / boxColumns;
      const end = line.hidden ? this.rowsBox.offsetLeft + this.rows.column() * column
                              : line.offsetLeft + line.offsetWidth;
      screen.scrollLeft = Math.max(0, end + 2 * column - screen.clientWidth);
      this.keepLineInView();
    }

    // The line and the touch keys under the screen stay in view above an
    // on-screen keyboard, which narrows the visual viewport; where both
    // can't, the line does.
    keepLineInView() {
      if (document.activeElement !== this.line || !window.visualViewport)
        return;
      const box = this.line.getBoundingClientRect();
      const keys = this.touchKeys.getBoundingClientRect();
      const bottom = keys.height > 0 ? Math.max(box.bottom, keys.bottom) : box.bottom;
      const view = window.visualViewport;
      const above = view.offsetTop - box.top;
      const below = Math.min(bottom - (view.offsetTop + view.height), -above);
      // Whole pixels: a scroll by a fraction may be rounded to nothing.
      if (below > 0)
        window.scrollBy(0, Math.ceil(below));
      else if (above > 0)
        window.scrollBy(0, -Math.ceil(above));
    }
  }

  return TerminalScreen;
})();

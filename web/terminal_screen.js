// The page's screen: the whole transcript of a run, as the terminal's model
// (terminal_model.js) gives it, and the line where the user types at its
// end; following the end while the learner is there, and keeping the line
// in view above an on-screen keyboard.
//
// It keeps the transcript in chunks of a few thousand lines: the chunks
// before the last are laid out only while they are in view, so a run's cost
// grows with its output, not with its square. Output is put on the screen
// once a frame, a frame's worth at a time, so that the page paints as it
// goes; once all of it is shown, the screen tells that it has caught up, at
// the frame that a catchUp() asks for too.
'use strict';

const TerminalScreen = (() => {
  const linesPerChunk = 2000;
  const segmentLength = 8192;
  const charactersPerFrame = 1 << 20;  // of output put on the screen, laid out before the frame is painted

  class TerminalScreen {
    // screen: the element that shows the transcript; line: the input at its
    // end; caughtUp: called at each frame that leaves nothing to put.
    constructor(screen, line, caughtUp) {
      this.screen = screen;
      this.line = line;
      this.caughtUp = caughtUp;
      this.frameAsked = false;
      this.clear();
      line.addEventListener('focus', () => this.keepLineInView());
      if (window.visualViewport)
        window.visualViewport.addEventListener('resize', () => this.keepLineInView());
    }

    // Empties the screen, and drops what was not yet put on it. Its last,
    // open chunk reads on into the line; the open chunk's lines so far, its
    // widest and the columns of its last are kept, and its last line's open
    // segment.
    clear() {
      while (this.screen.firstChild !== this.line)
        this.screen.removeChild(this.screen.firstChild);
      this.pending = [];
      this.openChunk = null;
      this.openLines = 0;
      this.openWidest = 0;
      this.openColumns = 0;
      this.openSegment = null;
      this.openSegmentColumns = 0;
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

    openNewChunk() {
      this.openChunk = document.createElement('span');
      this.openChunk.className = 'open';
      this.screen.insertBefore(this.openChunk, this.line);
      this.openLines = 0;
      this.openWidest = 0;
    }

    // A full chunk keeps the size of its lines for when it is out of view
    // and not laid out.
    closeChunk() {
      this.openChunk.className = 'chunk';
      this.openChunk.style.setProperty('--lines', this.openLines);
      this.openChunk.style.setProperty('--columns', this.openWidest);
      this.openChunk = null;
      this.openSegment = null;
    }

    // Each piece is a text node of its own: the browser copies a text node
    // whole to append to it.
    addText(text) {
      if (text !== '') {
        this.openChunk.appendChild(document.createTextNode(text));
        this.openSegment = null;
      }
    }

    // A line is laid out whole, and one of megabytes (a long run's prompts,
    // which end in no line end) would take seconds: beyond segmentLength
    // columns it goes on in segments, each laid out only while in view.
    addSegments(text) {
      while (text !== '') {
        if (this.openSegment === null || this.openSegmentColumns === segmentLength) {
          this.openSegment = document.createElement('span');
          this.openSegment.className = 'segment';
          this.openSegmentColumns = 0;
          this.openChunk.appendChild(this.openSegment);
        }
        const part = text.slice(0, segmentLength - this.openSegmentColumns);
        this.openSegment.appendChild(document.createTextNode(part));
        this.openSegmentColumns += part.length;
        this.openSegment.style.setProperty('--columns', this.openSegmentColumns);
        text = text.slice(part.length);
      }
    }

    // Puts text on the screen: into the open chunk until it holds its
    // lines, then into a new one.
    putOnScreen(text) {
      let from = 0;  // where the line being looked at goes on
      let plainFrom = 0;  // where the text not yet put goes on
      while (from < text.length) {
        if (this.openChunk === null)
          this.openNewChunk();
        const end = text.indexOf('\n', from);
        const lineEnd = end === -1 ? text.length : end;
        if (this.openColumns + lineEnd - from > segmentLength) {
          this.addText(text.slice(plainFrom, from));
          const plainColumns = Math.max(0, segmentLength - this.openColumns);
          this.addText(text.slice(from, from + plainColumns));
          this.addSegments(text.slice(from + plainColumns, lineEnd));
          plainFrom = lineEnd;
        }
        this.openColumns += lineEnd - from;
        if (end === -1)
          break;
        this.openWidest = Math.max(this.openWidest, this.openColumns);
        this.openColumns = 0;
        from = end + 1;
        if (++this.openLines === linesPerChunk) {
          this.addText(text.slice(plainFrom, from));
          plainFrom = from;
          this.closeChunk();
        }
      }
      if (plainFrom < text.length)
        this.addText(plainFrom === 0 ? text : text.slice(plainFrom));
    }

    // Whether the learner is at the end of the screen, where it follows the
    // output; scrolled back, they stay where they read.
    atEnd() {
      const screen = this.screen;
      return screen.scrollTop + screen.clientHeight >= screen.scrollHeight - 4;
    }

    followEnd() {
      const screen = this.screen;
      const line = this.line;
      screen.scrollTop = screen.scrollHeight;
      const cursor = line.hidden ? 0 : line.offsetLeft + line.offsetWidth + line.offsetHeight;
      screen.scrollLeft = Math.max(0, cursor - screen.clientWidth);
      this.keepLineInView();
    }

    // The line stays in view above an on-screen keyboard, which narrows the
    // visual viewport.
    keepLineInView() {
      if (document.activeElement !== this.line || !window.visualViewport)
        return;
      const box = this.line.getBoundingClientRect();
      const view = window.visualViewport;
      const below = box.bottom - (view.offsetTop + view.height);
      const above = view.offsetTop - box.top;
      // Whole pixels: a scroll by a fraction may be rounded to nothing.
      if (below > 0)
        window.scrollBy(0, Math.ceil(below));
      else if (above > 0)
        window.scrollBy(0, -Math.ceil(above));
    }
  }

  return TerminalScreen;
})();

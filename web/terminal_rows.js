// How the screen's text falls into a terminal's rows, without the page: a
// line of more than 80 columns goes on in the next row, as a terminal of 80
// columns wraps it; and into the pieces that the screen lays out apart
// (terminal_screen.js): chunks of 2,000 lines, or fewer where their text
// takes 2,000 rows (so that no chunk is long to lay out, whatever its
// lines), and a long line's segments of whole rows. The tests under node run it on tables of cases
// (tests/web/terminal_model_test.cjs); the browser draws the rows themselves
// (style.css), in a box of exactly 80 columns.
'use strict';

const TerminalRows = (() => {
  const columns = 80;
  const linesPerChunk = 2000;  // and rows of the text that a chunk lays out itself, not in segments
  // A line is laid out whole, and one of megabytes (a long run's prompts,
  // which end in no line end) would take seconds: beyond its first
  // segmentLength columns it goes on in segments, each laid out only while
  // in view. Each holds whole rows, so that each starts a row and what
  // follows it starts the next.
  const segmentLength = 100 * columns;

  // The rows that a line of so many columns takes: one at least.
  function rowsOf(lineColumns) {
    return Math.max(1, Math.ceil(lineColumns / columns));
  }

  class TerminalRows {
    constructor() {
      this.clear();
    }

    clear() {
      this.lines = 0;  // of the open chunk
      this.rows = 0;  // of the open chunk's ended lines
      this.plainRows = 0;  // of those rows, the ones not in segments
      this.lineColumns = 0;  // of the open line
      this.segmentColumns = 0;  // of the open line's open segment
    }

    // The pieces of a text in the order that the screen puts them, each
    // {text, segment, closes, rows}: text goes into the open chunk, or
    // (segment) into the open segment of a long line, which a segment piece
    // opens where there is none; closes is 'segment' where that segment is
    // then full, and 'chunk' where the chunk then holds its lines, which
    // take `rows` rows; else null.
    place(text) {
      const pieces = [];
      let from = 0;  // where the line being looked at goes on
      let plainFrom = 0;  // where the text not yet placed goes on
      while (from < text.length) {
        const end = text.indexOf('\n', from);
        const lineEnd = end === -1 ? text.length : end;
        if (this.lineColumns + lineEnd - from > segmentLength) {
          const plainTo = from + Math.max(0, segmentLength - this.lineColumns);
          if (plainTo > plainFrom)
            pieces.push({text: text.slice(plainFrom, plainTo), segment: false, closes: null});
          for (let at = plainTo; at < lineEnd;) {
            const length = Math.min(lineEnd - at, segmentLength - this.segmentColumns);
            this.segmentColumns += length;
            const full = this.segmentColumns === segmentLength;
            pieces.push({text: text.slice(at, at + length), segment: true, closes: full ? 'segment' : null});
            if (full)
              this.segmentColumns = 0;
            at += length;
          }
          plainFrom = lineEnd;
        }
        this.lineColumns += lineEnd - from;
        if (end === -1)
          break;
        this.rows += rowsOf(this.lineColumns);
        this.plainRows += rowsOf(Math.min(this.lineColumns, segmentLength));
        this.lineColumns = 0;
        this.segmentColumns = 0;
        from = end + 1;
        if (++this.lines === linesPerChunk || this.plainRows >= linesPerChunk) {
          pieces.push({text: text.slice(plainFrom, from), segment: false, closes: 'chunk', rows: this.rows});
          plainFrom = from;
          this.lines = 0;
          this.rows = 0;
          this.plainRows = 0;
        }
      }
      if (plainFrom < text.length)
        pieces.push({text: plainFrom === 0 ? text : text.slice(plainFrom), segment: false, closes: null});
      return pieces;
    }

    // The column where the screen's text ends, in the last of its rows: 0
    // to 80.
    column() {
      return this.lineColumns === 0 ? 0 : (this.lineColumns - 1) % columns + 1;
    }
  }

  TerminalRows.columns = columns;
  TerminalRows.rowsOf = rowsOf;
  TerminalRows.linesPerChunk = linesPerChunk;
  TerminalRows.segmentLength = segmentLength;

  if (typeof module === 'object')
    module.exports = TerminalRows;
  return TerminalRows;
})();

// The program's own code beside its run: main.cpp as the build put it into
// the site (PROGRAM.main.cpp), and the line of it that the program is on at
// an event, found from the module's call stack at that moment through the
// table that the build made from the same link (PROGRAM.lines.json, made by
// scripts/call-lines): for each call instruction of the module, its byte
// offset, the line of main.cpp that it stands for (inlined code included)
// and the function that holds the line.
//
// A stack's wasm frames each give the offset of the call that the frame
// waits in: V8 (Chromium, node) in its structured stack, Firefox in the text
// of Error().stack. Safari's stacks give none: there no line can be marked,
// and `marks` says so. The frames are looked up innermost first; the first
// that the table holds gives the line, and a stack with none gives no line
// rather than a guessed one.
'use strict';

const CodeLines = (() => {
  // Frames enough to reach main from the innermost hook: the page's own
  // JavaScript, the runtime's, and the program's own calls.
  const framesLookedAt = 24;

  // The wasm frames of a structured V8 stack: each one's offset in the
  // module, which V8 gives as its column, counted from 1.
  function offsetsOfSites(error, sites) {
    const offsets = [];
    for (const site of sites) {
      const file = site.getFileName() || '';
      if (file.startsWith('wasm://') || file.endsWith('.wasm'))
        offsets.push(site.getColumnNumber() - 1);
    }
    return offsets;
  }

  function v8Offsets() {
    const format = Error.prepareStackTrace;
    const limit = Error.stackTraceLimit;
    Error.prepareStackTrace = offsetsOfSites;
    Error.stackTraceLimit = framesLookedAt;
    const offsets = new Error().stack;
    Error.prepareStackTrace = format;
    Error.stackTraceLimit = limit;
    return offsets;
  }

  // Elsewhere the frames' text: "...wasm-function[13]:0x583".
  function textOffsets() {
    const limit = Error.stackTraceLimit;
    Error.stackTraceLimit = framesLookedAt;
    const stack = String(new Error().stack);
    Error.stackTraceLimit = limit;
    return Array.from(stack.matchAll(/wasm-function\[\d+\]:0x([0-9a-f]+)/g), (found) => parseInt(found[1], 16));
  }

  // Whether the engine gives its stacks structured, as V8 does.
  function structured() {
    const format = Error.prepareStackTrace;
    Error.prepareStackTrace = () => structured;
    const given = new Error().stack;
    Error.prepareStackTrace = format;
    return given === structured;
  }

  const stackOffsets = structured() ? v8Offsets : textOffsets;

  class CodeLines {
    // source: main.cpp's text; table: PROGRAM.lines.json's contents.
    constructor(source, table) {
      this.lines = source.split('\n');
      if (this.lines[this.lines.length - 1] === '')
        this.lines.pop();
      this.lineOfCall = new Map();
      this.functionOfLine = new Map();
      for (const [offset, line, function_] of table.calls) {
        this.lineOfCall.set(offset, line);
        if (function_ !== undefined)
          this.functionOfLine.set(line, table.functions[function_]);
      }
      this.marks = true;  // until a stack from the program gives no offset at all
    }

    // The line that the program is on now, called from a hook that the
    // program's module calls; 0 where no frame gives one.
    capture() {
      if (!this.marks)
        return 0;
      const offsets = stackOffsets();
      if (offsets.length === 0) {
        this.marks = false;
        return 0;
      }
      return this.lineOf(offsets);
    }

    // The line of the innermost frame that the table holds, or 0.
    lineOf(offsets) {
      for (const offset of offsets) {
        const line = this.lineOfCall.get(offset);
        if (line !== undefined)
          return line;
      }
      return 0;
    }

    // The function that holds a line where the table names it, or ''.
    functionAt(line) {
      return this.functionOfLine.get(line) || '';
    }
  }

  if (typeof module === 'object')
    module.exports = CodeLines;
  return CodeLines;
})();

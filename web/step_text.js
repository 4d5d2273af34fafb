// The page's words for the steps of a run (run_history.js), in Czech and in
// English, each a pair [czech, english]: what each step was, announced once
// as the learner moves to it ("Krok 14 z 40: malloc(24) = 0x528268, řádek
// 21"); where a call of the heap was made; and how the heap stood at a step
// (heap_picture.js), a count whose block size_t can't hold explained.
// Numbers are grouped by thousands, with a non-breaking space in Czech and
// a comma in English; the programs' own texts and C's stay as C writes
// them.
'use strict';

const StepText = ((HeapPicture) => {
  const longestQuote = 60;

  // A count as the language writes it: 12 498 with a non-breaking space
  // in Czech ('cs'), 12,498 in English.
  function grouped(count, language) {
    const digits = String(count);
    const groups = [];
    for (let end = digits.length; end > 0; end -= 3)
      groups.unshift(digits.slice(Math.max(0, end - 3), end));
    return groups.join(language === 'cs' ? '\u00a0' : ',');
  }

  // What a step showed, on one line: its blanks and line ends as single
  // spaces, its start alone where it is long.
  function quoted(text) {
    const line = text.replace(/\s+/g, ' ').trim();
    return line.length > longestQuote ? line.slice(0, longestQuote) + '\u2026' : line;
  }

  function quotes(text) {
    return ['\u201e' + quoted(text) + '\u201c', '"' + quoted(text) + '"'];
  }

  // What a step was. run: {history, handle, elementSize}.
  function what({history, handle, elementSize}, step) {
    const kind = history.kindAt(step);
    const heap = history.heap;
    const detail = history.detailAt(step);
    if (kind === 'write') {
      const [czech, english] = quotes(history.excerptAt(step));
      return ['výstup ' + czech, 'output ' + english];
    }
    if (kind === 'read')
      return detail === 1 ? ['čeká na vstup', 'waits for input'] : ['čte vstup', 'reads the input'];
    if (kind === 'send') {
      const sent = history.excerptAt(step);
      if (sent === '')
        return ['konec vstupu (Ctrl+D)', 'the end of the input (Ctrl+D)'];
      const [czech, english] = quotes(sent);
      return ['odesláno ' + czech, 'sent ' + english];
    }
    if (kind === 'malloc' || kind === 'free') {
      const call = heap.callsAt(step).pop();
      const text = kind === 'free' ? 'free(' + HeapPicture.pointer(call.address) + ')'
                                   : 'malloc(' + call.size + ') = ' + HeapPicture.pointer(call.address);
      return [text, text];
    }
    if (kind === 'filled' || kind === 'unread') {
      const place = heap.placeAt(detail, step);
      const read = place === null ? heap.outsideAt(step).pop() : heap.cellAt(place.block, place.index, step);
      const name = place === null ? '' : HeapPicture.cellName(heap, detail, step, handle) || HeapPicture.pointer(detail);
      if (kind === 'filled') {
        const value = HeapPicture.valueText(read.value, place === null ? 4 : elementSize);
        return place === null ? ['přečteno ' + value, 'read ' + value] : [name + ' = ' + value, name + ' = ' + value];
      }
      const where = name === '' ? '' : name + ': ';
      const left = history.textFrom(read.value);
      if (left === '')
        return [where + 'konec vstupu, uložena 0', where + 'the end of the input, 0 stored'];
      const [czech, english] = quotes(left);
      return [where + czech + ' není číslo, uložena 0', where + english + ' is no number, 0 stored'];
    }
    const end = history.status;
    if (end.status === null)
      return ['program selhal', 'the program failed'];
    if (end.interrupted)
      return ['program přerušen, stav ' + end.status, 'the program interrupted, status ' + end.status];
    return ['program skončil, stav ' + end.status, 'the program ended, status ' + end.status];
  }

  // The announcement of a move to a step, with its line where it has one,
  // of the steps shown (run.shown, all the history's where it is not given:
  // the page holds some back while a question is open).
  function announcement(run, step) {
    const [czech, english] = what(run, step);
    const total = run.shown === undefined ? run.history.count : run.shown;
    const line = run.history.lineAt(step);
    const onLine = (word, language) => (typeof line === 'number' ? ', ' + word + ' ' + grouped(line, language) : '');
    return ['Krok ' + grouped(step + 1, 'cs') + ' z ' + grouped(total, 'cs') + ': ' + czech + onLine('řádek', 'cs'),
            'Step ' + grouped(step + 1, 'en') + ' of ' + grouped(total, 'en') + ': ' + english + onLine('line', 'en')];
  }

  // Where a call was made: its line and the function that holds it.
  function place(line, function_) {
    if (line === null || line === undefined)
      return ['', ''];
    const inFunction = (word) => (function_ === '' ? '' : ' ' + word + ' ' + function_);
    return ['řádek ' + line + inFunction('ve funkci'), 'line ' + line + inFunction('in')];
  }

  function bytes(n, language) {
    return grouped(n, language) + '\u00a0B';
  }

  // How the heap stood (HeapPicture.standing), or null where nothing is to
  // be said.
  function standing({ended, allocated, live, bytes: liveBytes, tooBig}, callCount) {
    const blocks = (language) => '(' + grouped(live, language) + ', ' + bytes(liveBytes, language) + ')';
    if (ended !== null && tooBig !== null) {
      const {name, count, bytes: size, total} = tooBig;
      const sum = (language) => name + ' \u00d7 ' + size + '\u00a0B = ' + grouped(count, language) + ' \u00d7 ' + size
                                + '\u00a0B = ' + bytes(total, language);
      return ['Nic nebylo alokováno: ' + sum('cs') + ' je víc, než pojme size_t (ve 32bitovém WebAssembly nejvýš '
              + grouped(HeapPicture.sizeMax, 'cs') + '), a tak program malloc nezavolal.',
              'Nothing was allocated: ' + sum('en') + ' is more than size_t holds (at most '
              + grouped(HeapPicture.sizeMax, 'en') + ' in 32-bit WebAssembly), so the program never called malloc.'];
    }
    if (ended !== null && allocated === 0)
      return ['Nic nebylo alokováno.', 'Nothing was allocated.'];
    if (ended !== null && live === 0)
      return ['Vše uvolněno.', 'All was released.'];
    if (ended === 'returned')
      return ['Bez free: bloky ' + blocks('cs') + ' držené do konce procesu vzal zpět systém.',
              'No free: the blocks ' + blocks('en') + ' held until the process ended were taken back by the system.'];
    if (ended === 'interrupted')
      return ['Program přerušen: bloky ' + blocks('cs') + ' nikdy neuvolněné vzal zpět systém.',
              'The program was interrupted: the blocks ' + blocks('en')
              + ' never released were taken back by the system.'];
    if (callCount === 0)
      return ['Zatím žádné volání.', 'No calls yet.'];
    return null;
  }

  const StepText = {grouped, announcement, place, standing};
  if (typeof module === 'object')
    module.exports = StepText;
  return StepText;
})(typeof module === 'object' ? require('./heap_picture.js') : HeapPicture);

// The words of "Nejdřív hádej / Predict first" (predictions.js), in Czech
// and in English, each a pair [czech, english]: each question, its answer as
// it is written and the one-line reason for it, made from the facts of the
// run that the question was taken from ("2 řádky × 4 B na ukazatel = 8 B");
// what the learner may type as an answer of each kind, and what the form
// says where they typed none; the verdict; and the count of the answers
// that were right. Numbers are grouped by thousands, with a non-breaking
// space in Czech and a comma in English; addresses and values stay as the
// programs write them.
'use strict';

const PredictionText = ((StepText, HeapPicture) => {
  const longestText = 20;  // of the text left in the input, quoted in a reason
  const grouped = StepText.grouped;
  const bytes = (n) => [grouped(n, 'cs') + '\u00a0B', grouped(n, 'en') + '\u00a0B'];
  // A count and its noun: Czech's 1 řádek, 2 to 4 řádky, else řádků.
  const counted = (n, [one, few, many], [single, plural]) => [
    grouped(n, 'cs') + ' ' + (n === 1 ? one : n >= 2 && n <= 4 ? few : many), grouped(n, 'en') + ' ' + (n === 1 ? single : plural)];
  const pair = (czech, english) => [czech, english];

  // What the learner typed, as an answer of each kind, or undefined where
  // it is none; counts may be grouped by blanks or commas.
  const count = (text) => (/^(\d{1,3}([ ,\u00a0\u202f]\d{3})+|\d+)$/.test(text) ? Number(text.replace(/\D/g, '')) : undefined);
  const readers = {
    bytes: (text) => count(/^(.*?)\s*(b|bajt\p{L}*|byte\p{L}*)?$/iu.exec(text)[1]),
    address: (text) => (/^0x[0-9a-f]+$/i.test(text) ? parseInt(text.slice(2), 16) : count(text)),
    // With a decimal point, or a Czech decimal comma.
    number: (text) => (/^[+-]?(\d+([.,]\d*)?|[.,]\d+)(e[+-]?\d+)?$/i.test(text) ? Number(text.replace(',', '.')) : undefined),
    // A word, its first letter (the same in both languages), or C's name.
    block: (text, handle) => {
      const word = text.toLowerCase().replace(handle.toLowerCase(), 'p');
      return /^(ř|r|řádek|řádky|radek|radky|(a |the )?rows?|p\[\d+\])$/.test(word) ? 'row'
        : /^(t|tabulka|tabulku|(the )?table|p)$/.test(word) ? 'table' : undefined;
    },
    yesNo: (text) => ({a: 'yes', ano: 'yes', y: 'yes', yes: 'yes', n: 'no', ne: 'no', no: 'no'})[text.toLowerCase()],
  };
  const hints = {
    bytes: pair('Napište počet bajtů, například 16.', 'Type a number of bytes, such as 16.'),
    address: pair('Napište adresu, jak ji píše %p (0x…), nebo desítkově.', 'Type an address as %p writes it (0x…), or in decimal.'),
    number: pair('Napište číslo.', 'Type a number.'),
    block: pair('Napište „tabulka“, nebo „řádek“.', 'Type "table" or "row".'),
    yesNo: pair('Napište „ano“, nebo „ne“.', 'Type "yes" or "no".'),
  };

  // A question of the size that malloc is asked for: n things of size / n
  // bytes each (per: what each is), for a block (what).
  function sizeOf(n, size, nouns, per, [what, whatEnglish]) {
    const [many, manyEnglish] = counted(n, ...nouns);
    const [each, eachEnglish] = bytes(size / n);
    const [total, totalEnglish] = bytes(size);
    return {words: pair('O kolik bajtů program požádá funkci malloc pro ' + what + '?',
                        'How many bytes will malloc be asked for ' + whatEnglish + '?'),
            answer: [total, totalEnglish],
            reason: pair(many + ' × ' + each + ' na ' + per[0] + ' = ' + total,
                         manyEnglish + ' × ' + eachEnglish + ' per ' + per[1] + ' = ' + totalEnglish)};
  }

  // Each question's {words, answer, reason} from its facts.
  const questions = {
    // The row table's malloc, and the first row's: {handle, rows, columns, size}.
    table: ({handle, rows, size}) => sizeOf(rows, size, [['řádek', 'řádky', 'řádků'], ['row', 'rows']],
                                            ['ukazatel', 'pointer'], ['tabulku řádků ' + handle, 'the row table ' + handle]),
    row: ({handle, columns, size}) => sizeOf(columns, size, [['sloupec', 'sloupce', 'sloupců'], ['column', 'columns']],
                                             ['double', 'double'], ['řádek ' + handle + '[0]', 'the row ' + handle + '[0]']),
    // The block freed first: {handle, slot}, the table's slot that held the
    // row, or -1 for the table itself, which goes first where malloc gave
    // no row.
    firstFree: ({handle, slot}) => {
      const words = pair('Který blok program uvolní první: tabulku ' + handle + ', nebo řádek? (tabulka, nebo řádek)',
                         'Which block will the program free first: the table ' + handle + ', or a row? (table or row)');
      if (slot === -1) {
        return {words, answer: pair('tabulka', 'the table'),
                reason: pair('nejdřív tabulka ' + handle + ', žádný řádek paměť nedostal',
                             'the table ' + handle + ' first, no row got its memory')};
      }
      const row = handle + '[' + slot + ']';
      return {words, answer: pair('řádek', 'a row'),
              reason: pair('nejdřív řádek ' + row + ', tabulka ' + handle + ' až po řádcích: drží jejich adresy',
                           'the row ' + row + ' first, the table ' + handle + ' after the rows: it holds their addresses')};
    },
    // A read that finds no number: {name, left, value, elementSize}, the
    // cell's name, the text left in the input and the value stored.
    unread: ({name, left, value, elementSize}) => {
      const text = left.length > longestText ? left.slice(0, longestText) + '…' : left;
      const stored = HeapPicture.valueText(value, elementSize);
      return {words: pair('Jaké číslo bude v ' + name + '?', 'What number will ' + name + ' hold?'),
              answer: pair(stored, stored),
              reason: pair('„' + text + '“ není číslo: čtení číslo nenašlo, uložilo ' + stored + ' a text nechalo ve vstupu',
                           '"' + text + '" is no number: the read found none, stored ' + stored + ' and left the text in the input')};
    },
    // An element's address: {handle, index, start, address, elementSize},
    // the block's start among them.
    address: ({handle, index, start, address, elementSize}) => {
      const hex = HeapPicture.pointer(address);
      const sum = (per) => HeapPicture.pointer(start) + ' + ' + index + ' × ' + elementSize + '\u00a0B ' + per + ' int = ' + hex;
      return {words: pair('Jakou adresu vypíše program u prvku [' + (index + 1) + '], tedy ' + handle + ' + ' + index
                          + '? Jako %p, nebo desítkově.',
                          'What address will the program list for element [' + (index + 1) + '], ' + handle + ' + ' + index
                          + '? As %p writes it, or in decimal.'),
              answer: pair(hex, hex),
              reason: pair('začátek bloku ' + sum('na') + ', desítkově ' + address,
                           'the block\'s start ' + sum('per') + ', ' + address + ' in decimal')};
    },
    // The block still held as the program ends: {handle, size}.
    freed: ({handle, size}) => ({
      words: pair('Uvolní program blok ' + handle + ', než skončí? (ano, nebo ne)',
                  'Will the program free the block ' + handle + ' before it ends? (yes or no)'),
      answer: pair('ne', 'no'),
      reason: pair('program free(' + handle + ') nevolá; blok (' + bytes(size)[0] + ') vezme zpět systém, až proces skončí',
                   'the program never calls free(' + handle + '); the system takes the block (' + bytes(size)[1]
                   + ') back when the process ends'),
    }),
  };

  // "Right", or the answer and its reason, after "Skipped" where the
  // learner skipped.
  function verdict(right, skipped, {answer, reason}) {
    if (right)
      return pair('Správně.', 'Right.');
    const [czech, english] = skipped ? ['Přeskočeno. ', 'Skipped. '] : ['', ''];
    return pair(czech + 'Správně je ' + answer[0] + ': ' + reason[0] + '.', english + 'The answer is ' + answer[1] + ': ' + reason[1] + '.');
  }

  function score(right, asked) {
    return pair('Předpovědi: ' + grouped(right, 'cs') + ' z ' + grouped(asked, 'cs') + ' správně.',
                'Predictions: ' + grouped(right, 'en') + ' of ' + grouped(asked, 'en') + ' right.');
  }

  const PredictionText = {readers, hints, questions, verdict, score};
  if (typeof module === 'object')
    module.exports = PredictionText;
  return PredictionText;
})(typeof module === 'object' ? require('./step_text.js') : StepText,
   typeof module === 'object' ? require('./heap_picture.js') : HeapPicture);

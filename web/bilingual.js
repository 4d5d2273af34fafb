// Words in Czech and in English, [czech, english], put into the page: each
// in a span of its language, a blank between them, which a copy of them
// keeps.
'use strict';

const Bilingual = {
  // After what the element holds.
  append(element, [czech, english]) {
    [czech, english].forEach((words, i) => {
      const part = document.createElement('span');
      part.lang = i === 0 ? 'cs' : 'en';
      part.textContent = words;
      if (i > 0)
        element.appendChild(document.createTextNode(' '));
      element.appendChild(part);
    });
  },

  // In place of what the element holds.
  put(element, words) {
    element.textContent = '';
    Bilingual.append(element, words);
  },
};

// The page's part of "Nejdřív hádej / Predict first" (predictions.js): the
// switch, remembered by the site in localStorage (the one thing that it
// keeps there), and the small form of the question, apart
// from the program's line. A question takes the focus, which reads it out
// with what the form takes; Enter answers and Escape skips, the verdict is
// told in a live region, and the focus goes back to the program's line, or
// stays for the next question, which the live region then reads out. The
// form stays in view above an on-screen keyboard, as the program's line
// does.
'use strict';

const PredictionView = (() => {
  const storageKey = 'heapdemos.predict-first';

  const keysHint = ['Enter odpoví, Escape přeskočí.', 'Enter answers, Escape skips.'];

  class PredictionView {
    // toggle: the switch (#predict-first); form: the question's
    // (#question), holding #question-words, #answer, #question-hint,
    // #hint-told and #question-skip; verdict: the live region of the
    // verdicts; storage(): the page's localStorage. switched(on) is called
    // when the learner turns the switch, back() once a question is done
    // with, to put the focus back.
    constructor(toggle, form, verdict, storage, switched, back) {
      Object.assign(this, {toggle, form, verdict, back});
      this.words = form.querySelector('#question-words');
      this.input = form.querySelector('#answer');
      this.hint = form.querySelector('#question-hint');
      this.hintTold = form.querySelector('#hint-told');
      this.open = null;  // {question, answer(text), skip()}
      toggle.checked = PredictionView.remembered(storage);
      toggle.addEventListener('change', () => {
        PredictionView.remember(storage, toggle.checked);
        switched(toggle.checked);
        if (!toggle.checked)
          this.close();
      });
      form.addEventListener('submit', (event) => {
        event.preventDefault();
        this.answered(this.open, (open) => open.answer(this.input.value));
      });
      form.querySelector('#question-skip').addEventListener('click', () => this.answered(this.open, (open) => open.skip()));
      form.addEventListener('keydown', (event) => {
        if (event.key === 'Escape' && this.open !== null) {
          event.preventDefault();
          this.answered(this.open, (open) => open.skip());
        }
      });
      if (window.visualViewport)
        window.visualViewport.addEventListener('resize', () => this.keepInView());
    }

    get on() {
      return this.toggle.checked;
    }

    // A question opens: answer(text) gives the verdict {right, words}, or
    // null where the text is no answer; skip() gives the verdict.
    ask(question, answer, skip) {
      this.open = {question, answer, skip};
      Bilingual.put(this.words, question.words);
      Bilingual.put(this.hint, keysHint);
      this.hint.classList.add('keys-hint');
      this.hintTold.textContent = '';
      this.input.value = '';
      this.form.hidden = false;
      // Scrolled no further than to bring the form into view, its bottom
      // at the bottom of the window, so that the screen's last lines stay
      // above it.
      this.input.focus({preventScroll: true});
      this.keepInView();
    }

    // What the learner typed or did to the open question (done(open) gives
    // the verdict): where it is no answer of its kind, what is; else the verdict
    // is told, and the focus goes back, unless the next question opened
    // meanwhile, which is then told after it where the focus doesn't move
    // to it.
    answered(open, done) {
      // The next question, where one opens, takes the focus from a button,
      // which reads it out; in the answer's box it has the focus already.
      const typed = document.activeElement === this.input;
      const verdict = done(open);
      if (verdict === null) {
        // Told in a live region too, unseen: a description that changes is not read out again.
        Bilingual.put(this.hint, open.question.hint);
        Bilingual.put(this.hintTold, open.question.hint);
        this.hint.classList.remove('keys-hint');
        this.input.select();
        return;
      }
      Bilingual.put(this.verdict, verdict.words);
      if (this.open === open) {
        this.close();
        this.back();
      } else if (typed) {
        const next = document.createElement('span');
        next.className = 'unseen';
        Bilingual.put(next, this.open.question.words);
        // Its blank inside it: out of the flow, a blank before it would go.
        next.prepend(' ');
        this.verdict.append(next);
      }
    }

    close() {
      this.open = null;
      this.form.hidden = true;
    }

    // A new run: no question, no verdict.
    clear() {
      this.close();
      this.verdict.textContent = '';
    }

    // The form in view above an on-screen keyboard, which narrows the
    // visual viewport.
    keepInView() {
      if (this.form.hidden || !this.form.contains(document.activeElement) || !window.visualViewport)
        return;
      const box = this.form.getBoundingClientRect();
      const view = window.visualViewport;
      const above = view.offsetTop - box.top;
      const below = Math.min(box.bottom - (view.offsetTop + view.height), -above);
      // Whole pixels: a scroll by a fraction may be rounded to nothing.
      if (below > 0)
        window.scrollBy(0, Math.ceil(below));
      else if (above > 0)
        window.scrollBy(0, -Math.ceil(above));
    }

    // The switch as the site keeps it in storage(), the page's localStorage:
    // off unless turned on. Where a browser keeps none for the page, it throws.
    static remembered(storage) {
      try {
        return storage().getItem(storageKey) === '1';
      } catch {
        return false;
      }
    }

    static remember(storage, on) {
      try {
        storage()[on ? 'setItem' : 'removeItem'](storageKey, '1');
      } catch {
        // Not remembered: the switch holds for this page alone.
      }
    }
  }

  if (typeof module === 'object')
    module.exports = PredictionView;
  return PredictionView;
})();

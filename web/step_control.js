// The step control "Krok / Step": a slider over the steps of the run
// (run_history.js), which the arrow keys, Home and End move as any slider
// does, a button for one step back and one forward, and "Nyní / Now", which
// goes back to the present; and the words of the step shown, beside it and
// as the slider's value for a screen reader. At the present the slider
// follows the run as it goes. The page (terminal.js) decides what a step
// shows; here the learner picks one.
'use strict';

const StepControl = (() => {
  class StepControl {
    // region: the element that holds #step, #step-back, #step-forward,
    // #step-now and .step-text; moved(step) is called at each move, with
    // the step picked, or null for the present.
    constructor(region, moved) {
      this.region = region;
      this.slider = region.querySelector('#step');
      this.back = region.querySelector('#step-back');
      this.forward = region.querySelector('#step-forward');
      this.now = region.querySelector('#step-now');
      this.text = region.querySelector('.step-text');
      this.moved = moved;
      this.count = 0;
      this.step = null;  // the step shown, or null at the present
      this.slider.addEventListener('input', () => this.pick(Number(this.slider.value) - 1));
      this.back.addEventListener('click', () => this.by(-1));
      this.forward.addEventListener('click', () => this.by(1));
      this.now.addEventListener('click', () => this.pick(null));
    }

    // The step shown, the present's included: -1 before the first.
    shown() {
      return this.step === null ? this.count - 1 : this.step;
    }

    // One step back or forward; forward to the last step is the present.
    by(change) {
      if (this.count > 0)
        this.pick(Math.max(0, Math.min(this.count - 1, this.shown() + change)));
    }

    // A step, or null for the present; the last step is the present.
    pick(step) {
      const picked = step === null || step >= this.count - 1 ? null : step;
      if (picked === this.step && picked !== null)
        return;
      this.step = picked;
      this.draw();
      this.moved(picked);
    }

    // The run has `count` steps.
    grown(count) {
      this.count = count;
      if (this.step !== null && this.step >= count)
        this.step = null;
      this.draw();
    }

    // The buttons that would do nothing say so, and keep the focus.
    draw() {
      const shown = this.shown();
      this.region.hidden = this.count === 0;
      this.slider.max = String(Math.max(1, this.count));
      this.slider.value = String(shown + 1);
      this.back.setAttribute('aria-disabled', String(shown <= 0));
      this.forward.setAttribute('aria-disabled', String(this.step === null));
      this.now.setAttribute('aria-disabled', String(this.step === null));
      this.region.classList.toggle('past', this.step !== null);
    }

    // The words of the step shown: [czech, english].
    say([czech, english]) {
      this.slider.setAttribute('aria-valuetext', czech + ' / ' + english);
      this.text.replaceChildren(czech + ' ');
      const part = this.text.appendChild(document.createElement('span'));
      part.lang = 'en';
      part.textContent = english;
    }
  }

  return StepControl;
})();

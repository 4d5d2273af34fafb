// The run as the page shows it at a step: the step control (step_control.js),
// the view of the heap (heap_view.js), the code's mark (code_view.js) and the
// screen (terminal_screen.js), drawn together at the next frame, and each
// move told once (step_text.js), with its line of main.cpp, which a replay
// (replay.js) finds where the history did not take it. The page's control
// (terminal.js) gives it each run, and the steps that the questions of
// "Predict first" (predictions.js) let it show.
'use strict';

const RunView = (() => {
  class RunView {
    // program: {elementSize, handle, counts}; screen: the page's
    // TerminalScreen.
    constructor(program, screen) {
      this.program = program;
      this.screen = screen;
      this.heapView = new HeapView(document.getElementById('memory'), document.getElementById('memory-button'),
                                   program, (step) => this.lead(step));
      this.code = new CodeView(document.getElementById('code'), document.getElementById('code-button'));
      this.steps = new StepControl(document.getElementById('steps'), () => this.moved());
      this.told = document.getElementById('step-told');
      this.lines = null;  // the program's CodeLines, once loaded
      this.predictions = null;  // the questions of the run shown, which hold its history
      this.history = null;
      this.replay = null;  // of the run shown, where lines are marked
      this.drawAsked = false;
    }

    // A new run, at the present, with no replay until its module is loaded.
    begin(predictions) {
      this.predictions = predictions;
      this.history = predictions.history;
      this.replay = null;
      this.steps.pick(null);
      this.steps.grown(0);
      this.draw();
    }

    // The line of main.cpp at a step: a number, or null where there is
    // none or it is not yet known, which a replay then finds, and `found`
    // is called once it has.
    lineAt(step, found) {
      const known = this.history.lineAt(step);
      if (known === undefined && this.replay !== null)
        this.replay.lineAt(step).then(found);
      return typeof known === 'number' ? known : null;
    }

    // What the step control and the heap may show, and each move tells.
    announcement(step) {
      return StepText.announcement({history: this.history, ...this.program, shown: this.predictions.shownCount()}, step);
    }

    // The run as it was at the step shown, drawn at the next frame.
    draw() {
      if (this.drawAsked)
        return;
      this.drawAsked = true;
      requestAnimationFrame(() => {
        this.drawAsked = false;
        const {history, predictions, steps, lines} = this;
        const drawAgain = () => history === this.history && this.draw();
        steps.grown(predictions.shownCount());
        const step = steps.shown();
        // A question of an address is worked out from the block's start.
        this.heapView.cellAddresses = predictions.question === null || predictions.question.kind !== 'address';
        this.heapView.update(history, step, (callStep) => {
          const callLine = this.lineAt(callStep, drawAgain);
          return callLine === null ? null : StepText.place(callLine, lines.functionAt(callLine));
        });
        this.code.mark(step < 0 ? null : this.lineAt(step, drawAgain));
        if (lines !== null && !lines.marks)
          this.code.tell(['Tento prohlížeč neudává ve volání funkcí místa v kódu WebAssembly, a tak stránka nemůže '
                          + 'označit řádek, na kterém program je.', 'This browser\'s call stacks give no places in '
                          + 'WebAssembly code, so the page can\'t mark the line that the program is on.']);
        this.screen.showUpTo(steps.step === null ? null : history.transcriptAt(step));
        if (step >= 0)
          steps.say(this.announcement(step));
      });
    }

    // The learner moved to a step, or back to the present (null): told
    // once, with its line, on the slider that has the focus or else in a
    // live region.
    moved() {
      this.told.textContent = '';
      this.draw();
      const shown = this.steps.shown();
      if (shown < 0)
        return;
      const history = this.history;
      const tellIt = () => {
        if (history !== this.history || this.steps.shown() !== shown)
          return;
        const words = this.announcement(shown);
        this.steps.say(words);
        if (document.activeElement !== this.steps.slider)
          this.told.textContent = words.join(' / ');
      };
      if (history.lineAt(shown) !== undefined || this.replay === null)
        tellIt();
      else
        this.replay.lineAt(shown).then(tellIt);
    }

    // A call chosen in the view of the heap: its step, and its line in the
    // code, once it is known.
    lead(step) {
      this.steps.pick(step);
      const leadTo = () => {
        const callLine = this.history.lineAt(step);
        if (typeof callLine === 'number' && this.steps.shown() === step)
          this.code.lead(callLine);
      };
      if (this.history.lineAt(step) === undefined && this.replay !== null)
        this.replay.lineAt(step).then(leadTo);
      else
        leadTo();
    }
  }

  return RunView;
})();

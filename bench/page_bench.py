"""The page's speed on big runs, in headless Chromium: arraydemo's elements
pasted on one line, 10,000 to 100,000 of them, timed from the paste to the
status line that ends the run, with the longest time that the page went
without painting a frame meanwhile, with the view of the heap hidden and
shown. Each size is run three times each way; the figures are the median
run's time and the longest gap of all three. Then matrixdemo's 30000 x 20000,
more than the page's 4 GiB: the time from its Enter to the failed malloc in
the view's list, the longest gap, and the characters of the view's text.
Then the history of the steps of two big runs, 100,000 elements and a
1000 x 1000 matrix pasted line by line: the memory that the page holds once
each has ended (its JavaScript heap and array buffers, after a garbage
collection), and the time of moves to steps across each run, from the
slider's move until the page has drawn the step with its line of main.cpp.

    page_bench.py SITE [BEFORE]

SITE is the web build's site (build/web/site); BEFORE, where it is given, a
site of an earlier build to hold it to, whose big runs are measured the same
way. The goals: 100,000 elements in under 2 s, with the view shown at most
10% more than hidden, and at most 10% more than BEFORE's; the failed malloc
within 5 s, in under 20,000 characters; no gap of more than 250 ms; and of
the history at most 64 MB more memory than BEFORE's page holds after the
same run, and every move drawn within 100 ms. The script ends with 1 where
any is missed. It is run by hand or by the web build's `page_bench` target,
not by the tests.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser_test  # noqa: E402  (the tests' server and browser, which skips where they are missing)

SIZES = [10000, 20000, 50000, 100000]
RUNS = 3
GOAL_SECONDS = 2.0
GOAL_GAP_MS = 250
GOAL_SHOWN_COST = 1.10  # the view shown, against hidden
GOAL_FAILED_CALL_SECONDS = 5.0
GOAL_VIEW_TEXT = 20000
GOAL_BEFORE_COST = 1.10  # 100,000 elements, against BEFORE's page
GOAL_HISTORY_BYTES = 64 << 20  # the memory held after a big run, more than BEFORE's page holds
GOAL_MOVE_MS = 100
WAIT_MS = 60000  # for one run, after which the page is taken to be stuck

# Pastes a text into the line and watches: every frame's time, and the time
# when the element with the id gets a text that holds the words: for the
# status line, any text at all, the run's end.
MEASURE = """
var text = arguments[0];
var watched = document.getElementById(arguments[1]);
var words = arguments[2];
var limit = arguments[3];
var done = arguments[arguments.length - 1];
var frames = [];
var ended = null;
var start;
function frame(now) {
    frames.push(performance.now());
    if (ended === null && performance.now() - start < limit)
        requestAnimationFrame(frame);
    else
        done([ended === null ? null : ended - start,
              Math.max.apply(null, frames.map(function (t, i) { return t - (i === 0 ? start : frames[i - 1]); })),
              document.getElementById('memory').textContent.length]);
}
new MutationObserver(function () {
    if (watched.textContent !== '' && watched.textContent.includes(words) && ended === null)
        ended = performance.now();
}).observe(watched, {childList: true, subtree: true, characterData: true});
start = performance.now();
requestAnimationFrame(frame);
var data = new DataTransfer();
data.setData('text/plain', text);
document.getElementById('line').dispatchEvent(
    new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
"""


def open_page(driver, base, program, shown):
    """The program's page, the view of the heap shown or hidden, the focus
    back where the learner types."""
    driver.get("%s/%s.html" % (base, program))
    if driver.execute_script("return document.getElementById('memory-button').getAttribute('aria-expanded')") \
            != ("true" if shown else "false"):
        driver.find_element(browser_test.By.ID, "memory-button").click()
    driver.execute_script("document.getElementById('line').focus()")


def measure(driver, text, watched, words):
    """Seconds from the paste of the text to the words, the longest gap
    between frames in milliseconds, and the characters of the view's text."""
    driver.set_script_timeout(WAIT_MS / 1000 + 5)
    took, gap, view_text = driver.execute_async_script(MEASURE, text, watched, words, WAIT_MS)
    if took is None:
        raise browser_test.Failure("no %r in %s within %d s" % (words, watched, WAIT_MS // 1000))
    return took / 1000, gap, view_text


def one_run(driver, base, n, shown):
    """arraydemo's n elements pasted: seconds from the paste to the end, and
    the longest gap between frames in milliseconds."""
    open_page(driver, base, "arraydemo", shown)
    browser_test.wait_for_screen(driver, "Zadej pocet prvku\n", "the opening")
    browser_test.type_keys(driver, [str(n), browser_test.ENTER])
    browser_test.wait_for_screen(driver, "Zadej pocet prvku\n%d\nZadej prvek na pozici [1]: " % n, "the count")
    values = " ".join(str(i * 7 - n) for i in range(n)) + "\n"
    return measure(driver, values, "status", "")[:2]


# Moves the slider to each step of a list, one after the other: the
# milliseconds from each move until the page has drawn the step with its
# line (or 5 s have gone by) and painted a frame.
MOVES = """
var steps = arguments[0];
var done = arguments[arguments.length - 1];
var slider = document.getElementById('step');
var words = document.querySelector('#steps .step-text');
var times = [];
function grouped(n) { return String(n).replace(/\\B(?=(\\d{3})+(?!\\d))/g, '\\u00a0'); }
function move(i) {
    if (i === steps.length) {
        done(times);
        return;
    }
    var step = steps[i];
    var start = performance.now();
    slider.value = String(step);
    slider.dispatchEvent(new Event('input', {bubbles: true}));
    (function check() {
        var text = words.textContent;
        if (text.indexOf('Krok ' + grouped(step) + ' z ') === 0 && text.indexOf('řádek') !== -1
                || performance.now() - start > 5000)
            requestAnimationFrame(function () { times.push(performance.now() - start); move(i + 1); });
        else
            requestAnimationFrame(check);
    })();
}
move(0);
"""


def held_memory(driver):
    """The bytes that the page holds, its JavaScript heap and its array
    buffers (the programs' memory among them), after a garbage collection."""
    driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
    usage = driver.execute_cdp_cmd("Runtime.getHeapUsage", {})
    return usage["usedSize"] + usage.get("backingStorageSize", 0)


def big_run(driver, base, program):
    """One of the two big runs, pasted once the program waits: seconds from
    the paste to the end, and the bytes that the page holds then."""
    open_page(driver, base, program, True)
    held_memory(driver)  # the memory of the pages before, let go of before the run
    if program == "arraydemo":
        n = SIZES[-1]
        browser_test.wait_for_screen(driver, "Zadej pocet prvku\n", "the opening")
        browser_test.type_keys(driver, [str(n), browser_test.ENTER])
        browser_test.wait_for_screen(driver, "Zadej pocet prvku\n%d\nZadej prvek na pozici [1]: " % n, "the count")
        text = " ".join(str(i * 7 - n) for i in range(n)) + "\n"
    else:
        browser_test.wait_for_screen(driver, browser_test.MATRIX_OPENING, "the opening")
        text = "1000 1000\n" + "".join(" ".join(str((r * 1000 + c) % 997 - 498.5) for c in range(1000)) + "\n"
                                       for r in range(1000))
    took = measure(driver, text, "status", "")[0]
    return took, held_memory(driver)


def moves(driver):
    """The milliseconds of moves across the run on the page: to its first
    step, to steps spread over it, and back to its last output."""
    count = driver.execute_script("return Number(document.getElementById('step').max)")
    steps = [1, count // 4, count // 2, 3 * count // 4, count - 3, count - 1, count // 2 + 1]
    return driver.execute_async_script(MOVES, steps)


def big_matrix(driver, base):
    """matrixdemo's 30000 x 20000 with the view shown: seconds from the
    dimensions to the failed malloc in the view, the longest gap, and the
    view's characters then."""
    open_page(driver, base, "matrixdemo", True)
    browser_test.wait_for_screen(driver, browser_test.MATRIX_OPENING, "the opening")
    return measure(driver, "30000 20000\n", "memory", "= NULL")


def history(driver, base, before_base, missed):
    """The history's cost: the big runs' time and memory on the page and on
    BEFORE's, where it is given, and the moves on the page."""
    print("%26s  %9s  %10s  %20s  %s" % ("big run", "seconds", "memory MB", "more than before MB", "moves (ms)"))
    for program, name in [("arraydemo", "arraydemo, %d elements" % SIZES[-1]), ("matrixdemo", "matrixdemo, 1000 x 1000")]:
        before = big_run(driver, before_base, program) if before_base is not None else None
        took, held = big_run(driver, base, program)
        times = moves(driver)
        more = "" if before is None else "%+.1f (%.2f s before)" % ((held - before[1]) / 2**20, before[0])
        print("%26s  %9.2f  %10.1f  %20s  %s" % (name, took, held / 2**20, more, " ".join("%.0f" % t for t in times)))
        if before is not None and held - before[1] > GOAL_HISTORY_BYTES:
            missed.append("%s: the history holds %.0f MB more (goal: at most %d)"
                          % (name, (held - before[1]) / 2**20, GOAL_HISTORY_BYTES >> 20))
        if max(times) > GOAL_MOVE_MS:
            missed.append("%s: a move took %.0f ms (goal: within %d)" % (name, max(times), GOAL_MOVE_MS))


def main():
    site = sys.argv[1]
    server, base = browser_test.serve(site)
    before_server, before_base = browser_test.serve(sys.argv[2]) if len(sys.argv) > 2 else (None, None)
    profile = tempfile.mkdtemp(prefix="page-bench-")
    driver = None
    missed = []
    try:
        driver = browser_test.start_chromium(profile)
        print("%9s  %6s  %9s  %9s  %18s" % ("elements", "view", "seconds", "us each", "longest gap (ms)"))
        took = {}
        for n in SIZES:
            for shown in (False, True):
                runs = sorted(one_run(driver, base, n, shown) for _ in range(RUNS))
                took[shown] = runs[RUNS // 2][0]
                gap = max(g for _, g in runs)
                print("%9d  %6s  %9.2f  %9.1f  %18.0f" % (n, "shown" if shown else "hidden", took[shown],
                                                         took[shown] / n * 1e6, gap))
                if gap > GOAL_GAP_MS:
                    missed.append("%d elements went %.0f ms without a frame (goal: %d)" % (n, gap, GOAL_GAP_MS))
        if took[False] >= GOAL_SECONDS:
            missed.append("%d elements took %.2f s (goal: under %.0f)" % (SIZES[-1], took[False], GOAL_SECONDS))
        cost = took[True] / took[False]
        print("the view shown costs %+.1f%% at %d elements" % ((cost - 1) * 100, SIZES[-1]))
        if cost > GOAL_SHOWN_COST:
            missed.append("the view shown cost %+.1f%% (goal: at most %+.0f%%)"
                          % ((cost - 1) * 100, (GOAL_SHOWN_COST - 1) * 100))
        if before_base is not None:
            for shown in (False, True):
                runs = sorted(one_run(driver, before_base, SIZES[-1], shown)[0] for _ in range(RUNS))
                cost = took[shown] / runs[RUNS // 2]
                print("%d elements, the view %s: %.2f s, before %.2f s, %+.1f%%"
                      % (SIZES[-1], "shown" if shown else "hidden", took[shown], runs[RUNS // 2], (cost - 1) * 100))
                if cost > GOAL_BEFORE_COST:
                    missed.append("%d elements took %+.1f%% more than before (goal: at most %+.0f%%)"
                                  % (SIZES[-1], (cost - 1) * 100, (GOAL_BEFORE_COST - 1) * 100))
        failed, gap, view_text = big_matrix(driver, base)
        print("30000 x 20000: the failed malloc shown after %.2f s, longest gap %.0f ms, the view %d characters"
              % (failed, gap, view_text))
        if failed > GOAL_FAILED_CALL_SECONDS or gap > GOAL_GAP_MS or view_text >= GOAL_VIEW_TEXT:
            missed.append("30000 x 20000 (goals: the failed call within %.0f s, no gap over %d ms, under %d characters)"
                          % (GOAL_FAILED_CALL_SECONDS, GOAL_GAP_MS, GOAL_VIEW_TEXT))
        history(driver, base, before_base, missed)
    finally:
        if driver is not None:
            driver.quit()
        server.shutdown()
        if before_server is not None:
            before_server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    for goal in missed:
        print("missed: " + goal)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())

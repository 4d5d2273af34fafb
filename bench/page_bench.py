"""The page's speed on big runs, in headless Chromium: arraydemo's elements
pasted on one line, 10,000 to 100,000 of them, timed from the paste to the
status line that ends the run, with the longest time that the page went
without painting a frame meanwhile, with the view of the heap hidden and
shown. Each size is run three times each way; the figures are the median
run's time and the longest gap of all three. Then matrixdemo's 30000 x 20000,
more than the page's 4 GiB: the time from its Enter to the failed malloc in
the view's list, the longest gap, and the characters of the view's text.

    page_bench.py SITE

SITE is the web build's site (build/web/site). The goals: 100,000 elements
in under 2 s, with the view shown at most 10% more than hidden; the failed
malloc within 5 s, in under 20,000 characters; and no gap of more than
250 ms. The script ends with 1 where any is missed. It is run by hand or by
the web build's `page_bench` target, not by the tests.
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


def big_matrix(driver, base):
    """matrixdemo's 30000 x 20000 with the view shown: seconds from the
    dimensions to the failed malloc in the view, the longest gap, and the
    view's characters then."""
    open_page(driver, base, "matrixdemo", True)
    browser_test.wait_for_screen(driver, browser_test.MATRIX_OPENING, "the opening")
    return measure(driver, "30000 20000\n", "memory", "= NULL")


def main():
    site = sys.argv[1]
    server, base = browser_test.serve(site)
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
        failed, gap, view_text = big_matrix(driver, base)
        print("30000 x 20000: the failed malloc shown after %.2f s, longest gap %.0f ms, the view %d characters"
              % (failed, gap, view_text))
        if failed > GOAL_FAILED_CALL_SECONDS or gap > GOAL_GAP_MS or view_text >= GOAL_VIEW_TEXT:
            missed.append("30000 x 20000 (goals: the failed call within %.0f s, no gap over %d ms, under %d characters)"
                          % (GOAL_FAILED_CALL_SECONDS, GOAL_GAP_MS, GOAL_VIEW_TEXT))
    finally:
        if driver is not None:
            driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    for goal in missed:
        print("missed: " + goal)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())

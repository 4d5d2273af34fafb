"""The page's speed on big runs, in headless Chromium: arraydemo's elements
pasted on one line, 10,000 to 100,000 of them, timed from the paste to the
status line that ends the run, with the longest time that the page went
without painting a frame meanwhile. Each size is run three times; the
figures are the median run's time and the longest gap of all three.

    page_bench.py SITE

SITE is the web build's site (build/web/site). The goals: 100,000 elements
in under 2 s, and no gap of more than 250 ms; the script ends with 1 where
either is missed. It is run by hand or by the web build's `page_bench`
target, not by the tests.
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
WAIT_MS = 60000  # for one run, after which the page is taken to be stuck

# Pastes the elements and watches: every frame's time, and the time when the
# status line gets its text, the run's end.
MEASURE = """
var text = arguments[0];
var limit = arguments[1];
var done = arguments[arguments.length - 1];
var status = document.getElementById('status');
var frames = [];
var ended = null;
var start;
function frame(now) {
    frames.push(performance.now());
    if (ended === null && performance.now() - start < limit)
        requestAnimationFrame(frame);
    else
        done([ended === null ? null : ended - start,
              Math.max.apply(null, frames.map(function (t, i) { return t - (i === 0 ? start : frames[i - 1]); }))]);
}
new MutationObserver(function () {
    if (status.textContent !== '' && ended === null)
        ended = performance.now();
}).observe(status, {childList: true, subtree: true, characterData: true});
start = performance.now();
requestAnimationFrame(frame);
var data = new DataTransfer();
data.setData('text/plain', text);
document.getElementById('line').dispatchEvent(
    new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));
"""


def one_run(driver, base, n):
    """Seconds from the paste to the end, and the longest gap between frames
    in milliseconds."""
    driver.get(base + "/arraydemo.html")
    browser_test.wait_for_screen(driver, "Zadej pocet prvku\n", "the opening")
    browser_test.type_keys(driver, [str(n), browser_test.ENTER])
    browser_test.wait_for_screen(driver, "Zadej pocet prvku\n%d\nZadej prvek na pozici [1]: " % n, "the count")
    values = " ".join(str(i * 7 - n) for i in range(n)) + "\n"
    driver.set_script_timeout(WAIT_MS / 1000 + 5)
    took, gap = driver.execute_async_script(MEASURE, values, WAIT_MS)
    if took is None:
        raise browser_test.Failure("%d elements did not end within %d s" % (n, WAIT_MS // 1000))
    return took / 1000, gap


def main():
    site = sys.argv[1]
    server, base = browser_test.serve(site)
    profile = tempfile.mkdtemp(prefix="page-bench-")
    driver = None
    missed = []
    try:
        driver = browser_test.start_chromium(profile)
        print("%9s  %9s  %9s  %18s" % ("elements", "seconds", "us each", "longest gap (ms)"))
        for n in SIZES:
            runs = sorted(one_run(driver, base, n) for _ in range(RUNS))
            took = runs[RUNS // 2][0]
            gap = max(g for _, g in runs)
            print("%9d  %9.2f  %9.1f  %18.0f" % (n, took, took / n * 1e6, gap))
            if gap > GOAL_GAP_MS:
                missed.append("%d elements went %.0f ms without a frame (goal: %d)" % (n, gap, GOAL_GAP_MS))
        if took >= GOAL_SECONDS:
            missed.append("%d elements took %.2f s (goal: under %.0f)" % (SIZES[-1], took, GOAL_SECONDS))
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

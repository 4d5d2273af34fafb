"""The steps of a run in the pages, in headless Chromium as browser_test.py
drives it: the code region and the line marked at the programs' waits, at
each malloc and free of a 2 x 3 matrix (reached through the list of calls,
which leads to the same lines), against the lines that this test finds by
searching main.cpp's text; a step back to just before the first free, with
its three blocks and six cells and the screen's later text dimmed; the
keys (Alt+Left and Alt+Right from the line, the slider's own, typing back
to the present) and each move told once; arraydemo's cells' addresses
against its own listing; the lines from a stack that is text alone, and
none where a stack gives no places in the module; a text that can't be
read; a count whose block size_t can't hold; 360 px; and axe-core with every region shown, while the
learner looks back and after the end, at both widths.

    steps_browser_test.py SITE OUTPUT

SITE is the built site, OUTPUT where the screenshots go. It ends with 77
(skipped) where Chromium, its driver or Selenium is missing, and bounds its
own time.
"""
import os
import re
import time

import browser_test as page  # the tests' server, browser and ways of typing (it skips where they are missing)
from browser_test import ENTER, Failure, By, Keys

TIME_LIMIT = 90  # seconds for the whole test
WIDE = (1280, 800)
PHONE = (360, 740)

# The page's step, its words, the live region's, the code's marked line, the
# focus, and whether the line where the learner types is there.
STATE = """
    var marked = document.querySelector('#code [aria-current="step"]');
    // The text under the shades: from the top left of the one over the
    // rest of its row.
    var shade = document.querySelector('#screen .later.row');
    var later = null;
    if (!shade.hidden) {
        var box = shade.getBoundingClientRect();
        var from = document.caretRangeFromPoint(box.left + 1, box.top + box.height / 2);
        var rest = document.createRange();
        rest.setStart(from.startContainer, from.startOffset);
        rest.setEndBefore(document.getElementById('line'));
        later = String(rest);
    }
    return {
        step: Number(document.getElementById('step').value),
        steps: Number(document.getElementById('step').max),
        valuetext: document.getElementById('step').getAttribute('aria-valuetext'),
        words: document.querySelector('#steps .step-text').textContent,
        told: document.getElementById('step-told').textContent,
        marked: marked === null ? null : Number(marked.id.replace('code-line-', '')),
        focus: document.activeElement.id || document.activeElement.className,
        later: later,
        line: !document.getElementById('line').hidden,
    };"""


def state(driver):
    return driver.execute_script(STATE)


def line_of(site, program, text, after=None):
    """The number of the line of main.cpp that holds the text: the first
    after the first line that holds `after`, where that is given."""
    with open(os.path.join(site, program + ".main.cpp"), encoding="utf-8") as source:
        lines = source.read().split("\n")
    start = 0 if after is None else next(i for i, line in enumerate(lines) if after in line)
    return next(i for i, line in enumerate(lines) if i >= start and text in line) + 1


def wait_for(driver, condition, what):
    page.wait_until(driver, lambda: condition(state(driver)), "%s: the steps are %r" % (what, state(driver)))
    return state(driver)


def alt(driver, key):
    page.ActionChains(driver).key_down(Keys.ALT).send_keys(key).key_up(Keys.ALT).perform()


def press(driver, element_id):
    """A button pressed with the keyboard: focused, then Enter."""
    driver.execute_script("document.getElementById(arguments[0]).focus()", element_id)
    page.type_keys(driver, [ENTER])


def check_matrix(driver, base, site, output):
    """A 2 x 3 matrix typed line by line: the code region shown with main.cpp
    whole, and the line marked at each wait; then each call in the list
    leads to its step and its line; a step back to just before the first
    free shows the three blocks and their six cells, and the screen's text
    that came later dimmed; and each move is told once."""
    lines = {name: line_of(site, "matrixdemo", text, after) for name, text, after in [
        ("read", "streams::read(r)", None), ("element", "streams::read(p_2p[i][j])", None),
        ("table", "std::malloc(rows * sizeof(double*))", None), ("row", "std::malloc(columns * sizeof(double))", None),
        ("free row", "std::free(p_2p[i])", "void uvolneni"), ("free table", "std::free(p_2p)", "void uvolneni")]}
    page.size_window(driver, WIDE)
    page.open_page(driver, base, "matrixdemo")
    page.wait_for_screen(driver, page.MATRIX_OPENING, "the matrix's code")
    with open(os.path.join(site, "matrixdemo.main.cpp"), encoding="utf-8") as source:
        expected = source.read().rstrip("\n").split("\n")
    shown = driver.execute_script("return Array.from(document.querySelectorAll('.code-lines li'),"
                                  " function (li) { return li.querySelector('code').textContent; })")
    button = driver.find_element(By.ID, "code-button")
    if shown != expected or button.get_attribute("aria-expanded") != "true" or button.get_attribute("aria-controls") != "code":
        raise Failure("the code region shows %d lines, not main.cpp's %d, its button %s"
                      % (len(shown), len(expected), button.get_attribute("aria-expanded")))
    wait_for(driver, lambda s: s["marked"] == lines["read"], "the wait for the dimensions")
    page.type_keys(driver, ["2 3", ENTER])
    wait_for(driver, lambda s: s["marked"] == lines["element"], "the first element's prompt")
    for element in ["1", "2.5", "3.14159", "-7", "12.34", "123"]:
        page.type_keys(driver, [element, ENTER])
    page.wait_for_status(driver, page.ended(0), "the matrix's end")
    calls = page.wait_for_heap(driver, lambda h: len(h["calls"]) == 6, "the matrix's calls")
    expected_lines = [lines["table"], lines["row"], lines["row"], lines["free row"], lines["free row"], lines["free table"]]
    functions = ["vyroba_2D_pole"] * 3 + ["uvolneni"] * 3
    places = ["řádek %d ve funkci %s / line %d in %s" % (n, f, n, f) for n, f in zip(expected_lines, functions)]
    if calls["places"] != places:
        raise Failure("the calls' lines are %r, not %r" % (calls["places"], places))
    # The list holds the calls made by the step shown: each is chosen at
    # the end of the run.
    for number, (text, line) in enumerate(zip(calls["calls"], expected_lines)):
        driver.find_element(By.ID, "step-now").click()
        page.wait_for_heap(driver, lambda h: len(h["calls"]) == 6, "the calls at the end")
        driver.execute_script("document.querySelectorAll('.heap-calls .call')[arguments[0]].focus()", number)
        page.type_keys(driver, [ENTER])
        led = wait_for(driver, lambda s: s["marked"] == line and s["focus"] == "code-line-%d" % line
                       and text in s["words"], "the call %s" % text)
        if text not in led["told"] or led["told"] != led["valuetext"]:
            raise Failure("the move to %s was told as %r" % (text, led["told"]))
    # The first free, and a step back from it.
    driver.find_element(By.ID, "step-now").click()
    page.wait_for_heap(driver, lambda h: len(h["calls"]) == 6, "the calls at the end")
    driver.execute_script("document.querySelectorAll('.heap-calls .call')[3].click()")
    first_free = wait_for(driver, lambda s: "free(" in s["words"], "the first free")["step"]
    press(driver, "step-back")
    back = wait_for(driver, lambda s: s["step"] == first_free - 1, "the step before the first free")
    if not back["told"].startswith("Krok %d z %d: p_M[1][2] = 1.2e+02, řádek %d / Step %d of %d: "
                                   % (first_free - 1, back["steps"], lines["element"], first_free - 1, back["steps"])):
        raise Failure("the step back was told as %r" % back["told"])
    heap = page.wait_for_heap(driver, lambda h: h["blocks"] and h["blocks"][0]["slots"] and "uvolněn" not in
                              h["blocks"][0]["slots"][0]["block"]["notes"], "the heap before the first free")
    blocks = [(heap["blocks"][0]["notes"], [])] + [(slot["block"]["notes"], slot["block"]["cells"])
                                                 for slot in heap["blocks"][0]["slots"]]
    if len(heap["blocks"]) != 1 or blocks != [("", []), ("mezera 8\u00a0B od bloku před ním / a gap of 8\u00a0B after the "
                                                           "block before", ["1", "2.5", "3.1"]),
                                              ("mezera 8\u00a0B od bloku před ním / a gap of 8\u00a0B after the "
                                               "block before", ["-7", "12", "1.2e+02"])]:
        raise Failure("just before the first free the blocks are %r" % heap["blocks"])
    table = page.MATRIX_TABLE.expandtabs(8)
    if back["later"] is None or not back["later"].startswith(table):
        raise Failure("just before the first free the screen dims %r, not the table" % back["later"])
    driver.execute_script("window.scrollTo(0, 0)")
    driver.save_screenshot(os.path.join(output, "matrixdemo-steps.png"))


def check_keys(driver, base, site):
    """arraydemo waiting for its first element: Alt+Left and Alt+Right from
    the line move the steps and each move is told, while the program waits
    and the line keeps what it holds; a key for the program goes back to the
    present first; the slider's own keys, Home, End and the arrows."""
    count, element = line_of(site, "arraydemo", "streams::read(n)"), line_of(site, "arraydemo", "streams::read(p_p[i])")
    page.size_window(driver, WIDE)
    page.open_page(driver, base, "arraydemo")
    page.wait_for_screen(driver, "Zadej pocet prvku\n", "the keys")
    wait_for(driver, lambda s: s["marked"] == count, "the wait for the count")
    page.type_keys(driver, ["3", ENTER])
    present = wait_for(driver, lambda s: s["marked"] == element and s["step"] == s["steps"], "the wait for [1]")
    page.type_keys(driver, ["4"])
    alt(driver, Keys.ARROW_LEFT)
    alt(driver, Keys.ARROW_LEFT)
    back = wait_for(driver, lambda s: s["step"] == present["steps"] - 2, "two steps back")
    if not back["told"].startswith("Krok %d z %d: " % (back["step"], back["steps"])) or not back["line"] \
            or page.line_value(driver) != "4" or page.active_id(driver) != "line" or page.status_text(driver) != "":
        raise Failure("two steps back: %r, the line %r, the status %r" % (back, page.line_value(driver),
                                                                        page.status_text(driver)))
    alt(driver, Keys.ARROW_RIGHT)
    wait_for(driver, lambda s: s["step"] == present["steps"] - 1, "a step forward")
    page.type_keys(driver, ["2"])
    wait_for(driver, lambda s: s["step"] == s["steps"] and s["later"] in (None, ""), "typing")
    if page.line_value(driver) != "42":
        raise Failure("typing back to the present left %r in the line" % page.line_value(driver))
    driver.execute_script("document.getElementById('step').focus()")
    for key, step in [(Keys.HOME, 1), (Keys.ARROW_RIGHT, 2), (Keys.END, present["steps"]),
                      (Keys.ARROW_LEFT, present["steps"] - 1)]:
        page.type_keys(driver, [key])
        moved = wait_for(driver, lambda s: s["step"] == step, "the slider's %r" % key)
        if not moved["valuetext"].startswith("Krok %d z %d: " % (step, present["steps"])):
            raise Failure("the slider at step %d reads %r" % (step, moved["valuetext"]))


# Stacks as other engines give them, made before the page's scripts run: as
# text alone (Firefox's), and with no frames at all (no offsets, as
# Safari's).
TEXT_STACKS = "Object.defineProperty(Error, 'prepareStackTrace', {get: function () {}, set: function () {}});"
NO_STACKS = TEXT_STACKS + "Object.defineProperty(Error, 'stackTraceLimit', {get: function () { return 0; }, set: function () {}});"


def check_other_stacks(driver, base, site):
    """Where a stack is text, the lines come from its text; where it gives
    no places in the module, the code is shown unmarked and says why."""
    count = line_of(site, "arraydemo", "streams::read(n)")
    page.size_window(driver, WIDE)
    for stacks, marked in [(TEXT_STACKS, count), (NO_STACKS, None)]:
        added = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": stacks})
        try:
            page.open_page(driver, base, "arraydemo")
            page.wait_for_screen(driver, "Zadej pocet prvku\n", "other stacks")
            time.sleep(0.2)
            seen = state(driver)
            note = driver.execute_script("var note = document.querySelector('.code-note');"
                                         " return note.hidden ? '' : note.textContent")
        finally:
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})
        if seen["marked"] != marked or (marked is None) != ("can't mark the line" in note):
            raise Failure("with stacks %r the code marks %r and says %r" % (stacks, seen["marked"], note))


def check_array_cells(driver, base):
    """Each cell of arraydemo's block has its name and its address, the
    address the same text as its line in the hexadecimal listing."""
    page.size_window(driver, WIDE)
    page.open_page(driver, base, "arraydemo")
    page.wait_for_screen(driver, "Zadej pocet prvku\n", "the array's cells")
    page.type_keys(driver, ["3", ENTER, "1 -5 7", ENTER])
    page.wait_for_status(driver, page.ended(0), "the array's cells")
    listing = re.findall(r"^Adresa prvku\[\d+\]: (0x[0-9a-f]+)$", page.screen_text(driver), re.M)
    block = page.wait_for_heap(driver, lambda h: h["blocks"], "the array's cells")["blocks"][0]
    if (block["names"], block["cells"], block["addresses"]) != (["p_p[0]", "p_p[1]", "p_p[2]"], ["1", "-5", "7"], listing):
        raise Failure("the array's cells are %r, the listing %r" % (block, listing))


def check_unread(driver, base):
    """A text that can't be read: the cell holds 0 and shows the text left."""
    page.size_window(driver, WIDE)
    page.open_page(driver, base, "matrixdemo")
    page.wait_for_screen(driver, page.MATRIX_OPENING, "a text that can't be read")
    page.type_keys(driver, ["1 2", ENTER, "1,5", ENTER])
    page.wait_for_status(driver, page.ended(0), "a text that can't be read")
    row = page.wait_for_heap(driver, lambda h: h["blocks"], "a text that can't be read")["blocks"][0]["slots"][0]["block"]
    if (row["cells"], row["lefts"]) != (["1", "0"], ["", "nepřečteno „,5“ / not read: \",5\""]):
        raise Failure("after \"1,5\" the cells are %r" % row)


def check_too_big(driver, base):
    """A count whose block 32-bit WebAssembly's size_t can't hold: no malloc,
    and the view says why."""
    page.size_window(driver, WIDE)
    page.open_page(driver, base, "arraydemo")
    page.wait_for_screen(driver, "Zadej pocet prvku\n", "a count too big")
    page.type_keys(driver, ["2000000000", ENTER])
    page.wait_for_status(driver, page.ended(1), "a count too big")
    heap = page.wait_for_heap(driver, lambda h: h["end"] != "", "a count too big")
    nbsp = "\u00a0"
    words = ("n \u00d7 4{0}B = 2{0}000{0}000{0}000 \u00d7 4{0}B = 8{0}000{0}000{0}000{0}B je víc, než pojme size_t"
             .format(nbsp))
    if heap["calls"] or words not in heap["end"] or "so the program never called malloc" not in heap["end"]:
        raise Failure("after a count too big the view says %r" % heap["end"])


def check_phone(driver, base, output):
    """At 360 px with the code and the memory shown: the step control and
    the code below the screen, the touch keys right under it, and the page
    as wide as the window."""
    page.size_window(driver, PHONE, touch=True)
    page.open_page(driver, base, "matrixdemo")
    page.wait_for_screen(driver, page.MATRIX_OPENING, "at 360 px")
    for element_id in ["memory-button", "code-button"]:
        driver.find_element(By.ID, element_id).click()
    driver.find_element(By.ID, "line").click()
    page.type_keys(driver, ["2 3", ENTER, "1", ENTER])
    page.wait_for_screen(driver, page.MATRIX_OPENING + "2 3\nZadej prvek na pozici [1][1]: 1\nZadej prvek na pozici [1][2]: ",
                         "at 360 px")
    boxes = driver.execute_script("""
        var box = function (id) { return document.getElementById(id).getBoundingClientRect(); };
        return {screen: box('screen').bottom, keys: [box('keys').top, box('keys').bottom], steps: box('steps').top,
                code: box('code').top, width: document.documentElement.scrollWidth, window: innerWidth,
                height: innerHeight, back: box('step-back').height};""")
    if not (boxes["screen"] <= boxes["keys"][0] <= boxes["keys"][1] <= boxes["steps"] <= boxes["code"]) \
            or boxes["keys"][1] > boxes["height"] or boxes["width"] > boxes["window"] or boxes["back"] < 32:
        raise Failure("at 360 px the page is laid out %r" % boxes)
    driver.execute_script("document.getElementById('steps').scrollIntoView()")
    driver.save_screenshot(os.path.join(output, "matrixdemo-steps-phone.png"))


def check_axe(driver, base, axe):
    """axe-core finds nothing with every region shown, while the learner
    looks back at a step and after the end, at a desktop's width and a
    phone's."""
    for size, touch in [(WIDE, False), (PHONE, True)]:
        page.size_window(driver, size, touch)
        page.open_page(driver, base, "matrixdemo")
        page.wait_for_screen(driver, page.MATRIX_OPENING, "axe-core")
        for element_id in ["memory-button", "code-button"]:
            if driver.find_element(By.ID, element_id).get_attribute("aria-expanded") != "true":
                driver.find_element(By.ID, element_id).click()
        driver.find_element(By.ID, "line").click()
        page.type_keys(driver, ["1 2", ENTER, "5", ENTER])
        page.wait_for_screen(driver, page.MATRIX_OPENING + "1 2\nZadej prvek na pozici [1][1]: 5\nZadej prvek na pozici [1][2]: ",
                             "axe-core")
        alt(driver, Keys.ARROW_LEFT)
        wait_for(driver, lambda s: s["step"] < s["steps"], "axe-core, a step back")
        for moment in ["looking back", "ended"]:
            if moment == "ended":
                page.type_keys(driver, ["6", ENTER])
                page.wait_for_status(driver, page.ended(0), "axe-core")
            found = page.axe_violations(driver, axe)
            if found:
                raise Failure("axe-core at %d px, %s: %s" % (size[0], moment, "; ".join(found)))


if __name__ == "__main__":
    page.run_checks(TIME_LIMIT, "steps", lambda test: {
        "a matrix's lines, calls and steps": lambda: check_matrix(test.driver, test.base, test.site, test.output),
        "the keys of the steps": lambda: check_keys(test.driver, test.base, test.site),
        "stacks as text, and stacks without places": lambda: check_other_stacks(test.driver, test.base, test.site),
        "an array's cells and addresses": lambda: check_array_cells(test.driver, test.base),
        "a text that can't be read": lambda: check_unread(test.driver, test.base),
        "a count too big for size_t": lambda: check_too_big(test.driver, test.base),
        "360 px": lambda: check_phone(test.driver, test.base, test.output),
        "axe-core": lambda: check_axe(test.driver, test.base, test.axe),
    })

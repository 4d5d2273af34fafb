"""Both programs' pages in a real browser, headless Chromium driven by
Selenium: a learner's sessions typed key by key, each line only once its
prompt is on the screen, and the screen compared with what a terminal shows
for the same typing, echo included, and what the live regions tell at the
end. Then the page's other ways in and out, each on its own: the keys after
the end, Tab and Escape then Tab, pastes of several lines, an input method's
Enter, the touch keys at a phone's width, Ctrl+C, keys typed on the screen,
the copy of the output, rows of 80 columns at 1280, 360 and 320 px, the help
on a phone, the layout as the view of the heap is shown and hidden, the
focus rings, following the end, the loading line and the failures to load,
the back/forward cache, a run of 100,000 elements, and axe-core's checks at
a desktop's and a phone's width. Last the view of the heap: its region and
button, the blocks, slots and cells of a matrix and of an array, the calls
in order, a run's ends, a big run's summary, the grouped numbers, and
axe-core with the view shown.

    browser_test.py SITE OUTPUT

SITE is the built site; the test serves it itself on 127.0.0.1, on a free
port, for as long as it runs. OUTPUT is where it leaves screenshots of a
matrixdemo session, at a desktop's width and at a phone's, and of the view
of the heap during one. It ends with 77
(skipped) where Chromium, its driver or Selenium is missing, and bounds its
own time. axe-core comes from npm (`npm ci --prefix tests/web`); without it
the test fails.
"""
import functools
import http.server
import os
import re
import shutil
import signal
import sys
import tempfile
import threading
import time

SKIPPED = 77
TIME_LIMIT = 100  # seconds for the whole test
WAIT = 10  # seconds for any one thing to appear on the page
BIG_RUN_WAIT = 20  # seconds for the 100,000 elements: only output that grows with its square takes that long
# Seconds for a page to load: a bound for a page that never does, not a
# measure of its speed (on a shared machine a load took over 10 s about once
# in twenty runs of the page tests).
PAGE_LOAD_WAIT = 30
AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "node_modules", "axe-core", "axe.min.js")

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("skipped: Selenium is missing (Debian's python3-selenium, for Debian's /usr/bin/python3)")
    sys.exit(SKIPPED)

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
if not (os.access(CHROMIUM, os.X_OK) and os.access(CHROMEDRIVER, os.X_OK)):
    print("skipped: chromium or chromedriver is missing (Debian's chromium and chromium-driver)")
    sys.exit(SKIPPED)

ENTER = "ENTER"
CTRL_D = "CTRL_D"
CTRL_C = "CTRL_C"

# The sessions. Each step is the screen the learner waits for (all of it,
# from the top) and then what they type: text, Backspace included, and Enter
# or Ctrl+D. The screen that a terminal shows is the program's output and
# the echo of each line, with tabs every 8 columns; "{address}" stands for
# the rest of an address line, checked on its own.
MATRIX_TABLE = "         1\t       2.5\t       3.1\t\n        -7\t        12\t   1.2e+02\t\n"
SESSIONS = {
    "a matrix": ("matrixdemo", [
        ("Zadej pocet radku a sloupcu:\nZadej:\n", ["2 4", Keys.BACKSPACE, "3", ENTER]),
        ("...2 3\nZadej prvek na pozici [1][1]: ", ["1", ENTER]),
        ("...1\nZadej prvek na pozici [1][2]: ", ["2.5", ENTER]),
        ("...2.5\nZadej prvek na pozici [1][3]: ", ["3.14159", ENTER]),
        ("...3.14159\nZadej prvek na pozici [2][1]: ", ["-7", ENTER]),
        ("...-7\nZadej prvek na pozici [2][2]: ", ["12.34", ENTER]),
        ("...12.34\nZadej prvek na pozici [2][3]: ", ["123", ENTER]),
        ("...123\n" + MATRIX_TABLE, []),
    ], 0),
    "a rejected pair": ("matrixdemo", [
        ("Zadej pocet radku a sloupcu:\nZadej:\n", ["0 3", ENTER]),
        ("...0 3\nZadej:\n", ["1 2", ENTER]),
        ("...1 2\nZadej prvek na pozici [1][1]: ", ["4 5", ENTER]),
        ("...4 5\nZadej prvek na pozici [1][2]:          4\t         5\t\n", []),
    ], 0),
    # "8" and Ctrl+D send the 8 without a line end; the program reads on to
    # see where the number ends, until Ctrl+D on the empty line ends the input.
    "Ctrl+D at an element": ("matrixdemo", [
        ("Zadej pocet radku a sloupcu:\nZadej:\n", ["1 3", ENTER]),
        ("...1 3\nZadej prvek na pozici [1][1]: ", ["7", ENTER]),
        ("...7\nZadej prvek na pozici [1][2]: ", ["8", CTRL_D]),
        ("...8", [CTRL_D]),
        ("...Zadej prvek na pozici [1][3]:          7\t         8\t         0\t\n", []),
    ], 0),
    "an array": ("arraydemo", [
        ("Zadej pocet prvku\n", ["3", ENTER]),
        ("...3\nZadej prvek na pozici [1]: ", ["1 -5 7", ENTER]),
        ("...1 -5 7\nZadej prvek na pozici [2]: Zadej prvek na pozici [3]: Prvky pomoci indexu\n"
         "Prvek[1]: 1\nPrvek[2]: -5\nPrvek[3]: 7\n"
         "Prvky pomoci pointerove aritmetiky\nPrvek[1]: 1\nPrvek[2]: -5\nPrvek[3]: 7\n"
         "Adresy prvku pole v sestnactkove soust.\n"
         "Adresa prvku[1]: {address}\nAdresa prvku[2]: {address}\nAdresa prvku[3]: {address}\n"
         "Adresy prvku pole v desitkove soust.\n"
         "Adresa prvku[1]: {address}\nAdresa prvku[2]: {address}\nAdresa prvku[3]: {address}\n", []),
    ], 0),
    "the error end": ("arraydemo", [
        ("Zadej pocet prvku\n", ["0", ENTER]),
        ("...0\nChyba - konec", []),
    ], 1),
}


class Failure(Exception):
    pass


def ended(status):
    """The status line at a run's end, in Czech and in English."""
    return "Program skončil se stavem %d. The program ended with status %d." % (status, status)


def expected_screens(steps):
    """The whole screen expected at each step, where "..." stands for the
    screen of the step before, and tabs stop every 8 columns."""
    screens = []
    for shown, _ in steps:
        if shown.startswith("..."):
            shown = screens[-1] + shown[3:]
        screens.append(shown)
    return [screen.expandtabs(8) for screen in screens]


def screen_matches(screen, expected):
    """Whether the screen is the expected one, its addresses aside, and
    whether those agree: each 4 past the one before, in "%p" form and then in
    decimal."""
    pattern = "^" + re.escape(expected).replace(re.escape("{address}"), "(0x[0-9a-f]+|[0-9]+)") + "$"
    found = re.match(pattern, screen)
    if found is None:
        return False
    addresses = found.groups()
    if not addresses:
        return True
    half = len(addresses) // 2
    hexadecimal, decimal = addresses[:half], addresses[half:]
    values = [int(a) for a in decimal]
    return (all(h == "0x%x" % v for h, v in zip(hexadecimal, values))
            and all(b == a + 4 for a, b in zip(values, values[1:])))


def screen_text(driver):
    return driver.execute_script("return document.getElementById('screen').textContent")


def status_text(driver):
    return driver.execute_script("var status = document.getElementById('status'); return status && status.textContent")


def wait_for_screen(driver, expected, what):
    try:
        WebDriverWait(driver, WAIT, poll_frequency=0.02).until(
            lambda d: screen_matches(screen_text(d), expected))
    except Exception:
        raise Failure("%s: the screen is\n%r\nnot\n%r" % (what, screen_text(driver), expected))


def type_keys(driver, keys):
    """Types the keys into whatever has the focus, as a learner does: one
    action of the driver for the whole step."""
    actions = ActionChains(driver)
    for key in keys:
        if key == ENTER:
            actions.send_keys(Keys.ENTER)
        elif key in (CTRL_D, CTRL_C):
            actions.key_down(Keys.CONTROL).send_keys(key[-1].lower()).key_up(Keys.CONTROL)
        else:
            actions.send_keys(key)
    actions.perform()


def play(driver, name, program, steps, status):
    screens = expected_screens(steps)
    for number, ((_, keys), screen) in enumerate(zip(steps, screens)):
        wait_for_screen(driver, screen, "%s, step %d" % (name, number + 1))
        type_keys(driver, keys)
    # The status line, in Czech and in English.
    words = ended(status)
    try:
        WebDriverWait(driver, WAIT, poll_frequency=0.02).until(
            lambda d: d.find_element(By.ID, "status").get_attribute("textContent") == words)
    except Exception:
        raise Failure("%s: the end reads %r" % (name, driver.find_element(By.ID, "status").get_attribute("textContent")))
    # After the end, the results stay: the focus is on the screen, and no
    # key meant for the program starts a run or reaches the screen.
    if driver.execute_script("return document.activeElement.id") != "screen":
        raise Failure("%s: the screen does not have the focus after the end" % name)
    # A screen reader hears the last three lines that hold more than blanks,
    # each with its blanks as one, and the status, once.
    lines = [" ".join(line.split()) for line in screens[-1].split("\n") if line.strip()][-3:]
    told = [text for text in announced(driver) if words in text]
    pattern = re.escape("\n".join(lines) + "\n" + words).replace(re.escape("{address}"), "(0x[0-9a-f]+|[0-9]+)")
    if len(told) != 1 or not re.fullmatch(pattern, told[0]):
        raise Failure("%s: at the end the live regions tell %r" % (name, announced(driver)))
    if name == "the error end":
        shown = screen_text(driver)
        type_keys(driver, [ENTER, " ", "5", ENTER, CTRL_D, CTRL_C])
        time.sleep(0.2)
        if (screen_text(driver), status_text(driver)) != (shown, words):
            raise Failure("%s: keys after the end changed the screen to %r, the status to %r"
                          % (name, screen_text(driver), status_text(driver)))
        if driver.execute_script("return document.activeElement.id") == "again":
            raise Failure("%s: keys after the end moved the focus to the button to run again" % name)


def announced(driver):
    """What the page's live regions hold, as the accessibility tree gives
    it to a screen reader: each region's text."""
    nodes = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    by_id = {node["nodeId"]: node for node in nodes}

    def text(node):
        if node.get("role", {}).get("value") == "StaticText":
            return node.get("name", {}).get("value", "")
        return "".join(text(by_id[child]) for child in node.get("childIds", []) if child in by_id)
    return [text(node) for node in nodes if not node.get("ignored") and any(
        p["name"] == "live" and p["value"].get("value") != "off" for p in node.get("properties", []))]


def open_page(driver, base, program):
    driver.get("%s/%s.html" % (base, program))
    if driver.execute_script("return document.activeElement.id") != "line":
        raise Failure("%s: the page does not open with the focus where the user types" % program)
    # The live region is the latest prompt's alone, not the whole screen's.
    live = driver.execute_script("return [document.getElementById('prompt').getAttribute('aria-live'),"
                                 " document.getElementById('screen').getAttribute('aria-live')]")
    if live != ["polite", None]:
        raise Failure("%s: the live regions of the prompt and the screen are %s" % (program, live))


MATRIX_OPENING = "Zadej pocet radku a sloupcu:\nZadej:\n"
STATUS_130 = ended(130)
DESKTOP = (820, 760)
PHONE = (360, 640)


def wait_until(driver, condition, what):
    try:
        WebDriverWait(driver, WAIT, poll_frequency=0.02).until(lambda d: condition())
    except Exception:
        raise Failure(what)


def wait_for_status(driver, words, what, wait=WAIT):
    try:
        WebDriverWait(driver, wait, poll_frequency=0.05).until(lambda d: status_text(d) == words)
    except Exception:
        raise Failure("%s: the status reads %r, not %r" % (what, status_text(driver), words))


def active_id(driver):
    return driver.execute_script("return document.activeElement.id || document.activeElement.tagName")


def line_value(driver):
    return driver.execute_script("return document.getElementById('line').value")


def size_window(driver, size, touch=False):
    """The page at a width and height, on a phone (a touch screen, its
    pointer coarse) or a desktop."""
    width, height = size
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": 2 if touch else 1, "mobile": touch})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5})


def paste_event(driver, text, into="line"):
    """Pastes text into the line, or another element, as a paste event
    carrying it."""
    driver.execute_script("""
        var data = new DataTransfer();
        data.setData('text/plain', arguments[0]);
        document.getElementById(arguments[1]).dispatchEvent(
            new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));""", text, into)


def allow_clipboard(driver, base):
    driver.execute_cdp_cmd("Browser.grantPermissions", {
        "origin": base, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})


def clipboard(driver):
    return driver.execute_async_script(
        "var done = arguments[arguments.length - 1]; navigator.clipboard.readText().then(done, function (e) { done('! ' + e); })")


def tap(driver, element_id):
    """A finger's tap on an element, as a touch screen sends it."""
    box = driver.execute_script("""
        var box = document.getElementById(arguments[0]).getBoundingClientRect();
        return [box.left + box.width / 2, box.top + box.height / 2];""", element_id)
    point = {"x": box[0], "y": box[1]}
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def press_enter_by_protocol(driver):
    """Enter as the browser gets it from the system, which an input method
    that composes sees first."""
    for kind in ("keyDown", "keyUp"):
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": kind, "key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13})


def contrast(first, second):
    """The contrast ratio of two colours given as [r, g, b] of 0 to 255."""
    def luminance(colour):
        channels = [c / 255 for c in colour]
        linear = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    lighter, darker = sorted([luminance(first), luminance(second)], reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def focus_ring(driver):
    """The focused element's outline: its colour, its width in pixels, and
    the colour of what is around it (its nearest opaque background when the
    ring is drawn inside its box, else its parent's)."""
    return driver.execute_script("""
        function rgb(text) { return text.match(/[0-9.]+/g).slice(0, 4).map(Number); }
        function background(element) {
            for (; element !== null; element = element.parentElement) {
                var colour = rgb(getComputedStyle(element).backgroundColor);
                if (colour.length < 4 || colour[3] > 0)
                    return colour.slice(0, 3);
            }
            return [255, 255, 255];
        }
        var focused = document.activeElement;
        var style = getComputedStyle(focused);
        if (style.outlineStyle === 'none')
            return null;
        var inside = parseFloat(style.outlineOffset) < 0;
        return [rgb(style.outlineColor).slice(0, 3), parseFloat(style.outlineWidth),
                background(inside ? focused : focused.parentElement)];""")


def check_focus_ring(driver, what):
    ring = focus_ring(driver)
    if ring is None or ring[1] < 2 or contrast(ring[0], ring[2]) < 3:
        raise Failure("%s: the focus ring %s has less than 3:1 against %s" % (what, ring, ring and ring[2]))


def check_tab_and_escape(driver, base):
    """Tab types a tab into the line, which the program reads as a blank;
    the line is named by its prompt, sends with Enter shown as "send", and
    says that Escape then Tab moves the focus on, as it does."""
    open_page(driver, base, "matrixdemo")
    wait_for_screen(driver, MATRIX_OPENING, "before the Tab")
    type_keys(driver, ["1", Keys.TAB, "2"])
    if line_value(driver) != "1\t2" or active_id(driver) != "line":
        raise Failure("Tab left %r in the line and the focus on %s" % (line_value(driver), active_id(driver)))
    type_keys(driver, [ENTER])
    wait_for_screen(driver, MATRIX_OPENING + "1       2\nZadej prvek na pozici [1][1]: ", "a line with a tab")
    line = driver.find_element(By.ID, "line")
    name = "Vstup programu / The program's input: Zadej prvek na pozici [1][1]:"
    wait_until(driver, lambda: line.accessible_name == name, "the line is named %r" % line.accessible_name)
    prompt = driver.execute_script("return document.getElementById('prompt').textContent")
    if prompt != "Zadej prvek na pozici [1][1]:":
        raise Failure("the live region tells %r" % prompt)
    if (line.get_attribute("enterkeyhint"), line.get_attribute("inputmode")) != ("send", "text"):
        raise Failure("the line's Enter is %r and its keyboard %r"
                      % (line.get_attribute("enterkeyhint"), line.get_attribute("inputmode")))
    described = driver.execute_script(
        "return document.getElementById(document.getElementById('line').getAttribute('aria-describedby')).textContent")
    if "Escape then Tab moves the focus on" not in described or "Escape a pak Tab" not in described:
        raise Failure("the line's description does not tell of Escape then Tab: %r" % described)
    type_keys(driver, [Keys.ESCAPE, Keys.TAB])
    if active_id(driver) != "step-back" or line_value(driver) != "":
        raise Failure("Escape then Tab left the focus on %s, %r in the line"
                      % (active_id(driver), line_value(driver)))
    check_focus_ring(driver, "the button a step back")


def check_pastes(driver, base):
    """Lines pasted from the clipboard with Ctrl+V, a CRLF among them, are
    sent one by one as if typed; what follows the last line end stays in the
    line to be finished."""
    allow_clipboard(driver, base)
    open_page(driver, base, "matrixdemo")
    wait_for_screen(driver, MATRIX_OPENING, "before the paste")
    written = driver.execute_async_script(
        "var done = arguments[arguments.length - 1]; navigator.clipboard.writeText(arguments[0]).then("
        "function () { done('') }, function (e) { done(String(e)) })", "2 2\r\n1\n2.5\n-3\n4")
    if written:
        raise Failure("the clipboard can't be written: %s" % written)
    ActionChains(driver).key_down(Keys.CONTROL).send_keys("v").key_up(Keys.CONTROL).perform()
    wait_for_screen(driver, MATRIX_OPENING + "2 2\nZadej prvek na pozici [1][1]: 1\nZadej prvek na pozici [1][2]: 2.5\n"
                    "Zadej prvek na pozici [2][1]: -3\nZadej prvek na pozici [2][2]: ", "the pasted lines")
    if line_value(driver) != "4":
        raise Failure("after the paste the line holds %r" % line_value(driver))
    type_keys(driver, ["0", ENTER])
    wait_for_status(driver, ended(0), "the pasted matrix")
    if not screen_text(driver).endswith("40\n         1\t       2.5\t\n        -3\t        40\t\n".expandtabs(8)):
        raise Failure("the pasted matrix ends %r" % screen_text(driver)[-80:])


def check_input_method(driver, base):
    """Enter while an input method composes only ends the composition: the
    line is not sent until an Enter of its own."""
    open_page(driver, base, "arraydemo")
    wait_for_screen(driver, "Zadej pocet prvku\n", "before the composition")
    driver.execute_cdp_cmd("Input.imeSetComposition", {"text": "2", "selectionStart": 1, "selectionEnd": 1})
    press_enter_by_protocol(driver)
    driver.execute_cdp_cmd("Input.insertText", {"text": "2"})
    time.sleep(0.2)
    if (screen_text(driver), line_value(driver)) != ("Zadej pocet prvku\n", "2"):
        raise Failure("the input method's Enter sent the line: %r, %r in the line"
                      % (screen_text(driver), line_value(driver)))
    press_enter_by_protocol(driver)
    wait_for_screen(driver, "Zadej pocet prvku\n2\nZadej prvek na pozici [1]: ", "Enter after the composition")


TOUCH_KEYS = {"ctrl-d": "Ctrl+D: konec vstupu / end of input", "ctrl-c": "Ctrl+C: zastavit / stop"}


def in_window(driver, element_ids):
    """Whether the elements stand within the visual viewport, above an
    on-screen keyboard."""
    return driver.execute_script("""
        return arguments[0].every(function (id) {
            var box = document.getElementById(id).getBoundingClientRect();
            return box.height > 0 && box.top >= 0 && box.bottom <= visualViewport.height;
        });""", element_ids)


def check_touch_keys(driver, base, output):
    """On a phone's touch screen the keys Ctrl+D and Ctrl+C are there, named
    for what they do, in the window beside the line with the view of the
    heap open too, and act without taking the focus from the line, whose
    keyboard stays."""
    size_window(driver, PHONE, touch=True)
    open_page(driver, base, "matrixdemo")
    wait_for_screen(driver, MATRIX_OPENING, "a phone's opening")
    shown = driver.execute_script("return getComputedStyle(document.getElementById('keys')).display")
    if shown == "none":
        raise Failure("a touch screen has no touch keys")
    names = {key: driver.find_element(By.ID, key).accessible_name for key in TOUCH_KEYS}
    if names != TOUCH_KEYS:
        raise Failure("the touch keys are named %r" % names)
    tap(driver, "memory-button")
    tap(driver, "screen")
    wait_until(driver, lambda: active_id(driver) == "line" and heap_state(driver)["shown"],
               "with the view of the heap open, a tap on the screen leaves the focus on %s" % active_id(driver))
    wait_until(driver, lambda: in_window(driver, ["line", "ctrl-d", "ctrl-c"]),
               "with the view of the heap open, the line or the touch keys are out of the window")
    type_keys(driver, ["2 3", ENTER])
    for element in ["1", "2.5", "3.14159", "-7", "12.34"]:
        type_keys(driver, [element, ENTER])
    wait_for_screen(driver, MATRIX_OPENING + "2 3\n" + "".join(
        "Zadej prvek na pozici [%d][%d]: %s\n" % (i // 3 + 1, i % 3 + 1, e)
        for i, e in enumerate(["1", "2.5", "3.14159", "-7", "12.34"])) + "Zadej prvek na pozici [2][3]: ",
        "a phone's matrix")
    type_keys(driver, ["123"])
    driver.execute_script("window.scrollTo(0, 0)")
    driver.save_screenshot(os.path.join(output, "matrixdemo-phone.png"))
    # An on-screen keyboard takes the lower half of the window: the line
    # and the touch keys stay above it.
    size_window(driver, (PHONE[0], PHONE[1] // 2), touch=True)
    wait_until(driver, lambda: in_window(driver, ["line", "ctrl-d", "ctrl-c"]),
               "the keyboard hides the line or the touch keys")
    size_window(driver, PHONE, touch=True)
    # 123 and Ctrl+D send 123 without a line end; a second Ctrl+D ends the input.
    tap(driver, "ctrl-d")
    if active_id(driver) != "line":
        raise Failure("the Ctrl+D key took the focus to %s" % active_id(driver))
    tap(driver, "ctrl-d")
    wait_for_status(driver, ended(0), "the phone's matrix")
    if not screen_text(driver).endswith(("Zadej prvek na pozici [2][3]: 123" + MATRIX_TABLE).expandtabs(8)):
        raise Failure("the phone's matrix ends %r" % screen_text(driver)[-120:])
    if driver.execute_script("return getComputedStyle(document.getElementById('keys')).display") != "none":
        raise Failure("the touch keys stay after the end")
    # The Stop key.
    open_page(driver, base, "arraydemo")
    wait_for_screen(driver, "Zadej pocet prvku\n", "a phone's array")
    type_keys(driver, ["2", ENTER, "4"])
    wait_for_screen(driver, "Zadej pocet prvku\n2\nZadej prvek na pozici [1]: ", "a phone's array")
    tap(driver, "ctrl-c")
    wait_for_status(driver, STATUS_130, "the Stop key")
    if screen_text(driver) != "Zadej pocet prvku\n2\nZadej prvek na pozici [1]: 4^C\n":
        raise Failure("after the Stop key the screen is %r" % screen_text(driver))


def check_interrupt(driver, base):
    """Ctrl+C with text selected copies it, and the program goes on; without,
    it ends the program as a terminal's interrupt does: "^C" on the screen,
    status 130, and the screen as it was."""
    allow_clipboard(driver, base)
    open_page(driver, base, "arraydemo")
    wait_for_screen(driver, "Zadej pocet prvku\n", "before Ctrl+C")
    type_keys(driver, ["3", ENTER])
    wait_for_screen(driver, "Zadej pocet prvku\n3\nZadej prvek na pozici [1]: ", "before Ctrl+C")
    type_keys(driver, ["5", ENTER])
    before = "Zadej pocet prvku\n3\nZadej prvek na pozici [1]: 5\nZadej prvek na pozici [2]: "
    wait_for_screen(driver, before, "before Ctrl+C")
    # The first line selected with the mouse, as a learner drags over it.
    ends = driver.execute_script("""
        var text = document.getElementById('screen').querySelector('span').firstChild;
        var range = document.createRange();
        range.setStart(text, 0);
        range.setEnd(text, 'Zadej pocet prvku'.length);
        var box = range.getBoundingClientRect();
        return [box.left + 1, box.right - 1, box.top + box.height / 2];""")
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(int(ends[0]), int(ends[2])).pointer_down()
    actions.pointer_action.move_to_location(int(ends[1]) + 1, int(ends[2])).pointer_up()
    actions.perform()
    selected = driver.execute_script("return String(getSelection())")
    if not selected.startswith("Zadej pocet prvk"):
        raise Failure("the drag selected %r" % selected)
    type_keys(driver, [CTRL_C])
    time.sleep(0.2)
    if (screen_text(driver), status_text(driver)) != (before, ""):
        raise Failure("Ctrl+C on a selection did more than copy: %r, %r" % (screen_text(driver), status_text(driver)))
    if clipboard(driver) != selected:
        raise Failure("Ctrl+C on a selection copied %r, not %r" % (clipboard(driver), selected))
    driver.find_element(By.ID, "screen").click()
    wait_until(driver, lambda: active_id(driver) == "line", "a click on the screen leaves the focus on %s"
               % active_id(driver))
    type_keys(driver, ["7", CTRL_C])
    wait_for_status(driver, STATUS_130, "Ctrl+C")
    if screen_text(driver) != before + "7^C\n":
        raise Failure("after Ctrl+C the screen is %r" % screen_text(driver))
    if active_id(driver) != "screen":
        raise Failure("after Ctrl+C the focus is on %s" % active_id(driver))


def check_keys_on_screen(driver, base):
    """While a run waits, Tab from the switch before the screen stops on
    the screen, and the keys typed there go on into the line where the
    learner types: characters, Backspace, Enter, and a paste."""
    open_page(driver, base, "matrixdemo")
    wait_for_screen(driver, MATRIX_OPENING, "keys on the screen")
    driver.execute_script("document.getElementById('predict-first').focus()")
    type_keys(driver, [Keys.TAB])
    if active_id(driver) != "screen":
        raise Failure("Tab from the switch before the screen goes to %s" % active_id(driver))
    type_keys(driver, ["2 4"])
    if (active_id(driver), line_value(driver)) != ("line", "2 4"):
        raise Failure("keys typed on the screen left %r in the line and the focus on %s"
                      % (line_value(driver), active_id(driver)))
    driver.execute_script("document.getElementById('screen').focus()")
    type_keys(driver, [Keys.BACKSPACE, "3", ENTER])
    wait_for_screen(driver, MATRIX_OPENING + "2 3\nZadej prvek na pozici [1][1]: ", "keys on the screen")
    driver.execute_script("document.getElementById('screen').focus()")
    type_keys(driver, [ENTER])
    driver.execute_script("document.getElementById('screen').focus()")
    paste_event(driver, "4\n5", into="screen")
    wait_for_screen(driver, MATRIX_OPENING + "2 3\nZadej prvek na pozici [1][1]: \n4\nZadej prvek na pozici [1][2]: ",
                    "Enter and a paste on the screen")
    if (active_id(driver), line_value(driver)) != ("line", "5"):
        raise Failure("a paste on the screen left %r in the line and the focus on %s"
                      % (line_value(driver), active_id(driver)))


def check_copy(driver, base):
    """"Copy the output" copies the transcript alone: the program's output
    with its tabs and the lines as they were typed, a tab in one of them;
    and so it does where the page has no clipboard API, as on a plain http
    server. A copy of the status has a blank between its languages."""
    allow_clipboard(driver, base)
    open_page(driver, base, "matrixdemo")
    wait_for_screen(driver, MATRIX_OPENING, "the copy")
    type_keys(driver, ["2 4", Keys.BACKSPACE, "3", ENTER])
    wait_for_screen(driver, MATRIX_OPENING + "2 3\nZadej prvek na pozici [1][1]: ", "the copy")
    type_keys(driver, ["1", Keys.TAB, "2.5", ENTER])
    paste_event(driver, "3\n-7 12.34 123\n")
    wait_for_status(driver, ended(0), "the copy")
    transcript = (MATRIX_OPENING + "2 3\nZadej prvek na pozici [1][1]: 1\t2.5\n"
                  "Zadej prvek na pozici [1][2]: Zadej prvek na pozici [1][3]: 3\n"
                  "Zadej prvek na pozici [2][1]: -7 12.34 123\nZadej prvek na pozici [2][2]: Zadej prvek na pozici [2][3]: "
                  "         1\t       2.5\t         3\t\n        -7\t        12\t   1.2e+02\t\n")
    for way in ["the clipboard API", "a selection"]:
        if way == "a selection":
            driver.execute_script("window.clipboardApi = navigator.clipboard;"
                                  " Object.defineProperty(navigator, 'clipboard', {value: undefined, configurable: true})")
        driver.execute_async_script(
            "var done = arguments[arguments.length - 1]; navigator.clipboard ? navigator.clipboard.writeText('-').then(done)"
            " : window.clipboardApi.writeText('-').then(done)")
        driver.find_element(By.ID, "copy").click()
        wait_until(driver, lambda: driver.find_element(By.ID, "copied").text != "", "no word of the copy")
        copied = driver.execute_async_script(
            "var done = arguments[arguments.length - 1]; (navigator.clipboard || window.clipboardApi).readText().then(done)")
        if copied != transcript:
            raise Failure("through %s the copy is %r, not %r" % (way, copied, transcript))
        note = driver.find_element(By.ID, "copied").text
        if note != "Výstup je zkopírován. The output was copied.":
            raise Failure("through %s the copy tells %r" % (way, note))
    selected = driver.execute_script("getSelection().selectAllChildren(document.getElementById('status'));"
                                     " return String(getSelection())")
    if selected != ended(0):
        raise Failure("the status copies as %r" % selected)


# The screen's rows as the browser lays them out: the characters of each,
# in order, by where they stand; an empty line has none, and no row.
SCREEN_ROWS = """
    var rows = new Map();
    var walker = document.createTreeWalker(document.getElementById('screen'), NodeFilter.SHOW_TEXT);
    var range = document.createRange();
    while (walker.nextNode()) {
        var text = walker.currentNode;
        for (var i = 0; i < text.data.length; i++) {
            if (text.data[i] === '\\n')
                continue;
            range.setStart(text, i);
            range.setEnd(text, i + 1);
            var top = Math.round(range.getBoundingClientRect().top);
            rows.set(top, (rows.get(top) || '') + text.data[i]);
        }
    }
    return Array.from(rows.values());"""


def terminal_rows(text):
    """The rows of a terminal 80 columns wide that shows the text, but for
    the empty ones."""
    return [line[i:i + 80] for line in text.split("\n") for i in range(0, len(line), 80)]


def check_rows(driver, expected, what):
    rows = driver.execute_script(SCREEN_ROWS)
    if rows != terminal_rows(expected):
        raise Failure("%s: the screen's rows are %r, not a terminal's %r" % (what, rows, terminal_rows(expected)))


def in_view(driver, element_id):
    """Whether the element stands within the screen's box as it is
    scrolled, sideways and up and down."""
    return driver.execute_script("""
        var box = document.getElementById(arguments[0]).getBoundingClientRect();
        var screen = document.getElementById('screen');
        var view = screen.getBoundingClientRect();
        return box.left >= view.left && box.right <= view.left + screen.clientWidth
               && box.top >= view.top && box.bottom <= view.top + screen.clientHeight;""", element_id)


def widths(driver):
    """The page's width and the window's, and the screen's scrolled width
    and its width in view."""
    return driver.execute_script("""
        var screen = document.getElementById('screen');
        return [document.documentElement.scrollWidth, innerWidth, screen.scrollWidth, screen.clientWidth];""")


def check_wrapping(driver, base):
    """Answers typed ahead put the prompts and the table on one long line,
    which the screen wraps at 80 columns as a terminal does: at 1280 px all
    of it in view; at 360 px the screen scrolls sideways and keeps the line
    where the learner types in view, and at the end the last rows."""
    prompts = "".join("Zadej prvek na pozici [%d][%d]: " % (i // 3 + 1, i % 3 + 1) for i in range(6))
    screen = (MATRIX_OPENING + "2 3 1 2 3 4 5 6\n" + prompts + "         1\t         2\t         3\t\n"
              + "         4\t         5\t         6\t\n").expandtabs(8)
    size_window(driver, WIDE)
    open_page(driver, base, "matrixdemo")
    wait_for_screen(driver, MATRIX_OPENING, "the long line")
    paste_event(driver, "2 3 1 2 3 4 5 6\n")
    wait_for_status(driver, ended(0), "the long line")
    check_rows(driver, screen, "at %d px" % WIDE[0])
    page, window, scrolled, seen = widths(driver)
    if scrolled > seen or page > window:
        raise Failure("at %d px the screen is %d px wide, %d in view, the page %d" % (WIDE[0], scrolled, seen, page))
    size_window(driver, PHONE, touch=True)
    open_page(driver, base, "matrixdemo")
    wait_for_screen(driver, MATRIX_OPENING, "the long line at 360 px")
    paste_event(driver, "2 3 1 2 3\n")
    waiting = MATRIX_OPENING + "2 3 1 2 3\n" + prompts[:4 * 30]
    wait_for_screen(driver, waiting, "the long line at 360 px")
    check_rows(driver, waiting, "at 360 px")
    wait_until(driver, lambda: in_view(driver, "line"), "at 360 px the line is out of the screen's view")
    page, window, scrolled, seen = widths(driver)
    if scrolled <= seen or page > window:
        raise Failure("at 360 px the screen does not scroll sideways (%d of %d px), or the page is %d px wide"
                      % (seen, scrolled, page))
    type_keys(driver, ["4 5 6", ENTER])
    wait_for_status(driver, ended(0), "the long line at 360 px")
    check_rows(driver, waiting + "4 5 6\n" + screen[len(MATRIX_OPENING + "2 3 1 2 3 4 5 6\n" + prompts[:4 * 30]):],
               "at 360 px at the end")
    scrolled_to = driver.execute_script("var s = document.getElementById('screen');"
                                        " return [s.scrollLeft, s.scrollTop + s.clientHeight >= s.scrollHeight - 4]")
    if scrolled_to != [0, True]:
        raise Failure("at 360 px the end is not in view: the screen scrolled to %r" % scrolled_to)


def check_narrow(driver, base):
    """At 320 px a table row of four fields, 64 columns, is one row, and one
    of eight, 128 columns, two, as in a terminal of 80 columns; the screen
    scrolls sideways, and the page is as wide as the window."""
    size_window(driver, (320, 640), touch=True)
    open_page(driver, base, "matrixdemo")
    for fields in [4, 8]:
        if fields == 8:
            driver.find_element(By.ID, "again").click()
        wait_for_screen(driver, MATRIX_OPENING, "at 320 px")
        type_keys(driver, ["1 %d" % fields, ENTER] + [key for v in range(1, fields + 1) for key in (str(v), ENTER)])
        wait_for_status(driver, ended(0), "at 320 px")
        row = "".join("%10d\t" % v for v in range(1, fields + 1)).expandtabs(8)
        rows = driver.execute_script(SCREEN_ROWS)
        if rows[-2 if fields == 8 else -1:] != terminal_rows(row):
            raise Failure("at 320 px the table row of %d fields is the rows %r" % (fields, rows[-2:]))
    page, window, screen, seen = widths(driver)
    if page > window:
        raise Failure("at 320 px the page is %d px wide" % page)
    if screen <= seen:
        raise Failure("at 320 px the screen does not scroll sideways (%d of %d px)" % (seen, screen))


def check_phone_help(driver, base):
    """On a touch screen the help is short and the rest of it behind a
    disclosure, so that the screen starts in the window's upper half; with
    a mouse all of it shows, without one."""
    size_window(driver, PHONE, touch=True)
    open_page(driver, base, "arraydemo")
    help_state = """
        var more = document.getElementById('more-help');
        return [more.open, getComputedStyle(document.querySelector('.touch-help')).display !== 'none',
                more.querySelector('summary').getBoundingClientRect().height > 0,
                document.getElementById('help').checkVisibility(),
                document.getElementById('screen').getBoundingClientRect().top / innerHeight];"""
    opened, short, disclosure, full, screen_at = driver.execute_script(help_state)
    if (opened, short, disclosure, full) != (False, True, True, False) or screen_at >= 0.5:
        raise Failure("on a phone the help is open %s, short %s, a disclosure %s, all shown %s, the screen at %.0f%%"
                      % (opened, short, disclosure, full, screen_at * 100))
    driver.find_element(By.CSS_SELECTOR, "#more-help > summary").click()
    if not driver.execute_script(help_state)[3]:
        raise Failure("on a phone the disclosure does not show the help")
    size_window(driver, DESKTOP)
    open_page(driver, base, "arraydemo")
    if driver.execute_script(help_state)[:4] != [True, False, False, True]:
        raise Failure("with a mouse the help is %r" % driver.execute_script(help_state))


def check_layout(driver, base):
    """Showing and hiding the view of the heap leaves the screen where it
    is, beside it at a wide desktop's width and below at a narrower one; the
    status stands right under the screen."""
    boxes = """
        var screen = document.getElementById('screen').getBoundingClientRect();
        var status = document.getElementById('status').getBoundingClientRect();
        return [[screen.left, screen.top, screen.width, screen.height], status.top - screen.bottom];"""
    for size in [WIDE, DESKTOP]:
        size_window(driver, size)
        open_page(driver, base, "arraydemo")
        wait_for_screen(driver, "Zadej pocet prvku\n", "the layout")
        type_keys(driver, ["0", ENTER])
        wait_for_status(driver, ended(1), "the layout")
        seen = [driver.execute_script(boxes)]
        for _ in range(2):
            driver.find_element(By.ID, "memory-button").click()
            seen.append(driver.execute_script(boxes))
        if any(box != seen[0][0] for box, _ in seen) or any(not 0 <= below < 12 for _, below in seen):
            raise Failure("at %d px the screen and the status's distance from it are %r as the view is shown and hidden"
                          % (size[0], seen))


def check_grouped_numbers(driver, base):
    """The view's counts and sizes have their digits in groups of three: a
    non-breaking space in Czech, a comma in English."""
    size_window(driver, WIDE)
    open_page(driver, base, "arraydemo")
    wait_for_screen(driver, "Zadej pocet prvku\n", "the grouped numbers")
    type_keys(driver, ["250000", ENTER])
    wait_for_screen(driver, "Zadej pocet prvku\n250000\nZadej prvek na pozici [1]: ", "the grouped numbers")
    type_keys(driver, [CTRL_C])
    wait_for_status(driver, STATUS_130, "the grouped numbers")
    state = wait_for_heap(driver, lambda h: "interrupted" in h["end"], "the grouped numbers")
    nbsp = "\u00a0"
    expected = {
        "the block": ("1%s000%s000%sB" % (nbsp, nbsp, nbsp), state["blocks"][0]["head"]),
        "what is left out": ("\u2026 vynecháno řádek buněk: 31%s248 lines of cells left out: 31,248 \u2026" % nbsp,
                             state["leftOut"][0] if state["leftOut"] else None),
        "the end": ("Program přerušen: bloky (1, 1%s000%s000%sB) nikdy neuvolněné vzal zpět systém. The program was "
                    "interrupted: the blocks (1, 1,000,000%sB) never released were taken back by the system."
                    % (nbsp, nbsp, nbsp, nbsp), state["end"]),
    }
    for what, (words, shown) in expected.items():
        if shown is None or not shown.endswith(words):
            raise Failure("%s reads %r, not %r" % (what, shown, words))


def check_focus_rings(driver, base):
    """The focus rings of the line and of the screen have 3:1 against what
    surrounds them."""
    open_page(driver, base, "arraydemo")
    wait_for_screen(driver, "Zadej pocet prvku\n", "the focus rings")
    check_focus_ring(driver, "the line")
    type_keys(driver, ["0", ENTER])
    wait_for_status(driver, ended(1), "the focus rings")
    check_focus_ring(driver, "the screen")


def check_following(driver, base):
    """The screen follows the end while the learner is there; scrolled back,
    it stays where they read."""
    open_page(driver, base, "arraydemo")
    wait_for_screen(driver, "Zadej pocet prvku\n", "following the end")
    type_keys(driver, ["300", ENTER])
    wait_for_screen(driver, "Zadej pocet prvku\n300\nZadej prvek na pozici [1]: ", "following the end")
    paste_event(driver, "\n".join(str(v) for v in range(150)) + "\n")
    wait_until(driver, lambda: screen_text(driver).endswith("[151]: "), "the first half")
    at_end = "var s = document.getElementById('screen'); return s.scrollTop + s.clientHeight >= s.scrollHeight - 4"
    wait_until(driver, lambda: driver.execute_script(at_end), "the screen does not follow the end")
    driver.execute_script("document.getElementById('screen').scrollTop = 0")
    paste_event(driver, "\n".join(str(v) for v in range(150)) + "\n")
    wait_for_status(driver, ended(0), "following the end")
    time.sleep(0.1)
    if driver.execute_script("return document.getElementById('screen').scrollTop") != 0:
        raise Failure("the screen scrolled back to the end under the learner's reading")


class Site(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}
    missing = set()  # the files that the server answers with 404
    slow = {}  # seconds that the server waits before it sends a file

    def do_GET(self):
        name = self.path.rsplit("/", 1)[-1]
        if name in self.missing:
            self.send_error(404)
            return
        time.sleep(self.slow.get(name, 0))
        super().do_GET()

    # Each page load fetches its scripts and its module afresh, slow or
    # missing as they are now; a page itself may be kept, which the
    # back/forward cache needs.
    def end_headers(self):
        if not self.path.endswith(".html"):
            self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def check_loading(driver, base):
    """A "loading" line until the first prompt; a message in Czech and in
    English where the module or a script can't be had, or JavaScript is off."""
    Site.slow = {"arraydemo.wasm": 1.0}
    try:
        driver.get(base + "/arraydemo.html")
        wait_until(driver, lambda: status_text(driver) == "Načítám program… Loading the program…",
                   "on a slow line there is no loading line")
        wait_for_screen(driver, "Zadej pocet prvku\n", "on a slow line")
        wait_for_status(driver, "", "at the first prompt")
    finally:
        Site.slow = {}
    failures = [
        ("arraydemo.wasm", "Program se nepodařilo načíst. Stránku je třeba otevřít z webového serveru, který má i "
         "soubor programu .wasm. The program could not be loaded. Open the page from a web server that also "
         "has the program's .wasm file."),
        ("arraydemo.js", "Program se nepodařilo načíst: jeho skript chybí nebo je blokován. "
         "The program could not be loaded: its script is missing or blocked."),
    ]
    try:
        for missing, words in failures:
            Site.missing = {missing}
            driver.get(base + "/arraydemo.html")
            wait_for_status(driver, words, "without %s" % missing)
        # Without the page's own script, a note after a while says why
        # nothing happens; here its while is made to pass at once.
        Site.missing = {"terminal.js"}
        driver.get(base + "/arraydemo.html")
        note = "return getComputedStyle(document.querySelector('#status .stalled')).visibility"
        if driver.execute_script(note) != "hidden":
            raise Failure("without terminal.js the note is there at once")
        driver.execute_script("document.getAnimations().forEach(function (a) { a.finish(); })")
        if driver.execute_script(note) != "visible":
            raise Failure("without terminal.js no note says why nothing happens")
    finally:
        Site.missing = set()
    # The browser reports the files that were not found; the pages add nothing.
    logged = [entry["message"] for entry in driver.get_log("browser")
              if "Failed to load resource: the server responded with a status of 404" not in entry["message"]]
    if logged:
        raise Failure("the failed loads wrote to the browser's console: %s" % logged)
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
    try:
        driver.get(base + "/arraydemo.html")
        main = driver.find_element(By.TAG_NAME, "main").text
        terminal = driver.find_element(By.ID, "screen").is_displayed()
    finally:
        driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
    if "povol JavaScript" not in main or "turn JavaScript on" not in main or terminal:
        raise Failure("with JavaScript off the page reads %r" % main)


def check_back_forward(driver, base):
    """A page back from the back/forward cache has the focus where the
    learner types."""
    open_page(driver, base, "arraydemo")
    wait_for_screen(driver, "Zadej pocet prvku\n", "before leaving")
    driver.execute_script("window.left = true")
    driver.find_element(By.CSS_SELECTOR, "a[href='index.html']").click()
    wait_until(driver, lambda: driver.current_url.endswith("/index.html"), "the Back link leads nowhere")
    driver.back()
    wait_until(driver, lambda: driver.execute_script("return window.left === true"),
               "the page was not kept in the back/forward cache")
    wait_until(driver, lambda: active_id(driver) == "line", "back from the cache the focus is on %s"
               % active_id(driver))


def check_big_run(driver, base):
    """100,000 elements pasted on one line: the run ends well within its
    bound, and the screen holds all of it, which a selection of all gives."""
    n = 100000
    open_page(driver, base, "arraydemo")
    wait_for_screen(driver, "Zadej pocet prvku\n", "the big run")
    type_keys(driver, [str(n), ENTER])
    wait_for_screen(driver, "Zadej pocet prvku\n%d\nZadej prvek na pozici [1]: " % n, "the big run")
    values = [i * 7 - 350000 for i in range(n)]
    started = time.monotonic()
    paste_event(driver, " ".join(map(str, values)) + "\n")
    wait_for_status(driver, ended(0), "the big run",
                    wait=BIG_RUN_WAIT)
    took = time.monotonic() - started
    shown, selected = driver.execute_script("""
        var screen = document.getElementById('screen');
        getSelection().selectAllChildren(screen);
        var selected = String(getSelection());
        getSelection().removeAllRanges();
        var shown = screen.textContent;
        return [shown, selected === shown || selected + '\\n' === shown];""")
    if not selected:
        raise Failure("a selection of all of the screen is not all of it")
    masked = re.sub(r"(Adresa prvku\[\d+\]: )(0x[0-9a-f]+|[0-9]+)", r"\1{address}", shown)
    listing = "".join("Prvek[%d]: %d\n" % (i + 1, v) for i, v in enumerate(values))
    addresses = "".join("Adresa prvku[%d]: {address}\n" % (i + 1) for i in range(n))
    expected = ("Zadej pocet prvku\n%d\nZadej prvek na pozici [1]: " % n + " ".join(map(str, values)) + "\n"
                + "".join("Zadej prvek na pozici [%d]: " % (i + 1) for i in range(1, n))
                + "Prvky pomoci indexu\n" + listing + "Prvky pomoci pointerove aritmetiky\n" + listing
                + "Adresy prvku pole v sestnactkove soust.\n" + addresses
                + "Adresy prvku pole v desitkove soust.\n" + addresses)
    if masked != expected:
        at = next((i for i, (a, b) in enumerate(zip(masked, expected)) if a != b), min(len(masked), len(expected)))
        raise Failure("the big run's screen differs at %d: %r, not %r" % (at, masked[at:at + 60], expected[at:at + 60]))
    print("      the big run took %.1f s" % took)


def axe_violations(driver, axe):
    """What axe-core finds in the page as it is now."""
    driver.execute_script(axe)
    return driver.execute_async_script("""
        var done = arguments[arguments.length - 1];
        axe.run(document).then(function (results) {
            done(results.violations.map(function (v) {
                return v.id + ': ' + v.nodes.map(function (n) { return n.target.join(' '); }).join(', ');
            }));
        }, function (error) { done(['axe-core failed: ' + error]); });""")


def check_axe(driver, base, axe):
    """axe-core finds nothing in the page at a desktop's and a phone's width,
    with the view of the heap and the help open, while the program waits
    for a line and after its end."""
    for size, touch in [(DESKTOP, False), (PHONE, True)]:
        size_window(driver, size, touch)
        open_page(driver, base, "matrixdemo")
        wait_for_screen(driver, MATRIX_OPENING, "axe-core")
        driver.find_element(By.ID, "memory-button").click()
        driver.execute_script("document.getElementById('more-help').open = true;"
                              " document.getElementById('line').focus()")
        if not heap_state(driver)["shown"]:
            raise Failure("axe-core at %d px: the view of the heap is not shown" % size[0])
        for moment in ["waiting", "ended"]:
            if moment == "ended":
                type_keys(driver, ["1 1", ENTER, "5", ENTER])
                wait_for_status(driver, ended(0), "axe-core")
            found = axe_violations(driver, axe)
            if found:
                raise Failure("axe-core at %d px, %s: %s" % (size[0], moment, "; ".join(found)))


# The view of the heap. Its state as the page shows it: the region's and the
# button's names and states, the blocks (each its head's text, its cells'
# texts, the index of the cell marked aria-current, and the blocks that its
# slots point to, each with the address the slot holds), the calls' lines and
# the end's note.
WIDE = (1280, 800)  # from 900 px up the view is shown from the start
MEMORY_NAME = "Paměť / Memory"
HEAP_STATE = """
    function text(element) { return element === null ? '' : element.textContent; }
    function block(picture) {
        var cells = Array.from(picture.querySelectorAll(':scope > .lines .cell'));
        return {
            head: text(picture.querySelector(':scope > .head')),
            notes: text(picture.querySelector(':scope > .notes')),
            cells: cells.map(function (c) { return text(c.querySelector('.value')); }),
            names: cells.map(function (c) { return text(c.querySelector('.name')); }),
            addresses: cells.map(function (c) { return text(c.querySelector('.address')); }),
            lefts: cells.map(function (c) { return text(c.querySelector('.left')); }),
            current: cells.findIndex(function (c) { return c.getAttribute('aria-current') === 'true'; }),
            slots: Array.from(picture.querySelectorAll(':scope > .slots > .slot')).map(function (slot) {
                var target = slot.querySelector(':scope > .block');
                return {held: text(slot.querySelector(':scope > .pointer > .value')),
                        name: text(slot.querySelector(':scope > .pointer > .name')),
                        arrow: slot.querySelector(':scope > .arrow') !== null,
                        block: target && block(target)};
            }),
        };
    }
    var region = document.getElementById('memory');
    var button = document.getElementById('memory-button');
    return {
        shown: !region.hidden && region.getBoundingClientRect().width > 0,
        expanded: button.getAttribute('aria-expanded'),
        controls: button.getAttribute('aria-controls'),
        blocks: Array.from(region.querySelectorAll('.blocks > li > .block')).map(block),
        calls: Array.from(region.querySelectorAll('.heap-calls .call')).map(function (c) { return text(c.querySelector('.text')); }),
        places: Array.from(region.querySelectorAll('.heap-calls .call')).map(function (c) { return text(c.querySelector('.place')); }),
        title: region.querySelector('.heap-calls-title').textContent,
        leftOut: Array.from(region.querySelectorAll('.left-out')).map(function (gap) { return gap.textContent; }),
        end: region.querySelector('.heap-end').textContent,
        currents: document.querySelectorAll('[aria-current]').length,
        text: region.textContent.length,
    };"""


def heap_state(driver):
    return driver.execute_script(HEAP_STATE)


def wait_for_heap(driver, condition, what):
    try:
        WebDriverWait(driver, WAIT, poll_frequency=0.02).until(lambda d: condition(heap_state(d)))
    except Exception:
        raise Failure("%s: the view of the heap is %r" % (what, heap_state(driver)))
    return heap_state(driver)


def check_heap_matrix(driver, base, axe, output):
    """A 2 x 3 matrix: from 900 px up the view is there, named, with its
    button; the row table's two slots hold the rows' addresses and point to
    them, the cells show what was read and "?" before, the cell asked for is
    aria-current; the calls are the table's malloc and the rows', and at the
    end the rows' frees and then the table's. axe-core finds nothing with
    the view shown. Its button hides and shows it."""
    size_window(driver, WIDE)
    open_page(driver, base, "matrixdemo")
    wait_for_screen(driver, MATRIX_OPENING, "the view of a matrix")
    region = driver.find_element(By.ID, "memory")
    button = driver.find_element(By.ID, "memory-button")
    if (region.accessible_name, region.aria_role, button.accessible_name) != (MEMORY_NAME, "region", MEMORY_NAME):
        raise Failure("the view is a %r named %r, its button %r"
                      % (region.aria_role, region.accessible_name, button.accessible_name))
    state = heap_state(driver)
    if not state["shown"] or state["expanded"] != "true" or state["controls"] != "memory":
        raise Failure("at %d px the view starts %r" % (WIDE[0], state))
    type_keys(driver, ["2 3", ENTER])
    for element in ["1", "2.5", "3.14159", "-7", "12.34"]:
        type_keys(driver, [element, ENTER])
    state = wait_for_heap(driver, lambda h: len(h["blocks"]) == 1 and h["blocks"][0]["slots"]
                          and h["blocks"][0]["slots"][-1]["block"]["current"] == 2, "at [2][3]")
    calls = state["calls"]
    found = [re.match(r"^malloc\((\d+)\) = (0x[0-9a-f]+)$", line) for line in calls]
    if len(calls) != 3 or None in found or [m.group(1) for m in found] != ["8", "24", "24"]:
        raise Failure("at [2][3] the calls are %r" % calls)
    table, first, second = (m.group(2) for m in found)
    picture = state["blocks"][0]
    rows = [(slot["held"], slot["arrow"], slot["block"]["head"], slot["block"]["cells"], slot["block"]["current"])
            for slot in picture["slots"]]
    expected = [(first, True, "p_M[0] %s 24\u00a0B" % first, ["1", "2.5", "3.1"], -1),
                (second, True, "p_M[1] %s 24\u00a0B" % second, ["-7", "12", "?"], 2)]
    if not picture["head"].startswith("p_M %s 8\u00a0B" % table) or rows != expected or state["currents"] != 2:
        raise Failure("at [2][3] the table is %r, its rows %r, not %r" % (picture["head"], rows, expected))
    driver.execute_script("window.scrollTo(0, 0)")
    driver.save_screenshot(os.path.join(output, "matrixdemo-memory.png"))
    found = axe_violations(driver, axe)
    if found:
        raise Failure("axe-core with the view shown: %s" % "; ".join(found))
    type_keys(driver, ["123", ENTER])
    wait_for_status(driver, ended(0), "the view of a matrix")
    state = wait_for_heap(driver, lambda h: len(h["calls"]) == 6, "after the matrix")
    freed = [b["notes"] for b in state["blocks"]] + [slot["block"]["notes"] for slot in state["blocks"][0]["slots"]]
    if state["calls"][3:] != ["free(%s)" % first, "free(%s)" % second, "free(%s)" % table] \
            or not all("uvolněn v kroku" in notes and "freed at step" in notes for notes in freed):
        raise Failure("after the matrix the calls are %r, the blocks %r" % (state["calls"], state["blocks"]))
    found = axe_violations(driver, axe)
    if found:
        raise Failure("axe-core with the view shown after the end: %s" % "; ".join(found))
    button.click()
    state = heap_state(driver)
    if state["shown"] or state["expanded"] != "false":
        raise Failure("the button does not hide the view: %r" % state)
    button.click()
    state = wait_for_heap(driver, lambda h: h["shown"] and len(h["calls"]) == 6, "shown again")
    if state["expanded"] != "true":
        raise Failure("shown again, the button is %r" % state["expanded"])


def check_heap_cells(driver, base):
    """The cells read in the table's form, "%.2g" without its padding, ties
    to the even digit as the C library rounds them."""
    values = ["0.125", "1.25", "12.5", "-125", "99.5", "0.995", "0.375", "123", "3.14159", "1e-5", "-0", "1e300",
              "inf", "-inf", "0.0001"]
    size_window(driver, WIDE)
    open_page(driver, base, "matrixdemo")
    wait_for_screen(driver, MATRIX_OPENING, "the cells' form")
    type_keys(driver, ["2 8", ENTER])
    paste_event(driver, "\n".join(values) + "\n")
    state = wait_for_heap(driver, lambda h: h["blocks"] and len(h["blocks"][0]["slots"]) == 2
                          and h["blocks"][0]["slots"][1]["block"]["current"] == 7, "the cells' form")
    cells = [c for slot in state["blocks"][0]["slots"] for c in slot["block"]["cells"]]
    expected = ["%.2g" % float(v) for v in values] + ["?"]
    if cells != expected:
        raise Failure("the cells read %r, not %r" % (cells, expected))


def check_heap_array(driver, base):
    """arraydemo's one block of 3 ints: "12 B" at the address that the
    program prints, its cells as "%d", one malloc and no free, and the block
    marked as held until the process ended."""
    size_window(driver, WIDE)
    open_page(driver, base, "arraydemo")
    wait_for_screen(driver, "Zadej pocet prvku\n", "the view of an array")
    type_keys(driver, ["3", ENTER, "1 -5 7", ENTER])
    wait_for_status(driver, ended(0), "the view of an array")
    printed = re.search(r"Adresa prvku\[1\]: (0x[0-9a-f]+)\n", screen_text(driver)).group(1)
    state = wait_for_heap(driver, lambda h: h["end"] != "", "after the array")
    blocks = [(b["head"], b["notes"], b["cells"]) for b in state["blocks"]]
    if (state["calls"], blocks) != (["malloc(12) = %s" % printed],
                                    [("p_p %s 12\u00a0B" % printed, "držen do konce procesu held until the process ended",
                                      ["1", "-5", "7"])]):
        raise Failure("after the array the calls are %r, the blocks %r" % (state["calls"], blocks))
    if "No free" not in state["end"]:
        raise Failure("after the array the view ends %r" % state["end"])


def check_heap_ends(driver, base):
    """After Ctrl+C the live block is never released; Run again starts with
    an empty view; after "Chyba - konec" nothing was allocated, with the
    failed malloc listed where there was one."""
    size_window(driver, WIDE)
    open_page(driver, base, "arraydemo")
    wait_for_screen(driver, "Zadej pocet prvku\n", "Ctrl+C in the view")
    type_keys(driver, ["2", ENTER, "4", ENTER])
    wait_for_screen(driver, "Zadej pocet prvku\n2\nZadej prvek na pozici [1]: 4\nZadej prvek na pozici [2]: ",
                    "Ctrl+C in the view")
    type_keys(driver, [CTRL_C])
    wait_for_status(driver, STATUS_130, "Ctrl+C in the view")
    state = wait_for_heap(driver, lambda h: "interrupted" in h["end"], "after Ctrl+C")
    if [(b["notes"], b["cells"]) for b in state["blocks"]] != [("nikdy neuvolněn never released", ["4", "?"])]:
        raise Failure("after Ctrl+C the blocks are %r" % state["blocks"])
    for count, calls in [("0", []), ("1073741823", ["malloc(4294967292) = NULL"])]:
        # The view is drawn at the next frame: until then it is the last run's.
        before = heap_state(driver)["end"]
        driver.find_element(By.ID, "again").click()
        state = wait_for_heap(driver, lambda h: h["end"] not in ("", before), "run again")
        if (state["calls"], state["blocks"], state["end"]) != ([], [], "Zatím žádné volání. No calls yet."):
            raise Failure("a new run starts with the view %r" % state)
        wait_for_screen(driver, "Zadej pocet prvku\n", "the error end in the view")
        type_keys(driver, [count, ENTER])
        wait_for_status(driver, ended(1), "the error end")
        state = wait_for_heap(driver, lambda h: "Nothing was allocated" in h["end"], "after Chyba - konec")
        if state["calls"] != calls or state["blocks"]:
            raise Failure("after Chyba - konec the calls are %r, the blocks %r" % (state["calls"], state["blocks"]))


def check_heap_big_run(driver, base):
    """30000 x 20000 needs more than 4 GiB: the rows are had until one fails,
    then freed; the view sums the calls up in runs, and its text stays
    short."""
    size_window(driver, WIDE)
    open_page(driver, base, "matrixdemo")
    wait_for_screen(driver, MATRIX_OPENING, "the big matrix")
    type_keys(driver, ["30000 20000", ENTER])
    wait_for_status(driver, ended(1), "the big matrix",
                    wait=BIG_RUN_WAIT)
    state = wait_for_heap(driver, lambda h: h["end"] != "", "after the big matrix")
    patterns = [r"malloc\(120000\) = 0x[0-9a-f]+", r"malloc\(160000\) x (\d+) = 0x[0-9a-f]+ to 0x[0-9a-f]+",
                r"malloc\(160000\) = NULL", r"free\(p\) x (\d+), p = 0x[0-9a-f]+ to 0x[0-9a-f]+",
                r"free\(0x[0-9a-f]+\)"]
    found = [re.match("^%s$" % p, line) for p, line in zip(patterns, state["calls"])]
    if len(state["calls"]) != len(patterns) or None in found or found[1].group(1) != found[3].group(1):
        raise Failure("the big matrix's calls are %r" % state["calls"])
    titled = re.fullmatch("Volání \\(([0-9]{1,3}(?:\u00a0[0-9]{3})+), shrnutá po skupinách\\) "
                          "/ Calls \\(([0-9]{1,3}(?:,[0-9]{3})+), summed up in runs\\)", state["title"])
    if titled is None or titled.group(1).replace("\u00a0", "") != titled.group(2).replace(",", ""):
        raise Failure("the big matrix's calls are titled %r" % state["title"])
    if state["text"] >= 20000 or len(state["blocks"]) != 1 or "All was released" not in state["end"]:
        raise Failure("after the big matrix the view holds %d characters, blocks %r, its end %r"
                      % (state["text"], state["blocks"], state["end"]))


def check_heap_narrow(driver, base, output):
    """Below 900 px the view starts hidden; opened at 320 px, with a row of
    eight cells, it keeps the page as wide as the window."""
    size_window(driver, DESKTOP)
    open_page(driver, base, "matrixdemo")
    if heap_state(driver)["shown"] or heap_state(driver)["expanded"] != "false":
        raise Failure("at %d px the view starts shown" % DESKTOP[0])
    size_window(driver, (320, 640), touch=True)
    open_page(driver, base, "matrixdemo")
    driver.find_element(By.ID, "memory-button").click()
    driver.find_element(By.ID, "line").click()
    wait_for_screen(driver, MATRIX_OPENING, "the view at 320 px")
    type_keys(driver, ["1 8", ENTER] + [key for v in range(1, 8) for key in (str(v * 1000), ENTER)])
    wait_for_heap(driver, lambda h: h["shown"] and h["blocks"] and h["blocks"][0]["slots"]
                  and h["blocks"][0]["slots"][0]["block"]["current"] == 7, "the view at 320 px")
    page, window = driver.execute_script("return [document.documentElement.scrollWidth, innerWidth]")
    if page > window:
        raise Failure("at 320 px with the view the page is %d px wide" % page)
    driver.execute_script("document.getElementById('memory').scrollIntoView()")
    driver.save_screenshot(os.path.join(output, "matrixdemo-memory-phone.png"))


def serve(site):
    """Serves the site on 127.0.0.1 for as long as the process runs: the
    server and its address."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Site, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d" % server.server_address[1]


def start_chromium(profile):
    """Headless Chromium at a desktop's size, its console logged."""
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--window-size=%d,%d" % DESKTOP,
                     "--user-data-dir=" + profile]:
        options.add_argument(argument)
    # Chromium's sandbox can't run as root.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(options=options, service=Service(CHROMEDRIVER))
    driver.set_page_load_timeout(PAGE_LOAD_WAIT)
    driver.set_script_timeout(WAIT)
    return driver


def run_checks(time_limit, what, checks):
    """The way each page test of one feature runs (steps_browser_test.py,
    predictions_browser_test.py): SITE and OUTPUT from the command line,
    the site served and one headless Chromium, and each check run on its
    own, all within time_limit seconds. checks(test) gives the checks by
    name, each a function of none; test holds the driver, base (the
    site's address), site, output and axe (axe-core's script, or None where
    it is missing, which fails the check named "axe-core"). Ends the
    process with 0 where every check passed and nothing was written to the
    browser's console, else 1."""
    test = type("Test", (), {})()
    test.site, test.output = sys.argv[1], sys.argv[2]
    os.makedirs(test.output, exist_ok=True)

    def out_of_time(*_):
        raise Failure("no end within %d seconds" % time_limit)
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(time_limit)
    server, test.base = serve(test.site)
    profile = tempfile.mkdtemp(prefix="web-%s-test-" % what)
    test.driver = None
    failures = 0
    try:
        with open(AXE) as script:
            test.axe = script.read()
    except OSError:
        test.axe = None
    named = checks(test)
    try:
        test.driver = start_chromium(profile)
        for name, check in named.items():
            try:
                if name == "axe-core" and test.axe is None:
                    raise Failure("%s is missing: install it with `npm ci --prefix tests/web`" % AXE)
                started = time.monotonic()
                check()
                print("ok    %s (%.1f s)" % (name, time.monotonic() - started))
            except Exception as failure:
                failures += 1
                print("FAIL  %s: %s" % (name, str(failure).splitlines()[0] if str(failure) else repr(failure)))
        logged = test.driver.get_log("browser")
        if logged:
            failures += 1
            print("FAIL  the pages wrote to the browser's console: %s" % logged)
    finally:
        signal.alarm(0)
        if test.driver is not None:
            test.driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    print("%d failures in %d checks" % (failures, len(named)))
    sys.exit(0 if failures == 0 else 1)


def main():
    site, output = sys.argv[1], sys.argv[2]
    os.makedirs(output, exist_ok=True)

    def out_of_time(*_):
        raise Failure("no end within %d seconds" % TIME_LIMIT)
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(TIME_LIMIT)

    server, base = serve(site)
    profile = tempfile.mkdtemp(prefix="web-browser-test-")
    driver = None
    failures = 0
    try:
        axe = open(AXE).read()
    except OSError:
        axe = None
    checks = {
        "Tab and Escape then Tab": lambda: check_tab_and_escape(driver, base),
        "pastes of several lines": lambda: check_pastes(driver, base),
        "an input method's Enter": lambda: check_input_method(driver, base),
        "the touch keys on a phone": lambda: check_touch_keys(driver, base, output),
        "Ctrl+C": lambda: check_interrupt(driver, base),
        "keys typed on the screen": lambda: check_keys_on_screen(driver, base),
        "the copy of the output": lambda: check_copy(driver, base),
        "wrapping at 80 columns": lambda: check_wrapping(driver, base),
        "320 px": lambda: check_narrow(driver, base),
        "the help on a phone": lambda: check_phone_help(driver, base),
        "the layout as the view is shown and hidden": lambda: check_layout(driver, base),
        "the focus rings": lambda: check_focus_rings(driver, base),
        "following the end": lambda: check_following(driver, base),
        "loading": lambda: check_loading(driver, base),
        "the back/forward cache": lambda: check_back_forward(driver, base),
        "100,000 elements": lambda: check_big_run(driver, base),
        "axe-core": lambda: check_axe(driver, base, axe),
        "the view of a matrix's heap": lambda: check_heap_matrix(driver, base, axe, output),
        "the view's cells": lambda: check_heap_cells(driver, base),
        "the view of an array's heap": lambda: check_heap_array(driver, base),
        "the view at a run's ends": lambda: check_heap_ends(driver, base),
        "the view of a big run": lambda: check_heap_big_run(driver, base),
        "the view at 320 px": lambda: check_heap_narrow(driver, base, output),
        "the view's grouped numbers": lambda: check_grouped_numbers(driver, base),
    }
    try:
        driver = start_chromium(profile)
        driver.get(base + "/index.html")
        links = [a.get_attribute("href").rsplit("/", 1)[-1] for a in driver.find_elements(By.TAG_NAME, "a")]
        if links != ["matrixdemo.html", "arraydemo.html"]:
            raise Failure("the index links to %s" % links)

        shown = None
        for name, (program, steps, status) in SESSIONS.items():
            try:
                # Each session after the first on a page is a run again.
                if shown != program:
                    open_page(driver, base, program)
                    shown = program
                else:
                    driver.find_element(By.ID, "again").click()
                    if driver.execute_script("return document.activeElement.id") != "line":
                        raise Failure("%s: a new run does not have the focus where the user types" % name)
                play(driver, name, program, steps, status)
                print("ok    %s: %s" % (program, name))
                if name == "a matrix":
                    driver.execute_script("window.scrollTo(0, 0)")
                    driver.save_screenshot(os.path.join(output, "matrixdemo.png"))
            except Failure as failure:
                failures += 1
                print("FAIL  %s: %s" % (program, failure))
                shown = None
        for name, check in checks.items():
            try:
                if name in ("axe-core", "the view of a matrix's heap") and axe is None:
                    raise Failure("%s is missing: install it with `npm ci --prefix tests/web`" % AXE)
                size_window(driver, DESKTOP)
                started = time.monotonic()
                check()
                print("ok    %s (%.1f s)" % (name, time.monotonic() - started))
            except Exception as failure:
                # The driver's own errors too: a check that can't go on fails.
                failures += 1
                print("FAIL  %s: %s" % (name, str(failure).splitlines()[0] if str(failure) else repr(failure)))
        logged = driver.get_log("browser")
        if logged:
            failures += 1
            print("FAIL  the pages wrote to the browser's console: %s" % logged)
    finally:
        signal.alarm(0)
        if driver is not None:
            driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    print("%d failures in %d sessions and %d checks" % (failures, len(SESSIONS), len(checks)))
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

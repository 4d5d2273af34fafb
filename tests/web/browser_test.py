"""Both programs' pages in a real browser, headless Chromium driven by
Selenium: a learner's sessions typed key by key, each line only once its
prompt is on the screen, and the screen compared with what a terminal shows
for the same typing, echo included.

    browser_test.py SITE OUTPUT

SITE is the built site; the test serves it itself on 127.0.0.1, on a free
port, for as long as it runs. OUTPUT is where it leaves a screenshot of a
finished matrixdemo session. It ends with 77 (skipped) where Chromium, its
driver or Selenium is missing, and bounds its own time.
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

SKIPPED = 77
TIME_LIMIT = 90  # seconds for the whole test
WAIT = 10  # seconds for any one thing to appear on the page

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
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
        elif key == CTRL_D:
            actions.key_down(Keys.CONTROL).send_keys("d").key_up(Keys.CONTROL)
        else:
            actions.send_keys(key)
    actions.perform()


def play(driver, name, program, steps, status):
    screens = expected_screens(steps)
    for number, ((_, keys), screen) in enumerate(zip(steps, screens)):
        wait_for_screen(driver, screen, "%s, step %d" % (name, number + 1))
        type_keys(driver, keys)
    # The status line, in Czech and in English.
    words = "Program skoncil se stavem %d.The program ended with status %d." % (status, status)
    try:
        WebDriverWait(driver, WAIT, poll_frequency=0.02).until(
            lambda d: d.find_element(By.ID, "status").get_attribute("textContent") == words)
    except Exception:
        raise Failure("%s: the end reads %r" % (name, driver.find_element(By.ID, "status").get_attribute("textContent")))
    # After the end, the learner is offered another run, and has the focus there.
    if driver.execute_script("return document.activeElement.id") != "again":
        raise Failure("%s: the button to run again does not have the focus" % name)


def open_page(driver, base, program):
    driver.get("%s/%s.html" % (base, program))
    if driver.execute_script("return document.activeElement.id") != "line":
        raise Failure("%s: the page does not open with the focus where the user types" % program)
    live = driver.execute_script("return document.getElementById('screen').getAttribute('aria-live')")
    if live not in ("polite", "assertive"):
        raise Failure("%s: the screen is no live region" % program)


class Site(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def main():
    site, output = sys.argv[1], sys.argv[2]
    os.makedirs(output, exist_ok=True)

    def out_of_time(*_):
        raise Failure("no end within %d seconds" % TIME_LIMIT)
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(TIME_LIMIT)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Site, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d" % server.server_address[1]

    profile = tempfile.mkdtemp(prefix="web-browser-test-")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--window-size=820,760",
                     "--user-data-dir=" + profile]:
        options.add_argument(argument)
    # Chromium's sandbox can't run as root.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = None
    failures = 0
    try:
        driver = webdriver.Chrome(options=options, service=Service(CHROMEDRIVER))
        driver.set_page_load_timeout(WAIT)
        driver.set_script_timeout(WAIT)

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
    print("%d of %d sessions as expected" % (len(SESSIONS) - failures if failures <= len(SESSIONS) else 0,
                                             len(SESSIONS)))
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

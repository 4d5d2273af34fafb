"""The switch "Nejdřív hádej / Predict first" in the pages, in headless
Chromium as browser_test.py drives it, keys alone: a 2 x 3 matrix and
arraydemo with 3 elements typed at their prompts, each question taking the
focus and named by its words for a screen reader, the screen held at it,
Enter answering (right, wrong, or no answer of its kind) and Escape
skipping, each verdict told, the focus back on the program's line, and the
count at the end; the program's screen the same as with the switch off; a
paste that answers everything ahead asking only the first questions; Ctrl+C
while a question is open; the
switch remembered across a reload, and nothing else kept; the question in
view above a phone's on-screen keyboard; and axe-core with a question open.

    predictions_browser_test.py SITE OUTPUT

SITE is the built site, OUTPUT where the screenshots go. It ends with 77
(skipped) where Chromium, its driver or Selenium is missing, and bounds its
own time.
"""
import os
import time

import browser_test as page  # the tests' server, browser and ways of typing (it skips where they are missing)
from browser_test import ENTER, Failure, By, Keys

TIME_LIMIT = 90  # seconds for the whole test
WIDE = (1280, 800)
PHONE = (360, 740)
NBSP = "\u00a0"

# The question open, as the page and a screen reader have it: its words,
# the focus, the name that the accessibility tree gives what has the focus,
# the hint, the verdicts' live region, and the screen.
STATE = """
    var form = document.getElementById('question');
    return {
        question: form.hidden ? null : document.getElementById('question-words').textContent,
        focus: document.activeElement.id || document.activeElement.tagName,
        hint: document.getElementById('question-hint').textContent,
        hintTold: document.getElementById('hint-told').textContent,
        verdict: document.getElementById('verdict').textContent,
        screen: document.getElementById('screen').textContent,
        status: document.getElementById('status').textContent,
    };"""


def state(driver):
    return driver.execute_script(STATE)


def wait_for(driver, condition, what):
    page.wait_until(driver, lambda: condition(state(driver)), "%s: the page is %r" % (what, state(driver)))
    return state(driver)


def focused_name(driver):
    """The role and name of what has the focus, as a screen reader hears
    them."""
    nodes = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    focused = [node for node in nodes if node.get("role", {}).get("value") != "RootWebArea" and any(
        p["name"] == "focused" and p["value"].get("value") for p in node.get("properties", []))]
    return (focused[-1].get("role", {}).get("value"), focused[-1].get("name", {}).get("value")) if focused else None


def open_page(driver, base, program, on):
    """The page with the switch as given, turned by the keyboard where it
    is not: its focus, Space, and back to the program's line."""
    page.open_page(driver, base, program)
    switch = driver.find_element(By.ID, "predict-first")
    if switch.is_selected() != on:
        driver.execute_script("arguments[0].focus()", switch)
        page.type_keys(driver, [" "])
        driver.find_element(By.ID, "line").click()


def asked(driver, words, what):
    """Waits for a question whose words begin so: it has the focus, which a
    screen reader hears as a text box named by the question."""
    found = wait_for(driver, lambda s: s["question"] is not None and s["question"].startswith(words)
                     and s["focus"] == "answer", what)
    role, name = focused_name(driver) or (None, None)
    if role != "textbox" or name != found["question"]:
        raise Failure("%s: the focus is on %r named %r" % (what, role, name))
    return found


def held(driver, end, what):
    """While the question is open the screen shows what came before it,
    from its next frame on, and no more."""
    wait_for(driver, lambda s: s["screen"].endswith(end), "at %s" % what)
    time.sleep(0.1)
    if not state(driver)["screen"].endswith(end):
        raise Failure("while %s is asked, the screen ends %r" % (what, state(driver)["screen"][-60:]))


def type_lines(driver, lines, prompts):
    """Types each line at its prompt, once the screen shows that many
    prompts, the first line at the given count, and the program's line has
    the focus."""
    for i, line in enumerate(lines):
        wait_for(driver, lambda s: s["focus"] == "line" and s["screen"].count("Zadej") >= prompts + i,
                 "typing %r" % line)
        page.type_keys(driver, [line, ENTER])


def screen_off(driver, base, program, keys):
    """The screen that the same typing leaves with the switch off."""
    open_page(driver, base, program, False)
    keys(driver)
    page.wait_for_status(driver, page.ended(0), "%s with the switch off" % program)
    return state(driver)["screen"]


def check_matrix(driver, base, output):
    """A 2 x 3 matrix typed at its prompts: the row table's size answered
    wrong, the row's first given no answer of its kind and then skipped with
    Escape, the first free answered right; the screen held at each, the
    verdicts told, the focus back on the line, the count at the end, and the
    screen that of the run with the switch off."""
    open_page(driver, base, "matrixdemo", True)
    page.wait_for_screen(driver, page.MATRIX_OPENING, "the matrix")
    page.type_keys(driver, ["2 3", ENTER])
    asked(driver, "O kolik bajtů program požádá funkci malloc pro tabulku řádků p_M?", "the row table")
    held(driver, "Zadej:\n2 3\n", "the row table")
    driver.save_screenshot(os.path.join(output, "matrixdemo-question.png"))
    page.type_keys(driver, ["6", ENTER])
    told = asked(driver, "O kolik bajtů program požádá funkci malloc pro řádek p_M[0]?", "the row")
    reason = "2 řádky × 4%sB na ukazatel = 8%sB." % (NBSP, NBSP)
    if not told["verdict"].startswith("Správně je 8%sB: %s" % (NBSP, reason)) \
            or "The answer is 8%sB: 2 rows × 4%sB per pointer = 8%sB." % (NBSP, NBSP, NBSP) not in told["verdict"] \
            or "How many bytes will malloc be asked for the row p_M[0]?" not in told["verdict"]:
        raise Failure("after a wrong answer the live region tells %r" % told["verdict"])
    page.type_keys(driver, ["osm", ENTER])
    hinted = wait_for(driver, lambda s: s["hint"].startswith("Napište počet bajtů") and s["focus"] == "answer", "no answer")
    # Told once more, unseen; the verdict seen stays the last answer's.
    if hinted["hintTold"] != hinted["hint"] or hinted["verdict"] != told["verdict"]:
        raise Failure("no answer of its kind tells %r and leaves the verdict %r" % (hinted["hintTold"], hinted["verdict"]))
    page.type_keys(driver, [Keys.ESCAPE])
    skipped = wait_for(driver, lambda s: s["question"] is None and s["focus"] == "line", "Escape")
    if not skipped["verdict"].startswith("Přeskočeno. Správně je 24%sB" % NBSP):
        raise Failure("a skip tells %r" % skipped["verdict"])
    page.wait_for_screen(driver, page.MATRIX_OPENING + "2 3\nZadej prvek na pozici [1][1]: ", "after the questions")

    def elements(driver):
        type_lines(driver, ["1", "2.5", "3.14159", "-7", "12.34", "123"], 3)
    elements(driver)
    asked(driver, "Který blok program uvolní první", "the first free")
    held(driver, "Zadej prvek na pozici [2][3]: 123\n", "the first free")
    page.type_keys(driver, ["řádek", ENTER])
    page.wait_for_status(driver, "Program skončil se stavem 0. Předpovědi: 1 z 3 správně. "
                         "The program ended with status 0. Predictions: 1 of 3 right.", "the end")
    end = state(driver)
    if end["focus"] != "screen" or end["verdict"] != "Správně. Right.":
        raise Failure("at the end the focus is on %r and the live region tells %r" % (end["focus"], end["verdict"]))

    def typed(driver):
        page.type_keys(driver, ["2 3", ENTER])
        elements(driver)
    if screen_off(driver, base, "matrixdemo", typed) != end["screen"]:
        raise Failure("the screen differs with the switch off")


def check_array(driver, base):
    """arraydemo with 3 elements: the address of element 3 worked out from
    the block's start, as the view draws it with no cell's address, and
    typed in decimal; whether the block is freed before the end; the count;
    and the screen as with the switch off."""
    page.size_window(driver, WIDE)
    open_page(driver, base, "arraydemo", True)
    if driver.find_element(By.ID, "memory-button").get_attribute("aria-expanded") != "true":
        driver.find_element(By.ID, "memory-button").click()
        driver.find_element(By.ID, "line").click()
    page.wait_for_screen(driver, "Zadej pocet prvku\n", "arraydemo")
    type_lines(driver, ["3", "1", "-5", "7"], 1)
    asked(driver, "Jakou adresu vypíše program u prvku [3], tedy p_p + 2?", "the address")
    held(driver, "Adresy prvku pole v sestnactkove soust.\n", "the address")
    start, addresses = driver.execute_script("""
        var memory = document.getElementById('memory');
        return [memory.querySelector('.address').textContent, memory.querySelectorAll('.cell .address').length];""")
    if addresses != 0:
        raise Failure("while the address is asked for, the view shows %d cells' addresses" % addresses)
    page.type_keys(driver, [str(int(start, 16) + 2 * 4), ENTER])
    at_end = asked(driver, "Uvolní program blok p_p, než skončí?", "the end")
    if not at_end["verdict"].startswith("Správně."):
        raise Failure("a right address tells %r" % at_end["verdict"])
    page.type_keys(driver, ["ne", ENTER])
    page.wait_for_status(driver, "Program skončil se stavem 0. Předpovědi: 2 z 2 správně. "
                         "The program ended with status 0. Predictions: 2 of 2 right.", "arraydemo's end")
    screen = state(driver)["screen"]
    if "Adresa prvku[3]: 0x%x\n" % (int(start, 16) + 8) not in screen:
        raise Failure("the listing holds no address %#x" % (int(start, 16) + 8))
    if screen_off(driver, base, "arraydemo", lambda driver: type_lines(driver, ["3", "1", "-5", "7"], 1)) != screen:
        raise Failure("arraydemo's screen differs with the switch off")


def check_paste(driver, base):
    """A paste of the whole matrix asks the row table's size and the row's,
    and nothing after them, the first skipped by its button; the screen as
    the same paste leaves it with the switch off."""
    pasted = "2 3\n1\n2\n3\n4\n5\n6\n"
    open_page(driver, base, "matrixdemo", True)
    page.wait_for_screen(driver, page.MATRIX_OPENING, "the paste")
    page.paste_event(driver, pasted)
    asked(driver, "O kolik bajtů program požádá funkci malloc pro tabulku", "the paste's first question")
    # Skipped by its button: the next question, which takes the focus from
    # it, is read out as the focus's name, not told again by the verdict.
    page.type_keys(driver, [Keys.TAB, Keys.TAB, " "])
    second = asked(driver, "O kolik bajtů program požádá funkci malloc pro řádek", "the paste's second question")
    if not second["verdict"].startswith("Přeskočeno.") or second["question"] in second["verdict"]:
        raise Failure("a skip by the button tells %r" % second["verdict"])
    page.type_keys(driver, ["24", ENTER])
    page.wait_for_status(driver, "Program skončil se stavem 0. Předpovědi: 1 z 2 správně. "
                         "The program ended with status 0. Predictions: 1 of 2 right.", "the paste's end")
    screen = state(driver)["screen"]
    if screen_off(driver, base, "matrixdemo", lambda driver: page.paste_event(driver, pasted)) != screen:
        raise Failure("the pasted matrix's screen differs with the switch off")


def check_interrupt(driver, base):
    """Ctrl+C from the program's line while a question is open: the form
    goes, what it held is shown, and the run ends as a terminal's does."""
    open_page(driver, base, "matrixdemo", True)
    page.wait_for_screen(driver, page.MATRIX_OPENING, "Ctrl+C")
    page.type_keys(driver, ["2 3", ENTER])
    asked(driver, "O kolik bajtů", "Ctrl+C")
    driver.find_element(By.ID, "line").click()
    page.type_keys(driver, [page.CTRL_C])
    page.wait_for_status(driver, page.STATUS_130, "Ctrl+C at a question")
    page.wait_for_screen(driver, page.MATRIX_OPENING + "2 3\nZadej prvek na pozici [1][1]: ^C\n", "Ctrl+C at a question")
    if state(driver)["question"] is not None:
        raise Failure("after Ctrl+C the question %r is still open" % state(driver)["question"])


def check_remembered(driver, base):
    """The switch is off at first, and on or off after a reload as it was
    left; the site keeps nothing but it."""
    driver.execute_script("localStorage.clear()")
    page.open_page(driver, base, "arraydemo")
    switch = driver.find_element(By.ID, "predict-first")
    if switch.is_selected() or switch.get_attribute("role") != "switch":
        raise Failure("the switch is at first %r, its role %r" % (switch.is_selected(), switch.get_attribute("role")))
    for on in [True, False]:
        open_page(driver, base, "arraydemo", on)
        driver.refresh()
        page.wait_for_screen(driver, "Zadej pocet prvku\n", "the reload")
        kept = driver.execute_script("return Object.keys(localStorage).map(function (k) { return [k, localStorage[k]]; })")
        if driver.find_element(By.ID, "predict-first").is_selected() != on or len(kept) != (1 if on else 0):
            raise Failure("after a reload with the switch %s it is %r, and the site keeps %r"
                          % ("on" if on else "off", driver.find_element(By.ID, "predict-first").is_selected(), kept))
        # The other page too.
        page.open_page(driver, base, "matrixdemo")
        if driver.find_element(By.ID, "predict-first").is_selected() != on:
            raise Failure("matrixdemo's switch is not arraydemo's")


def check_phone(driver, base, output):
    """At 360 px on a touch screen, the question stands in view above the
    on-screen keyboard, which takes the lower half of the window."""
    page.size_window(driver, PHONE, touch=True)
    open_page(driver, base, "matrixdemo", True)
    page.wait_for_screen(driver, page.MATRIX_OPENING, "at 360 px")
    page.size_window(driver, (PHONE[0], PHONE[1] // 2), touch=True)
    driver.find_element(By.ID, "line").click()
    page.type_keys(driver, ["2 3", ENTER])
    asked(driver, "O kolik bajtů", "at 360 px")
    page.wait_until(driver, lambda: page.in_window(driver, ["question"]),
                    "at 360 px the keyboard hides the question: %r" % driver.execute_script(
                        "return [document.getElementById('question').getBoundingClientRect().bottom, visualViewport.height]"))
    width = driver.execute_script("return [document.documentElement.scrollWidth, innerWidth]")
    if width[0] > width[1]:
        raise Failure("at 360 px the page is %d px wide" % width[0])
    driver.save_screenshot(os.path.join(output, "matrixdemo-question-phone.png"))
    page.size_window(driver, PHONE, touch=True)


def check_axe(driver, base, axe):
    """axe-core finds nothing with a question open, every region shown, at
    a desktop's width and a phone's."""
    for size, touch in [(WIDE, False), (PHONE, True)]:
        page.size_window(driver, size, touch)
        open_page(driver, base, "matrixdemo", True)
        page.wait_for_screen(driver, page.MATRIX_OPENING, "axe-core")
        for element_id in ["memory-button", "code-button"]:
            if driver.find_element(By.ID, element_id).get_attribute("aria-expanded") != "true":
                driver.find_element(By.ID, element_id).click()
        driver.find_element(By.ID, "line").click()
        page.type_keys(driver, ["2 3", ENTER])
        asked(driver, "O kolik bajtů", "axe-core")
        page.type_keys(driver, ["6", ENTER])
        asked(driver, "O kolik bajtů program požádá funkci malloc pro řádek", "axe-core")
        found = page.axe_violations(driver, axe)
        if found:
            raise Failure("axe-core at %d px with a question open: %s" % (size[0], "; ".join(found)))


if __name__ == "__main__":
    page.run_checks(TIME_LIMIT, "predictions", lambda test: {
        "a matrix with the switch on": lambda: check_matrix(test.driver, test.base, test.output),
        "an array with the switch on": lambda: check_array(test.driver, test.base),
        "a paste that answers everything ahead": lambda: check_paste(test.driver, test.base),
        "Ctrl+C at a question": lambda: check_interrupt(test.driver, test.base),
        "the switch remembered": lambda: check_remembered(test.driver, test.base),
        "360 px": lambda: check_phone(test.driver, test.base, test.output),
        "axe-core": lambda: check_axe(test.driver, test.base, test.axe),
    })

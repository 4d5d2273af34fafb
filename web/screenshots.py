"""The README's pictures of the pages, made again from the built site in
headless Chromium, as a learner sees them: a finished run of a 2 x 3 matrix
in a window 820 px wide, the view of the heap hidden as it starts there
(screenshot.png); the same run on a phone, 360 px wide, with the touch keys,
at its last element (screenshot-phone.png); at that element 1280 px wide,
with the view of the heap beside the screen (screenshot-memory.png); and
once it has ended, looked back at at the step before its first free, with
the code below (screenshot-steps.png); and with "Predict first" on, a
wrong answer's reason and the next question (screenshot-question.png).
It prints the heap calls and the array's addresses that the pages showed,
which the README quotes.

    screenshots.py SITE FOLDER

SITE is the web build's site (build/web/site); the pictures go into FOLDER
(web/). It is run by hand or by the web build's `screenshots` target, after
each change to the pages, not by the tests.
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser_test as page  # noqa: E402  (the tests' server, browser and ways of typing)

DESKTOP = (820, 560)
WIDE = (1280, 560)
TALL = (1280, 1000)
PHONE = (360, 740)
ELEMENTS = ["1", "2.5", "3.14159", "-7", "12.34", "123"]


def matrix_up_to_last(driver, base, size, touch=False):
    """A 2 x 3 matrix typed element by element, up to the prompt for its
    last, with the last typed but not sent."""
    page.size_window(driver, size, touch)
    page.open_page(driver, base, "matrixdemo")
    page.wait_for_screen(driver, page.MATRIX_OPENING, "the opening")
    page.type_keys(driver, ["2 3", page.ENTER])
    for element in ELEMENTS[:-1]:
        page.type_keys(driver, [element, page.ENTER])
    page.wait_until(driver, lambda: page.screen_text(driver).endswith("Zadej prvek na pozici [2][3]: "),
                    "no prompt for [2][3]")
    if page.heap_state(driver)["shown"]:
        page.wait_for_heap(driver, lambda h: len(h["calls"]) == 3, "the heap at [2][3]")
    page.type_keys(driver, [ELEMENTS[-1]])
    driver.execute_script("window.scrollTo(0, 0)")


def main():
    site, folder = sys.argv[1], sys.argv[2]
    server, base = page.serve(site)
    profile = tempfile.mkdtemp(prefix="screenshots-")
    driver = None
    try:
        driver = page.start_chromium(profile)
        matrix_up_to_last(driver, base, WIDE)
        if not page.heap_state(driver)["shown"]:
            raise page.Failure("at %d px the view of the heap is not shown" % WIDE[0])
        driver.save_screenshot(os.path.join(folder, "screenshot-memory.png"))
        page.type_keys(driver, [page.ENTER])
        calls = page.wait_for_heap(driver, lambda h: len(h["calls"]) == 6, "the heap at the end")["calls"]
        page.size_window(driver, TALL)
        driver.execute_script("document.querySelectorAll('.heap-calls .call')[3].click()")
        page.wait_until(driver, lambda: "free(" in driver.execute_script(
            "return document.querySelector('#steps .step-text').textContent"), "no step at the first free")
        driver.find_element(page.By.ID, "step-back").click()
        page.wait_for_heap(driver, lambda h: "uvolněn" not in h["blocks"][0]["slots"][0]["block"]["notes"],
                           "the heap before the first free")
        driver.execute_script("window.scrollTo(0, 0)")
        driver.save_screenshot(os.path.join(folder, "screenshot-steps.png"))
        matrix_up_to_last(driver, base, DESKTOP)
        page.type_keys(driver, [page.ENTER])
        page.wait_for_status(driver, page.ended(0), "the matrix")
        driver.execute_script("window.scrollTo(0, 0)")
        driver.save_screenshot(os.path.join(folder, "screenshot.png"))
        matrix_up_to_last(driver, base, PHONE, touch=True)
        driver.save_screenshot(os.path.join(folder, "screenshot-phone.png"))

        page.size_window(driver, WIDE)
        page.open_page(driver, base, "arraydemo")
        page.wait_for_screen(driver, "Zadej pocet prvku\n", "the array")
        page.type_keys(driver, ["3", page.ENTER, "1 -5 7", page.ENTER])
        page.wait_for_status(driver, page.ended(0), "the array")
        addresses = re.findall(r"Adresa prvku\[\d\]: (\S+)", page.screen_text(driver))
        page.open_page(driver, base, "matrixdemo")
        page.wait_for_screen(driver, page.MATRIX_OPENING, "the big matrix")
        page.type_keys(driver, ["30000 20000", page.ENTER])
        page.wait_for_status(driver, page.ended(1), "the big matrix", wait=page.BIG_RUN_WAIT)
        summary = page.wait_for_heap(driver, lambda h: h["end"] != "", "the big matrix")["calls"]

        # Last, as the switch stays on once turned.
        page.size_window(driver, (WIDE[0], 800))
        page.open_page(driver, base, "matrixdemo")
        page.wait_for_screen(driver, page.MATRIX_OPENING, "the questions")
        driver.find_element(page.By.ID, "predict-first").click()
        driver.find_element(page.By.ID, "line").click()
        page.type_keys(driver, ["2 3", page.ENTER])
        page.wait_until(driver, lambda: driver.find_element(page.By.ID, "question").is_displayed(), "no question")
        page.type_keys(driver, ["6", page.ENTER])
        page.wait_until(driver, lambda: "p_M[0]" in driver.find_element(page.By.ID, "question-words").text,
                        "no question of the row")
        driver.execute_script("window.scrollTo(0, 0)")
        driver.save_screenshot(os.path.join(folder, "screenshot-question.png"))
    finally:
        if driver is not None:
            driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    print("the pictures are in %s" % folder)
    print("the 2 x 3 matrix's calls: %s" % ", ".join(calls))
    print("arraydemo's addresses of 3 elements: %s" % ", ".join(addresses))
    print("30000 x 20000's calls: %s" % "; ".join(summary))
    return 0


if __name__ == "__main__":
    sys.exit(main())

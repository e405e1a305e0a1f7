"""The page that edits and solves, in headless Chromium: grids loaded and
edited through window.kordavin and through real mouse, key and touch
events give the kordavin program's answer on the same text and the counts
of the plain wave search (pages.plain_counts); a bad text leaves the grid
and says why; files picked and dropped; undo and redo; what a page
downloads; keys with the focus elsewhere; pinch; the dark theme; the help;
a browser without WebAssembly; and the time of a solve in the page, printed.
"""

import os
import random
import subprocess
import time

import pytest

from pages import (GEN, KORDAVIN, ROUTE, ActionBuilder, ActionChains, By, Keys, MouseButton, Page, explore,
                   grid_text, plain_counts, rows_from, write_grid)

LETTERS = "01#"


def program_answer(folder, text):
    """kordavin on `text` in a folder of its own: kordavin.out's first line,
    or its one-line message when it fails."""
    work = os.path.join(folder, "run-%d" % random.randrange(10 ** 9))
    os.makedirs(work)
    with open(os.path.join(work, "kordavin07.in"), "w") as f:
        f.write(text)
    run = subprocess.run([KORDAVIN], cwd=work, capture_output=True, text=True)
    if run.returncode != 0:
        return "error", run.stderr.strip()
    with open(os.path.join(work, "kordavin.out")) as f:
        line = f.read().splitlines()[0]
    return "answer", None if line == "NO SOLUTION" else int(line)


class Editor(Page):
    """A page that edits, driven through window.kordavin."""

    def __init__(self, driver, path):
        super().__init__(driver, path)
        driver.set_script_timeout(60)
        assert self.call("window.kordavin.ready")["ok"]

    def call(self, expression, *arguments):
        """The promise `expression` settled: {ok, value} or {ok: false, message}."""
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "Promise.resolve().then(() => " + expression + ")"
            ".then((value) => done({ok: true, value: value === undefined ? null : value}),"
            " (e) => done({ok: false, message: String(e && e.message || e)}));", *arguments)

    def rows(self):
        text = self.driver.execute_script("return window.kordavin.text()")
        return text.splitlines()[1:]

    def counts(self):
        rows = self.rows()
        m, n = len(rows), len(rows[0]) if rows else 0
        flat = self.driver.execute_script("return Array.from(window.kordavin.counts())")
        return [flat[i * n:(i + 1) * n] for i in range(m)]

    def answer(self):
        return self.driver.execute_script("return window.kordavin.answer()")

    def status(self):
        return self.driver.find_element(By.ID, "status").text

    def click(self, element_id):
        self.driver.find_element(By.ID, element_id).click()

    def drag(self, cells, button=MouseButton.LEFT):
        """The mouse's `button` pressed on the first cell, moved over the
        others, released."""
        actions = ActionBuilder(self.driver)
        for k, cell in enumerate(cells):
            c = self.centre(*cell)
            actions.pointer_action.move_to_location(int(round(c["x"])), int(round(c["y"])))
            if k == 0:
                actions.pointer_action.pointer_down(button)
        actions.pointer_action.pointer_up(button)
        actions.perform()

    def settled(self):
        """Waits for the solve of the grid on screen (the status says so)."""
        for _ in range(400):
            if self.status().startswith("solved in"):
                return
            time.sleep(0.025)
        raise AssertionError("no solve: " + self.status())

    def loaded(self, title):
        """Waits for a file's grid, read in the worker, to be on screen (the
        title says `title`), then for its solve. Until it is, the status
        still says the last grid's solve."""
        for _ in range(400):
            if self.driver.find_element(By.ID, "title").text == title:
                return self.settled()
            time.sleep(0.025)
        raise AssertionError("not loaded: " + self.driver.find_element(By.ID, "title").text)


def check_against_the_program(page, folder, what):
    rows = page.rows()
    kind, value = program_answer(folder, grid_text(rows))
    assert kind == "answer", value
    assert page.answer() == value, f"{what}: the page says {page.answer()}, kordavin {value}\n" + "\n".join(rows)
    assert page.counts() == plain_counts(rows), f"{what}: counts\n" + "\n".join(rows)


@pytest.fixture(scope="module")
def editor(browser, folder):
    path, _ = explore(folder, write_grid(folder, "start.in", ["00000", "11110", "00000", "01111", "00000"]))
    return Editor(browser, path)


# Random grids, loaded whole and then edited a cell at a time with every
# code, the shapes that go wrong first among them: '#', a blocked first
# row, one row, one column.
def test_loaded_and_edited_grids_solve_as_the_program_does(editor, folder):
    seed = 40
    rng = random.Random(seed)
    shapes = [(1, 9), (9, 1), (1, 1), (2, 2), (12, 17), (30, 40), (7, 64), (5, 65)]
    for round_ in range(24):
        m, n = shapes[round_ % len(shapes)] if round_ < len(shapes) else (rng.randint(1, 25), rng.randint(1, 70))
        rows = rows_from(rng, m, n, rng.choice([0.1, 0.3, 0.45]), rng.choice([0.0, 0.1, 0.3]))
        if round_ % 5 == 1:
            rows[0] = "1" * n  # a blocked first row: its cells are starts all the same
        what = f"seed {seed}, round {round_}"
        loaded = editor.call("window.kordavin.load(arguments[0])", grid_text(rows))
        assert loaded["ok"], loaded
        assert editor.rows() == rows
        check_against_the_program(editor, folder, what)
        for _ in range(4):
            i, j, code = rng.randrange(m), rng.randrange(n), rng.randrange(3)
            set_ = editor.call("window.kordavin.set(arguments[0], arguments[1], arguments[2])", i, j, code)
            assert set_["ok"], set_
            rows[i] = rows[i][:j] + LETTERS[code] + rows[i][j + 1:]
            assert editor.rows() == rows
            assert set_["value"] == editor.answer()
        check_against_the_program(editor, folder, what + ", edited")
    assert editor.errors() == []
    assert editor.stays_inside(), editor.requests()


# Each bad text is refused with the program's own line, as kordavin says it
# on the same file, and the grid on screen stays as it was.
@pytest.mark.parametrize("text", ["2 3\n000\n", "x y\n", "3\n", "-1 4\n", "2 99999999999\n", ""])
def test_a_bad_text_is_refused_and_the_grid_stays(editor, folder, text):
    assert editor.call("window.kordavin.load(arguments[0])", "3 3\n000\n0#0\n000\n")["ok"]
    before = editor.rows()
    kind, message = program_answer(folder, text)
    assert kind == "error"
    got = editor.call("window.kordavin.load(arguments[0])", text)
    assert not got["ok"]
    assert message.endswith(got["message"]) and got["message"].startswith("kordavin07.in"), (message, got)
    assert editor.rows() == before
    assert got["message"] in editor.status()
    for bad in ["window.kordavin.set(3, 0, 1)", "window.kordavin.set(0, 0, 5)", "window.kordavin.set(0.5, 0, 1)"]:
        refused = editor.call(bad)
        assert not refused["ok"] and refused["message"], bad
    assert "lies outside the 3 x 3 grid" in editor.call("window.kordavin.set(3, 0, 1)")["message"]
    assert editor.rows() == before
    assert editor.errors() == []


# A grid larger than the page edits (it holds single cells up to
# meta.exact_cells) is refused, by text or by New, and the grid stays.
def test_a_grid_too_large_to_edit_is_refused(editor):
    assert editor.call("window.kordavin.load(arguments[0])", "2 2\n00\n#0\n")["ok"]
    limit = editor.meta["exact_cells"]
    got = editor.call("window.kordavin.load(arguments[0])", f"2 {limit // 2 + 1}\n0\n0\n")
    assert got == {"ok": False, "message": f"kordavin07.in: a grid of 2 x {limit // 2 + 1} cells, more than the "
                                            f"{limit} cells the page edits"}
    editor.click("new")
    for field, value in [("new-rows", "4096"), ("new-columns", "1025")]:
        box = editor.driver.find_element(By.ID, field)
        box.clear()
        box.send_keys(value)
    editor.click("new-make")
    assert editor.status() == f"new grid: a grid of 4096 x 1025 cells, more than the {limit} cells the page edits"
    assert editor.rows() == ["00", "#0"]
    assert editor.errors() == []


# The brushes by mouse: a drag paints every cell on its way, a rectangle
# fills, the right button pans instead; undo and redo, by key with the
# focus on a button, walk the edits back and forth; the answers follow.
def test_the_brushes_undo_and_redo_by_mouse_and_keys(editor, folder):
    assert editor.call("window.kordavin.load(arguments[0])", grid_text(["0" * 12] * 10))["ok"]
    editor.driver.execute_script("window.explorer.fit()")
    history = [editor.rows()]
    editor.click("tool-blocked")
    editor.drag([(1, 0), (1, 11)])  # a wall along row 1
    editor.settled()
    assert editor.rows()[1] == "1" * 12
    assert editor.answer() is None
    history.append(editor.rows())
    editor.click("tool-open")
    editor.drag([(1, 5)])  # a tap opens one cell
    editor.settled()
    assert editor.rows()[1] == "1" * 5 + "0" + "1" * 6
    check_against_the_program(editor, folder, "a door")
    history.append(editor.rows())
    editor.click("tool-hash")
    editor.click("rectangle")
    editor.drag([(4, 2), (6, 8)])
    editor.settled()
    assert [r[2:9] for r in editor.rows()[4:7]] == ["#" * 7] * 3
    assert editor.rows()[3] == "0" * 12 and editor.rows()[7] == "0" * 12
    check_against_the_program(editor, folder, "a rectangle of '#'")
    history.append(editor.rows())
    before = editor.view()
    editor.drag([(8, 1), (8, 9)], button=MouseButton.RIGHT)  # the right button pans, paints nothing
    assert editor.rows() == history[-1]
    after = editor.view()
    assert abs(after["ox"] - before["ox"] - 8 * before["zoom"]) < 2 and after["oy"] == before["oy"], (before, after)
    # Undo and redo with the focus on a button, not the canvas.
    editor.driver.find_element(By.ID, "fit").send_keys("")  # focus
    control = ActionChains(editor.driver).key_down(Keys.CONTROL)
    for k in range(len(history) - 1, 0, -1):
        control.send_keys("z").perform()
        control = ActionChains(editor.driver)
        editor.settled()
        assert editor.rows() == history[k - 1], f"undo to {k - 1}"
    ActionChains(editor.driver).key_up(Keys.CONTROL).perform()
    for k in range(1, len(history)):
        ActionChains(editor.driver).key_down(Keys.CONTROL).send_keys("y").key_up(Keys.CONTROL).perform()
        editor.settled()
        assert editor.rows() == history[k], f"redo to {k}"
    check_against_the_program(editor, folder, "after redo")
    editor.click("rectangle")
    editor.click("tool-pan")
    assert editor.errors() == []


# A file picked and a file dropped load by the program's reader, named as
# the file; a bad dropped file is refused with its line, the grid kept.
def test_a_picked_and_a_dropped_file_load(editor, folder):
    rows = ["0000#", "10101", "00000"]
    path = write_grid(folder, "picked.in", rows)
    editor.driver.find_element(By.ID, "file").send_keys(path)
    editor.loaded("picked.in: 3 x 5")
    assert editor.rows() == rows
    check_against_the_program(editor, folder, "picked")
    drop = ("const [text, name] = arguments; const data = new DataTransfer();"
            "data.items.add(new File([text], name));"
            "document.getElementById('stage').dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true,"
            " cancelable: true}));")
    dropped = ["000", "0#0", "000", "010"]
    editor.driver.execute_script(drop, grid_text(dropped), "dropped.in")
    editor.loaded("dropped.in: 4 x 3")
    assert editor.rows() == dropped
    editor.driver.execute_script(drop, "4 3\n000\n", "bad.in")
    for _ in range(200):
        if editor.status().startswith("bad.in"):
            break
        time.sleep(0.025)
    assert editor.status() == "bad.in: expected 4 rows, found 1", editor.status()
    assert editor.rows() == dropped
    # Undo brings back the grid the drop replaced, size and name too.
    assert editor.call("window.kordavin.undo()")["ok"]
    assert editor.rows() == rows
    assert editor.driver.find_element(By.ID, "title").text == "picked.in: 3 x 5"
    assert editor.errors() == []


# What the page downloads: the grid, which kordavin solves to the page's
# answer, and the route, which kordavin-route checks as valid and shortest.
def test_what_the_page_downloads_solves_and_checks(editor, folder):
    downloads = os.path.join(folder, "downloads")
    os.makedirs(downloads, exist_ok=True)
    editor.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    rows = rows_from(random.Random(7), 20, 30, 0.3, 0.1)
    assert editor.call("window.kordavin.load(arguments[0])", grid_text(rows))["ok"]
    for name, button in [("kordavin07.in", "save-grid"), ("kordavin-route.txt", "save-route")]:
        target = os.path.join(downloads, name)
        if os.path.exists(target):
            os.remove(target)
        editor.click(button)
        for _ in range(200):
            if os.path.exists(target):
                break
            time.sleep(0.025)
    with open(os.path.join(downloads, "kordavin07.in")) as f:
        saved = f.read()
    assert saved == grid_text(rows)
    assert program_answer(folder, saved) == ("answer", editor.answer())
    check = subprocess.run([ROUTE, os.path.join(downloads, "kordavin07.in"), "--check",
                            os.path.join(downloads, "kordavin-route.txt")], capture_output=True, text=True)
    if editor.answer() is None:
        assert check.returncode != 0 or "NO SOLUTION" in check.stdout
    else:
        assert check.returncode == 0, check.stdout + check.stderr
        assert check.stdout.startswith(f"valid: {editor.answer() + 1} slides (shortest: {editor.answer() + 1})")


# Keys whatever has the focus (a button just clicked), but not while typing
# in a field; ? opens the help, Esc closes it; the hovered cell is outlined.
def test_keys_with_the_focus_elsewhere_the_help_and_the_outline(editor):
    assert editor.call("window.kordavin.load(arguments[0])", grid_text(["0000", "1110", "0000"]))["ok"]
    editor.click("play")
    editor.click("play")
    zoom = editor.view()["zoom"]
    ActionChains(editor.driver).send_keys("+").perform()
    assert editor.view()["zoom"] > zoom
    ActionChains(editor.driver).send_keys("b").perform()
    assert editor.view()["tool"] == "1"
    ActionChains(editor.driver).send_keys("p").perform()
    assert editor.view()["tool"] == "pan"
    editor.click("new")
    field = editor.driver.find_element(By.ID, "new-rows")
    field.send_keys("b")  # typed into the field: no brush
    assert editor.view()["tool"] == "pan"
    field.send_keys(Keys.ESCAPE)
    editor.driver.find_element(By.ID, "fit").send_keys("")
    help_ = editor.driver.find_element(By.ID, "help")
    assert not help_.is_displayed()
    ActionChains(editor.driver).send_keys("?").perform()
    assert help_.is_displayed() and "Ctrl" in help_.text and "pinch" in help_.text
    ActionChains(editor.driver).send_keys(Keys.ESCAPE).perform()
    assert not help_.is_displayed()
    editor.driver.execute_script("window.explorer.lookAt(1, 1, 60)")

    def across_the_top_edge():
        """The pixels of a column through cell (1, 1)'s top edge, 4 above to 4 below."""
        c = editor.centre(1, 1)
        return [tuple(p) for p in editor.driver.execute_script(
            "const c = arguments[0], b = c.getBoundingClientRect(), out = [];"
            "for (let d = -4; d <= 4; ++d) out.push(Array.from(c.getContext('2d').getImageData("
            "Math.round(arguments[1] - b.left), Math.round(arguments[2] - b.top) + d, 1, 1).data).slice(0, 3));"
            "return out", editor.canvas, c["x"] + 10, c["y"] - 30)]

    editor.hover(1, 1)
    assert tuple(editor.meta["ring"]) in across_the_top_edge()
    editor.hover(2, 3)
    assert tuple(editor.meta["ring"]) not in across_the_top_edge()
    assert editor.errors() == []


# Two touches: spreading them zooms in about their middle, moving them
# together pans; one touch with a brush paints.
def test_pinch_zooms_and_two_fingers_pan(editor):
    assert editor.call("window.kordavin.load(arguments[0])", grid_text(["0" * 20] * 20))["ok"]
    editor.driver.execute_script("window.explorer.fit()")
    d = editor.driver
    box = d.execute_script("const b = arguments[0].getBoundingClientRect(); return [b.left, b.top, b.width, b.height]",
                           editor.canvas)
    cx, cy = box[0] + box[2] / 2, box[1] + box[3] / 2

    def touch(kind, points):
        d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": k} for k, (x, y) in enumerate(points)]})

    def handled():
        """Waits two frames: the page has handled the touches sent before."""
        d.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")

    fitted = editor.view()["zoom"]
    cx, cy = cx + 0.3 * fitted, cy + 0.3 * fitted  # inside a cell, not on its edge
    before = editor.view()
    middle = editor.driver.execute_script("return window.explorer.cellAt(arguments[0], arguments[1])", cx, cy)
    touch("touchStart", [(cx - 40, cy), (cx + 40, cy)])
    for spread in range(50, 160, 10):
        touch("touchMove", [(cx - spread, cy), (cx + spread, cy)])
    handled()
    after = editor.view()
    assert after["zoom"] > 3 * before["zoom"], (before, after)
    assert editor.driver.execute_script("return window.explorer.cellAt(arguments[0], arguments[1])", cx, cy) == middle
    for shift in range(10, 110, 10):
        touch("touchMove", [(cx - 150 + shift, cy), (cx + 150 + shift, cy)])
    touch("touchEnd", [])
    handled()
    panned = editor.view()
    assert abs(panned["ox"] - after["ox"] - 100) < 2 and abs(panned["zoom"] - after["zoom"]) < 1e-6 * after["zoom"], (after, panned)
    assert editor.rows() == ["0" * 20] * 20  # a pinch paints nothing
    editor.driver.execute_script("window.explorer.fit()")
    editor.click("tool-blocked")
    c = editor.centre(3, 4)
    touch("touchStart", [(c["x"], c["y"])])
    touch("touchEnd", [])
    editor.settled()
    assert editor.rows()[3][4] == "1"
    editor.click("tool-pan")
    assert editor.errors() == []


# Under prefers-color-scheme: dark the page's own colours are the dark ones
# of its data, and the legend's swatches stay the colours the cells have.
def test_the_dark_theme_keeps_the_legend_true(browser, folder):
    rows = ["00000", "11110", "0#000", "01111", "00000"]
    path, _ = explore(folder, write_grid(folder, "dark.in", rows))
    browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [{"name": "prefers-color-scheme",
                                                                          "value": "dark"}]})
    try:
        page = Editor(browser, path)
        page.hide_route()
        style = browser.execute_script(
            "const s = (id, p) => getComputedStyle(document.getElementById(id) || document.body)[p];"
            "return [s('body-none', 'backgroundColor'), s('body-none', 'color'), s('key-blocked', 'backgroundColor'),"
            " s('key-hash', 'backgroundColor'), s('key-unreached', 'backgroundColor')]")
        rgb = lambda c: "rgb(%d, %d, %d)" % tuple(c)  # noqa: E731
        dark = page.meta["dark"]
        assert style[:2] == [rgb(dark["band"]), rgb(dark["text"])]
        assert style[2:] == [rgb(page.meta["blocked"]), rgb(page.meta["hash"]), rgb(page.meta["open"])]
        assert page.pixel(1, 0) == tuple(page.meta["blocked"]) and page.pixel(2, 1) == tuple(page.meta["hash"])
        frame = browser.execute_script(
            "const c = arguments[0]; return Array.from(c.getContext('2d').getImageData(2, 2, 1, 1).data).slice(0, 3)",
            page.canvas)
        assert tuple(frame) == tuple(dark["frame"])
        browser.save_screenshot(os.path.join(folder, "dark.png"))
        assert page.errors() == []
    finally:
        browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})


# An empty page (from a grid of 0 x 0) makes a new grid to draw on.
def test_an_empty_page_makes_a_new_grid(browser, folder):
    empty = os.path.join(folder, "empty.in")
    with open(empty, "w") as f:
        f.write("0 0\n")
    page = Editor(browser, explore(folder, empty)[0])
    page.click("new")
    rows_field = browser.find_element(By.ID, "new-rows")
    rows_field.clear()
    rows_field.send_keys("6")
    columns = browser.find_element(By.ID, "new-columns")
    columns.clear()
    columns.send_keys("9", Keys.ENTER)
    page.settled()
    assert page.rows() == ["0" * 9] * 6
    assert page.answer() == 0
    assert browser.find_element(By.ID, "title").text == "new grid: 6 x 9"
    assert page.errors() == []


# Without WebAssembly the page still shows its grid, and its editing
# controls say why they are off.
def test_without_webassembly_the_page_shows_its_grid_and_says_why(browser, folder):
    path, _ = explore(folder, write_grid(folder, "nowasm.in", ["00000", "11110", "00000"]))
    hidden = browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                     {"source": "delete window.WebAssembly;"})["identifier"]
    try:
        page = Page(browser, path)
        assert browser.execute_script("return typeof WebAssembly") == "undefined"
        assert browser.execute_script("return window.kordavin.editable") is False
        status = browser.find_element(By.ID, "status").text
        assert "no WebAssembly" in status, status
        assert not browser.find_element(By.ID, "tool-blocked").is_enabled()
        assert page.pixel(1, 0) == tuple(page.meta["blocked"])
        got = browser.execute_async_script("const done = arguments[0];"
                                           "window.kordavin.set(0, 0, 1).then(() => done('set'), (e) => done(e.message))")
        assert "no WebAssembly" in got
        assert page.errors() == []
    finally:
        browser.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": hidden})


# A benchmark figure, not a timed assertion: the solve of a random grid in
# the page's engine at 500 x 500 and 2000 x 2000, as the page measures it,
# and an edit that comes while a large solve runs, which the page follows.
def test_the_time_of_a_solve_in_the_page_printed(browser, folder, capsys):
    path, _ = explore(folder, write_grid(folder, "timed.in", ["000", "000"]))
    editor = Editor(browser, path)
    figures = []
    for side in (500, 2000):
        rows = rows_from(random.Random(side), side, side, 0.3, 0.05)
        assert editor.call("window.kordavin.load(arguments[0])", grid_text(rows))["ok"]
        times, trips = [], []
        for k in range(3):
            flip = editor.call("(() => { const t = performance.now(); return window.kordavin.set(arguments[0], 5,"
                               " arguments[1]).then(() => performance.now() - t); })()", side // 2, k % 2)
            assert flip["ok"]
            trips.append(flip["value"])
            times.append(editor.driver.execute_script("return window.kordavin.solveMilliseconds()"))
        figures.append(f"{side} x {side} random 0.3: solve in the page {sorted(times)[1]:.0f} ms, edit to answer on "
                       f"screen {sorted(trips)[1]:.0f} ms (medians of 3)")
    # Two edits in a row on 2000 x 2000: both promises resolve with the
    # answer of the grid after both.
    both = editor.call("Promise.all([window.kordavin.set(0, 0, 1), window.kordavin.set(1999, 1999, 1)])")
    assert both["ok"] and both["value"][0] == both["value"][1] == editor.answer(), (both, editor.answer())
    rows = editor.rows()
    assert rows[0][0] == "1" and rows[-1][-1] == "1"
    assert program_answer(folder, grid_text(rows)) == ("answer", editor.answer())
    # An edit that comes while a solve has run for cancelAfter ms stops it
    # (0 here, so that the second edit, at once, always does; 200 ms as the
    # page opens), and both promises resolve with the answer of the grid
    # after both edits.
    zigzag = os.path.join(folder, "zigzag.in")
    with open(zigzag, "w") as f:
        subprocess.run([GEN, "zigzag", "500", "500", "1"], stdout=f, check=True)
    with open(zigzag) as f:
        assert editor.call("window.kordavin.load(arguments[0])", f.read())["ok"]
    cancelled = editor.driver.execute_script("return window.kordavin.stats().cancelled")
    both = editor.call("(() => { window.kordavin.cancelAfter(0); const a = window.kordavin.set(0, 1, 1);"
                       " const b = window.kordavin.set(0, 2, 1); window.kordavin.cancelAfter(200);"
                       " return Promise.all([a, b]); })()")
    assert both["ok"] and both["value"][0] == both["value"][1] == editor.answer(), both
    assert editor.driver.execute_script("return window.kordavin.stats().cancelled") == cancelled + 1
    assert editor.rows()[0][1:3] == "11"
    assert program_answer(folder, grid_text(editor.rows())) == ("answer", editor.answer())
    with capsys.disabled():
        print("\n" + "\n".join(figures))

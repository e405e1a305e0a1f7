"""The page of kordavin-route --html in headless Chromium, checked as a
person would: the colours of known cells on the canvas, each hovered cell's
count against a plain wave search written here, the wave slider showing
exactly the cells of waves <= k, a zoom that keeps the hovered cell under
the pointer, the blocks of a grid too large for single cells, no console
error and no request leaving the page.

Needs Debian's chromium and chromium-driver and python3-selenium; without
them every test is skipped with the reason. KORDAVIN_ROUTE names the
kordavin-route binary, KORDAVIN_GEN the benchmark's generator.
"""

import os
import random
import subprocess
import time

import pytest

from pages import GEN, ActionChains, By, Keys, Page, ScrollOrigin, explore, plain_counts, random_rows, viridis, write_grid


def expected_colour(meta, rows, counts, i, j, wave):
    cell = rows[i][j]
    if cell == "1":
        return tuple(meta["blocked"])
    if cell == "#":
        return tuple(meta["hash"])
    count = counts[i][j]
    if 0 <= count <= min(wave, meta["largest"]):
        return viridis(meta["viridis"], count / max(1, meta["largest"]))
    return tuple(meta["open"])


GRIDS = {
    "the example": ["00000", "11110", "00000", "01111", "00000"],
    "random with '#'": random_rows(40, 50, 3),
    "closed": ["0000", "1111", "0000"],
}


@pytest.mark.parametrize("name", list(GRIDS))
def test_cells_have_their_colours_and_hover_shows_their_counts(browser, folder, name):
    rows = GRIDS[name]
    grid = write_grid(folder, name.replace(" ", "_").replace("'", "") + ".in", rows)
    path, slides = explore(folder, grid)
    counts = plain_counts(rows)
    page = Page(browser, path)
    meta = page.meta
    assert meta["block"] == 1
    assert meta["shortest"] == (slides if slides is not None else -1)
    header = browser.find_element(By.ID, "title").text + " " + browser.find_element(By.ID, "summary").text
    assert f"{len(rows)} x {len(rows[0])}" in header
    assert (f"{slides} slides" if slides is not None else "NO SOLUTION") in header
    m, n = len(rows), len(rows[0])
    page.hide_route()
    cells = [(i, j) for i in range(m) for j in range(n)]
    seen = page.pixels(cells)
    for (i, j), colour in zip(cells, seen):
        want = expected_colour(meta, rows, counts, i, j, meta["largest"])
        if slides is not None and i == m - 1 and counts[i][j] == slides:
            continue  # the goal's wave: only the goal itself is counted
        assert colour == want, f"{name}: cell ({i}, {j}) count {counts[i][j]}"
    # Hovering: row, column, what the cell holds, and its count.
    rng = random.Random(5)
    for i, j in [(0, 0), (m - 1, n - 1)] + rng.sample(cells, min(12, len(cells))):
        text = page.hover(i, j)
        assert text.startswith(f"row {i}, column {j}: "), text
        c = counts[i][j]
        if rows[i][j] == "1":
            assert text.endswith(": blocked"), text
        elif rows[i][j] == "#":
            assert text.endswith("'#': open, never a stop"), text
        elif c == 0:
            assert "a start: 0 slides" in text, text
        elif 0 < c and (slides is None or c < slides):
            assert f": open, {c} slide" in text and "from the first row" in text, text
        elif slides is not None and c == slides and "(the goal)" in text:
            assert f"{slides} slides" in text, text
        else:
            assert "not reach" in text, text
    assert page.errors() == []
    assert page.stays_inside(), page.requests()


def test_the_slider_shows_exactly_the_cells_of_waves_up_to_k(browser, folder):
    rows = random_rows(30, 40, 8, blocked=0.45, hashes=0.05)
    grid = write_grid(folder, "waves.in", rows)
    path, slides = explore(folder, grid)
    counts = plain_counts(rows)
    page = Page(browser, path)
    page.hide_route()
    slider = browser.find_element(By.ID, "wave")
    slider.click()
    slider.send_keys(Keys.HOME)
    open_cells = [(i, j) for i in range(len(rows)) for j in range(len(rows[0])) if rows[i][j] not in "1#"]
    lit = lambda colour: colour != tuple(page.meta["open"])  # noqa: E731
    top = page.view()["maxWave"]
    assert top == (slides if slides is not None else page.meta["largest"])
    for k in range(0, min(top, 6)):
        assert page.view()["wave"] == k
        colours = page.pixels(open_cells)
        shown = {cell for cell, colour in zip(open_cells, colours) if lit(colour)}
        want = {(i, j) for i, j in open_cells if 0 <= counts[i][j] <= k}
        assert shown == want, f"wave {k}: shown but not due {sorted(shown - want)[:5]}, due but not shown {sorted(want - shown)[:5]}"
        # Slides counted whole; the waves, as kordavin.out, from 0.
        waves = "0 slides: the starts" if k == 0 else f"up to {k} slide{'s' if k > 1 else ''}, waves 0 to {k - 1}"
        assert f"{waves}: {len(want):,} cells reached" in browser.find_element(By.ID, "wave-text").text
        slider.send_keys(Keys.ARROW_RIGHT)
    # Play runs to the last wave and stops.
    browser.find_element(By.ID, "play").click()
    for _ in range(200):
        if page.view()["wave"] == top and browser.find_element(By.ID, "play").text == "Play":
            break
        time.sleep(0.05)
    assert page.view()["wave"] == top
    if slides is not None:  # the goal's wave is kordavin's answer
        assert f"waves 0 to {slides - 1} (kordavin's answer: {slides - 1})" in \
            browser.find_element(By.ID, "wave-text").text
    assert page.errors() == []


def test_zoom_keeps_the_hovered_cell_under_the_pointer_and_fit_shows_all(browser, folder):
    rows = random_rows(60, 80, 11)
    grid = write_grid(folder, "zoom.in", rows)
    path, _ = explore(folder, grid)
    page = Page(browser, path)
    fitted = page.view()["zoom"]
    for i, j in [(7, 9), (40, 70), (59, 0)]:
        browser.find_element(By.ID, "fit").click()
        page.hover(i, j)
        before = page.view()
        c = page.centre(i, j)
        dx, dy = page.offset(c["x"], c["y"])
        ActionChains(browser).scroll_from_origin(ScrollOrigin.from_element(page.canvas, dx, dy), 0, -300).perform()
        after = page.view()
        assert after["zoom"] > before["zoom"]
        assert after["hovered"] == {"i": i, "j": j}
        # The very point of the grid under the pointer stays there.
        assert after["pointer"] == before["pointer"]
        for v in (before, after):
            v["at"] = ((v["pointer"]["x"] - v["ox"]) / v["zoom"], (v["pointer"]["y"] - v["oy"]) / v["zoom"])
        assert after["at"] == (pytest.approx(before["at"][0], abs=0.02), pytest.approx(before["at"][1], abs=0.02))
        assert browser.execute_script("return window.explorer.cellAt(arguments[0], arguments[1])",
                                      c["x"], c["y"]) == {"i": i, "j": j}
        assert browser.find_element(By.ID, "info").text.startswith(f"row {i}, column {j}:")
    # Keys pan and zoom; Fit goes back to the whole grid.
    page.canvas.send_keys(Keys.ARROW_LEFT, "+", "+")
    assert page.view()["zoom"] > fitted
    browser.find_element(By.ID, "fit").click()
    assert page.view()["zoom"] == pytest.approx(fitted)
    # A drag pans by as much as the pointer moved.
    start = page.view()
    ActionChains(browser).move_to_element(page.canvas).click_and_hold().move_by_offset(60, 25).release().perform()
    moved = page.view()
    assert (moved["ox"] - start["ox"], moved["oy"] - start["oy"]) == (pytest.approx(60, abs=1), pytest.approx(25, abs=1))
    assert page.errors() == []


def test_a_grid_over_the_exact_size_is_shown_in_blocks(browser, folder):
    grid = os.path.join(folder, "large.in")
    with open(grid, "w") as f:
        subprocess.run([GEN, "maze", "2100", "2100", "4"], stdout=f, check=True)
    path, slides = explore(folder, grid)
    page = Page(browser, path)
    meta = page.meta
    assert meta["block"] == 2 and meta["rows"] == 1050
    note = browser.find_element(By.ID, "note").text
    assert "a block of 2 x 2 cells" in note and "4,194,304" in note and "not their cells" in note
    # Zoomed in about the middle until a block is 8 pixels, then a block
    # hovered there.
    for _ in range(40):
        if page.view()["zoom"] * 2 >= 8:
            break
        page.canvas.send_keys("+")
    i, j = 1050, 1050
    text = page.hover(i, j)
    assert page.view()["hovered"] == {"i": i, "j": j}
    assert text.startswith(f"rows {i} to {i + 1}, columns {j} to {j + 1} (a block of 2 x 2 cells): "), text
    assert "% blocked" in text or "all blocked" in text
    assert slides is not None and meta["shortest"] == slides
    assert page.errors() == []
    assert page.stays_inside(), page.requests()


def test_the_goals_block_shows_the_goals_count(browser, folder):
    """The winning wave is never told as a front: the goal's block showed
    "not reached" where no other cell of it was reached before."""
    m = 2049  # over the exact size: blocks of 2 x 2, the last row's alone
    grid = write_grid(folder, "corridor.in", ["0" + "1" * (m - 1)] * m)
    path, slides = explore(folder, grid)
    assert slides == 1
    page = Page(browser, path)
    assert page.meta["block"] == 2
    browser.execute_script("window.explorer.lookAt(arguments[0], 0, 4)", m - 1)
    text = page.hover(m - 1, 0)
    assert text.startswith(f"rows {m - 1} to {m - 1}, columns 0 to 1 (a block of 2 x 2 cells): "), text
    assert text.endswith("its first cell reached: 1 slide from the first row"), text
    assert page.errors() == []


def test_the_page_is_at_most_two_bytes_a_cell(folder):
    for kind, extra in [("maze", []), ("random", ["0.3"]), ("hashes", ["0.3"]), ("zigzag", []), ("diagonals", []),
                        ("comb", []), ("rooms", [])]:
        grid = os.path.join(folder, kind + ".in")
        with open(grid, "w") as f:
            subprocess.run([GEN, kind, "2000", "2000", "1", *extra], stdout=f, check=True)
        path, _ = explore(folder, grid, "-o", "/dev/null")
        assert os.path.getsize(path) <= 2 * 2000 * 2000, kind


def test_an_empty_grid_shows_its_answer_and_nothing_else(browser, folder):
    grid = os.path.join(folder, "empty.in")
    with open(grid, "w") as f:
        f.write("0 0\n")
    path, slides = explore(folder, grid)
    page = Page(browser, path)
    assert slides is None
    assert browser.find_element(By.ID, "title").text.endswith(": 0 x 0")
    assert browser.find_element(By.ID, "summary").text.startswith("NO SOLUTION")
    assert "0 cells reached" in browser.find_element(By.ID, "wave-text").text
    assert page.errors() == []


ONE_ROW = {"1 x 6": ["0010#0"], "1 x 1": ["0"], "1 x 3, no slide": ["1#1"]}


# A grid of one row is its own first row: every open cell is a start, at 0
# slides, as kordavin.slide_counts has it; the page once drew them white
# ("not reached before the goal") and a 1 x 1 grid's "not reachable".
@pytest.mark.parametrize("name", list(ONE_ROW))
def test_a_one_row_grid_shows_its_starts_at_zero_slides(browser, folder, name):
    rows = ONE_ROW[name]
    grid = write_grid(folder, "one-row-%d.in" % len(rows[0]), rows)
    path, slides = explore(folder, grid)
    page = Page(browser, path)
    page.hide_route()
    n = len(rows[0])
    start = viridis(page.meta["viridis"], 0)
    # Blocked and '#' cells in their own colours, as in any first row.
    own = {"1": tuple(page.meta["blocked"]), "#": tuple(page.meta["hash"])}
    for j, colour in enumerate(page.pixels([(0, j) for j in range(n)])):
        assert colour == own.get(rows[0][j], start), f"{name}: column {j}"
    for j in range(n):
        text = page.hover(0, j)
        assert text.startswith(f"row 0, column {j}: "), text
        if rows[0][j] == "0":
            assert "a start: 0 slides" in text, text
    summary = browser.find_element(By.ID, "summary").text
    assert summary.startswith("1 slide: kordavin's answer is 0" if slides == 1 else "NO SOLUTION"), summary
    assert page.errors() == []


# Wider than a browser draws one canvas (Chromium: 65535 pixels): the page
# once drew no cell at all. Checked at the places where one canvas would
# end, cell by cell (block by block) over each view.
def test_a_grid_wider_than_a_canvas_draws_every_cell(browser, folder):
    seed = 21
    rows = random_rows(2, 70000, seed, blocked=0.3, hashes=0.02)
    grid = write_grid(folder, "wide.in", rows)
    path, slides = explore(folder, grid)
    counts = plain_counts(rows)
    page = Page(browser, path)
    meta = page.meta
    assert meta["block"] == 1
    page.hide_route()
    for column in [5, 32767, 65534, 65535, 65536, 69995]:
        browser.execute_script("window.explorer.lookAt(0, arguments[0], 10)", column)
        cells = [(i, j) for i in range(2) for j in range(max(0, column - 40), min(70000, column + 41))]
        for (i, j), colour in zip(cells, page.pixels(cells)):
            if slides is not None and i == 1 and counts[i][j] == slides:
                continue  # the goal's wave: only the goal itself is counted
            want = expected_colour(meta, rows, counts, i, j, meta["largest"])
            assert colour == want, f"seed {seed}: cell ({i}, {j}) count {counts[i][j]}"
    assert page.errors() == []


def test_a_grid_of_blocks_wider_than_a_canvas_draws_every_block(browser, folder):
    # 3 x 2000000 cells: blocks of 2 x 2, 2 x 1000000 of them. Rows 0 and 1
    # open (their blocks at 0 slides, the starts), row 2 blocked in every
    # third block (those blocks all blocked), open elsewhere (the last row,
    # never reached before the goal, whose block shows the goal's count).
    n = 2000000
    last = "".join("11" if k % 3 == 0 else "00" for k in range(n // 2))
    grid = write_grid(folder, "long.in", ["0" * n, "0" * n, last])
    route = os.path.join(folder, "long.route")
    path, _ = explore(folder, grid, "-o", route)
    with open(route) as f:
        goal = tuple(int(x) for x in f.read().split()[-2:])
    page = Page(browser, path)
    meta = page.meta
    assert meta["block"] == 2 and meta["columns"] == n // 2 and meta["shortest"] == 1
    page.hide_route()
    start = viridis(meta["viridis"], 0)
    reached = viridis(meta["viridis"], 1 / max(1, meta["largest"]))
    for block in [goal[1] // 2, 3, 32767, 65535, 65536, 500000, 999990]:
        browser.execute_script("window.explorer.lookAt(1, arguments[0], 4)", 2 * block)
        blocks = [(b, k) for b in range(2) for k in range(max(0, block - 40), min(n // 2, block + 41))]
        seen = page.pixels([(2 * b, 2 * k) for b, k in blocks])
        for (b, k), colour in zip(blocks, seen):
            want = start if b == 0 else tuple(meta["blocked"]) if k % 3 == 0 else \
                reached if (2 * b, 2 * k) == (goal[0] // 2 * 2, goal[1] // 2 * 2) else tuple(meta["open"])
            assert colour == want, f"block ({b}, {k})"
    assert page.errors() == []


# The title shows a UTF-8 file name as its characters (once each byte as a
# Latin-1 character: "grille-Ã©.in"); a byte that is not UTF-8 shows as one
# character of its own, escaped, and the page still shows its grid.
@pytest.mark.parametrize("name, shown", [("grille-\u00e9.in", "grille-\u00e9.in"),
                                         ("\u65e5\u672c-\U0001f600.in", "\u65e5\u672c-\U0001f600.in"),
                                         (b"bad-\xff.in", "bad-\u00ff.in")])
def test_the_title_shows_the_file_name_as_written(browser, folder, name, shown):
    grid = os.path.join(os.fsencode(folder), name if isinstance(name, bytes) else name.encode())
    with open(grid, "w") as f:
        f.write("5 5\n00000\n11110\n00000\n01111\n00000\n")
    path, slides = explore(folder, grid)
    page = Page(browser, path)
    title = browser.find_element(By.ID, "title").text
    assert title.endswith(shown + ": 5 x 5"), title
    assert slides == 3 and page.errors() == []

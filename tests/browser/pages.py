"""Shared by the page's tests: headless Chromium and its driver, the page
opened and what a person does to it, grids written and explored, and a
plain wave search to check counts against.

Needs Debian's chromium and chromium-driver and python3-selenium; without
them, importing this module skips the test module that imports it, with
the reason. KORDAVIN_ROUTE names the kordavin-route binary, KORDAVIN_GEN
the benchmark's generator, KORDAVIN the program.
"""

import json
import os
import pathlib
import random
import shutil
import subprocess
import time

import pytest

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.action_builder import ActionBuilder  # noqa: F401 (for the tests)
    from selenium.webdriver.common.actions.mouse_button import MouseButton  # noqa: F401
    from selenium.webdriver.common.actions.wheel_input import ScrollOrigin  # noqa: F401
    from selenium.webdriver.common.by import By  # noqa: F401 (for the tests)
    from selenium.webdriver.common.keys import Keys  # noqa: F401
except ImportError:
    webdriver = None

if webdriver is None:
    pytest.skip("python3-selenium is not installed (apt-get install python3-selenium)", allow_module_level=True)
if not (os.access(CHROMIUM, os.X_OK) and os.access(DRIVER, os.X_OK)):
    pytest.skip("Chromium or its driver is missing (apt-get install chromium chromium-driver)", allow_module_level=True)

ROUTE = os.environ.get("KORDAVIN_ROUTE", "build/kordavin-route")
GEN = os.environ.get("KORDAVIN_GEN", "build/bench/gen")
KORDAVIN = os.environ.get("KORDAVIN", "build/kordavin")

DIRECTIONS = [(-1, -1), (-1, 0), (-1, 1), (0, -1), (0, 1), (1, -1), (1, 0), (1, 1)]


def plain_counts(rows):
    """Each cell's fewest slides from the first row, wave by wave (-1: none):
    a slide passes over '#' without stopping and ends at blocked cells."""
    m, n = len(rows), len(rows[0])
    counts = [[-1] * n for _ in range(m)]
    marked = [[False] * n for _ in range(m)]
    front = [(0, j) for j in range(n)]
    for j in range(n):
        counts[0][j] = 0
    wave = 0
    while front:
        following = []
        for i, j in front:
            for di, dj in DIRECTIONS:
                a, b = i + di, j + dj
                while 0 <= a < m and 0 <= b < n and rows[a][b] != "1":
                    if rows[a][b] != "#" and not marked[a][b]:
                        marked[a][b] = True
                        if counts[a][b] < 0:
                            counts[a][b] = wave + 1
                        following.append((a, b))
                    a, b = a + di, b + dj
        front = following
        wave += 1
    return counts


def mix(a, b, t):
    return tuple(int(x + (y - x) * t + 0.5) for x, y in zip(a, b))


def viridis(steps, t):
    x = min(max(t, 0.0), 1.0) * (len(steps) - 1)
    k = min(int(x), len(steps) - 2)
    return mix(steps[k], steps[k + 1], x - k)


def grid_text(rows):
    """The input file's text of `rows`: "M N", then a row word a line."""
    return f"{len(rows)} {len(rows[0]) if rows else 0}\n" + "".join(r + "\n" for r in rows)


def write_grid(folder, name, rows):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(grid_text(rows))
    return path


def rows_from(rng, m, n, blocked, hashes):
    """m random rows of n cells, drawn from `rng`: blocked, '#' or open."""
    return ["".join("1" if (r := rng.random()) < blocked else "#" if r < blocked + hashes else "0" for _ in range(n))
            for _ in range(m)]


def random_rows(m, n, seed, blocked=0.3, hashes=0.05):
    return rows_from(random.Random(seed), m, n, blocked, hashes)


def explore(folder, grid, *options):
    """Writes the page for `grid` and returns its path and the route's slides."""
    page = os.path.join(folder, os.fsdecode(os.path.basename(os.fsencode(grid))).encode("ascii", "replace").decode() +
                        ".html")
    route = subprocess.run([ROUTE, grid, "--html", page, *options], check=True, capture_output=True, text=True)
    first = route.stdout.splitlines()[0] if route.stdout else "NO SOLUTION"
    return page, (None if first == "NO SOLUTION" else int(first))


def open_browser(*arguments):
    """Headless Chromium at 1100 x 900 CSS pixels, one device pixel each,
    its console and network logged; `arguments` are Chromium's own."""
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1100,900",
                     "--force-device-scale-factor=1", *arguments]:
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service(DRIVER), options=options)


class Page:
    """The page opened, its data, and what a person does to it."""

    def __init__(self, driver, path):
        self.driver = driver
        driver.get_log("browser")
        driver.get_log("performance")  # what earlier pages left
        driver.get(pathlib.Path(path).as_uri())
        for _ in range(400):
            if driver.execute_script("return !!(window.explorer && window.explorer.ready)"):
                break
            if "cannot show" in driver.find_element(By.ID, "info").text:
                break
            time.sleep(0.05)
        assert driver.execute_script("return !!(window.explorer && window.explorer.ready)"), \
            driver.find_element(By.ID, "info").text
        self.meta = json.loads(driver.execute_script("return document.getElementById('meta').textContent"))
        self.canvas = driver.find_element(By.ID, "view")

    def view(self):
        return self.driver.execute_script("return window.explorer.view()")

    def centre(self, i, j):
        return self.driver.execute_script("return window.explorer.centreOf(arguments[0], arguments[1])", i, j)

    def offset(self, x, y):
        """A client point as an offset from the canvas's centre, as Selenium moves to it."""
        r = self.driver.execute_script("const b = arguments[0].getBoundingClientRect();"
                                       "return {x: b.left + b.width / 2, y: b.top + b.height / 2}", self.canvas)
        return int(round(x - r["x"])), int(round(y - r["y"]))

    def hover(self, i, j):
        c = self.centre(i, j)
        dx, dy = self.offset(c["x"], c["y"])
        ActionChains(self.driver).move_to_element_with_offset(self.canvas, dx, dy).perform()
        return self.driver.find_element(By.ID, "info").text

    def pixel(self, i, j):
        """The canvas's colour at the centre of cell (i, j)."""
        return tuple(self.driver.execute_script(
            "const c = arguments[0], b = c.getBoundingClientRect(), r = c.width / b.width;"
            "const p = window.explorer.centreOf(arguments[1], arguments[2]);"
            "return Array.from(c.getContext('2d').getImageData(Math.floor((p.x - b.left) * r),"
            " Math.floor((p.y - b.top) * r), 1, 1).data).slice(0, 3)", self.canvas, i, j))

    def pixels(self, cells):
        return [tuple(p) for p in self.driver.execute_script(
            "const c = arguments[0], b = c.getBoundingClientRect(), r = c.width / b.width;"
            "const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
            "return arguments[1].map(([i, j]) => { const p = window.explorer.centreOf(i, j);"
            " const x = Math.floor((p.x - b.left) * r), y = Math.floor((p.y - b.top) * r), k = 4 * (y * c.width + x);"
            " return [data[k], data[k + 1], data[k + 2]]; })", self.canvas, cells)]

    def hide_route(self):
        box = self.driver.find_element(By.ID, "show-route")
        if box.is_displayed() and box.is_selected():
            box.click()

    def errors(self):
        return [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]

    def stays_inside(self):
        """Every request is the page's own file or a blob the page made
        (its engine's worker): none leaves the page."""
        return all(url.startswith(("file://", "blob:file://", "blob:null/")) for url in self.requests())

    def requests(self):
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

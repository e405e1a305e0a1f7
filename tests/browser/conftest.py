"""The page tests' fixtures: one browser and one scratch folder a test
module. Selenium is imported only when a test asks for the browser: a
module whose import of pages.py skipped it (no Selenium, no Chromium)
never does."""

import pytest


@pytest.fixture(scope="module")
def browser():
    from pages import open_browser
    driver = open_browser()
    yield driver
    driver.quit()


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    return str(tmp_path_factory.mktemp("pages"))

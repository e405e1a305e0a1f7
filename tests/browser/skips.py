#!/usr/bin/env python3
"""tests/browser/skips.py CTEST BUILD: the browser test, as CTest runs it,
with Selenium hidden (a folder first on PYTHONPATH whose `selenium` cannot
be imported), must come out skipped with pytest's reason, and CTest must
pass: a machine without the browser tests' tools reports them skipped,
never failed, never passed.

Exit status 0 when so; 1 otherwise, with CTest's output.
"""
import os
import subprocess
import sys
import tempfile


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as hidden:
        os.makedirs(os.path.join(hidden, "selenium"))
        with open(os.path.join(hidden, "selenium", "__init__.py"), "w") as f:
            f.write('raise ImportError("selenium is hidden by tests/browser/skips.py")\n')
        env = dict(os.environ, PYTHONPATH=os.pathsep.join(filter(None, [hidden, os.environ.get("PYTHONPATH")])))
        run = subprocess.run([ctest, "--test-dir", build, "-R", "^browser$", "--output-on-failure", "-V"], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    out = run.stdout
    skipped = "Skipped" in out and "python3-selenium is not installed" in out
    if run.returncode != 0 or not skipped or "Passed" in out:
        print(out)
        print("FAIL: with Selenium hidden, the browser test is not reported skipped by a passing CTest "
              f"(exit {run.returncode})")
        return 1
    print("with Selenium hidden: the browser test is skipped, CTest passes")
    return 0


if __name__ == "__main__":
    sys.exit(main())

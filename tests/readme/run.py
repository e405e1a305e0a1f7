#!/usr/bin/env python3
"""tests/readme/run.py: the README's commands, run as a new user would run
them, so that the README cannot drift from what works.

A fresh clone of the checkout (its tracked files as they are in the work
tree, so that an edit of the README is tried before it is committed) runs
every ```sh and ```python block of README.md in order, each from the
clone's root, twice: with the PATH as this process finds it (a user's
pyenv python3 may come first), then again, the venv made anew, with a
python3 that has no NumPy first on PATH (a venv of Debian's python3
without its site-packages), as a user's own interpreter may be. Shell
blocks run with bash -e, Python blocks with the venv the README makes
(build/venv), or python3 before it is made. Not run: the line `make test`,
which is what runs this test, and a block whose line before it is an HTML
comment starting `<!-- not run by tests/readme:` (with its reason, such as
installing into the system). Afterwards the clone must hold nothing new
outside build/.

Exit status 0 when every block ran and wrote nothing else; 1 otherwise,
with the block, its output and what it left. Slow (a build from scratch):
CTest runs it once, in the GCC Release build.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP_MARK = "<!-- not run by tests/readme:"


def blocks(text):
    """The README's (language, code, line) blocks to run, in order."""
    found, lines = [], text.splitlines()
    k = 0
    while k < len(lines):
        m = re.match(r"^```(sh|python)\s*$", lines[k])
        if not m:
            k += 1
            continue
        start, before = k + 1, next((l for l in reversed(lines[:k]) if l.strip()), "")
        end = next(e for e in range(start, len(lines)) if lines[e].startswith("```"))
        if not before.startswith(SKIP_MARK):
            found.append((m.group(1), "\n".join(lines[start:end]), start))
        k = end + 1
    return found


def without_make_test(code):
    return "\n".join(l for l in code.splitlines() if not re.match(r"^\s*make test(\s|$)", l))


def main():
    root = subprocess.run(["git", "-C", os.path.dirname(os.path.abspath(__file__)), "rev-parse", "--show-toplevel"],
                          check=True, capture_output=True, text=True).stdout.strip()
    scratch = tempfile.mkdtemp(prefix="kordavin-readme-")
    try:
        clone = os.path.join(scratch, "kordavin")
        subprocess.run(["git", "clone", "-q", "--no-local", root, clone], check=True)
        tracked = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True, capture_output=True,
                                 text=True).stdout.split("\0")
        for name in filter(None, tracked):
            source, target = os.path.join(root, name), os.path.join(clone, name)
            if os.path.isfile(source) and not os.path.islink(source):
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copy2(source, target)
        git = ["git", "-C", clone, "-c", "user.name=readme", "-c", "user.email=readme@test.invalid"]
        subprocess.run(git + ["add", "-A"], check=True)
        subprocess.run(git + ["commit", "-q", "--allow-empty", "-m", "the work tree"], check=True)

        with open(os.path.join(clone, "README.md")) as f:
            todo = blocks(f.read())
        # A python3 without NumPy: a venv of Debian's interpreter, its
        # site-packages left out (no pip needed).
        bare = os.path.join(scratch, "bare")
        subprocess.run(["/usr/bin/python3", "-m", "venv", "--without-pip", bare], check=True)
        check = subprocess.run([os.path.join(bare, "bin", "python3"), "-c", "import numpy"], capture_output=True)
        assert check.returncode != 0, "the bare python3 imports NumPy"
        for what, path in [("the PATH as found", os.environ.get("PATH", "")),
                           ("a python3 without NumPy first on PATH",
                            os.path.join(bare, "bin") + os.pathsep + os.environ.get("PATH", ""))]:
            shutil.rmtree(os.path.join(clone, "build", "venv"), ignore_errors=True)
            print(f"=== {len(todo)} blocks of README.md, in {clone}, with {what}", flush=True)
            failed = run_blocks(clone, todo, dict(os.environ, PATH=path))
            if failed:
                return failed
        left = subprocess.run(["git", "-C", clone, "status", "--porcelain", "-z", "--ignored", "--untracked-files=all"],
                              check=True, capture_output=True, text=True).stdout.split("\0")
        stray = [l for l in left if l and not l[3:].startswith("build/")]
        if stray:
            print("FAIL: the README's commands left files in the checkout outside build/:\n" + "\n".join(stray))
            return 1
        print("every block ran, both times; nothing written outside build/")
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def run_blocks(clone, todo, env):
    """Runs each block in order; 0, or 1 at the first that fails."""
    for language, code, line in todo:
        if language == "sh":
            command = ["bash", "-e", "-o", "pipefail", "-c", without_make_test(code)]
        else:
            venv = os.path.join(clone, "build", "venv", "bin", "python")
            command = [venv if os.path.exists(venv) else "python3", "-c", code]
        print(f"--- README.md line {line}: {language}", flush=True)
        run = subprocess.run(command, cwd=clone, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True)
        print(run.stdout[-3000:], end="")
        if run.returncode != 0:
            print(f"FAIL: the block at README.md line {line} exits {run.returncode}:\n{code}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

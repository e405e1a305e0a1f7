#!/usr/bin/env python3
"""tests/readme/figures.py: the README's figures are bench/results.md's.

Every table of README.md under a line `<!-- from bench/results.md -->` is
looked up in bench/results.md: a table there whose header has all of the
README table's columns, and in it the row whose first column (and size,
where the README gives it) is the README row's; each cell must read as
there, character for character. The README says where they were measured
as the first line of bench/results.md does ("measured DATE on MACHINE, N
cores, M GiB"). So a new bench/run that changes a
figure fails this test until the README says the new figure.

Exit status 0 when every figure is found as written; 1 otherwise, naming it.

With --write, after a new bench/run: each such figure of README.md, and
where it says it was measured, becomes what bench/results.md says (a row
or a table it cannot find stays a fault), and README.md is rewritten.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
MARK = "<!-- from bench/results.md -->"


def tables(lines):
    """Each Markdown table of `lines` as (first line index, header, rows)."""
    found, k = [], 0
    while k < len(lines):
        if lines[k].startswith("|") and k + 1 < len(lines) and re.match(r"^\|[-:| ]+\|$", lines[k + 1]):
            cells = lambda line: [c.strip() for c in line.strip().strip("|").split("|")]  # noqa: E731
            header, rows, j = cells(lines[k]), [], k + 2
            while j < len(lines) and lines[j].startswith("|"):
                rows.append(cells(lines[j]))
                j += 1
            found.append((k, header, rows))
            k = j
        else:
            k += 1
    return found


def RewriteMeasured(readme, said):
    """README lines with its one "measured DATE on MACHINE, N cores, M GiB"
    (which may run over two lines) made `said`."""
    text = "\n".join(readme)
    pattern = re.compile(r"measured\s+\S+\s+on\s+[^,]+?,\s+\d+\s+cores,\s+\S+\s+GiB")
    found = pattern.findall(text)
    if len(found) == 1 and " ".join(found[0].split()) != said:
        # The new words in the old one's spaces and line breaks, where they
        # are as many.
        parts, words = re.split(r"(\s+)", found[0]), said.split()
        if len(parts[::2]) == len(words):
            parts[::2] = words
            said = "".join(parts)
        text = text.replace(found[0], said)
    return text.split("\n")


def main():
    write = sys.argv[1:] == ["--write"]
    if sys.argv[1:] and not write:
        print("usage: tests/readme/figures.py [--write]", file=sys.stderr)
        return 2
    with open(os.path.join(ROOT, "README.md")) as f:
        readme = f.read().splitlines()
    with open(os.path.join(ROOT, "bench", "results.md")) as f:
        results_text = f.read()
    results = tables(results_text.splitlines())
    faults, checked = [], 0
    measured = re.match(r"^Measured (\S+) on ([^;]+?), (\d+) cores, (\S+ GiB);", results_text)
    if not measured:
        faults.append("bench/results.md does not begin with 'Measured DATE on MACHINE, N cores, M GiB;'")
    else:
        said = "measured %s on %s, %s cores, %s" % measured.groups()
        if write:
            readme = RewriteMeasured(readme, said)
        if said not in " ".join(" ".join(readme).split()):
            faults.append(f"README.md does not say where its figures were measured: '{said}'")
    for at, header, rows in tables(readme):
        if not any(readme[k].strip() == MARK for k in range(max(0, at - 2), at)):
            continue
        source = next((r for r in results if all(c in r[1] for c in header)), None)
        if source is None:
            faults.append(f"README.md line {at + 1}: no table of bench/results.md has the columns {header}")
            continue
        _, source_header, source_rows = source
        keys = [c for c in ("family", "grid", "size") if c in header] or [header[0]]
        for row in rows:
            want = dict(zip(header, row))
            match = [r for r in source_rows if all(dict(zip(source_header, r)).get(c) == want[c] for c in keys)]
            if not match:
                faults.append(f"README.md line {at + 1}: no row {[want[c] for c in keys]} in bench/results.md")
                continue
            there = dict(zip(source_header, match[0]))
            if write:
                k = at + 2 + rows.index(row)
                readme[k] = "| " + " | ".join(there[column] for column in header) + " |"
                want = dict(there)
            for column in header:
                checked += 1
                if there[column] != want[column]:
                    faults.append(f"README.md: {[want[c] for c in keys]} {column}: the README says {want[column]}, "
                                  f"bench/results.md {there[column]}")
    if write:
        with open(os.path.join(ROOT, "README.md"), "w") as f:
            f.write("\n".join(readme) + "\n")
    for fault in faults:
        print("FAIL:", fault)
    if not faults:
        print(f"{checked} figures of README.md, each as bench/results.md has it")
    return 1 if faults or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

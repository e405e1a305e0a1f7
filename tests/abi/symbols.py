#!/usr/bin/env python3
"""tests/abi/symbols.py LIBRARY SYMBOLS: the shared library's exports of
namespace kordavin are exactly the symbols file's (packaging/library.symbols),
so that no public symbol is added, changed or lost without the list, and
with it the thought of docs/abi.md: an addition takes the version that adds
it; a removal or a changed signature breaks the ABI and bumps the soname.

Exit status 0 when they agree; 1 otherwise, with the symbols that differ.
"""
import re
import subprocess
import sys


def main():
    library, symbols_file = sys.argv[1], sys.argv[2]
    nm = subprocess.run(["nm", "-D", "--defined-only", library], check=True, capture_output=True, text=True).stdout
    exported = {line.split()[-1] for line in nm.splitlines() if "8kordavin" in line.split()[-1]}
    listed = set()
    with open(symbols_file) as f:
        for line in f:
            m = re.match(r"^ (\S+)@Base \S+$", line.rstrip("\n"))
            if m:
                listed.add(m.group(1))
    if exported == listed:
        print(f"{len(exported)} symbols of namespace kordavin, as packaging/library.symbols lists them")
        return 0
    for name in sorted(exported - listed):
        print("exported, not listed (add it with the version that adds it):", name)
    for name in sorted(listed - exported):
        print("listed, not exported (an ABI break: docs/abi.md):", name)
    return 1


if __name__ == "__main__":
    sys.exit(main())

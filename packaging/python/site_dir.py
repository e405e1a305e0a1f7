"""Prints where, under the prefix given, this interpreter imports packages
from (relative to the prefix): the folder `make install` puts the package
kordavin in.

    python3 site_dir.py PREFIX

Debian's python3 gives lib/python3/dist-packages for /usr and
lib/python3.X/dist-packages for /usr/local; an interpreter that imports
nothing from under PREFIX gives lib/python3.X/site-packages, the standard
layout of a Python installed there.
"""
import os
import site
import sys


def main():
    prefix = os.path.realpath(sys.argv[1])
    for folder in site.getsitepackages():
        relative = os.path.relpath(os.path.realpath(folder), prefix)
        if relative.split(os.sep)[0] == "lib":
            print(relative)
            return
    print(os.path.join("lib", "python%d.%d" % sys.version_info[:2], "site-packages"))


if __name__ == "__main__":
    main()

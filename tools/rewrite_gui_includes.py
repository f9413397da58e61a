#!/usr/bin/env python3
"""Rewrites the include lines of the windowed kit's headers to their folders.

platform/gui keeps its code in folders by what it does (core/, windows/, dialogs/,
drawing/, presentation/, hardcopy/, os/, messages/, backends/); tools/gui_include_paths.txt
maps each header's former path to its present one ("gui/kit_model.h gui/core/kit_model.h").
This rewrites every `#include "<old>"` of the table to `#include "<new>"` in the C++ sources
below the given folders (default: the whole source tree), so that code written against the
former paths, or merged later, builds again. Only the include lines change; a file already
rewritten is left as it is.

    rewrite_gui_includes.py [--check] [<folder>...]
        --check   change nothing; list the lines that would change and exit 1 when there are any
Only the Python standard library is used.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.dirname(HERE)
TABLE = os.path.join(HERE, "gui_include_paths.txt")
SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
SKIP_DIRS = {"build", ".git"}
INCLUDE_RE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(")', re.M)


def read_table(path):
    table = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if len(words) != 2:
                raise SystemExit("%s:%d: expected '<old path> <new path>'" % (path, number))
            table[words[0]] = words[1]
    return table


def sources(folders):
    for top in folders:
        if os.path.isfile(top):
            yield top
            continue
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith("."))
            for name in sorted(filenames):
                if name.endswith(SUFFIXES):
                    yield os.path.join(dirpath, name)


def rewrite(text, table):
    changes = []

    def one(m):
        new = table.get(m.group(2))
        if new is None:
            return m.group(0)
        changes.append((m.group(2), new))
        return m.group(1) + new + m.group(3)

    return INCLUDE_RE.sub(one, text), changes


def main(argv):
    check = "--check" in argv[1:]
    folders = [a for a in argv[1:] if a != "--check"] or [TREE]
    table = read_table(TABLE)
    files = lines = 0
    for path in sources(folders):
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read()
        new, changes = rewrite(text, table)
        if not changes:
            continue
        files += 1
        lines += len(changes)
        if check:
            for old, to in changes:
                print("%s: %s -> %s" % (os.path.relpath(path, TREE), old, to))
        else:
            with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(new)
    print("%s %d include line(s) in %d file(s)" % ("would rewrite" if check else "rewrote", lines, files))
    return 1 if check and lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

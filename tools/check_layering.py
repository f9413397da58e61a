#!/usr/bin/env python3
"""Checks that every code folder includes only headers of the folders it declares.

Each folder declares its target and dependencies in its CMakeLists.txt:
    odx_folder_library(<target> [SUPPORT] [DEPS <targets>...] [TEST_DEPS <targets>...])
A header "x/y.h" belongs to the folder below an include root (library/, platform/,
testing/, engine/, programs/) that holds it, the deepest one when folders nest
("math/profiles/..." belongs to math/profiles, not to math). A source of a folder may
include its own headers and those of every folder its DEPS reach (transitively); its
tests also those of TEST_DEPS and of the tests' support library. A console/ or
windowed/ folder is one body of its parent's operations and so also provides the
parent's headers. Dependencies must not form a circle.

    check_layering.py [<source tree>]            check; exit 1 on a fault
    check_layering.py --list [<source tree>]     folders and their dependencies, in build order
    check_layering.py --self-test                the check on scratch trees with known faults
Only the Python standard library is used.
"""
import os
import re
import shutil
import sys
import tempfile

ROOTS = ("library", "platform", "testing", "engine", "programs")
SUPPORT_TARGET = "odx_test_support"
BODY_FOLDERS = ("console", "windowed")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
CALL_RE = re.compile(r"\bodx_folder_library\s*\(([^)]*)\)", re.S)
OWN_PREFIXES = ("odx_", "korvane_", "platform_")


class Folder:
    def __init__(self, target, path, root, key, deps, test_deps):
        self.target = target      # odx_math_profiles
        self.path = path          # absolute folder path
        self.root = root          # absolute include root
        self.key = key            # "math/profiles" below the include root
        self.deps = deps
        self.test_deps = test_deps


def include_root(tree, folder_path, explicit):
    if explicit:
        return os.path.normpath(os.path.join(folder_path, explicit))
    rel = os.path.relpath(folder_path, tree).split(os.sep)
    if rel[0] in ("library", "platform", "testing"):
        return os.path.join(tree, rel[0])
    return os.path.dirname(folder_path)


def parse_folders(tree):
    folders = []
    for top in ROOTS:
        base = os.path.join(tree, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if d not in ("tests", "build") and not d.startswith("."))
            if "CMakeLists.txt" not in filenames:
                continue
            with open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8") as f:
                text = "\n".join(line.split("#", 1)[0] for line in f.read().splitlines())
            for call in CALL_RE.finditer(text):
                words = call.group(1).split()
                target, lists, explicit_root, mode = words[0], {"DEPS": [], "TEST_DEPS": []}, None, None
                for w in words[1:]:
                    if w in lists or w == "INCLUDE_ROOT":
                        mode = w
                    elif w == "SUPPORT":
                        mode = None
                    elif mode == "INCLUDE_ROOT":
                        explicit_root, mode = w, None
                    elif mode:
                        lists[mode].append(w)
                root = include_root(tree, dirpath, explicit_root)
                key = os.path.relpath(dirpath, root).replace(os.sep, "/")
                folders.append(Folder(target, dirpath, root, key, lists["DEPS"], lists["TEST_DEPS"]))
    return folders


def own(name):
    return name.startswith(OWN_PREFIXES) and "::" not in name


def closure(names, by_target):
    seen, stack = set(), list(names)
    while stack:
        n = stack.pop()
        if n in seen or n not in by_target:
            continue
        seen.add(n)
        stack.extend(by_target[n].deps)
    return seen


def find_circle(folders, by_target):
    state = {}

    def visit(t, trail):
        state[t] = 1
        for d in by_target[t].deps:
            if d not in by_target:
                continue
            if state.get(d) == 1:
                return trail + [t, d]
            if d not in state:
                found = visit(d, trail + [t])
                if found:
                    return found
        state[t] = 2
        return None

    for f in folders:
        if f.target not in state:
            found = visit(f.target, [])
            if found:
                return found
    return None


def owner_of(header_path, folders):
    """The folder whose tree holds the header (the deepest one)."""
    best = None
    for f in folders:
        if header_path.startswith(f.path + os.sep) and (best is None or len(f.path) > len(best.path)):
            best = f
    return best


def provides(folder):
    """Keys of the folders whose headers this folder's target stands for."""
    keys = {(folder.root, folder.key)}
    parent, _, last = folder.key.rpartition("/")
    if parent and last in BODY_FOLDERS:
        keys.add((folder.root, parent))
    return keys


def files_of(folder, folders):
    """(path, is_test) of the folder's own sources, not those of nested folders."""
    nested = [f.path for f in folders if f.path != folder.path and f.path.startswith(folder.path + os.sep)]
    out = []
    for dirpath, dirnames, filenames in os.walk(folder.path):
        dirnames[:] = sorted(d for d in dirnames
                             if os.path.join(dirpath, d) not in nested and d != "data" and not d.startswith("."))
        rel = os.path.relpath(dirpath, folder.path).split(os.sep)
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                out.append((os.path.join(dirpath, name), rel[0] == "tests"))
    return out


def check(tree):
    folders = parse_folders(tree)
    by_target = {f.target: f for f in folders}
    faults = []
    for f in folders:
        for d in f.deps + f.test_deps:
            if own(d) and d not in by_target:
                faults.append("%s: %s declares %s, which no folder builds" % (rel(tree, f.path), f.target, d))
    circle = find_circle(folders, by_target)
    if circle:
        faults.append("dependencies form a circle: " + " -> ".join(circle))
    roots = sorted({f.root for f in folders})
    for f in folders:
        allowed_src = closure(f.deps, by_target) | {f.target}
        allowed_test = closure(f.deps + f.test_deps, by_target) | {f.target, SUPPORT_TARGET}
        keys_src = set().union(*(provides(by_target[t]) for t in allowed_src))
        keys_test = set().union(*(provides(by_target[t]) for t in allowed_test if t in by_target))
        for path, is_test in files_of(f, folders):
            with open(path, encoding="utf-8", errors="replace") as src:
                text = src.read()
            for m in INCLUDE_RE.finditer(text):
                inc = m.group(1)
                local = os.path.normpath(os.path.join(os.path.dirname(path), inc))
                candidates = [local] if os.path.isfile(local) else [
                    os.path.join(r, inc) for r in roots if os.path.isfile(os.path.join(r, inc))]
                owners = [o for o in (owner_of(c, folders) for c in candidates) if o is not None]
                if not owners:
                    continue
                keys = keys_test if is_test else keys_src
                if not any((o.root, o.key) in keys for o in owners):
                    line = text.count("\n", 0, m.start()) + 1
                    faults.append("%s:%d: includes \"%s\" of %s, which %s does not declare" % (
                        rel(tree, path), line, inc, owners[0].target, f.target))
    return folders, faults


def rel(tree, path):
    return os.path.relpath(path, tree)


def build_order(folders):
    by_target = {f.target: f for f in folders}
    level = {}

    def lv(t):
        if t not in level:
            level[t] = 0
            level[t] = 1 + max([lv(d) for d in by_target[t].deps if d in by_target] or [-1])
        return level[t]

    return sorted(folders, key=lambda f: (lv(f.target), rel(os.path.dirname(f.root), f.path)))


def self_test():
    """The check must pass a sound tree and name each kind of fault in a broken one."""
    def tree_with(files):
        d = tempfile.mkdtemp(prefix="layering-")
        for name, text in files.items():
            p = os.path.join(d, name)
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, "w", encoding="utf-8") as f:
                f.write(text)
        return d

    sound = {
        "platform/runtime/CMakeLists.txt": "odx_folder_library(platform_runtime)\n",
        "platform/runtime/channels.h": "#pragma once\n",
        "library/math/CMakeLists.txt": "odx_folder_library(odx_math DEPS platform_runtime)\n",
        "library/math/lu.h": '#include "runtime/channels.h"\n',
        "library/math/profiles/CMakeLists.txt": "odx_folder_library(odx_math_profiles DEPS odx_math)\n",
        "library/math/profiles/pv.h": '#include "math/lu.h"\n#include "runtime/channels.h"\n',
        "library/cell/CMakeLists.txt": "odx_folder_library(odx_cell DEPS odx_math)\n",
        "library/cell/cell.h": '#include "math/lu.h"\n#include <vector>\n#include "gtest/gtest.h"\n',
        "library/cell/tests/cell_test.cpp": '#include "cell/cell.h"\n#include "test_support/capture.h"\n',
        "library/messages/CMakeLists.txt": "odx_folder_library(odx_messages DEPS platform_runtime)\n",
        "library/messages/messages.h": "#pragma once\n",
        "library/messages/console/CMakeLists.txt": "odx_folder_library(odx_messages_console DEPS platform_runtime)\n",
        "library/messages/console/console.cpp": '#include "messages/messages.h"\n',
        "testing/test_support/CMakeLists.txt": "odx_folder_library(odx_test_support SUPPORT DEPS odx_cell)\n",
        "testing/test_support/capture.h": '#include "cell/cell.h"\n',
        "engine/CMakeLists.txt": "foreach(dir state)\n",
        "engine/state/CMakeLists.txt": "odx_folder_library(korvane_state DEPS odx_messages_console odx_cell)\n",
        "engine/state/phase.h": '#include "cell/cell.h"\n#include "messages/messages.h"\n#include "runtime/channels.h"\n',
    }
    broken = [
        ({"library/math/lu.h": '#include "cell/cell.h"\n'}, 'library/math/lu.h:1: includes "cell/cell.h" of odx_cell'),
        ({"library/math/lu_extra.cpp": '#include "math/profiles/pv.h"\n'}, "of odx_math_profiles, which odx_math"),
        ({"library/cell/tests/cell_test.cpp": '#include "messages/messages.h"\n'}, "of odx_messages, which odx_cell"),
        ({"library/math/tests/lu_test.cpp": '#include "cell/cell.h"\n'}, "of odx_cell, which odx_math"),
        ({"engine/state/phase.cpp": '#include "../../library/math/profiles/pv.h"\n'}, "of odx_math_profiles"),
        ({"library/math/CMakeLists.txt": "odx_folder_library(odx_math DEPS odx_cell platform_runtime)\n"},
         "dependencies form a circle"),
        ({"library/cell/CMakeLists.txt": "odx_folder_library(odx_cell DEPS odx_mathh odx_math)\n"},
         "declares odx_mathh, which no folder builds"),
    ]
    failures = []
    d = tree_with(sound)
    try:
        _, faults = check(d)
        if faults:
            failures.append("sound tree refused: %s" % faults)
    finally:
        shutil.rmtree(d)
    for change, expected in broken:
        files = dict(sound)
        files.update(change)
        d = tree_with(files)
        try:
            _, faults = check(d)
            if not any(expected in x for x in faults):
                failures.append("%s: expected a fault with '%s', got %s" % (list(change), expected, faults))
        finally:
            shutil.rmtree(d)
    for x in failures:
        print(x)
    print("self-test: %d cases, %d failed" % (len(broken) + 1, len(failures)))
    return 1 if failures else 0


def main(argv):
    if argv[1:2] == ["--self-test"]:
        return self_test()
    listing = argv[1:2] == ["--list"]
    args = argv[2:] if listing else argv[1:]
    tree = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    folders, faults = check(tree)
    if listing:
        for f in build_order(folders):
            deps = " ".join(f.deps) if f.deps else "(none)"
            print("%-28s %-24s %s" % (rel(tree, f.path), f.target, deps))
    for x in faults:
        print(x, file=sys.stderr)
    if faults:
        print("%d layering fault(s)" % len(faults), file=sys.stderr)
        return 1
    if not listing:
        print("layering: %d folders, every include declared" % len(folders))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

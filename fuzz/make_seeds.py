#!/usr/bin/env python3
"""Gathers the seed corpora of the fuzz drivers from the test fixtures of the tree
(and from further folders of real files given after the output folder):

    make_seeds.py <source tree> <output folder> [folder of real files ...]

Writes <output folder>/<driver>/ for every driver; files already there are kept."""
import hashlib
import os
import sys

EXTENSIONS = {
    "cif": (".cif",),
    "mcif": (".mcif",),
    "shelx": (".res", ".ins"),
    "cfl": (".cfl",),
    "pcr": (".pcr",),
    "controlfile": (".pcr",),
    "dim": (".dim",),
    "stackfold": (".stkd",),
    "tensora": (".smb",),
}

# The programs whose input is a keyword file (.cfl): the fixtures and examples of the
# program's own folders.
PROGRAM_CFL = {
    "tavrex": ("programs/tavrex", "examples/tavrex"),
    "valsum": ("programs/valsum", "examples/valsum"),
    "bodyfit": ("programs/bodyfit", "examples/bodyfit"),
    "diffrasim": ("programs/diffrasim", "examples/diffrasim"),
}


def put(out, driver, data):
    if isinstance(data, str):
        data = data.encode()
    folder = os.path.join(out, driver)
    os.makedirs(folder, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def files_under(roots, exts):
    for root in roots:
        for d, dirs, files in os.walk(root):
            dirs[:] = [x for x in dirs if x not in ("build", ".git")]
            for f in sorted(files):
                if f.lower().endswith(exts):
                    yield os.path.join(d, f)


def format_seeds(tree, out):
    """One seed per distinct case kind and format of the format oracle's table."""
    path = os.path.join(tree, "platform/runtime/tests/data/format_oracle.tsv")
    kinds = {"i": "i", "r4": "r", "r8": "d", "l": "l", "a": "a"}
    seen = set()
    for line in open(path, encoding="latin-1"):
        f = line.rstrip("\n").split("\t")
        if len(f) < 5:
            continue
        tag, kind, fmt = f[0], f[1], f[2]
        if (tag, kind, fmt) in seen:
            continue
        seen.add((tag, kind, fmt))
        k = kinds.get(kind, "d")
        if tag in ("W", "L"):
            n = 1 if kind == "a" else max(1, len(f[3].split()))
            head = ("W" if tag == "W" else "L") + "".join(k + str(j % 10) for j in range(min(n, 8)))
            body = f[3][1:-1] + "\n" if kind == "a" else ""
            put(out, "format", head + "\n" + (fmt if tag == "W" else "(A)") + "\n" + body)
        else:
            n = int(f[4])
            head = ("R" if tag == "R" else "Q") + "".join(k + "0" for _ in range(min(n, 8)))
            put(out, "format", head + "\n" + (fmt if tag == "R" else "(A)") + "\n" + f[3][1:-1] + "\n")


def number_seeds(tree, out):
    path = os.path.join(tree, "library/text/tests/data/findfmt_reads.txt")
    for line in open(path, encoding="latin-1"):
        if line.startswith("#") or "|" not in line:
            continue
        f = line.rstrip("\n").split("|")
        put(out, "numbers", f[1] + "\n" + f[0] + "\n")
    put(out, "numbers", "iff\ncell 5.4310(12) 5.431 5.431 90 90 90\nspgr F d -3 m\nformat (3I4,2X,F10.3)\n")
    put(out, "numbers", "8ffff\nFe1 0.125(3) 0.5 -1.25E-2 1.0 ! comment\n")


def symmetry_seeds(tree, out):
    path = os.path.join(tree, "library/spacegroups/tests/data/hall_operators.txt")
    block = []
    halls = []
    for line in open(path, encoding="latin-1"):
        line = line.rstrip("\n")
        if line.startswith("HALL "):
            if block:
                put(out, "operators", "\n".join(block[:12]) + "\n")
                put(out, "spacegroup", "G" + halls[-1] + "\n" + "\n".join(block[:6]) + "\n")
                put(out, "spacegroup", "F" + halls[-1] + "\n" + "\n".join(block) + "\n")
            halls.append(line[5:].split("|")[0])
            block = []
        elif line and not line.startswith("#"):
            block.append(line)
    for i in range(0, len(halls), 8):
        put(out, "hall", "\n".join(halls[i:i + 8]) + "\n")
    for h in halls[::4]:
        put(out, "spacegroup", "H" + h + "\n")
    for s in ("SP n m a", "SF d -3 m", "S225", "SR -3 c :H", "SP 63/m m c", "I62", "I F m -3 m", "SC 1 2/c 1",
              "SP 4/n :1", "S-P 2ybc"):
        put(out, "spacegroup", s + "\n")
    put(out, "operators", "u,-v,w,+1\nmx,-my,mz,-1\n-x,-y,z,-1\nx+1/2,-y,z;1/4,0,0\na,b,c;1/4,1/4,0\n2*x,y/2,-z\n")


def file_seeds(tree, out, extra):
    for driver, exts in EXTENSIONS.items():
        for path in files_under([tree] + extra, exts):
            with open(path, "rb") as f:
                data = f.read()
            if len(data) <= 256 * 1024:
                put(out, driver, data)


# The observed-data driver: two bytes (instrument code and job, as fuzz/observed_fuzz.cpp
# picks them) before each data file of the fixtures.
OBSERVED_EXTENSIONS = (".dat", ".raw", ".xra", ".gsa", ".gsas", ".uxd", ".xy", ".xye", ".udf", ".csv",
                       ".acq", ".xrdml", ".jcp", ".tof")
OBSERVED_CODES = {0: 0, 12: 14, 10: 11, 1: 1, 6: 7, 13: 15, 14: 16}


def observed_seeds(tree, out, extra):
    for path in files_under([tree] + extra, OBSERVED_EXTENSIONS):
        with open(path, "rb") as f:
            data = f.read()
        if len(data) > 64 * 1024:
            continue
        for index in OBSERVED_CODES.values():
            for job in (0, 1, 2):
                put(out, "observed", bytes([index, job]) + data)


# The resolution-file driver: one byte (job and resolution code, as
# fuzz/resolution_fuzz.cpp picks them) before each resolution file of the fixtures.
def resolution_seeds(tree, out, extra):
    for path in files_under([tree] + extra, (".irf",)):
        with open(path, "rb") as f:
            data = f.read()
        if len(data) > 64 * 1024:
            continue
        for first in (1, 2 + 4 * 3, 3 + 4 * 4):
            put(out, "resolution", bytes([first]) + data)


# The intensity driver: one byte (kind and observation test, as fuzz/intensities_fuzz.cpp
# picks them) before the first 16 KB of each intensity file of the fixtures.
def intensity_seeds(tree, out, extra):
    for path in files_under([tree] + extra, (".int",)):
        with open(path, "rb") as f:
            data = f.read(16 * 1024)
        for first in (3, 4, 16 + 3):
            put(out, "intensities", bytes([first]) + data)


def program_seeds(tree, out):
    for driver, folders in PROGRAM_CFL.items():
        for path in files_under([os.path.join(tree, f) for f in folders], (".cfl",)):
            with open(path, "rb") as f:
                data = f.read()
            if len(data) <= 64 * 1024:
                put(out, driver, data)
    # densmap: the control file, then each file of its FILE lines begun by "=== <name>".
    for path in files_under([os.path.join(tree, "programs/densmap"), os.path.join(tree, "examples/densmap")],
                            (".inp",)):
        folder = os.path.dirname(path)
        text = open(path, "rb").read()
        for line in text.decode("latin-1").splitlines():
            words = line.split()
            if len(words) >= 3 and words[0].upper() == "FILE" and words[1].upper() in ("FOU", "ATOM"):
                other = os.path.join(folder, words[2])
                if os.path.isfile(other) and os.path.getsize(other) <= 64 * 1024:
                    text += b"=== " + words[2].encode() + b"\n" + open(other, "rb").read()
        put(out, "densmap", text)
    # Fetchnum: the commands of its tests and example, one per line and joined by '&'.
    commands = []
    test = os.path.join(tree, "programs/fetchnum/tests/fetchnum_test.cpp")
    for line in open(test, encoding="latin-1"):
        for part in line.split('"')[1::2]:
            if part.startswith("-"):
                commands.append(part)
    run = os.path.join(tree, "examples/fetchnum/run.txt")
    for line in open(run, encoding="latin-1"):
        if line.startswith("args:"):
            commands.append(line[5:].strip())
    for c in commands:
        put(out, "fetchnum", c + "\n")
        words = c.split()
        half = len(words) // 2
        put(out, "fetchnum", "! instructions\n" + " ".join(words[:half]) + " &\n" + " ".join(words[half:]) + "\n")
    put(out, "fetchnum", "\n".join(commands[:8]) + "\n")
    # The molecule readers: a byte picking the reader before each molecule keyword file.
    for path in files_under([tree], (".cfl",)):
        data = open(path, "rb").read()
        if len(data) > 64 * 1024 or b"MOLE" not in data.upper():
            continue
        for reader in range(4):
            put(out, "molecules", bytes([reader]) + data)


# Zentrel's driver: one byte picking the reader (as fuzz/zentrel_fuzz.cpp does) before
# each fixture of that kind; pattern data files once with each format keyword that suits.
ZENTREL_READERS = {0: (".prf",), 1: (".pik",), 2: (".irf",), 3: (".gdf",), 6: (".w3d",)}
ZENTREL_FORMATS = {".dat": (7, 10, 11, 12), ".xy": (7,), ".xys": (15,), ".gss": (16, 17), ".gsa": (16, 17),
                   ".xrdml": (18,), ".udf": (7, 23), ".uxd": (14,), ".csv": (21,), ".jcp": (22,)}


def zentrel_seeds(tree, out, extra):
    for pick, exts in ZENTREL_READERS.items():
        for path in files_under([tree] + extra, exts):
            data = open(path, "rb").read()
            if len(data) <= 64 * 1024:
                put(out, "zentrel", bytes([pick]) + data)
    for path in files_under([tree] + extra, tuple(ZENTREL_FORMATS)):
        data = open(path, "rb").read()
        if len(data) > 32 * 1024:
            continue
        for pick in ZENTREL_FORMATS[os.path.splitext(path)[1].lower()]:
            put(out, "zentrel", bytes([pick]) + data)
    put(out, "zentrel", bytes([4]) + b"NEW_REFINEMENT seq\nNUMPAR 2\nN_PATT 1\nNPHASE 1\n"
        b"PARAMS  Scale_ph1 1.0 0.1  Cell_a 5.43 0.001\nNEW_REFINEMENT two\nNUMPAR 1\nN_PATT 1\nNPHASE 1\n")
    put(out, "zentrel", bytes([5]) + b"Zentrel preferences\n version\n Main window\n  800  600    8421504 255  T\n"
        b" Environment\n  T  F\n/opt/korvane\n")
    put(out, "zentrel", bytes([6]) + b"# w3d 1\nmtl 1 255 0 0\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 1\n"
        b"vn 0 0 1\nusemtl 1\nec 0 0 0\nf 1//1 2//2 3//3\n")


# The driver of the windowed programs' files: one byte picking the reader (as
# fuzz/windowed_fuzz.cpp does) before each fixture of that kind, and small settings files.
def windowed_seeds(tree, out, extra):
    kinds = ((0, "programs/kaleidon", (".kvs",)), (1, "programs/kaleidon", (".cfl",)),
             (2, "programs/halvorn", (".cfl",)), (3, "programs/halvorn", (".eld",)),
             (4, "programs/gdensmap", (".inp",)), (5, "programs/densmap", (".map", ".bin")))
    for pick, folder, exts in kinds:
        for path in files_under([os.path.join(tree, folder)], exts):
            data = open(path, "rb").read()
            if len(data) <= 64 * 1024:
                put(out, "windowed", bytes([pick]) + data)
    levels = "".join(f"{k % 3:5d}{1 + k % 2:5d}\n" for k in range(20))
    put(out, "windowed", bytes([6]) + ("!---- Background /Foreground ----!\n            16777215                   0\n"
        "!---- Levels ----!\n  2\n" + levels + "Browser = firefox\n").encode())
    put(out, "windowed", bytes([6]) + ("!---- Background /Foreground ----!\n 0 255\n!---- Levels ----!\n  3\n"
        + "".join(f"{65793 * k:10d}{k % 3:5d}{1:5d}\n" for k in range(20))).encode())
    put(out, "windowed", bytes([7]) + b"! korvbar settings\n r_zentrel\n r_korvcon\n Prefix = xterm -e\n"
        b" Behaviour = 1\n Editor = vi\n Browser = firefox\n LastDir = /nonexistent\n"
        b" Tools = ls -l Text= List\n Tools = pwd\n")
    put(out, "windowed", bytes([8]) + b"Editor = vi\nKorvane = korvcon\nBrowser = firefox\nLastDir = /tmp\n"
        b"Tools = ls -l  Text= List\nTools = pwd\n")


def main():
    tree, out = sys.argv[1], sys.argv[2]
    extra = sys.argv[3:]
    format_seeds(tree, out)
    number_seeds(tree, out)
    symmetry_seeds(tree, out)
    file_seeds(tree, out, extra)
    observed_seeds(tree, out, extra)
    resolution_seeds(tree, out, extra)
    intensity_seeds(tree, out, extra)
    program_seeds(tree, out)
    zentrel_seeds(tree, out, extra)
    windowed_seeds(tree, out, extra)
    for d in sorted(os.listdir(out)):
        print(f"{d}: {len(os.listdir(os.path.join(out, d)))} seeds")


if __name__ == "__main__":
    main()

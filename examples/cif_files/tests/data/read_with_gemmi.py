#!/usr/bin/python3
"""Reads CIF files with gemmi (Debian's python3-gemmi) as another program would.

usage: /usr/bin/python3 read_with_gemmi.py FILE...
Prints "gemmi <version>" and then, per file, "ok <name> <blocks>" or "error <name>: <what
gemmi says>". Ends with status 2 when gemmi is not installed.
"""
import os
import sys

try:
    import gemmi
except ImportError:
    print("gemmi missing")
    sys.exit(2)

print("gemmi", gemmi.__version__)
for path in sys.argv[1:]:
    name = os.path.basename(path)
    try:
        doc = gemmi.cif.read_file(path)
        # read_file checks the syntax; names of blocks and tags must also be unique.
        doc.check_for_duplicates()
        print("ok", name, len(doc))
    except Exception as e:  # gemmi reports syntax faults as RuntimeError
        print("error %s: %s" % (name, str(e).replace("\n", " ")))

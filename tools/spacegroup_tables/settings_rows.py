"""Reads the generated settings rows back from the C++ source, so that the
other generators and the oracle script use the very table that is committed."""
import os
import re

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SRC = os.path.join(ROOT, "library", "spacegroups", "settings_table_data.cpp")


def read_settings_rows():
    rows = []
    q = r'"((?:[^"\\]|\\.)*)"'
    pat = re.compile(r'\{(\d+), ' + q + ', ' + q + r', (\d+), (\d+), \{([-\d, ]+)\}, ' + q + r'\},')
    for line in open(SRC):
        m = pat.search(line)
        if m:
            rows.append(dict(num=int(m.group(1)), hm=m.group(2), hall=m.group(3).replace('\\"', '"'), laue=int(m.group(4)),
                             pg=int(m.group(5)), asu=tuple(int(x) for x in m.group(6).split(",")),
                             code=m.group(7)))
    assert len(rows) == 612
    return rows

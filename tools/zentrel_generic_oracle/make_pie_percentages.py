#!/usr/bin/python3
"""Percentages of the slices of the pie fixture of Zentrel's generic graphics, by numpy.

Reads programs/zentrel/generic/tests/data/pie.gdf (the second number of each data line is
the slice's value) and writes pie_percentages.txt beside it: label and percentage.
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "programs", "zentrel", "generic", "tests", "data")

labels, values, inside = [], [], False
for line in open(os.path.join(DATA, "pie.gdf")):
    words = line.split()
    if not words:
        continue
    if words[0] == "N_POINTS":
        inside = True
        continue
    if inside and len(words) >= 3:
        try:
            values.append(float(words[1]))
            labels.append(words[2])
        except ValueError:
            inside = False
v = np.array(values)
percent = 100.0 * v / v.sum()
with open(os.path.join(DATA, "pie_percentages.txt"), "w") as out:
    out.write("# label and percentage of each slice (numpy)\n")
    for label, p in zip(labels, percent):
        out.write("%s %.6f\n" % (label, p))

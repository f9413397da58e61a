#!/usr/bin/python3
"""Writes the numors of fetchnum's bundled example (examples/fetchnum/data/): four runs of
the powder instrument PWB with four detector cells (2theta 5.0 to 5.6), taken at 10, 11, 12
and 13 K, block by block as the instrument writes them (marker lines of 80 letters, count
lines 10I8, F data 5E16.8, I data 10I8).

    /usr/bin/python3 tools/fetchnum/make_example_numors.py examples/fetchnum/data
"""
import math
import os
import sys


def e16(x):
    if x == 0:
        return "%16s" % "0.00000000E+00"
    e = math.floor(math.log10(abs(x))) + 1
    m = x / 10 ** e
    if abs(round(m, 8)) >= 1.0:
        m /= 10
        e += 1
    return "%16s" % ("%.8fE%+03d" % (m, e))


def i_fields(values, width=8):
    return "".join("%*d" % (width, v) for v in values)


class Numor:
    def __init__(self):
        self.lines = []

    def marker(self, kind):
        self.lines.append(kind * 80)

    def count_line(self, fields):
        self.lines.append(i_fields((fields + [0] * 10)[:10]))

    def r_block(self, numor):
        self.marker("R")
        self.count_line([numor, 0, 0])

    def a_block(self, chars):
        self.marker("A")
        self.count_line([len(chars), 0])
        for i in range(0, len(chars), 80):
            self.lines.append(chars[i:i + 80])

    def s_block(self):
        self.marker("S")
        self.lines.append(i_fields([0] * 10))

    def f_block(self, values):
        self.marker("F")
        self.count_line([len(values), 0])
        for i in range(0, len(values), 5):
            self.lines.append("".join(e16(v) for v in values[i:i + 5]))

    def i_block(self, values):
        self.marker("I")
        self.count_line([len(values), 0])
        for i in range(0, len(values), 10):
            self.lines.append(i_fields(values[i:i + 10]))


def pwb_numor(numor, temperature, counts):
    w = Numor()
    w.r_block(numor)
    w.a_block("PWB     jdoe  12-Mar-19 10:11:12 ")
    w.a_block("Silicon")
    w.s_block()
    f = [0.0] * 50
    f[6] = 5.0      # first 2theta
    f[17] = 2.52    # wavelength
    f[45] = f[46] = f[47] = temperature
    w.f_block(f)
    head = [0] * 31
    head[3] = head[4] = 1
    head[8] = 3
    head[23] = 4    # detector cells
    w.i_block(head)
    w.f_block([30000.0, 5000.0, 42.0, 20500.0])  # time, monitor, counts in total, ...
    w.i_block(counts)
    return w


def main(out):
    os.makedirs(out, exist_ok=True)
    for k, numor in enumerate(range(100, 104)):
        counts = [120 + 3 * k, 480 - 5 * k, 260 + 2 * k, 90 + k]
        with open(os.path.join(out, "%06d" % numor), "w") as f:
            f.write("\n".join(pwb_numor(numor, 10.0 + k, counts).lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "examples/fetchnum/data")

#!/usr/bin/python3
"""Expected values of Zentrel's x-space conversions, from a float32 model in numpy.

Every step is rounded to float32 as the program rounds it; the sines and arc sines are
taken in double precision (Python's math, the C library) and stored as float32, and
2 pi / d, 2 pi s and s / (2 pi) are formed in double precision.

Writes programs/zentrel/tests/data/xspace_conversions.txt: one line per case,
    <operation> <value> <p1> <p2> <result>
each number the hexadecimal bit pattern of a float32 (p1, p2 are lambda or dtt1, dtt2).
Run with Debian's /usr/bin/python3 (numpy).
"""
import math
import pathlib

import numpy as np

f32 = np.float32
TWO_PI = 6.283185307179586


def sin_deg(a):
    return f32(math.sin(float(a) * (math.pi / 180.0)))


def asin_deg(x):
    if abs(x) > f32(1.0):
        return f32(90.0) if x > f32(0.0) else f32(-90.0)
    return f32(math.asin(float(x)) * (180.0 / math.pi))


def two_theta_to_d(v, lam):
    half = f32(v) / f32(2.0)
    return f32(lam) / (sin_deg(half) * f32(2.0))


def d_to_two_theta(d, lam):
    return f32(2.0) * asin_deg(f32(lam) / (f32(d) * f32(2.0)))


def tof_to_d(t, dtt1, dtt2):
    t, dtt1, dtt2 = f32(t), f32(dtt1), f32(dtt2)
    if abs(dtt2) <= f32(1.0e-6):
        return t / dtt1
    s = dtt2 / dtt1 / dtt1
    if abs(s) <= f32(1.0e-6):
        return t / dtt1
    disc = f32(1.0) + f32(4.0) * s * t
    if not disc >= f32(0.0):
        return t / dtt1
    z = np.sqrt(disc)
    r1 = (z - f32(1.0)) / (f32(2.0) * s)
    r2 = (f32(-1.0) - z) / (f32(2.0) * s)
    if abs(r1) > abs(r2):
        r2 = -t / s / r1
    else:
        r1 = -t / s / r2
    u = r1 if r1 > f32(0.0) else r2
    return u / dtt1


def d_to_tof(d, dtt1, dtt2):
    d, dtt1, dtt2 = f32(d), f32(dtt1), f32(dtt2)
    return d * (dtt2 * d + dtt1)


def d_to_q(d):
    return f32(TWO_PI / float(f32(d)))


def d_to_s(d):
    return f32(1.0) / f32(d)


def s_to_q(s):
    return f32(TWO_PI * float(f32(s)))


def q_to_s(q):
    return f32(float(f32(q)) / TWO_PI)


def hexf(x):
    return format(int(np.array(f32(x), dtype=np.float32).view(np.uint32)), "08x")


def main():
    rng = np.random.default_rng(20261228)
    rows = []

    def add(op, v, p1, p2, r):
        rows.append(f"{op} {hexf(v)} {hexf(p1)} {hexf(p2)} {hexf(r)}")

    two_thetas = list(np.arange(0.5, 180.0, 0.75, dtype=np.float64)) + list(rng.uniform(0.01, 179.99, 300))
    for lam in (1.5406, 0.70932, 2.4):
        for v in two_thetas:
            add("2theta_d", f32(v), f32(lam), f32(0), two_theta_to_d(f32(v), f32(lam)))
    # d below lambda/2 gives 180 degrees.
    ds = list(rng.uniform(0.3, 20.0, 400)) + [0.5, 0.7703, 0.77, 1.089369, 100.0]
    for lam in (1.5406, 0.70932):
        for d in ds:
            add("d_2theta", f32(d), f32(lam), f32(0), d_to_two_theta(f32(d), f32(lam)))
    # Linear (small dtt2 or S), quadratic with both signs of dtt2, negative times.
    constants = [(100.0, 1.0), (5000.0, 10.0), (5000.0, 1.0e-7), (6000.0, 3.0), (1000.0, 0.5),
                 (10000.0, -2.0), (2500.0, -0.8), (22585.0, -1.33), (300.0, 2.0)]
    times = list(rng.uniform(500.0, 120000.0, 150)) + [10000.0, 10040.0, -500.0, -2000.0, 0.0]
    for dtt1, dtt2 in constants:
        for t in times:
            add("tof_d", f32(t), f32(dtt1), f32(dtt2), tof_to_d(f32(t), f32(dtt1), f32(dtt2)))
        for d in rng.uniform(0.2, 10.0, 60):
            add("d_tof", f32(d), f32(dtt1), f32(dtt2), d_to_tof(f32(d), f32(dtt1), f32(dtt2)))
    for d in list(rng.uniform(0.1, 50.0, 300)) + [2.0, 4.0]:
        add("d_q", f32(d), f32(0), f32(0), d_to_q(f32(d)))
        add("d_s", f32(d), f32(0), f32(0), d_to_s(f32(d)))
    for s in rng.uniform(0.01, 5.0, 300):
        add("s_q", f32(s), f32(0), f32(0), s_to_q(f32(s)))
        add("q_s", f32(s * 6.0), f32(0), f32(0), q_to_s(f32(s * 6.0)))

    root = pathlib.Path(__file__).resolve().parents[2]
    out = root / "programs" / "zentrel" / "tests" / "data" / "xspace_conversions.txt"
    out.write_text("\n".join(rows) + "\n")
    print(f"{len(rows)} cases written to {out}")


if __name__ == "__main__":
    main()

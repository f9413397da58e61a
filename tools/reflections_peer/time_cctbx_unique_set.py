#!/usr/bin/python3
# Times cctbx's unique set with multiplicities (miller.build_set and
# multiplicities) for the cases of bench/reflections_bench.cpp: Fm-3m and P-1,
# a = 20 A cubic metric, sin(theta)/lambda <= 1 (d >= 0.5 A), Friedel's law.
# Run with Debian's interpreter: /usr/bin/python3 tools/reflections_peer/time_cctbx_unique_set.py
import time

from cctbx import crystal, miller


def best_of(f, repeats):
    best = None
    for _ in range(repeats):
        t0 = time.perf_counter()
        r = f()
        dt = time.perf_counter() - t0
        best = dt if best is None else min(best, dt)
    return best, r


def main():
    for symbol, repeats in (("F m -3 m", 20), ("P -1", 5)):
        cs = crystal.symmetry(unit_cell=(20, 20, 20, 90, 90, 90), space_group_symbol=symbol)

        def build():
            ms = miller.build_set(crystal_symmetry=cs, anomalous_flag=False, d_min=0.5)
            return ms, ms.multiplicities()

        t, (ms, mult) = best_of(build, repeats)
        tb, _ = best_of(lambda: miller.build_set(crystal_symmetry=cs, anomalous_flag=False, d_min=0.5), repeats)
        print("%-9s reflections %7d  sum of multiplicities %8d  build_set+multiplicities %8.2f ms  build_set %8.2f ms"
              % (symbol, ms.size(), sum(mult.data()), 1e3 * t, 1e3 * tb))


if __name__ == "__main__":
    main()

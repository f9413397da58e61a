#!/usr/bin/python3
"""Least-squares planes through fractional positions (scitbx least_squares_plane), for
the PLANE keyword: writes programs/tavrex/tests/data/oracle/planes.txt.

Each row: the positions (x y z; x y z; ...) | A B C D of A x + B y + C z + D = 0 with
(A, B, C) a unit vector, the sign chosen so that C >= 0.
Run with Debian's interpreter from the repository root.
"""
from scitbx.array_family import flex
from scitbx.math import least_squares_plane

SETS = [
    [(0.5, 0.2, 0.3), (1.0, 0.25, 0.35), (1.2, 0.5, 0.4), (0.8, 0.6, 0.3)],
    [(0.1, 0.1, 0.1), (0.4, 0.1, 0.12), (0.4, 0.4, 0.09), (0.1, 0.4, 0.11), (0.25, 0.25, 0.1)],
    [(0.0, 0.0, 0.0), (0.5, 0.0, 0.5), (0.0, 0.5, 0.5), (0.5, 0.5, 1.02), (0.25, 0.3, 0.52), (0.7, 0.1, 0.81)],
]


def main():
    rows = ["# positions | A B C D (scitbx least_squares_plane, fractional coordinates as they are)"]
    for s in SETS:
        p = least_squares_plane(flex.vec3_double(s))
        n = list(p.normal)
        d = -p.distance_to_origin
        if n[2] < 0:
            n = [-v for v in n]
            d = -d
        rows.append("; ".join(" ".join(f"{v:.4f}" for v in x) for x in s) + "|" +
                    " ".join(f"{v:.5f}" for v in n + [d]))
    with open("programs/tavrex/tests/data/oracle/planes.txt", "w") as f:
        f.write("\n".join(rows) + "\n")
    print("\n".join(rows))


if __name__ == "__main__":
    main()

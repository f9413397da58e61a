#!/usr/bin/python3
"""Expected values of the Fourier transforms, spherical harmonics and
spherical Bessel functions, from numpy and scipy.

Input data come from a small linear congruential generator that the tests
reproduce: state = (state * 1103515245 + 12345) mod 2^31, value =
state / 2^31 - 0.5, the real part of a complex value drawn before its
imaginary part. Arrays are listed first index fastest.
Run with Debian's interpreter: /usr/bin/python3 gen_transform_tables.py
"""
import math
import os

import numpy as np
from scipy import special, integrate

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "library", "reflections", "tests", "data")


class Lcg:
    def __init__(self, seed):
        self.s = seed

    def real(self):
        self.s = (self.s * 1103515245 + 12345) % (1 << 31)
        return self.s / float(1 << 31) - 0.5

    def cplx(self, n):
        out = np.empty(n, dtype=complex)
        for i in range(n):
            re = self.real()
            out[i] = complex(re, self.real())
        return out


def write_block(f, name, values):
    f.write("%s %d\n" % (name, len(values)))
    for v in values:
        f.write("%.9e %.9e\n" % (v.real, v.imag))


def fft_tables():
    with open(os.path.join(OUT, "fft_1d.txt"), "w") as f:
        f.write("# split-radix 1-D: forward = numpy.fft.fft, inverse = numpy.fft.ifft; seed = n\n")
        for k in range(1, 11):
            n = 1 << k
            x = Lcg(n).cplx(n)
            write_block(f, "forward", np.fft.fft(x))
            write_block(f, "inverse", np.fft.ifft(x))
    with open(os.path.join(OUT, "fft_3d.txt"), "w") as f:
        f.write("# 3-D: direction +1 = N ifftn, direction -1 = fftn / N; seed = na*nb*nc\n")
        for dims in ((8, 8, 8), (16, 8, 32)):
            n = dims[0] * dims[1] * dims[2]
            g = Lcg(n).cplx(n).reshape(dims, order="F")
            f.write("dims %d %d %d\n" % dims)
            write_block(f, "plus", (np.fft.ifftn(g) * n).flatten(order="F"))
            write_block(f, "minus", (np.fft.fftn(g) / n).flatten(order="F"))
    with open(os.path.join(OUT, "fft_mixed_radix.txt"), "w") as f:
        f.write("# mixed radix, unitary: forward = fftn(norm=ortho), inverse = ifftn(norm=ortho); seed = 7 + total\n")
        cases = [((2,), None), ((3,), None), ((4,), None), ((5,), None), ((7,), None), ((12,), None),
                 ((30,), None), ((720,), None), ((97,), None), ((6, 10), (2,)), ((4, 6, 5), None),
                 ((3, 1, 4, 2), (1, 3, 4)), ((2, 3, 2, 1, 2, 3, 2), None)]
        for shape, dims in cases:
            total = int(np.prod(shape))
            a = Lcg(7 + total).cplx(total).reshape(shape, order="F")
            axes = tuple(range(len(shape))) if dims is None else tuple(d - 1 for d in dims)
            f.write("shape %s | dims %s\n" % (" ".join(map(str, shape)), " ".join(str(d + 1) for d in axes)))
            write_block(f, "forward", np.fft.fftn(a, axes=axes, norm="ortho").flatten(order="F"))
            write_block(f, "inverse", np.fft.ifftn(a, axes=axes, norm="ortho").flatten(order="F"))


def harmonics_table():
    dirs = [(0.3, 0.4, 0.866), (-0.5, 0.2, -0.3), (0.1, -0.9, 0.05), (1.0, 1.0, 1.0), (0.0, 2.0, -1.0),
            (-0.7, -0.7, 0.1)]
    with open(os.path.join(OUT, "real_harmonics.txt"), "w") as f:
        f.write("# l m parity x y z value: y(l,m,+) = sqrt2 Re Y_l^m, y(l,m,-) = sqrt2 Im Y_l^m (m >= 1),"
                " y(l,0) = Y_l^0; scipy.special.sph_harm with the Condon-Shortley phase\n")
        for (x, y, z) in dirs:
            r = math.sqrt(x * x + y * y + z * z)
            theta = math.acos(z / r)
            phi = math.atan2(y, x)
            for l in range(0, 21):
                for m in range(0, l + 1):
                    ylm = special.sph_harm(m, l, phi, theta)
                    if m == 0:
                        f.write("%d %d 1 %g %g %g %.9e\n" % (l, m, x, y, z, ylm.real))
                    else:
                        f.write("%d %d 1 %g %g %g %.9e\n" % (l, m, x, y, z, math.sqrt(2) * ylm.real))
                        f.write("%d %d -1 %g %g %g %.9e\n" % (l, m, x, y, z, math.sqrt(2) * ylm.imag))


def bessel_table():
    with open(os.path.join(OUT, "spherical_bessel.txt"), "w") as f:
        f.write("# n x then j_k(x) and j_k'(x) for k = 0..n (scipy.special.spherical_jn)\n")
        for n, x in ((5, 1.0), (10, 0.3), (20, 7.5), (30, 25.0), (8, 100.0), (40, 3.0)):
            f.write("%d %.17g\n" % (n, x))
            for k in range(n + 1):
                f.write("%d %.17e %.17e\n" % (k, special.spherical_jn(k, x), special.spherical_jn(k, x, True)))
    with open(os.path.join(OUT, "slater_integrals.txt"), "w") as f:
        f.write("# n l zeta s integral_0^inf r^(n+2) exp(-zeta r) j_l(s r) dr (numerical quadrature)\n")
        for n, l, zeta, s in ((0, 0, 1.5, 0.7), (1, 0, 2.0, 1.3), (2, 2, 3.1, 0.4), (3, 1, 1.2, 2.0),
                              (4, 2, 4.0, 3.0), (5, 4, 2.5, 1.1), (2, 3, 1.7, 0.9), (6, 0, 3.3, 5.0)):
            val, err = integrate.quad(lambda r: r ** (n + 2) * math.exp(-zeta * r) * special.spherical_jn(l, s * r),
                                      0, np.inf, limit=400, epsabs=1e-13, epsrel=1e-11)
            f.write("%d %d %g %g %.12e\n" % (n, l, zeta, s, val))


if __name__ == "__main__":
    fft_tables()
    harmonics_table()
    bessel_table()

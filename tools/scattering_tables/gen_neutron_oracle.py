"""Expected bound coherent neutron scattering lengths for the cross-check of the
element table: every element for which gemmi's copy of the 1992 Neutron News
compilation (Sears, Neutron News 3, 26 (1992)) gives a length, in 10^-12 cm
(gemmi gives fm). Writes tests/data/neutron_lengths_expected.txt.

    /usr/bin/python3 gen_neutron_oracle.py      # python3-gemmi
"""
import os
import gemmi
from common import write, TEST_DATA


def main():
    out = ["# symbol Z b (10^-12 cm)   (bound coherent scattering lengths, Sears 1992, from gemmi)"]
    for z in range(1, 119):
        el = gemmi.Element(z)
        b = el.neutron92.get_coefs()[0]
        if b == 0.0:
            continue
        out.append(f"{el.name} {z} {b / 10.0:.6g}")
    write(os.path.join(TEST_DATA, "neutron_lengths_expected.txt"), "\n".join(out) + "\n")


if __name__ == "__main__":
    main()

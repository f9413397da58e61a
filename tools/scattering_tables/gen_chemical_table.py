"""Element table: 108 rows of symbol, name, Z, atomic weight, covalent and van der
Waals radii, atomic volume, oxidation states with ionic radii, and neutron data.

Sources of the rows not fixed below (TELLING and the per-column rules of OVERRIDES):
- atomic weight, covalent radius, atomic volume, oxidation states and ionic radii:
  the element data of gperiodic (the classic periodic-chart values); weights cut to
  seven significant figures, ionic radii converted from pm;
- van der Waals radius: Alvarez (2013), as carried by ase.data.vdw_alvarez (Po, At,
  Rn, Fr, Ra from Mantina et al. (2009) in ase.data.vdw; Pm between Nd and Sm);
- coherent scattering length (10^-12 cm, four decimals) and absorption
  cross-section: the 1992 Neutron News compilation as carried by
  cctbx.eltbx.neutron (Ra, Pa, Np, Pu, Am, Cm, missing there, from periodictable);
- incoherent cross-section: periodictable.nsf.
gperiodic is a GUI program; its per-element text is read by running it under
xvfb-run (set GPERIODIC to the binary when it is not on PATH).
"""
import os
import re
import shutil
import subprocess
import numpy as np
import periodictable as pt
from ase.data import vdw_alvarez, vdw_radii
from cctbx.eltbx import neutron
from common import f32, cstr, write, HEADER, SCATTERING

SYMBOLS = """H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN GA
GE AS SE BR KR RB SR Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE PR ND PM SM
EU GD TB DY HO ER TM YB LU HF TA W RE OS IR PT AU HG TL PB BI PO AT RN FR RA AC TH PA U NP PU
AM CM BK CF ES FM MD NO LR KU HA BS ZE D""".split()
NAMES = """Hydrogen Helium Lithium Beryllium Boron Carbon Nitrogen Oxygen Fluorine Neon Sodium
Magnesium Aluminum Silicon Phosphorus Sulfur Chlorine Argon Potassium Calcium Scandium Titanium
Vanadium Chromium Manganese Iron Cobalt Nickel Copper Zinc Gallium Germanium Arsenic Selenium
Bromine Krypton Rubidium Strontium Yttrium Zirconium Niobium Molybdenum Technetium Ruthenium
Rhodium Palladium Silver Cadmium Indium Tin Antimony Tellurium Iodine Xenon Cesium Barium
Lanthanum Cerium Praseodymium Neodymium Promethium Samarium Europium Gadolinium Terbium
Dysprosium Holmium Erbium Thulium Ytterbium Lutetium Hafnium Tantalum Tungsten Rhenium Osmium
Iridium Platinum Gold Mercury Thallium Lead Bismuth Polonium Astatine Radon Francium Radium
Actinium Thorium Protactinium Uranium Neptunium Plutonium Americium Curium Berkelium
Californium Einsteinium Fermium Mendelevium Nobelium Lawrencium - - Boron-11 Zero-scatter
Deuterium""".split()
NAMES = ["" if n == "-" else n for n in NAMES]
assert len(SYMBOLS) == 108 and len(NAMES) == 108

# row: symbol name Z weight cov vdw vol | 5 states | 5 radii | fermi incoh abs
TELLING_TEXT = """
1 H Hydrogen 1 1.00797 0.32 1.33 14.1 | -1 1 0 0 0 | 2.08 0 0 0 0 | -0.3739 80.26 0.3326
2 HE Helium 2 4.0026 0.93 1.5 31.8 | 0 0 0 0 0 | 0 0 0 0 0 | 0.326 0 0.00747
3 LI Lithium 3 6.941 1.23 1.78 13.1 | 1 0 0 0 0 | 0.6 0 0 0 0 | -0.19 0.92 70.5
6 C Carbon 6 12.011 0.77 1.7 5.3 | 2 -4 4 0 0 | 2.6 0.15 0 0 0 | 0.6646 0.001 0.0035
7 N Nitrogen 7 14.0067 0.75 1.7 17.3 | 2 -3 3 4 5 | 0 1.71 0 0 0.11 | 0.936 0.5 1.9
8 O Oxygen 8 15.9994 0.73 1.5 14 | -2 6 0 0 0 | 1.4 0.09 0 0 0 | 0.5803 0 0.00019
25 MN Manganese 25 54.938 1.17 2.45 7.4 | 2 3 4 6 7 | 0.8 0.72 0.53 0.46 0.46 | -0.373 0.4 13.3
26 FE Iron 26 55.847 1.17 2.44 7.1 | 2 3 0 0 0 | 0.76 0.64 0 0 0 | 0.945 0.4 2.56
64 GD Gadolinium 64 157.25 1.61 2.89 19.9 | 3 0 0 0 0 | 1.02 0 0 0 0 | 0.65 0 49700
70 YB Ytterbium 70 173.04 0 3.04 24.8 | 2 3 0 0 0 | 1.13 0.94 0 0 0 | 1.243 4 34.8
92 U Uranium 92 238.029 1.42 2.68 12.5 | 3 4 5 6 0 | 1.11 0.97 0 0 0 | 0.8417 0.005 7.57
103 LR Lawrencium 103 260 0 0 0 | 0 0 0 0 0 | 0 0 0 0 0 | 0 0 0
104 KU - 104 261 0 0 0 | 4 0 0 0 0 | 0 0 0 0 0 | 0 0 0
105 HA - 105 262 0 0 0 | 0 0 0 0 0 | 0 0 0 0 0 | 0 0 0
106 BS Boron-11 5 10.81 0.82 1.93 4.6 | 3 0 0 0 0 | 0.2 0 0 0 0 | 0.665 1.7 767
107 ZE Zero-scatter 1 0 0.82 1.93 4.6 | 0 0 0 0 0 | 0 0 0 0 0 | 0 0 0
108 D Deuterium 1 2.00797 0.32 1.33 14.1 | -1 1 0 0 0 | 2.08 0 0 0 0 | 0.6671 0 0
"""

WEIGHTS = {  # weights fixed beside the telling rows
    "NA": "22.98977", "CU": "63.546", "AG": "107.868", "PB": "207.2",
    "TC": "97", "PM": "145", "PO": "209", "AT": "210", "RN": "222", "FR": "223", "AC": "227",
    "PU": "244", "AM": "243", "CM": "247", "BK": "247", "CF": "251", "ES": "254", "FM": "257",
    "MD": "258", "NO": "255", "RA": "226.0254", "TH": "232.0381", "PA": "231.03596",
    "NP": "237.0482",
}
NEUTRON = {  # (b in 10^-12 cm, incoherent, absorption) fixed beside the telling rows
    "V": ("-0.0382", "5.08", "5.08"), "NI": ("1.03", "5.2", "4.49"),
    "CD": ("0.487", "3.46", "2520"), "SM": ("0.08", "39", "5922"),
}  # samarium: 0.80 fm in the compilation, 0.080 in these units
NOBLE = {"HE", "NE", "AR", "KR", "XE", "RN"}


def parse_telling():
    rows = {}
    for line in TELLING_TEXT.strip().splitlines():
        head, st, rad, neu = [p.split() for p in line.split("|")]
        r = int(head[0])
        rows[r] = dict(symbol=head[1], name="" if head[2] == "-" else head[2], z=int(head[3]),
                       weight=head[4], cov=head[5], vdw=head[6], vol=head[7],
                       states=[int(x) for x in st], radii=rad, fermi=neu[0], inc=neu[1], abs=neu[2])
    return rows


def gperiodic_data():
    exe = os.environ.get("GPERIODIC") or shutil.which("gperiodic")
    if not exe:
        raise SystemExit("gperiodic not found: install it or set GPERIODIC")
    data = {}
    for z in range(1, 104):
        out = subprocess.run(["xvfb-run", "-a", exe, str(z)], capture_output=True, text=True).stdout
        fields = {}
        for line in out.splitlines():
            if ":" in line:
                k, v = line.split(":", 1)
                fields[k.strip()] = v.strip()
        data[z] = fields
    return data


def first_number(text):
    m = re.search(r"\d+(?:\.\d+)?", text or "")
    return float(m.group(0)) if m else 0.0


def sig7(text):
    """Atomic weight cut to seven significant figures."""
    v = float(text)
    return float(f"{v:.7g}")


# Ionic-radius texts of gperiodic that do not follow its usual "(+ne) r" form.
IONIC_FIXES = {
    3: "(+1e) 68", 23: "(+5e) 59 (+3e) 74", 52: "(+6e) 56 (-2e) 211", 57: "(+3e) 101.6",
    58: "(+4e) 92 (+3e) 103.4", 59: "(+4e) 90 (+3e) 101.3", 60: "(+3e) 99.5",
    61: "(+3e) 97.9", 79: "(+3e) 85 (+1e) 137", 94: "(+4e) 93 (+3e) 108",
    6: "(+4e) 16 (-4e) 260", 7: "(+5e) 13 (-3e) 171", 8: "(-2e) 132", 14: "(+4e) 42 (-4e) 271",
    15: "(+5e) 35 (-3e) 212", 16: "(+6e) 30 (-2e) 184", 1: "(-1e) 154", 4: "(+2e) 35",
    5: "(+3e) 23", 11: "(+1e) 97", 12: "(+2e) 66", 13: "(+3e) 51",
}


def ionic_pairs(z, text):
    text = IONIC_FIXES.get(z, text or "").replace("\u2212", "-")
    pairs = re.findall(r"\(([+-]\d+)e?\)\s*(\d+(?:\.\d+)?)", text)
    return {int(q): float(r) / 100.0 for q, r in pairs}


def states_and_radii(z, sym, fields):
    if sym in NOBLE or z >= 99:
        return [0] * 5, [0.0] * 5
    radii = ionic_pairs(z, fields.get("Ionic Radius (pm)"))
    listed = []
    for t in (fields.get("Oxidation states") or "").split(","):
        t = t.strip()
        if re.fullmatch(r"-?\d+", t) and int(t) != 0 and int(t) not in listed:
            listed.append(int(t))
    if len(listed) > 5:   # keep the states with a radius, then the highest ones
        keep = [s for s in listed if s in radii]
        for s in sorted(listed, key=lambda s: (-abs(s), -s)):
            if len(keep) < 5 and s not in keep:
                keep.append(s)
        listed = keep
    listed.sort(key=lambda s: (abs(s), s))
    st = listed + [0] * (5 - len(listed))
    rd = [radii.get(s, 0.0) if s else 0.0 for s in st]
    return st, rd


def van_der_waals(z):
    """Alvarez (2013); where it has no value, Mantina et al. (2009) as in ase.data.vdw,
    and for Pm, in neither, the mean of its neighbours Nd and Sm."""
    v = float(vdw_alvarez.vdw_radii[z])
    if not np.isfinite(v):
        v = float(vdw_radii[z])
    if not np.isfinite(v) and z == 61:
        v = round((van_der_waals(60) + van_der_waals(62)) / 2.0, 3)
    return v if np.isfinite(v) else 0.0


def neutron_values(z, sym):
    if sym in NEUTRON:
        return [float(x) for x in NEUTRON[sym]]
    el = pt.elements[z]
    labs = {e.label(): e for e in neutron.neutron_news_1992_table_iterator()}
    e = labs.get(el.symbol)
    if e is not None:
        b = round(float(np.float32(e.bound_coh_scatt_length().real)) / 10.0, 4)
        a = float(np.float32(e.abs_cross_sect()))
    elif el.neutron.b_c is not None:
        b = round(el.neutron.b_c / 10.0, 4)
        a = el.neutron.absorption or 0.0
    else:
        b = a = 0.0
    inc = el.neutron.incoherent or 0.0
    return [b + 0.0, float(inc), float(a)]


def main():
    telling = parse_telling()
    gp = gperiodic_data()
    rows = []
    for r, sym in enumerate(SYMBOLS, start=1):
        if r in telling:
            t = telling[r]
            assert t["symbol"] == sym and t["name"] == NAMES[r - 1]
            row = [sym, t["name"], t["z"], float(t["weight"]), float(t["cov"]), float(t["vdw"]),
                   float(t["vol"]), t["states"], [float(x) for x in t["radii"]],
                   float(t["fermi"]), float(t["inc"]), float(t["abs"])]
            rows.append(row)
            continue
        z = r
        f = gp[z]
        weight = float(WEIGHTS[sym]) if sym in WEIGHTS else sig7(f["Atomic Weight (u.m)"])
        cov = first_number(f.get("Covalent Radius (pm)")) / 100.0
        if z >= 85 and sym not in ("TH", "U"):
            cov = 0.0
        vdw = van_der_waals(z)
        if z >= 99:
            vdw = 0.0
        vol = first_number(f.get("Atomic Volume (cm\u00b3/mol)"))
        if sym in ("TC", "PM", "AT", "RN", "FR", "AC", "PU", "CM") or z >= 97:
            vol = 0.0
        st, rd = states_and_radii(z, sym, f)
        fermi, inc, ab = neutron_values(z, sym)
        if sym in ("PO", "AT", "RN", "FR", "AC", "BK") or z >= 98:
            fermi = inc = ab = 0.0
        rows.append([sym, NAMES[r - 1], z, weight, cov, vdw, vol, st, rd, fermi, inc, ab])

    lines = [HEADER.format(script="gen_chemical_table.py"),
             "// Elements 1-105 in order of Z, then boron-11, a null scatterer and deuterium.",
             "// Fields: symbol, name, Z, atomic weight, covalent radius, van der Waals radius,",
             "// atomic volume (cm3/mol), oxidation states, ionic radii, Fermi length (1e-12 cm),",
             "// incoherent and absorption cross-sections (barn).",
             '#include "scattering/table_rows.h"', "", "namespace odx::scattering_rows {", "",
             "const Chemical_Row chemical_rows[108] = {"]
    for sym, name, z, w, cov, vdw, vol, st, rd, fe, inc, ab in rows:
        lines.append(
            f"    {{{cstr(sym.ljust(2))}, {cstr(name)}, {z}, {f32(w)}, {f32(cov)}, {f32(vdw)}, {f32(vol)},\n"
            f"     {{{', '.join(str(s) for s in st)}}}, {{{', '.join(f32(x) for x in rd)}}},"
            f" {f32(fe)}, {f32(inc)}, {f32(ab)}}},")
    lines += ["};", "", "}  // namespace odx::scattering_rows", ""]
    write(os.path.join(SCATTERING, "chemical_table_data.cpp"), "\n".join(lines))


if __name__ == "__main__":
    main()

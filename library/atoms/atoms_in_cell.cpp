#include "atoms/atoms_in_cell.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "atoms/site_images.h"
#include "math/vector_utilities.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

int operator_count(const Space_Group_Type& spg, bool conventional) {
    int n = conventional ? spg.Multip : (spg.Centred == 2 ? 2 * spg.NumOps : spg.NumOps);
    // A group record holding fewer operators than its counts says is not read past its end.
    return std::min<int>(n, static_cast<int>(spg.SymOp.size()));
}

Vec3 reduce(const Vec3& x) { return {Reduce_To_Cell(x[0]), Reduce_To_Cell(x[1]), Reduce_To_Cell(x[2])}; }

std::string image_label(const std::string& label, int k) {
    return ftext::fit(std::string(ftext::trim_right(label)) + "_" + std::to_string(k), 20);
}

std::string padded(const std::string& s, std::size_t n) {
    std::string t = s.substr(0, std::min(n, s.size()));
    t.resize(n, ' ');
    return t;
}

Vec3 times(const Mat3& m, const Vec3& v) {
    Vec3 r{};
    for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

}  // namespace

namespace {

void atoms_in_cell(const Space_Group_Type& spg, const Cell_Type& cell, const Atom_List_Type& a, Atom_List_Type& b,
                   bool conventional) {
    const int nops = operator_count(spg, conventional);
    std::vector<Atom_Type> out;
    const int n = std::min<int>(a.N_Atoms, static_cast<int>(a.Atoms.size()));
    for (int i = 0; i < n; ++i) {
        const Atom_Type& atom = a.Atoms[static_cast<std::size_t>(i)];
        if (!atom.Active) continue;
        const std::size_t first = out.size();
        Atom_Type r = atom;
        r.Coords = reduce(atom.Coords);
        out.push_back(r);
        int count = 1;
        for (int k = 2; k <= nops; ++k) {
            const Vec3 x = reduce(Apply_Symmetry_Operator(spg.SymOp[static_cast<std::size_t>(k - 1)], r.Coords));
            bool found = false;
            // Images within the site merge distance, compared modulo 1, are one position,
            // not images equal within Math_Epsilon inside the cell. Exact equality gives a
            // wrong count on rounded files: C at 0.3333, 0.6667, 0.25 in P 63/m m c (2 sites)
            // gives 6 records, three within 1e-4 of each site. Each record carries the
            // atom's whole site occupation, so the bond-valence map sums that site three
            // times. Without the wrap-around an atom refined a hair off the centre at the
            // origin (z -0.0003 in P -1, images 0.006 A apart) is counted twice, the same
            // atom at z 0.4997 once.
            for (std::size_t j = first; j < out.size(); ++j)
                if (Same_Site(x, out[j].Coords, {}, cell)) {
                    out[j].Occ += atom.Occ;
                    found = true;
                    break;
                }
            if (found) continue;
            Atom_Type img = atom;
            img.Coords = x;
            img.Label = image_label(atom.Label, ++count);
            img.Active = true;
            img.Mult = 1;
            out.push_back(img);
        }
    }
    Allocate_Atom_List(static_cast<int>(out.size()), b);
    for (std::size_t k = 0; k < out.size(); ++k) b.Atoms[k] = out[k];
}

}  // namespace

void Atoms_In_Unit_Cell(const Space_Group_Type& spg, const Cell_Type& cell, const Atom_List_Type& a,
                        Atom_List_Type& b, bool conventional) {
    atoms_in_cell(spg, cell, a, b, conventional);
}

void Fill_Cell_Atom_Table(int unit, bool list, bool conventional, const Space_Group_Type& spg, Atom_List_Type& a,
                          Cell_Atom_Table& table) {
    const int nops = operator_count(spg, conventional);
    if (list) {
        rt::write_record(unit, "");
        if (conventional) {
            rt::write_record(unit, "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
            rt::write_record(unit, "     =============================================== ");
        } else {
            rt::write_record(unit, "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
            rt::write_record(unit, "     =========================================== ");
        }
        rt::write_record(unit, "");
    }
    // The conventional set repeats a position by integer translations only, the
    // primitive set by the group's centring translations too. Images within the site
    // tolerance of a lattice vector repeat, not exact lattice vectors within Math_Epsilon:
    // with the exact test C at 0.3333, 0.6667, 0.25 in P 63/m m c (a rounded file) enters
    // the table 6 times on its 2 sites and gets the wrong Mult 6 instead of 2; every user
    // of the table sees three atoms where there is one.
    const std::span<const Vec3> lattice =
        conventional ? std::span<const Vec3>() : std::span<const Vec3>(spg.Latt_trans);
    int entry = 0;
    const int capacity = static_cast<int>(table.Labels.size());
    auto add = [&](const std::string& label, const Vec3& x, const Atom_Type& atom) {
        if (entry >= capacity) return;  // a table smaller than asked for is not written past its end
        const std::size_t e = static_cast<std::size_t>(entry++);
        table.Labels[e] = label;
        table.Coords[e] = x;
        table.Charges[e] = atom.Charge;
        table.Moments[e] = atom.Moment;
        if (list)
            rt::write(unit, "(7x,a5,2x,3f10.5,a,f6.3,a,f6.3)", padded(label, 5), x, "   M = ", atom.Moment, " Q = ",
                      atom.Charge);
    };
    const int n = std::min<int>(a.N_Atoms, static_cast<int>(a.Atoms.size()));
    for (int i = 0; i < n; ++i) {
        Atom_Type& atom = a.Atoms[static_cast<std::size_t>(i)];
        if (list) {
            rt::write_record(unit, "");
            rt::write_record(unit, " => Equivalent positions of atom: " + padded(atom.Label, 5));
        }
        const int start = entry;
        add(image_label(atom.Label, 1), atom.Coords, atom);
        int count = 1;
        for (int k = 2; k <= nops; ++k) {
            const Vec3 x = reduce(Apply_Symmetry_Operator(spg.SymOp[static_cast<std::size_t>(k - 1)], atom.Coords));
            bool repeat = false;
            for (int j = start; j < entry && !repeat; ++j) {
                const Vec3& p = table.Coords[static_cast<std::size_t>(j)];
                repeat = Same_Site(x, p, lattice);
            }
            if (repeat) continue;
            add(image_label(atom.Label, ++count), x, atom);
        }
        atom.Mult = entry - start;
    }
    table.N_Atoms = entry;
    if (list) rt::write_record(unit, "");
}

void Write_Atoms_In_Cell(const Space_Group_Type& spg, const Cell_Type& cell, const Atom_List_Type& a,
                         Atom_Orbit_List& orbits, std::optional<int> unit) {
    // an N_Atoms above the records held would read past a.Atoms
    const int n = std::max(0, std::min<int>(a.N_Atoms, static_cast<int>(a.Atoms.size())));
    orbits = Atom_Orbit_List{};
    orbits.N_Atoms = n;
    orbits.Orbits.assign(static_cast<std::size_t>(n), Atom_Orbit{});
    if (unit) {
        rt::write_record(*unit, "");
        rt::write_record(*unit, "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
        rt::write_record(*unit, "     =============================================== ");
        rt::write_record(*unit, "");
    }
    const int nops = std::min<int>(spg.Multip, static_cast<int>(spg.SymOp.size()));
    for (int i = 0; i < n; ++i) {
        const Atom_Type& atom = a.Atoms[static_cast<std::size_t>(i)];
        Atom_Orbit& orb = orbits.Orbits[static_cast<std::size_t>(i)];
        orb.Chem_Symbol = atom.Chem_Symbol;
        const Vec3 x0 = reduce(atom.Coords);
        orb.Positions.push_back(x0);
        orb.Labels.push_back(image_label(atom.Label, 1));
        for (int k = 2; k <= nops; ++k) {
            const Vec3 x = reduce(Apply_Symmetry_Operator(spg.SymOp[static_cast<std::size_t>(k - 1)], x0));
            bool repeat = false;
            for (const Vec3& p : orb.Positions)
                if (std::abs(x[0] - p[0]) + std::abs(x[1] - p[1]) + std::abs(x[2] - p[2]) < 0.002f) {
                    repeat = true;
                    break;
                }
            if (repeat) continue;
            orb.Positions.push_back(x);
            orb.Labels.push_back(image_label(atom.Label, static_cast<int>(orb.Positions.size())));
        }
        orb.Mult = static_cast<int>(orb.Positions.size());
        if (unit) {
            rt::write_record(*unit, "");
            rt::write_record(*unit, " => Equivalent positions of atom: " + padded(atom.Label, 20));
            rt::write_record(*unit, "                                    x         y         z          Xc        Yc        Zc");
            for (std::size_t k = 0; k < orb.Positions.size(); ++k)
                rt::write(*unit, "(7x,a20,2x,3f10.5,2x,3f10.5)", padded(orb.Labels[k], 20), orb.Positions[k],
                          times(cell.Cr_Orth_cel, orb.Positions[k]));
        }
    }
    if (unit) rt::write_record(*unit, "");
}

void Peaks_To_Atom_List(const Cell_Type& cell, const Atom_List_Type& a, int n,
                        const std::vector<std::array<float, 4>>& peaks, const Space_Group_Type& spg,
                        Atom_List_Type& b) {
    b = Atom_List_Type{};
    // A peak count above the peaks given is not read past their end.
    n = std::max(0, std::min<int>(n, static_cast<int>(peaks.size())));
    // an N_Atoms above the records held would read past a.Atoms
    const int na = std::max(0, std::min<int>(a.N_Atoms, static_cast<int>(a.Atoms.size())));
    // a Multip above the operators held would read past SymOp
    const int nops = std::min<int>(spg.Multip, static_cast<int>(spg.SymOp.size()));
    std::vector<int> peak_of(static_cast<std::size_t>(na), 0);
    std::vector<bool> matched(static_cast<std::size_t>(n), false);
    for (int k = 0; k < na; ++k) {
        const Vec3 x0 = reduce(a.Atoms[static_cast<std::size_t>(k)].Coords);
        for (int l = 0; l < n; ++l) {
            const Vec3 p{peaks[static_cast<std::size_t>(l)][0], peaks[static_cast<std::size_t>(l)][1],
                         peaks[static_cast<std::size_t>(l)][2]};
            for (int j = 1; j <= nops; ++j) {
                const Vec3 y = reduce(Apply_Symmetry_Operator(spg.SymOp[static_cast<std::size_t>(j - 1)], p));
                const Vec3 d = times(cell.Cr_Orth_cel, {y[0] - x0[0], y[1] - x0[1], y[2] - x0[2]});
                if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= 0.25f) {
                    peak_of[static_cast<std::size_t>(k)] = l + 1;
                    break;
                }
            }
        }
        if (peak_of[static_cast<std::size_t>(k)] > 0) matched[static_cast<std::size_t>(peak_of[static_cast<std::size_t>(k)] - 1)] = true;
    }
    const int unmatched = static_cast<int>(std::count(matched.begin(), matched.end(), false));
    Allocate_Atom_List(na + unmatched, b);
    std::size_t pos = 0;
    for (int k = 0; k < na; ++k) {
        const int p = peak_of[static_cast<std::size_t>(k)];
        if (p == 0) continue;
        Atom_Type c = a.Atoms[static_cast<std::size_t>(k)];
        c.Chem_Symbol = p > 99 ? "**" : rt::format("(i2)", p);
        b.Atoms[pos++] = c;
    }
    for (int k = 0; k < na; ++k)
        if (peak_of[static_cast<std::size_t>(k)] == 0) b.Atoms[pos++] = a.Atoms[static_cast<std::size_t>(k)];
    for (int l = 0; l < n; ++l) {
        if (matched[static_cast<std::size_t>(l)]) continue;
        Atom_Type c;
        c.Label = "Pk_" + std::to_string(pos + 1);
        c.Chem_Symbol = "**";
        c.Coords = {peaks[static_cast<std::size_t>(l)][0], peaks[static_cast<std::size_t>(l)][1],
                    peaks[static_cast<std::size_t>(l)][2]};
        c.Occ = peaks[static_cast<std::size_t>(l)][3];
        c.Active = true;
        // The merged multiplicity, not Site_Multiplicity's exact one: a peak position is
        // found, not exact, and the exact count gives a peak on the 3-fold axis of
        // P 63/m m c found at 0.3333, 0.6667, 0.25 the wrong Mult 6 where the site has 2.
        c.Mult = Merged_Site_Multiplicity(c.Coords, spg);
        b.Atoms[pos++] = c;
    }
}

}  // namespace odx

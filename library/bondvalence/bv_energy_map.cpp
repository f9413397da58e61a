/*
 * Maps the energy of a test ion over a grid of points in the unit cell. At each point it sums a
 * Morse term for atoms of opposite charge sign and a screened Coulomb term for atoms of the same
 * sign, over the periodic images within a cutoff. The species, radii and BVEL parameter matrices
 * must be set beforehand. The finished grid can give the lowest energy and the accessible volume,
 * then goes to an optional text map and to a binary grid file.
 */
#include "bondvalence/bv_energy_map.h"
#include "bondvalence/bv_support.h"

#include <cmath>
#include <vector>

#include "atoms/atoms_in_cell.h"
#include "bondvalence/bv_energy_table.h"
#include "bondvalence/bv_tables.h"
#include "geometry/distances_angles.h"
#include "geometry/grid_files.h"
#include "math/degree_trigonometry.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

using bv_detail::pad;
using bv_detail::set_error;
using bv_detail::translation_range;

// Turns charge squared over distance into energy: two unit charges 1 angstrom apart give 14.4 eV
// before screening.
constexpr double coulomb_constant = 14.399645;  // eV x angstrom

// What the map file lists of the model: the species, the atoms and their images.
struct Map_Model {
    // The members are references to the caller's objects, so a Map_Model must not outlive the call
    // it is built for.
    const Bond_Valence_Atom_List_Type& list;
    const Space_Group_Type& spg;
    const Cell_Type& cell;
    const Atom_List_Type& l1;  // the asymmetric unit without the point atom
    const Atom_List_Type& l2;  // the atoms of the unit cell
    int t = 0;                 // species of the point atom
    int ns = 0;
    float nt = 0.0f;
    const std::vector<float>& nq;
    float dmax = 0.0f;
    const std::string& test_species;
};

// The map file's head: cell, group, cutoff, the energy parameters of each pair of species,
// principal quantum numbers and the atoms.
void write_map_model(int u, const Map_Model& m) {
    // Expects an open unit, and t must be a valid 1-based species number because it is used as an
    // index here.
    rt::write(u, "(A)", "BVEL Map Calculations using Valsum Program");
    rt::write(u, "(A)", "BVEL Map for species " + ftext::trimmed(m.list.Species[m.t - 1]));
    rt::write(u, "(A,3F12.4,3X,3F8.3)", "CELL ", m.cell.lengths, m.cell.angles);
    rt::write(u, "(A)", "SPGR  " + ftext::trimmed(m.spg.SPG_Symb));
    rt::write(u, "(A,F10.4,A)", " => Global distance cutoff:", m.dmax, " angstroms");
    rt::write(u, "(A,/,A,/)",
              " Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  D0*[{exp(alpha(dmin-d))-1}^2-1]",
              "   (data read from internal table or provided by the user)");
    for (int i = 0; i < m.list.N_Cations; ++i)
        for (int a = m.list.N_Cations; a < m.list.N_Cations + m.list.N_Anions; ++a) {
            // The matrices are indexed from 0, while the type numbers printed for the same pair
            // start at 1.
            const int ref = Pair_Reference_Table(i, a);
            const std::string text(BV_Reference_Text(ref));
            rt::write(u, "(2(A,I3,A,A4),/,3(A,F9.5),/,3(A,F9.5),A)", "   Type", i + 1, ": ",
                      pad(m.list.Species[i], 4), " with type", a + 1, ": ", pad(m.list.Species[a], 4),
                      "    D0  =", BVEL_D0_Table(i, a), "       Rmin =", BVEL_Rmin_Table(i, a),
                      "  Alpha =", BVEL_Alpha_Table(i, a), "  Av. Coord.=", BVEL_Nc_Table(i, a),
                      "    R0  =", BVEL_R0_Table(i, a), "   R-cutoff =", BVEL_R_Cutoff_Table(i, a),
                      "   => Reference: " + ftext::trimmed(text));
            rt::write(u, "(2(A,A,A,F6.3,A),/)", "   Cation (Eff. radius): ", pad(m.list.Species[i], 4), "(",
                      m.list.Radius[i], ")   ", "   Anion  (Eff. radius): ", pad(m.list.Species[a], 4), "(",
                      m.list.Radius[a], ")");
        }
    rt::write(u, "(A,I3,A)", "   Principal Quantum Number (test ion): ", static_cast<int>(std::lround(m.nt)),
              " for species: " + ftext::trimmed(m.test_species));
    for (int s = 0; s < m.ns; ++s)
        rt::write(u, "(A,I3,A)", "   Principal Quantum Number: ", static_cast<int>(std::lround(m.nq[s])),
                  " for species: " + pad(m.list.Species[s], 4));
    rt::write(u, "(A)", " List of atoms  ");
    rt::write(u, "(A)",
              "      Label  Species       X           Y           Z         Biso     OccFactor    Occupancy ");
    for (const Atom_Type& at : m.l1.Atoms) {
        // Atoms of the test species were made inactive before the cell was expanded, so they are
        // left out of this listing.
        if (!at.Active) continue;
        rt::write(u, "(A5,2A6,T20,6F12.5)", "Atom ", ftext::trimmed(at.Label), " " + pad(at.Scatt_Symbol, 4),
                  at.Coords, at.Biso, at.Occ, BV_Occupation(at));
    }
    rt::write(u, "(/,A)", " Expanded List of atoms  ");
    rt::write(u, "(A)",
              "    #      Label  Species     X           Y           Z         Biso     OccFactor    Occupancy ");
    for (int q = 0; q < m.l2.N_Atoms; ++q) {
        const Atom_Type& at = m.l2.Atoms[q];
        rt::write(u, "(I5,3A6,T23,6F12.5)", q + 1, " Atom ", ftext::trimmed(at.Label),
                  " " + pad(at.Scatt_Symbol, 4), at.Coords, at.Biso, at.Occ, BV_Occupation(at));
    }
}

}  // namespace

// The energy grid is computed in full before any file is opened, so the error returns write no
// output. The statistics need delta, volume, emin and npix together; if one is missing, volume and
// emin stay untouched, while a given npix is set to 0.
void Bond_Valence_Energy_Map(const Bond_Valence_Atom_List_Type& list, const Space_Group_Type& spg,
                             const Cell_Type& cell, const std::string& file_code, int na, int nb, int nc,
                             const std::string& test_species, float dmax, std::optional<float> delta, float* volume,
                             float* emin, int* npix, std::optional<bool> map_switch) {
    // a Num_Atoms above the records held would read past list.Atoms
    const int natoms = std::min<int>(list.Num_Atoms, static_cast<int>(list.Atoms.size()));
    // Returns without an error message or file when there are no atoms or a grid dimension is not
    // positive.
    if (natoms <= 0 || na <= 0 || nb <= 0 || nc <= 0) return;

    // Works on a copy, because the atoms of the test species are switched off below and the
    // caller's list must stay as it is.
    Atom_List_Type l1;
    l1.N_Atoms = natoms;
    l1.Atoms.assign(list.Atoms.begin(), list.Atoms.begin() + natoms);
    // Brought to the form of the species codes, upper case and at most four characters, so li+1
    // finds LI+1.
    const std::string test_code = ftext::trimmed(pad(Upper_Case(test_species), 4).substr(0, 4));

    if (!Ion_Property_Table_Allocated()) Fill_Ion_Property_Table();
    const int ns = list.Num_Species;
    // A species without a row in the ion table keeps 0, which later switches off its Coulomb term.
    std::vector<float> nq(static_cast<std::size_t>(ns), 0.0f);
    float nt = 0.0f;
    for (int s = 0; s < ns; ++s) {
        const std::string code = Upper_Case(list.Species[s]);
        for (const Ion_Property_Type& r : Ion_Property_Table)
            if (r.Species_Code == code) {
                nq[s] = static_cast<float>(r.Principal_Quantum_Number);
                break;
            }
        if (ftext::trimmed(code) == test_code) nt = nq[s];
    }

    // Stays 0 until an atom of the test species is found. Species numbers start at 1, so 0 can
    // serve as "not found".
    int t = 0;
    float qt = 0.0f, sigt = 1.0f, rt_radius = 0.0f;
    for (int i = 0; i < natoms; ++i) {
        const int n = BV_Species_Number(l1.Atoms[i]);
        if (n < 1 || n > ns) continue;
        if (ftext::trimmed(Upper_Case(list.Species[n - 1])) == test_code) {
            // Switched off so that the mobile ion's own sites do not act on the test ion. Every
            // atom of the species is marked, not just the first.
            l1.Atoms[i].Active = false;
            qt = l1.Atoms[i].Charge;
            sigt = qt < 0.0f ? -1.0f : 1.0f;
            t = n;
            rt_radius = list.Radius[n - 1];
        }
    }
    if (t == 0) {
        set_error("The point atom " + test_species + " is not in the Species Table");
        return;
    }

    Atom_List_Type l2;
    Atoms_In_Unit_Cell(spg, cell, l1, l2, true);
    // The grid loop uses these numbers as indices into the radii, quantum numbers and energy
    // matrices without testing them again, so one bad number ends the work here.
    for (int m = 0; m < l2.N_Atoms; ++m) {
        const int n = BV_Species_Number(l2.Atoms[m]);
        if (n < 1 || n > ns) {
            set_error("The atom " + ftext::trimmed(l2.Atoms[m].Label) + " is not in the Species Table");
            return;
        }
    }

    // The energy tables hold the pairs of the structure's cations and anions only: a point
    // ion or species outside them would read past the tables.
    for (const Matrix<float>* tab : {&BVEL_D0_Table, &BVEL_Rmin_Table, &BVEL_Alpha_Table})
        if (tab->rows() < t || tab->cols() < ns) {
            set_error("No bond-valence energy parameters for the pairs of species of the map (cations and anions are needed)");
            return;
        }

    // The cast comes first, so the product is formed in size_t and a fine grid does not overflow
    // int.
    const std::size_t npts = static_cast<std::size_t>(na) * nb * nc;
    std::vector<float> e(npts, 0.0f);
    std::vector<int> c(npts, 0);
    if (npix) *npix = 0;

    // The cutoff as a fraction of each cell edge: dmax 8 on an edge of 10 gives 0.8. From these
    // the range of cell translations is found for each point, and the distance test inside the
    // loops makes the final choice.
    const float ea = dmax / cell.lengths[0], eb = dmax / cell.lengths[1], ec = dmax / cell.lengths[2];
    for (int k = 0; k < nc; ++k)
        for (int j = 0; j < nb; ++j)
            for (int i = 0; i < na; ++i) {
                const Vec3 p{static_cast<float>(i) / static_cast<float>(na), static_cast<float>(j) / static_cast<float>(nb),
                             static_cast<float>(k) / static_cast<float>(nc)};
                int l1x, u1x, l2y, u2y, l3z, u3z;
                translation_range(p[0], ea, l1x, u1x);
                translation_range(p[1], eb, l2y, u2y);
                translation_range(p[2], ec, l3z, u3z);
                // The x index runs fastest. On a grid with na = nb = 10, the point i = 1, j = 2, k
                // = 3 is 1 + 10*(2 + 30) = 321. The printing loop uses the same formula, so both
                // must change together.
                const std::size_t idx = static_cast<std::size_t>(i) + static_cast<std::size_t>(na) * (j + static_cast<std::size_t>(nb) * k);
                float ebv = 0.0f, ecoul = 0.0f;
                for (int m = 0; m < l2.N_Atoms; ++m) {
                    const Atom_Type& at = l2.Atoms[m];
                    const int sm = BV_Species_Number(at);
                    const float sig = at.Charge < 0.0f ? -1.0f : 1.0f;
                    // Screening length of the Coulomb term, growing with the ion sizes: two radii
                    // of 1.0 give 1.48.
                    const float rho = 0.74f * (rt_radius + list.Radius[sm - 1]);
                    const float d0 = BVEL_D0_Table(t - 1, sm - 1);
                    const float rmin = BVEL_Rmin_Table(t - 1, sm - 1);
                    const float alpha = BVEL_Alpha_Table(t - 1, sm - 1);
                    const float w = BV_Occupation(at);
                    // A species without a principal quantum number has no screened Coulomb term.
                    const float nn = std::sqrt(nt * nq[sm - 1]);
                    const float f = nn > 0.0f ? qt * at.Charge * w / nn : 0.0f;
                    // Value of the screened term at the cutoff. Subtracting it brings the term to
                    // zero at d = dmax, so the Coulomb energy does not jump as an image crosses
                    // the limit. This needs dmax above zero.
                    const float shift = std::erfc(dmax / rho) / dmax;
                    for (int tz = l3z; tz <= u3z; ++tz)
                        for (int ty = l2y; ty <= u2y; ++ty)
                            for (int tx = l1x; tx <= u1x; ++tx) {
                                const Vec3 image{at.Coords[0] + static_cast<float>(tx),
                                                 at.Coords[1] + static_cast<float>(ty),
                                                 at.Coords[2] + static_cast<float>(tz)};
                                float d = Distance_Fractional(p, image, cell);
                                // A grid point can fall exactly on an atom; the lower bound keeps
                                // the division by d finite.
                                d = std::max(d, 0.0001f);
                                if (d > dmax) continue;
                                // Counts contributing images of either sign; the text map prints
                                // this number beside the energy.
                                ++c[idx];
                                if (sig == sigt) {
                                    ecoul += (std::erfc(d / rho) / d - shift) * f;
                                } else {
                                    // At d = rmin x is 0 and the pair gives its lowest value,
                                    // minus d0 times the occupation. Far away x tends to -1 and
                                    // the term to 0; well inside rmin it turns positive.
                                    const float x = std::exp(alpha * (rmin - d)) - 1.0f;
                                    ebv += (x * x - 1.0f) * d0 * w;
                                }
                            }
                }
                // The Coulomb sum is still in charge squared per angstrom and is scaled once here,
                // in double, before being added to the Morse energy, which is already in eV.
                e[idx] = static_cast<float>(static_cast<double>(ebv) + coulomb_constant * static_cast<double>(ecoul));
            }

    const bool stats = delta && volume && emin && npix;
    if (stats) {
        // The grid has at least one point, as the dimensions were checked at the start, so e[0]
        // exists.
        float lowest = e[0];
        for (float v : e) lowest = std::min(lowest, v);
        *emin = lowest;
        // Counts the points no more than delta above the minimum. The minimum itself qualifies, so
        // with a delta of zero or more the count is at least 1.
        int count = 0;
        for (float v : e)
            if (v <= lowest + *delta) ++count;
        *npix = count;
        const float ca = Cos_Deg_sp(cell.angles[0]), cb = Cos_Deg_sp(cell.angles[1]), cg = Cos_Deg_sp(cell.angles[2]);
        // Cell volume from edges and angles; with three right angles the root is 1 and the product
        // of the edges remains. The accessible volume is the counted share of it: 500 of 10000
        // points in a cell of 400 give 20 cubic angstroms.
        const float vc = cell.lengths[0] * cell.lengths[1] * cell.lengths[2] *
                         std::sqrt(std::fabs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
        *volume = static_cast<float>(count) * vc / static_cast<float>(npts);
    }

    const std::string fcode = ftext::trimmed(file_code);
    // The switch has three states: absent writes no text map, false writes one line per point with
    // coordinates, and true writes a compact block of energies. The test here is for presence, and
    // the value is read further down.
    if (map_switch) {
        const int u = Find_Free_Unit();
        rt::open_write(u, fcode + ".map", rt::Replace::at_close);
        write_map_model(u, Map_Model{list, spg, cell, l1, l2, t, ns, nt, nq, dmax, test_species});
        if (stats) {
            rt::write(u, "(/,A,F10.4,A)", "Value of delta for volumen calculation:", *delta, " eV");
            rt::write(u, "(A,F10.4,A)", "Available volume for ion mobility in the unit cell:", *volume, " angstroms^3");
            rt::write(u, "(A,F10.4,A)", "Volume  fraction for ion mobility in the unit cell:",
                      *volume / cell.volume * 100.0f, "%");
            rt::write(u, "(A,F10.4,A,I8)", "Minum Energy (in eV):", *emin,
                      "  Number of pixels with Emin < Energy < Emin+Delta: ", *npix);
        }
        rt::write(u, "(A)", "! Grid values: ndimx,ndimy,ndimz [0,ndimx-1] [0,ndimy-1] [0,ndimz-1]  ");
        // Each index range ends at n - 1, because point n would repeat point 0 of the next cell.
        rt::write(u, "(A,9I6)", "GRID ", na, nb, nc, 0, na - 1, 0, nb - 1, 0, nc - 1);
        if (!*map_switch) {
            rt::write(u, "(A)", "    X         Y         Z        Energy(eV)   #Contr.Terms");
            for (int k = 0; k < nc; ++k)
                for (int j = 0; j < nb; ++j)
                    for (int i = 0; i < na; ++i) {
                        const std::size_t idx = static_cast<std::size_t>(i) + static_cast<std::size_t>(na) * (j + static_cast<std::size_t>(nb) * k);
                        rt::write(u, "(3F10.5,F14.6,I12)", static_cast<float>(i) / static_cast<float>(na),
                                  static_cast<float>(j) / static_cast<float>(nb),
                                  static_cast<float>(k) / static_cast<float>(nc), e[idx], c[idx]);
                    }
        } else {
            rt::write(u, "(A)", "DENSITY_MAP");
            // Energies alone, ten to a line in storage order, so a reader needs the GRID line to
            // recover the positions.
            rt::write(u, "(10G14.5)", e);
        }
        rt::close(u);
    }

    // Written whether or not a text map was asked for. It carries the energies but not the
    // contribution counts.
    Write_Binary_Grid(Grid3_View<float>{std::span<const float>(e), na, nb, nc}, cell, "Bond Valence Energy Landscape",
                      fcode + "_bvel", "P");
}

}  // namespace odx

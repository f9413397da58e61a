/*
 * Moves a test ion over a grid in the unit cell and sums, at each point, the valence it would
 * receive from framework atoms of opposite sign within dmax. The atoms of the test species are
 * first taken out and the rest expanded by symmetry to the whole cell. Without delta each sum is
 * kept and the best insertion points are collected; with delta a point must also be free of
 * repulsion from ions of its own sign, and the points kept measure a volume. The pair tables must
 * have been filled beforehand for the same species order. Both output files are written after the
 * scan, so a run stopped by an error writes neither.
 */
#include "bondvalence/bv_sum_map.h"
#include "bondvalence/bv_support.h"

#include <cmath>
#include <vector>

#include "atoms/atoms_in_cell.h"
#include "bondvalence/bv_tables.h"
#include "geometry/distances_angles.h"
#include "geometry/grid_files.h"
#include "math/degree_trigonometry.h"
#include "math/index_sort.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

using bv_detail::pad;
using bv_detail::set_error;
using bv_detail::translation_range;

constexpr int map_unit = 63;
// Shrinks the sum of two radii slightly before it is compared with a distance in the repulsion
// term.
constexpr float radius_factor = 0.99f;
constexpr float minimum_distance = 0.0001f;

}  // namespace

void Bond_Valence_Sum_Map(const Bond_Valence_Atom_List_Type& a, const Space_Group_Type& spg, const Cell_Type& cell,
                          const std::string& file_code, int na, int nb, int nc, const std::string& species_name,
                          float dmax, std::optional<float> delta, float* volume) {
    // a Num_Atoms above the records held would read past a.Atoms
    const int natoms = std::min<int>(a.Num_Atoms, static_cast<int>(a.Atoms.size()));
    // An empty list or a grid without points ends the call quietly: no error is set, no file is
    // written and volume keeps its old value.
    if (natoms <= 0 || na < 1 || nb < 1 || nc < 1) return;

    // A copy is used because atoms are switched off below, while the caller's list is const and is
    // printed in full later.
    Atom_List_Type work;
    work.N_Atoms = natoms;
    work.Atoms.assign(a.Atoms.begin(), a.Atoms.begin() + natoms);

    // Test species: every atom of it leaves the framework.
    const std::string name = ftext::trimmed(pad(Upper_Case(species_name), 4).substr(0, 4));
    int ns = 0;
    float st = 1.0f, rt_radius = 0.0f;
    std::string code;
    for (int i = 0; i < natoms; ++i) {
        const int n = BV_Species_Number(a.Atoms[i]);
        if (n < 1 || n > a.Num_Species || n > static_cast<int>(a.Species.size())) continue;
        if (ftext::trimmed(Upper_Case(a.Species[n - 1])) == name) {
            work.Atoms[i].Active = false;
            ns = n;
            // The sign decides later which atoms attract and which repel; a charge of zero counts
            // as positive, here and for the framework atoms.
            st = a.Atoms[i].Charge >= 0.0f ? 1.0f : -1.0f;
            rt_radius = a.Radius[n - 1];
            code = a.Species[n - 1];
        }
    }
    if (ns == 0) {
        set_error("The point atom " + species_name + " is not in the Species Table");
        return;
    }

    Atom_List_Type frame;
    Atoms_In_Unit_Cell(spg, cell, work, frame, true);
    // Checked once before the scan, since the grid loop uses n - 1 as an index into the radii and
    // the pair tables without testing it again.
    for (int i = 0; i < frame.N_Atoms; ++i) {
        const int n = BV_Species_Number(frame.Atoms[i]);
        if (n < 1 || n > a.Num_Species) {
            set_error("The atom " + ftext::trimmed(frame.Atoms[i].Label) + " is not in the Species Table");
            return;
        }
    }

    // The pair table is filled for the species of cation-anion pairs only: a structure
    // without them has none.
    if (Pair_D0_Table.rows() < a.Num_Species || Pair_D0_Table.cols() < a.Num_Species ||
        Pair_B0_Table.rows() < a.Num_Species || Pair_B0_Table.cols() < a.Num_Species) {
        set_error("No bond-valence parameters for the pairs of species of the map (cations and anions are needed)");
        return;
    }

    // The cast comes first so that the whole product is formed in size_t: 2000 points along each
    // axis give 8e9, beyond a 32-bit int.
    const std::size_t npts = static_cast<std::size_t>(na) * nb * nc;
    // Zero is also the final value of a point that the delta test rejects.
    std::vector<float> map(npts, 0.0f);
    std::vector<Vec3> pos;
    std::vector<float> pos_sum, pos_dev;

    // Valence of the test ion: the number after the first "+", else after the first "-".
    float q = 0.0f;
    {
        // The sign itself is dropped: LI+1 gives 1 and O-2 gives 2, a magnitude to set against the
        // sum. A code without a sign leaves q at 0.
        std::size_t p = code.find('+');
        if (p == std::string::npos) p = code.find('-');
        if (p != std::string::npos) rt::read_list_from(code.substr(p + 1), q);
    }

    // The cutoff as a fraction of each axis, which bounds the cell translations to try: dmax 6 on
    // an axis of 10 gives 0.6.
    const float ea = dmax / cell.lengths[0], eb = dmax / cell.lengths[1], ec = dmax / cell.lengths[2];
    long long count = 0;
    for (int k = 0; k < nc; ++k)
        for (int j = 0; j < nb; ++j)
            for (int i = 0; i < na; ++i) {
                // Points lie at i/na, so coordinate 1 is left out; it would repeat the point at 0.
                const Vec3 p{static_cast<float>(i) / static_cast<float>(na), static_cast<float>(j) / static_cast<float>(nb),
                             static_cast<float>(k) / static_cast<float>(nc)};
                int l1, u1, l2, u2, l3, u3;
                translation_range(p[0], ea, l1, u1);
                translation_range(p[1], eb, l2, u2);
                translation_range(p[2], ec, l3, u3);
                float sum = 0.0f, rep = 0.0f;
                for (int m = 0; m < frame.N_Atoms; ++m) {
                    const Atom_Type& at = frame.Atoms[m];
                    const float s = at.Charge >= 0.0f ? 1.0f : -1.0f;
                    const int n = BV_Species_Number(at);
                    const float rr = radius_factor * (rt_radius + a.Radius[n - 1]);
                    // Read for each atom but used only when the signs differ. The species numbers
                    // are 1-based, the table positions 0-based.
                    const float d0 = Pair_D0_Table(ns - 1, n - 1);
                    const float b0 = Pair_B0_Table(ns - 1, n - 1);
                    for (int t3 = l3; t3 <= u3; ++t3)
                        for (int t2 = l2; t2 <= u2; ++t2)
                            for (int t1 = l1; t1 <= u1; ++t1) {
                                const Vec3 image{at.Coords[0] + static_cast<float>(t1),
                                                 at.Coords[1] + static_cast<float>(t2),
                                                 at.Coords[2] + static_cast<float>(t3)};
                                float d = Distance_Fractional(p, image, cell);
                                // A grid point can fall on an atom, and a distance of zero would
                                // divide by zero below. The repulsion may still overflow to
                                // infinity, which then fails the test against Repulsion_Limit as
                                // it should.
                                if (d < minimum_distance) d = minimum_distance;
                                if (d > dmax) continue;
                                // Equal signs add repulsion, which falls off steeply: a single
                                // atom at 1.3 times rr adds 1.3^-18 = 0.009, just under
                                // Repulsion_Limit, while at rr it adds 1. Opposite signs add
                                // valence: an atom at d = d0 adds its occupation, and one b0
                                // further out adds 0.37 of it.
                                if (s == st)
                                    rep += std::pow(rr / d, 18.0f);
                                else
                                    sum += BV_Occupation(at) * std::exp((d0 - d) / b0);
                            }
                }
                const float dev = std::fabs(sum - q);
                // The first axis runs fastest. With na 10 and nb 20, the point i 3, j 2, k 1 has
                // index 3 + 10 * (2 + 20 * 1) = 223.
                const std::size_t idx = static_cast<std::size_t>(i) + static_cast<std::size_t>(na) * (j + static_cast<std::size_t>(nb) * k);
                if (!delta) {
                    // The list holds at most na positions. Once it is full this block is skipped,
                    // so existing positions are no longer improved either.
                    if (dev < Favourable_Position_Tolerance && static_cast<int>(pos.size()) < na) {
                        int near = -1;
                        for (std::size_t r = 0; r < pos.size(); ++r)
                            if (Distance_Fractional(pos[r], p, cell) < Position_Merge_Distance) {
                                near = static_cast<int>(r);
                                break;
                            }
                        if (near < 0) {
                            pos.push_back(p);
                            pos_sum.push_back(sum);
                            pos_dev.push_back(dev);
                        } else if (std::fabs(q - pos_sum[near]) > dev) {
                            // Points close together stand for one site, and the one nearer to the
                            // valence wins: for q 1, a sum of 0.96 replaces 0.90. The site moves
                            // with it, so later points are measured from the new place.
                            pos[near] = p;
                            pos_sum[near] = sum;
                            pos_dev[near] = dev;
                        }
                    }
                    map[idx] = sum;
                } else if (dev <= *delta && rep <= Repulsion_Limit) {
                    map[idx] = sum;
                    ++count;
                }
            }

    // The position arrays stay in scan order; the listing reads them through this index, sorted on
    // the deviation.
    std::vector<int> order(pos.size(), 0);
    if (!delta && !pos.empty()) SORT_Real(pos_dev, static_cast<int>(pos.size()), order);
    if (delta && volume) {
        // Cell volume from lengths and angles; with three right angles the root is 1. The share of
        // points kept scales it, so 250 of 1000 points in a cell of 200 give 50.
        const float ca = Cos_Deg_sp(cell.angles[0]), cb = Cos_Deg_sp(cell.angles[1]), cg = Cos_Deg_sp(cell.angles[2]);
        const float v = cell.lengths[0] * cell.lengths[1] * cell.lengths[2] *
                        std::sqrt(std::fabs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
        *volume = static_cast<float>(count) * v / static_cast<float>(npts);
    }

    // Text map file.
    const std::string fcode = ftext::trimmed(file_code);
    rt::open_write(map_unit, fcode + ".map", rt::Replace::at_close);
    rt::write(map_unit, "(A)", "BVS Map Calculations using Valsum Program");
    rt::write(map_unit, "(A)", "BVS Map for species " + ftext::trimmed(code));
    rt::write(map_unit, "(A,3F12.4,3X,3F8.3)", "CELL ", cell.lengths, cell.angles);
    rt::write(map_unit, "(A)", "SPGR  " + ftext::trimmed(spg.SPG_Symb));
    rt::write(map_unit, "(A,F10.4,A)", " => Global distance cutoff:", dmax, " angstroms");
    rt::write(map_unit, "(A)", "");
    rt::write(map_unit, "(A)", " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
    rt::write(map_unit, "(A)", "   (data read from internal table or provided by the user)");
    rt::write(map_unit, "(A)", "");
    for (int i = 0; i < a.N_Cations; ++i)
        for (int jj = 0; jj < a.N_Anions; ++jj) {
            // Anions come after the cations: with three cations the first anion has position 3 and
            // is printed as type 4.
            const int kk = a.N_Cations + jj;
            const int ref = Pair_Reference_Table(i, kk);
            const std::string text(BV_Reference_Text(ref));
            rt::write(map_unit, "(2(A,I3,A,A4),2(A,F6.3),A)", "   Type", i + 1, ": ", pad(a.Species[i], 4),
                      " with type", kk + 1, ": ", pad(a.Species[kk], 4), " d0=", Pair_D0_Table(i, kk),
                      "    B0=", Pair_B0_Table(i, kk), "   => Reference: " + ftext::trimmed(text));
            rt::write(map_unit, "(2(A,A,A,F6.3,A),/)", "   Cation (Eff. radius): ", pad(a.Species[i], 4), "(",
                      a.Radius[i], ")   ", "   Anion  (Eff. radius): ", pad(a.Species[kk], 4), "(", a.Radius[kk], ")");
        }
    rt::write(map_unit, "(A)", "! List ot atoms  ");
    // Lists the atoms as given, including those of the test species that were left out of the
    // sums.
    for (int i = 0; i < natoms; ++i) {
        const Atom_Type& at = a.Atoms[i];
        rt::write(map_unit, "(A,T20,5F12.5)", "Atom " + ftext::trimmed(at.Label) + "  " + pad(at.Scatt_Symbol, 4),
                  at.Coords, at.Biso, at.Occ);
    }
    if (!delta) {
        rt::write(map_unit, "(A)", "! List ot favourable positions for inserting the species " + ftext::trimmed(code));
        for (std::size_t m = 0; m < pos.size(); ++m) {
            const int r = order[m];
            rt::write(map_unit, "(A,I4,A,3F10.5,A,F8.3)", "#", static_cast<int>(m) + 1, "  Position: (", pos[r],
                      ")  Valence: ", pos_sum[r]);
        }
    } else if (volume) {
        rt::write(map_unit, "(A)", "");
        rt::write(map_unit, "(A,F10.4,A)", "Value of delta for volumen calculation:", *delta, " valence units");
        rt::write(map_unit, "(A,F10.4,A)", "Available volume for ion mobility in the unit cell:", *volume,
                  " angstroms^3");
        // The percentage divides by cell.volume, whereas the volume above was derived from lengths
        // and angles, so the two must describe the same cell.
        rt::write(map_unit, "(A,F10.4,A)", "Volume  fraction for ion mobility in the unit cell:",
                  100.0f * *volume / cell.volume, "%");
    }
    rt::write(map_unit, "(A)", "! Grid values: ndimx,ndimy,ndimz [0,ndimx-1] [0,ndimy-1] [0,ndimz-1]  ");
    // The ranges end at na - 1, nb - 1 and nc - 1 because the repeated far faces are not stored.
    rt::write(map_unit, "(A,9I6)", "GRID ", na, nb, nc, 0, na - 1, 0, nb - 1, 0, nc - 1);
    rt::write(map_unit, "(A)", "DENSITY_MAP");
    rt::write(map_unit, "(10G14.5)", map);
    rt::close(map_unit);

    // The view refers to map without owning it and relies on the same index order, first axis
    // fastest, as the text block above.
    Write_Binary_Grid(Grid3_View<float>{std::span<const float>(map), na, nb, nc}, cell, "Bond Valence Map",
                      fcode + "_bvs", "P");
}

}  // namespace odx

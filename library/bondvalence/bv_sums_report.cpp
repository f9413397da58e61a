// Bond-valence sums, polyhedral distortions and global instability indices.
#include <cmath>

#include "bondvalence/bond_valence.h"
#include "bondvalence/bv_support.h"
#include "bondvalence/bv_tables.h"
#include "geometry/geometry_state.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

using bv_detail::pad;

// Index 0 reads "Unknown", and an index outside the citation texts gives an empty string, so the
// report line simply ends after "Reference: ".
std::string reference_text(int index) { return ftext::trimmed(std::string(BV_Reference_Text(index))); }

// Atom-level standard deviations are shown as int(x + 0.5).
int round_up_half(float x) { return static_cast<int>(x + 0.5f); }

const char* const dashes = "    -------------------------------------------------------------------";

}  // namespace

// Each atom is taken in turn as the centre: its neighbours of opposite charge within the radius
// limit are read from Coordination_Table, their valences occ*exp((d0-d)/B0) are summed, and the
// sum is compared with the size of the atom's charge. The species numbers and the coordination
// table must already describe this list. The long report needs a unit from the caller, while the
// summary file is attempted on every call.
void Calc_BVS(const Bond_Valence_Atom_List_Type& list, std::optional<int> report_unit,
              const std::vector<std::string>* lines, std::optional<std::string> file_code) {
    Reset_Bond_Valence_Error();
    // Tolerance is a percentage: 20 gives t = 0.2 and a limit of 1.2 times the radius sum. A value
    // of 0.1 percent or less, negative ones included, falls back to 0.2.
    float t = list.Tolerance * 0.01f;
    if (t <= 0.001f) t = 0.2f;
    const float limit = 1.0f + t;
    const bool rep = report_unit.has_value();
    const int lun = rep ? *report_unit : 0;

    if (rep) {
        rt::write(lun, "(/,A)", "  ------------------------------------------------");
        rt::write(lun, "(A)", "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}");
        rt::write(lun, "(A,/)", "  ------------------------------------------------");
        rt::write(lun, "(A,/,A,/)",
                  " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}",
                  lines ? "   (read from external conditions)" : "   (data read from internal table)");
    }
    // This runs before the table sizes are read, so that the check and the listing below see the
    // pair tables as this call leaves them.
    if (lines) Set_Bond_Valence_Table_User(list, static_cast<int>(lines->size()), *lines);

    const int ns = list.Num_Species;
    // Both pair tables are indexed by species up to ns. When the d0 table is smaller, the flag
    // turns off the listing and all bonds, so each atom then ends as non-coordinated.
    const bool have_tables = Pair_D0_Table.rows() >= ns && Pair_D0_Table.cols() >= ns && ns > 0;
    if (rep && have_tables) {
        // Species are ordered cations first, then anions. With 2 cations and 1 anion, i runs over
        // 0 and 1 and n is 2, printed as types 1, 2 and 3.
        for (int i = 0; i < list.N_Cations; ++i)
            for (int n = list.N_Cations; n < list.N_Cations + list.N_Anions; ++n) {
                rt::write(lun, "(2(A,I3,A,A4),2(A,F6.3),A)", "   Type", i + 1, ": ", pad(list.Species[i], 4),
                          " with type", n + 1, ": ", pad(list.Species[n], 4), " d0=", Pair_D0_Table(i, n),
                          "    B0=", Pair_B0_Table(i, n),
                          "   => Reference: " + reference_text(Pair_Reference_Table(i, n)));
                rt::write(lun, "(2(A,A,A,F6.3,A),/)", "   Cation (Eff. radius): ", pad(list.Species[i], 4), "(",
                          list.Radius[i], ")   ", "   Anion  (Eff. radius): ", pad(list.Species[n], 4), "(",
                          list.Radius[n], ")");
            }
    }

    // Summary file.
    std::string code = file_code ? ftext::trimmed(*file_code) : std::string();
    const std::string name = file_code ? code + "_sum.bvs" : std::string("summary.bvs");
    int sum_unit = Find_Free_Unit();
    // A failed open is marked by -1 and is not an error: the sums and the report go on without the
    // summary file.
    if (sum_unit > 0 && !rt::open_write(sum_unit, name, rt::Replace::at_close).ok()) sum_unit = -1;
    const bool sum = sum_unit > 0;
    if (sum) {
        rt::write(sum_unit, "(A)", "  Subroutine Calc_BVS (QJV-ZQF, version: March-2005)");
        if (file_code)
            rt::write(sum_unit, "(A)", "  Title: Summary of Bond-Valence calculations for file: " + code + ".cfl");
        else
            rt::write(sum_unit, "(A)", "  Title: Summary of Bond-Valence calculations ");
        rt::write(sum_unit, "(A)",
                  "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");
    }

    const Coordination_Table_Type& ct = Coordination_Table;
    // Num_Atoms can exceed the array, since allocating again keeps an array already held; the
    // smaller of the two keeps the indexing within it.
    const int natoms = std::min<int>(list.Num_Atoms, static_cast<int>(list.Atoms.size()));
    // Sums over the coordinated atoms: sum1 holds plain squared deviations, sum2 absolute, sum3
    // percentage and sum4 squared deviations, the last three weighted by the atoms each site puts
    // in the cell.
    float sum1 = 0.0f, sum2 = 0.0f, sum3 = 0.0f, sum4 = 0.0f;
    for (int i = 0; i < natoms; ++i) {
        const Atom_Type& ai = list.Atoms[i];
        const std::string label_i = pad(ai.Label, 20);
        const float q = ai.Charge;
        const float sign_i = q < 0.0f ? -1.0f : 1.0f;
        if (rep)
            rt::write(lun, "(/,/,A,/,A,A4,A,F6.3,A,I3,A,/,A,/)", dashes,
                      " => Bond-valence and coordination of atom: ", label_i, " occupancy: ", BV_Occupation(ai), "(",
                      round_up_half(BV_Occupation_Sigma(ai) * 1000.0f), ")", dashes);

        const int si = BV_Species_Number(ai);
        // An atom the coordination table does not cover gets no neighbours and takes the
        // non-coordinated branch.
        const int nn = (i < ct.Atom_Count && i < static_cast<int>(ct.Neighbour_Count.size())) ? ct.Neighbour_Count[i]
                                                                                              : 0;
        int kcount = 0, last_species = 0;
        float neff = 0.0f, sumd = 0.0f, sumd2 = 0.0f, sums2 = 0.0f, bvs = 0.0f, sumv2 = 0.0f, sumsv2 = 0.0f;
        for (int j = 0; j < nn && j < ct.Max_Neighbours; ++j) {
            const int k = ct.Neighbour_Atom(j, i);
            if (k < 0 || k >= natoms) continue;
            const Atom_Type& ak = list.Atoms[k];
            const int sk = BV_Species_Number(ak);
            // Atoms without a species (beyond the species limit) have no radius and make no bonds.
            if (si < 1 || si > ns || sk < 1 || sk > ns || !have_tables) continue;
            const float sign_k = ak.Charge < 0.0f ? -1.0f : 1.0f;
            // Only cation-anion contacts count as bonds. A charge of zero is treated as positive
            // here.
            if (sign_k == sign_i) continue;
            const float d = ct.Neighbour_Distance(j, i);
            const float sd = ct.Neighbour_Distance_Sigma(j, i);
            // With radii 0.8 and 1.4 and a limit of 1.2, contacts up to 2.64 are kept.
            if (d > (list.Radius[si - 1] + list.Radius[sk - 1]) * limit) continue;
            // Species numbers start at 1 and the tables at 0, hence the shift.
            const float d0 = Pair_D0_Table(si - 1, sk - 1);
            const float b0 = Pair_B0_Table(si - 1, sk - 1);
            // A pair without a softness parameter (B0 = 0) contributes no valence.
            const float s = b0 > 0.0f ? std::exp((d0 - d) / b0) : 0.0f;
            // The neighbour's occupancy weights its bond: a half-occupied site with s = 0.5 adds
            // 0.25 to the sum. The centre's own occupancy enters later, in w.
            const float occ = BV_Occupation(ak);
            const float v = occ * s;
            // Error propagation through the exponential, whose slope with distance has the size
            // s/B0. For occ 1, s 0.5, sd 0.01 and B0 0.37 this gives about 0.0135.
            const float sv = b0 > 0.0f ? occ * s * sd / b0 : 0.0f;
            ++kcount;
            // neff adds occupancies while kcount adds neighbours, so two half-occupied sites count
            // as 2 in one and 1 in the other.
            neff += occ;
            sumd += d;
            sumd2 += d * d;
            sums2 += sd * sd;
            bvs += v;
            sumv2 += v * v;
            sumsv2 += sv * sv;
            // Only the last accepted neighbour's species is kept. The predicted distance below
            // uses its parameters, so it applies to atoms whose neighbours all share one species,
            // as the closing notes of the report say.
            last_species = sk;
            if (rep)
                rt::write(lun, "(A,A4,A,A4,A,F8.4,A,I4,A,F6.3,A,I3,A)", " (", label_i, ")-(", pad(ak.Label, 20),
                          ") :", d, "(", static_cast<int>(std::lround(sd * 10000.0f)), ")  ", v, "(",
                          static_cast<int>(std::lround(sv * 1000.0f)), ")");
        }
        // Leaving here keeps the averages below from dividing by zero; the atom adds nothing to
        // the four sums.
        if (kcount == 0) {
            if (rep) {
                rt::write_list(lun, " => Warning!! atom: ", label_i, " is non-coordinated");
                rt::write_list(lun, "    Increase the tolerance factor for ionic radii");
            }
            continue;
        }
        const float fk = static_cast<float>(kcount);
        const float dav = sumd / fk;
        // Standard deviation of a mean of independent distances: four bonds of 0.01 each give 0.02
        // / 4 = 0.005.
        const float sdav = std::sqrt(sums2) / fk;
        // Mean square over squared mean, less one, is the relative variance of the distances. For
        // 1.9 and 2.1 it is 4.01 / 4 - 1 = 0.0025, shown as 25; equal distances give 0.
        const float distortion = (sumd2 / fk / (dav * dav) - 1.0f) * 10000.0f;
        const float sbvs = std::sqrt(sumsv2);
        // The sign is kept: positive means the bonds supply more than the formal charge, negative
        // less. bvs is positive for anions too, so it is compared with the absolute charge.
        const float r1 = bvs - std::fabs(q);
        const float dev = std::fabs(r1 / q) * 100.0f;
        const float single = std::fabs(q) / neff;
        const float pd0 = Pair_D0_Table(si - 1, last_species - 1);
        const float pb0 = Pair_B0_Table(si - 1, last_species - 1);
        // The valence formula solved for d. For charge 3 over neff 6, single is 0.5, and d0 1.759
        // with B0 0.37 gives about 2.015.
        const float predicted = pd0 - pb0 * std::log(single);
        // Root mean square spread of the bond valences about their mean. With equal valences,
        // rounding can leave a tiny negative difference, which fabs keeps out of the square root.
        const float r2 = std::sqrt(std::fabs(sumv2 / fk - (bvs / fk) * (bvs / fk)));

        // Number of atoms this site puts in the unit cell, the same weight that makes up
        // N_Atoms_UCell.
        const float w = static_cast<float>(ai.Mult) * BV_Occupation(ai);
        sum1 += r1 * r1;
        sum2 += std::fabs(r1) * w;
        sum3 += dev * w;
        sum4 += r1 * r1 * w;

        if (rep) {
            rt::write(lun, "(/,A,I5,A,F5.2,A,A4)", " Coordination number: ", kcount, "      Eff.Coor. number: ", neff,
                      "  for atom: ", label_i);
            rt::write(lun, "(A,F8.4,A,I4,A,F8.3,A)", " Average distance  :", dav, "(",
                      round_up_half(sdav * 10000.0f), ")  Distortion:  ", distortion, " xE-04");
            rt::write(lun, "(A,F8.4,A,F6.3)", " Predicted distance:", predicted, "        Single bond-valence S=",
                      single);
            rt::write(lun, "(A,F8.3,/,A,F8.3,A,I3,A)", "                                      Valence: ", q,
                      "                                         Sums: ", bvs, "(", round_up_half(sbvs * 1000.0f),
                      ")");
            rt::write(lun, "(A,2F8.3,/,A)", " Deviation from the Valence Sum Rule (r1,%dev):", r1, dev,
                      " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ");
            rt::write(lun, "(A,F8.3,/,A)", " Deviation from the Equal Valence Rule    (r2):", r2,
                      " {r2=<sij-<sij>>rms}");
            if (sum)
                rt::write(sum_unit, "(4X,A4,4X,F6.2,F8.4,A,I4,A,F14.3,2F12.3,A,I3,A)", label_i, neff, dav, "(",
                          round_up_half(sdav * 10000.0f), ")", distortion, q, bvs, "(",
                          round_up_half(sbvs * 1000.0f), ")");
        }
    }

    // Global instability indices; an empty cell count gives 0 rather than a division by zero.
    const float nat = static_cast<float>(list.Num_Atoms);
    const float ncell = list.N_Atoms_UCell;
    // A deviation of 0.1 on each atom gives 10, which is why the lines end in "/100".
    const float gii_old = nat > 0.0f ? 100.0f * std::sqrt(sum1 / nat) : 0.0f;
    const float gii_a = ncell > 0.0f ? 100.0f * sum2 / ncell : 0.0f;
    // dev is already a percentage, so no factor of 100 is applied here as it is in the other
    // three.
    const float gii_b = ncell > 0.0f ? sum3 / ncell : 0.0f;
    const float gii_c = ncell > 0.0f ? 100.0f * std::sqrt(sum4 / ncell) : 0.0f;

    // One writer for both units, so the report and the summary carry identical index lines.
    auto write_indices = [&](int unit) {
        rt::write(unit, "(A,F7.2,A)",
                  " =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =", gii_old,
                  " /100");
        rt::write(unit, "(A,F7.2,A)",
                  " =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =", gii_a,
                  " /100");
        rt::write(unit, "(A,F7.2,A)",
                  " =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =", gii_b, " %");
        rt::write(unit, "(A,F7.2,A)",
                  " =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=", gii_c,
                  " /100");
    };
    if (rep) {
        rt::write(lun, "(/,6(A,/))", " => Lines concerning predicted average distances and single",
                  "    bond-valence values, as well as the deviations from the",
                  "    Equal Valence Rule,  apply only to those central atoms",
                  "    having N coordination-atoms of the same chemical species. ",
                  "    (The term 'single bond-valence' refers to the valence value",
                  "    of a single bond for a regular polyhedron, so S=Valence/N)");
        rt::write(lun, "(/,4(A,/))",
                  " => The Old Global Instability Index (GII) is calculated with the atoms of the asymetric unit "
                  "(Num_Atoms).",
                  "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric unit but "
                  "multiplying ",
                  "    differences by the multiplicity of the site. N_Atoms_UCell is the total number of atoms in "
                  "the ",
                  "    conventional unit cell. In all cases the result of the different expressions is multiplied by "
                  "100.0");
        write_indices(lun);
    }
    if (sum) {
        write_indices(sum_unit);
        rt::flush(sum_unit);
        // The summary unit was taken by this call and is released here; the report unit stays open
        // for the caller.
        rt::close(sum_unit);
    }
}

}  // namespace odx

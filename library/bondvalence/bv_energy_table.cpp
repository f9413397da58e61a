/*
 * Builds the square tables of Morse parameters that an energy calculation looks up by the
 * positions of two species in the atom list. The values come either from the oxide table, copied
 * as they stand, or from the soft parameters, where depth, minimum distance and alpha are computed
 * from ion properties. A cation that the chosen table lacks is left to user lines, which are
 * parsed by a function that can also be called by itself. An error sets the shared message and
 * ends the build at once, so entries stored before it stay in the tables and the caller has to
 * test the error flag before using them.
 */
#include "bondvalence/bv_energy_table.h"
#include "bondvalence/bv_support.h"

#include <algorithm>
#include <cmath>

#include "bondvalence/bv_tables.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

using bv_detail::pad;
using bv_detail::set_error;
using bv_detail::species_position;
using bv_detail::user_line_pair;

// The result points into Ion_Property_Table, so it may be used only while that table stays filled;
// null means no row has this code.
const Ion_Property_Type* ion_row(const std::string& code) {
    for (const Ion_Property_Type& r : Ion_Property_Table)
        if (r.Species_Code == code) return &r;
    return nullptr;
}

// Stores one pair under both index orders, so a lookup need not know which species is the cation.
// The positions are 0-based and the tables must already have their full size.
void put(int i, int a, float nc, float r0, float cut, float d0, float rmin, float alpha, int ref) {
    for (auto [p, q] : {std::pair{i, a}, std::pair{a, i}}) {
        BVEL_Nc_Table(p, q) = nc;
        BVEL_R0_Table(p, q) = r0;
        BVEL_R_Cutoff_Table(p, q) = cut;
        BVEL_D0_Table(p, q) = d0;
        BVEL_Rmin_Table(p, q) = rmin;
        BVEL_Alpha_Table(p, q) = alpha;
        Pair_Reference_Table(p, q) = ref;
    }
}

}  // namespace

// With Pair_D0_Table and Pair_B0_Table emptied, Bond_Valence_Sum_Map refuses to run until they are
// filled again.
void Reset_Bond_Valence_Tables() {
    Pair_D0_Table = Matrix<float>{};
    Pair_B0_Table = Matrix<float>{};
    Pair_Reference_Table = Matrix<int>{};
    for (Matrix<float>* t : {&BVEL_Nc_Table, &BVEL_R0_Table, &BVEL_R_Cutoff_Table, &BVEL_D0_Table, &BVEL_Rmin_Table,
                             &BVEL_Alpha_Table})
        *t = Matrix<float>{};
    Reset_Bond_Valence_Error();
}

// Searches the table as it stands and does not fill it: with no rows loaded, each species gets
// 1.0. The fallback keeps a missing radius from entering distance formulas as zero.
void Get_Species_Radius(std::string_view code, float& radius) {
    radius = 0.0f;
    std::string c(code);
    c = ftext::trimmed(c);
    for (const Ion_Property_Type& r : Ion_Property_Table)
        if (r.Species_Code == c) {
            radius = r.Effective_Radius;
            break;
        }
    if (radius < 0.01f) radius = 1.0f;
}

void Set_Bond_Valence_Energy_Table_User(const Bond_Valence_Atom_List_Type& list, int n_lines,
                                        const std::vector<std::string>& lines) {
    // A count beyond the lines given would read past the end of the list.
    const int nl = std::min<int>(n_lines, static_cast<int>(lines.size()));
    for (int l = 0; l < nl; ++l) {
        std::vector<std::string> words(9);
        int count = 0;
        Split_Words(lines[l], words, count, 12);
        if (count <= 0) continue;
        // Two codes and six numbers make eight words; words after the eighth are not used. Pairs
        // stored from earlier lines remain when a later line fails.
        if (count < 8) {
            set_error("Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided");
            return;
        }
        if (list.Num_Species < 1) {
            set_error("The given Cation or Anion cannot be found in the atom list");
            return;
        }
        int ic = 0, ia = 0;
        if (!user_line_pair(list, words[0], words[1], ic, ia)) return;
        float v[6] = {};
        // A word that is no number would leave its parameter 0 (a zero D0 or Alpha) and the
        // landscape would report energies of a well the line never gave, as a result.
        for (int w = 0; w < 6; ++w)
            if (!rt::read_list_from(words[2 + w], v[w]).ok()) {
                set_error("Wrong {Nc,R0,D0,Rmin,alpha} parameters in line: " + lines[l]);
                return;
            }
        // The positions found are 1-based, the tables 0-based. Reference 0 marks the pair as
        // having no entry of the internal tables behind it.
        put(ic - 1, ia - 1, v[0], v[1], v[2], v[3], v[4], v[5], 0);
    }
}

void Set_Bond_Valence_Energy_Table(const Bond_Valence_Atom_List_Type& list, const std::vector<std::string>* lines,
                                   bool soft_switch) {
    const int ns = list.Num_Species;
    if (ns == 0) {
        set_error(" The number of different species is zero, tables cannot be set");
        return;
    }
    // Sizing comes before any filling, because the user lines write into these tables too. Pairs
    // of equal sign are not filled by the loops below and keep their zeros.
    for (Matrix<float>* m : {&BVEL_Nc_Table, &BVEL_R0_Table, &BVEL_R_Cutoff_Table, &BVEL_D0_Table, &BVEL_Rmin_Table,
                             &BVEL_Alpha_Table})
        *m = Matrix<float>(ns, ns, 0.0f);
    Pair_Reference_Table = Matrix<int>(ns, ns, 0);

    // A cation the table in use lacks: user lines, or an error without them. True to stop.
    auto missing = [&](const std::string& code) {
        // All lines are read again for each missing cation, which stores the same values. The flag
        // is not cleared here, so it should be clear before the build starts.
        if (lines) {
            Set_Bond_Valence_Energy_Table_User(list, static_cast<int>(lines->size()), *lines);
            return Bond_Valence_Error_Flag;
        }
        set_error(" Cation not found on the internal list: " + pad(code, 4));
        return true;
    };

    if (soft_switch) {
        Fill_Ion_Property_Table();
        Fill_Soft_BV_Parameter_Table();
        for (int i = 0; i < list.N_Cations; ++i) {
            const std::string& code = list.Species[i];
            const Soft_BV_Parameter_Type* soft = nullptr;
            for (const Soft_BV_Parameter_Type& r : Soft_BV_Parameter_Table)
                if (r.Cation_Code == code) {
                    soft = &r;
                    break;
                }
            const Ion_Property_Type* cat = ion_row(code);
            // Both rows are needed: the soft row gives R0, B0, Nc and the cutoff, the ion row
            // gives charge, quantum number and softness.
            if (!soft || !cat) {
                if (missing(code)) return;
                continue;
            }
            const float va = static_cast<float>(cat->Oxidation_State);
            const float na = static_cast<float>(cat->Principal_Quantum_Number);
            for (int k = 0; k < list.N_Anions; ++k) {
                // Anions follow the cations in Species, so their positions start at N_Cations. The
                // index m is a different one: it picks the anion's column in the soft row.
                const int a = list.N_Cations + k;
                const int m = BV_Anion_Position(list.Species[a]);
                const Ion_Property_Type* an = m >= 0 ? ion_row(list.Species[a]) : nullptr;
                if (!an) {
                    set_error(" Anion not found on the internal list: " + pad(list.Species[a], 4));
                    return;
                }
                // The anion's charge enters the depth by its magnitude (D0 is the positive well
                // depth).
                const float vx = std::fabs(static_cast<float>(an->Oxidation_State));
                const float nx = static_cast<float>(an->Principal_Quantum_Number);
                const float r0 = soft->R0[m], b0 = soft->B0[m];
                float nc = soft->Nc[m];
                // A sum of R0 and B0 near zero means the row holds no data for this anion;
                // stopping here comes before the division by b0.
                if (r0 + b0 < 1.0e-5f) {
                    set_error(" Bond-Valence parameters not found for pair: " + ftext::trimmed(code) + "-" +
                              pad(list.Species[a], 4));
                    return;
                }
                // The coordination number divides the charge in the logarithm below, so it cannot
                // stay zero. With va 1, nc 6 and b0 0.37, the term -b0 ln(1/6) adds 0.66 to rmin.
                if (nc < 0.1f) nc = 6.0f;
                const float alpha = 1.0f / b0;
                const float rmin =
                    (0.9185f + 0.2285f * std::fabs(cat->Softness - an->Softness)) * r0 - b0 * std::log(va / nc);
                float d0;
                // The class of the cation decides how the charges enter. For va 3 and vx 2 the
                // charge factor is 3*2/2 = 3 in the first form and sqrt(2*3*2) = 3.46 in the
                // second.
                if (cat->Element_Class <= 1)
                    d0 = 14.4f * b0 * b0 * va * vx / (2.0f * std::sqrt(na * nx) * rmin);
                else  // 2 under the root: without it FE+3-O-2 gets 1.179 eV, not the 1.667 of its oxide row
                    d0 = 14.4f * b0 * b0 * std::sqrt(2.0f * va * vx) / (std::sqrt(na * nx) * rmin);
                put(i, a, nc, r0, soft->R_Cutoff[m], d0, rmin, alpha, soft->Reference_Index[m]);
            }
        }
        Remove_Soft_BV_Parameter_Table();
        Remove_Ion_Property_Table();
        return;
    }

    Fill_Oxide_BVEL_Table();
    for (int i = 0; i < list.N_Cations; ++i) {
        const std::string& code = list.Species[i];
        const Oxide_BVEL_Type* row = nullptr;
        for (const Oxide_BVEL_Type& r : Oxide_BVEL_Table)
            if (r.Cation_Code == code) {
                row = &r;
                break;
            }
        // A cation left to user lines skips the anion loop, and with it the test against
        // Oxide_Anion_Code.
        if (!row) {
            if (missing(code)) return;
            continue;
        }
        for (int k = 0; k < list.N_Anions; ++k) {
            const int a = list.N_Cations + k;
            if (list.Species[a] != Oxide_Anion_Code) {
                set_error(" Anion not found on the internal list: " + pad(list.Species[a], 4));
                return;
            }
            put(i, a, row->Nc, row->R0, row->R_Cutoff, row->D0, row->Rmin, row->Alpha, row->Reference_Index);
        }
    }
    Remove_Oxide_BVEL_Table();
}

}  // namespace odx

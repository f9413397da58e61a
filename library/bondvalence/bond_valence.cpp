/*
 * Groups the atoms of a list into charged species with radii, then fills the matrices of d0, B0
 * and source for the cation-anion pairs. The order of calls matters: the atom list is allocated
 * and given its atoms, the species step sorts and numbers the species, and the table step sizes
 * the matrices from those counts. A species number is a 1-based position in Species, while the
 * matrices are indexed from 0, so lookups subtract 1. Problems are reported through set_error and
 * an early return, so a caller looks at the module error state after a call.
 */
#include "bondvalence/bond_valence.h"
#include "bondvalence/bv_support.h"

#include <algorithm>

#include <cmath>
#include <cstdlib>

#include "bondvalence/bv_tables.h"
#include "geometry/geometry_state.h"
#include "math/index_sort.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "scattering/chemical_table.h"
#include "text/findfmt.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

using bv_detail::pad;
using bv_detail::set_error;
using bv_detail::species_position;
using bv_detail::user_line_pair;

// Scratch lists of the species routine: all species, cations, anions.
inline std::vector<std::string> scratch_species, scratch_cations, scratch_anions;

// Halves round away from zero, so a charge of 2.5 becomes 3 and -2.5 becomes -3.
int nint(float x) { return static_cast<int>(std::lround(x)); }

// Element and signed charge of a code such as FE+3 or O-2 (charge 0 when unreadable).
void split_code(const std::string& code, std::string& element, int& charge) {
    // A plus sign is searched for first, then a minus; a code with neither is all element, with
    // charge 0.
    std::size_t p = code.find('+');
    if (p == std::string::npos) p = code.find('-');
    if (p == std::string::npos) {
        element = ftext::trimmed(code);
        charge = 0;
        return;
    }
    element = code.substr(0, p);
    // Takes the sign and one digit: FE+3 gives "+3", O-2 gives "-2". A plus is then blanked so
    // that a plain number is read, while a minus stays and makes the charge negative.
    std::string text = code.substr(p, 2);
    if (text[0] == '+') text[0] = ' ';
    charge = 0;
    rt::read_list_from(text, charge);
}

float table_radius(const std::string& code) {
    for (const Ion_Property_Type& row : Ion_Property_Table)
        if (row.Species_Code == code) return row.Effective_Radius < 0.01f ? 1.0f : row.Effective_Radius;
    return 1.0f;
}

}  // namespace

// Fill_Pair_Tables tests the flag after reading user lines, so an error left from earlier work
// would make it fail there. Reset before starting a new calculation.
void Reset_Bond_Valence_Error() {
    Bond_Valence_Error_Flag = false;
    Bond_Valence_Error_Message.clear();
}

// Takes the atom count from atom_list, not the atoms: the records get default values and the
// caller fills them in afterwards. Species and Radius are left alone until the species step.
void Allocate_Bond_Valence_Atom_List(const Atom_List_Type& atom_list, Bond_Valence_Atom_List_Type& list) {
    const int n = atom_list.N_Atoms;
    list.Num_Atoms = n;
    list.Num_Species = 0;
    list.N_Anions = 0;
    list.N_Cations = 0;
    list.N_Atoms_UCell = 0.0f;
    list.Tolerance = 20.0f;
    // An array already held is kept as it is: callers release the list before building it
    // again for a larger count.
    if (n > 0 && list.Atoms.empty()) list.Atoms.resize(static_cast<std::size_t>(n));
    // Defaults beyond the records held would write past list.Atoms.
    const int m = std::min<int>(n, static_cast<int>(list.Atoms.size()));
    for (int i = 0; i < m; ++i) Default_Atom(list.Atoms[i]);
}

// Swapping with an empty vector gives the memory back, which clear() need not do. The empty Atoms
// also lets the next allocation size the list afresh. Species, Radius and Tolerance keep their
// contents.
void Deallocate_Bond_Valence_Atom_List(Bond_Valence_Atom_List_Type& list) {
    std::vector<Atom_Type>().swap(list.Atoms);
    list.Num_Atoms = 0;
    list.Num_Species = 0;
    list.N_Anions = 0;
    list.N_Cations = 0;
}

// Works in passes that build on each other: occupations, distinct species codes, sorted species
// with radii, and last the species number of each atom. Numbers can be given out only after
// sorting, because sorting moves the positions. An empty list returns with nothing changed.
void Set_Bond_Valence_Species(Bond_Valence_Atom_List_Type& list, std::optional<int> general_multiplicity,
                              std::optional<float> tolerance, bool covalent_switch, bool table_switch) {
    // a Num_Atoms above the records held would read past list.Atoms
    const int n = std::min<int>(list.Num_Atoms, static_cast<int>(list.Atoms.size()));
    if (list.Num_Atoms == 0 || n <= 0) return;
    // The scratch lists outlive the call; codes left from a previous list would be counted as
    // species of this one.
    scratch_species.clear();
    scratch_cations.clear();
    scratch_anions.clear();
    if (tolerance) list.Tolerance = *tolerance;

    // Occupations; with the general multiplicity the first atom is the reference of full occupation.
    list.N_Atoms_UCell = 0.0f;
    // With g = 8, a first atom of Mult 4 and Occ 0.5 gives f1 = 0.5*8/4 = 1, so its factor is 2
    // and its occupation 1.0. A second atom of Mult 8 and Occ 1 has factor 1 and also ends at 1.0.
    // The cell then holds 4 + 8 = 12 atoms. Mult and the first Occ must be nonzero, as they are
    // divisors.
    if (general_multiplicity) {
        const float g = static_cast<float>(*general_multiplicity);
        const float f1 = list.Atoms[0].Occ * g / static_cast<float>(list.Atoms[0].Mult);
        for (int i = 0; i < n; ++i) {
            Atom_Type& a = list.Atoms[i];
            const float factor = (g / static_cast<float>(a.Mult)) / f1;
            a.Free_Values[0] = a.Occ * factor;
            a.Free_Values[1] = a.Occ_Sigma * factor;
            list.N_Atoms_UCell += static_cast<float>(a.Mult) * a.Free_Values[0];
        }
    } else {
        // Without a general multiplicity Occ is taken as already normalised. The cell count sums
        // Mult times occupation, and the cost functions divide by it.
        for (int i = 0; i < n; ++i) {
            Atom_Type& a = list.Atoms[i];
            a.Free_Values[0] = a.Occ;
            a.Free_Values[1] = a.Occ_Sigma;
            list.N_Atoms_UCell += static_cast<float>(a.Mult) * a.Free_Values[0];
        }
    }
    if (table_switch && !Ion_Property_Table_Allocated()) Fill_Ion_Property_Table();

    // Species codes.
    for (int i = 0; i < n; ++i) {
        const Atom_Type& a = list.Atoms[i];
        const std::string symbol = Upper_Case(pad(a.Chem_Symbol, 2).substr(0, 2));
        const int q = nint(a.Charge);
        // The sign decides between cation and anion, so a charge that rounds to 0 fits neither
        // list. Occupations are already updated at this return, but species, counts and radii are
        // still the earlier ones.
        if (q == 0) {
            set_error(" The Atom " + pad(a.Label, 20).substr(0, 20) + "has not charge");
            return;
        }
        // The two-character field leaves a blank before a positive digit, which the plus replaces:
        // 3 becomes " 3", then "+3". A negative charge such as -2 already fills both places.
        std::string charge = rt::format("(I2)", q);
        if (q > 0) charge[0] = '+';
        const std::string code = ftext::trimmed(Remove_Blanks(symbol + charge)).substr(0, 4);
        std::vector<std::string>& target = q > 0 ? scratch_cations : scratch_anions;
        bool found = false;
        for (const std::string& c : target)
            if (c == code) found = true;
        if (!found) {
            target.push_back(code);
            scratch_species.push_back(code);
            // Stops collecting at the species limit. An atom whose species was not collected finds
            // no match in the last pass and keeps the Table_Index it had.
            if (static_cast<int>(scratch_cations.size() + scratch_anions.size()) >= BV_Max_Species) break;
        }
    }

    list.N_Anions = static_cast<int>(scratch_anions.size());
    list.N_Cations = static_cast<int>(scratch_cations.size());
    list.Num_Species = list.N_Anions + list.N_Cations;
    // Each group is sorted on its own before joining, so positions below N_Cations are cations and
    // the rest anions. FE+3, O-2 and BA+2 end as BA+2, FE+3, O-2. The pair loops rely on this
    // split.
    Alphabetic_Sort(scratch_cations);
    Alphabetic_Sort(scratch_anions);
    list.Species = scratch_cations;
    list.Species.insert(list.Species.end(), scratch_anions.begin(), scratch_anions.end());
    list.Radius.assign(static_cast<std::size_t>(list.Num_Species), 0.0f);

    for (int j = 0; j < list.N_Cations; ++j) {
        const std::string& code = list.Species[j];
        const std::size_t p = code.find('+');
        const std::string element = code.substr(0, p);
        // Reads one digit after the plus sign; with no digit there the charge is 0.
        const int q = (p + 1 < code.size() && code[p + 1] >= '0' && code[p + 1] <= '9') ? code[p + 1] - '0' : 0;
        float r;
        if (covalent_switch && table_switch)
            r = table_radius(code);
        else if (covalent_switch)
            r = Element_Covalent_Radius(element);
        else
            r = Element_Ionic_Radius(element, q);
        // A radius below 0.01 counts as not known and becomes 0.8, so that the distance limits
        // built from radius sums do not collapse.
        list.Radius[j] = r < 0.01f ? 0.8f : r;
    }
    for (int j = list.N_Cations; j < list.Num_Species; ++j) {
        const std::string& code = list.Species[j];
        // A negative position means the anion is not among the tabulated ones; otherwise it
        // indexes BV_Anion_Radii, where position 0 gives 1.40.
        const int k = BV_Anion_Position(code);
        if (covalent_switch && table_switch) {
            list.Radius[j] = table_radius(code);
        } else if (covalent_switch) {
            list.Radius[j] = Element_Covalent_Radius(pad(code, 4));
        } else if (k >= 0) {
            list.Radius[j] = BV_Anion_Radii[k];
        } else {
            // An anion outside the 14: the chemical table's ionic radius, else the covalent one.
            std::string element;
            int q = 0;
            split_code(code, element, q);
            float r = Element_Ionic_Radius(element, q);
            if (r < 0.01f) r = Element_Covalent_Radius(element);
            list.Radius[j] = r;
        }
    }

    // Species number of every atom.
    for (int i = 0; i < n; ++i) {
        // Matches on element and rounded charge together, so FE+2 and FE+3 stay separate species.
        // With BA+2, FE+3, O-2 an iron atom of charge 3 gets number 2.
        Atom_Type& a = list.Atoms[i];
        const std::string symbol = ftext::trimmed(Upper_Case(a.Chem_Symbol));
        const int q = nint(a.Charge);
        for (int j = 0; j < list.Num_Species; ++j) {
            std::string element;
            int charge = 0;
            split_code(list.Species[j], element, charge);
            if (element == symbol && charge == q) {
                a.Table_Index[0] = j + 1;
                break;
            }
        }
    }
}

// Writes the parameters of the user's lines over the pair matrices, which must already have their
// size. Reading stops at the first faulty line, and the pairs of the lines before it stay stored.
void Set_Bond_Valence_Table_User(const Bond_Valence_Atom_List_Type& list, int n_lines,
                                 const std::vector<std::string>& lines) {
    const int nl = std::min<int>(n_lines, static_cast<int>(lines.size()));
    for (int l = 0; l < nl; ++l) {
        std::vector<std::string> words(5);
        int count = 0;
        Split_Words(lines[l], words, count, 10);
        if (count <= 0) continue;
        if (count < 3) {
            set_error("Cation-Anion D0,b parameters must be provided");
            return;
        }
        int ic = 0, ia = 0;
        if (!user_line_pair(list, words[0], words[1], ic, ia)) return;
        // B0 keeps 0.37 when the line has no fourth word.
        float d0 = 0.0f, b0 = 0.37f;
        bool ok = rt::read_list_from(words[2], d0).ok();
        if (count >= 4) ok = ok && rt::read_list_from(words[3], b0).ok();
        // A number that does not read stops the lines here, as the other faults of a line do.
        if (!ok) {
            set_error("Wrong D0,b parameters in line: " + lines[l]);
            return;
        }
        // Both orders of the pair are stored, since the sums look a pair up as (atom, neighbour)
        // and the atom may be either ion.
        Pair_D0_Table(ic - 1, ia - 1) = d0;
        Pair_D0_Table(ia - 1, ic - 1) = d0;
        Pair_B0_Table(ic - 1, ia - 1) = b0;
        Pair_B0_Table(ia - 1, ic - 1) = b0;
        Pair_Reference_Table(ic - 1, ia - 1) = 0;
        Pair_Reference_Table(ia - 1, ic - 1) = 0;
    }
}

namespace bv_detail {

// Looks for each cation in the soft table when one is passed, then in bvs_table, and turns to the
// user's lines when neither names it. Returns false with the error set if a cation or anion cannot
// be resolved; the matrices are then partly filled.
bool Fill_Pair_Tables(const Bond_Valence_Atom_List_Type& list, const std::vector<BVS_Parameter_Type>& bvs_table,
                      const std::vector<Soft_BV_Parameter_Type>* soft_table, const std::vector<std::string>* lines) {
    const int ns = list.Num_Species;
    // Pairs that nothing fills, such as cation with cation, keep d0 0, B0 0.37 and source 0.
    Pair_D0_Table = Matrix<float>(ns, ns, 0.0f);
    Pair_B0_Table = Matrix<float>(ns, ns, 0.37f);
    Pair_Reference_Table = Matrix<int>(ns, ns, 0);

    for (int i = 0; i < list.N_Cations; ++i) {
        const std::string& code = list.Species[i];
        const Soft_BV_Parameter_Type* soft = nullptr;
        const BVS_Parameter_Type* bvs = nullptr;
        // The first row naming the cation is taken as it stands: a pair it leaves empty
        // keeps d0 0 (its parameters are listed as such with an unknown source).
        if (soft_table)
            for (const Soft_BV_Parameter_Type& row : *soft_table)
                if (row.Cation_Code == code) {
                    soft = &row;
                    break;
                }
        if (!soft)
            for (const BVS_Parameter_Type& row : bvs_table)
                if (row.Cation_Code == code) {
                    bvs = &row;
                    break;
                }
        if (!soft && !bvs) {
            if (lines) {
                Set_Bond_Valence_Table_User(list, static_cast<int>(lines->size()), *lines);
                if (Bond_Valence_Error_Flag) return false;
                continue;
            }
            set_error(" Cation not found on the internal list: " + pad(code, 4));
            return false;
        }
        for (int k = 0; k < list.N_Anions; ++k) {
            const int n = list.N_Cations + k;
            // Parameter rows hold one entry for each tabulated anion, so m picks the entry while n
            // is the place in Species.
            const int m = BV_Anion_Position(list.Species[n]);
            if (m < 0) {
                set_error(" Anion not found on the internal list: " + pad(list.Species[n], 4));
                return false;
            }
            const float d0 = soft ? soft->R0[m] : bvs->d0[m];
            const float b0 = soft ? soft->B0[m] : bvs->B0[m];
            const int ref = soft ? soft->Reference_Index[m] : bvs->Reference_Index[m];
            Pair_D0_Table(i, n) = d0;
            Pair_D0_Table(n, i) = d0;
            Pair_B0_Table(i, n) = b0;
            Pair_B0_Table(n, i) = b0;
            Pair_Reference_Table(i, n) = ref;
            Pair_Reference_Table(n, i) = ref;
        }
    }
    return true;
}

}  // namespace bv_detail

void Set_Bond_Valence_Table(const Bond_Valence_Atom_List_Type& list, const std::vector<std::string>* lines,
                            bool soft_switch) {
    if (list.Num_Species == 0) {
        set_error(" The number of different species is zero, tables cannot be set");
        return;
    }
    Fill_BVS_Parameter_Table();
    if (soft_switch) Fill_Soft_BV_Parameter_Table();
    // The failure returns leave the loaded tables in place.
    if (!bv_detail::Fill_Pair_Tables(list, BVS_Parameter_Table, soft_switch ? &Soft_BV_Parameter_Table : nullptr,
                                     lines))
        return;
    // The pair matrices hold copies of the needed values, so the large tables can go once filling
    // has succeeded.
    Remove_BVS_Parameter_Table();
    if (soft_switch) Remove_Soft_BV_Parameter_Table();
}

}  // namespace odx

/*
 * Counts atoms per element and turns the counts into a formula text and a weight. Each public
 * function fills the chemical table, feeds its symbols to count_symbol and ends in write_formula,
 * which removes the table again. The counters are indexed by table row, so the table must stay
 * unchanged between counting and writing. Each listed atom counts as one, whatever its occupancy
 * or multiplicity.
 */
#include "molecules/molecule_formula.h"

#include <array>
#include <string_view>
#include <vector>

#include "runtime/format.h"
#include "scattering/chemical_table.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

using Counters = std::array<int, Num_Chemical_Elements>;

// The first two characters of a symbol, blank-padded and in upper case.
std::string symbol_key(std::string_view symbol) {
    std::string key(symbol.substr(0, symbol.size() < 2 ? symbol.size() : 2));
    // The blank keeps one-letter symbols apart from longer ones: "c" becomes "C ", which does not
    // match "CL".
    key.resize(2, ' ');
    return Upper_Case(key);
}

void count_symbol(std::string_view symbol, Counters& counts) {
    const std::string key = symbol_key(symbol);
    // The smaller of the two sizes, so that a row number is valid in both the table and the
    // counters.
    const std::size_t rows = Chemical_Table.size() < counts.size() ? Chemical_Table.size() : counts.size();
    for (std::size_t r = 0; r < rows; ++r) {
        if (symbol_key(Chemical_Table[r].Symbol) == key) {
            ++counts[r];
            return;
        }
    }
}

// Both ways out remove the table, so a caller must not use it afterwards. weight may be null when
// only the text is wanted.
void write_formula(const Counters& counts, std::string& formula, float* weight, std::size_t length) {
    bool any = false;
    for (int c : counts) any = any || c != 0;
    if (!any) {
        if (weight) *weight = 0.0f;
        Remove_Chemical_Table();
        return;
    }
    float sum = 0.0f;
    for (std::size_t r = 0; r < counts.size() && r < Chemical_Table.size(); ++r) {
        if (counts[r] == 0) continue;
        std::string symbol = ftext::fit(Chemical_Table[r].Symbol, 2);
        // Only the second letter is lowered, so "CL" is written as "Cl".
        if (symbol.size() == 2) symbol[1] = Lower_Case(symbol.substr(1, 1))[0];
        const std::string count = ftext::adjustl(rt::format("(i5)", counts[r]));
        // Trimming first removes blanks left by the previous count, so the next symbol follows
        // directly. The cut to length affects the text alone: the weight below still takes in
        // elements that no longer fit.
        formula = ftext::fit(ftext::cat({ftext::trim_right(formula), symbol, count}), length);
        sum += static_cast<float>(counts[r]) * Chemical_Table[r].Atomic_Weight;
    }
    // Has to follow the loop, which reads symbols and weights from the table.
    Remove_Chemical_Table();
    if (weight) *weight = sum;
}

}  // namespace

void Empirical_Formula_Atom_List(const Atom_List_Type& atoms, std::string& formula, float* weight,
                                 std::size_t formula_length) {
    Counters counts{};
    formula.clear();
    if (atoms.N_Atoms <= 0) {
        if (weight) *weight = 0.0f;
        return;
    }
    // Needed before the first count_symbol, which would find no rows to match in an empty table.
    // The return above comes earlier, so it leaves the table alone.
    Fill_Chemical_Table();
    const std::size_t n = static_cast<std::size_t>(atoms.N_Atoms);
    for (std::size_t i = 0; i < n && i < atoms.Atoms.size(); ++i) count_symbol(atoms.Atoms[i].Chem_Symbol, counts);
    write_formula(counts, formula, weight, formula_length);
}

void Empirical_Formula_Molecular_Crystal(const Molecular_Crystal_Type& crystal, std::string& formula, float* weight,
                                         std::size_t formula_length) {
    Counters counts{};
    formula.clear();
    if (crystal.N_Free <= 0 && crystal.N_Mol <= 0) {
        if (weight) *weight = 0.0f;
        return;
    }
    Fill_Chemical_Table();
    for (int i = 0; i < crystal.N_Free && i < static_cast<int>(crystal.Free_Atoms.size()); ++i)
        count_symbol(crystal.Free_Atoms[i].Chem_Symbol, counts);
    // Molecules count whether or not they are placed in the crystal; In_Crystal is not looked at.
    for (int k = 0; k < crystal.N_Mol && k < static_cast<int>(crystal.Molecules.size()); ++k) {
        const Molecule_Type& m = crystal.Molecules[k];
        // The species as written: "FE3+" counts as iron, "O2-" matches no element.
        for (int i = 0; i < m.N_Atoms && i < static_cast<int>(m.Atom_Species.size()); ++i)
            count_symbol(m.Atom_Species[i], counts);
    }
    write_formula(counts, formula, weight, formula_length);
}

void Empirical_Formula_Molecule(const Molecule_Type& molecule, std::string& formula, float* weight,
                                std::size_t formula_length) {
    Counters counts{};
    formula.clear();
    if (molecule.N_Atoms <= 0) {
        if (weight) *weight = 0.0f;
        return;
    }
    Fill_Chemical_Table();
    for (int i = 0; i < molecule.N_Atoms && i < static_cast<int>(molecule.Atom_Species.size()); ++i) {
        std::string symbol;
        // The element symbol is first derived from the species, cut to four characters, whereas
        // the crystal version counts the species text directly.
        Chemical_Symbol_From_Label(ftext::fit(molecule.Atom_Species[i], 4), symbol);
        count_symbol(symbol, counts);
    }
    write_formula(counts, formula, weight, formula_length);
}

}  // namespace odx

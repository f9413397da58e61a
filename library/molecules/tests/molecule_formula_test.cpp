// Empirical formula and molecular weight of atom lists, molecular crystals and
// molecules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "molecules/molecule_formula.h"
#include "scattering/chemical_table.h"
#include "molecule_test_helpers.h"

namespace odx {
namespace {

// Sets the symbol and nothing else, so the rest of each atom stays as Allocate_Atom_List leaves
// it.
Atom_List_Type atom_list(const std::vector<std::string>& symbols) {
    Atom_List_Type list;
    Allocate_Atom_List(static_cast<int>(symbols.size()), list);
    for (std::size_t i = 0; i < symbols.size(); ++i) list.Atoms[i].Chem_Symbol = symbols[i];
    return list;
}

// Puts all atoms at the origin: the formula tests depend on the species texts, not on positions.
Molecule_Type molecule_of(const std::vector<std::string>& species) {
    std::vector<Vec3> c(species.size(), Vec3{});
    return molecule_test::make_molecule(c, "C", species);
}

// Fills the table on each call because Empirical_Formula can leave it empty, as the blank-formula
// test below shows. The comparison is exact, so callers pass upper-case symbols such as "FE"; a
// symbol not found gives -1, which would spoil the expected sum.
float weight_of(const char* symbol) {
    Fill_Chemical_Table();
    for (const auto& row : Chemical_Table)
        if (row.Symbol == symbol) return row.Atomic_Weight;
    return -1.0f;
}

TEST(EmpiricalFormula, ElementsInOrderOfAtomicNumberWithTheirCounts) {
    std::vector<std::string> s;
    for (int i = 0; i < 6; ++i) s.push_back("C");
    // i = 0, 3, 6 and 9 give "h" and the other eight give "H"; both spellings must add up to H12.
    for (int i = 0; i < 12; ++i) s.push_back(i % 3 == 0 ? "h" : "H");
    s.push_back("O");
    std::string formula = "old text";
    float weight = -1.0f;
    Empirical_Formula(atom_list(s), formula, &weight);
    EXPECT_EQ(formula, "H12C6O1");
    const float expected = 12.0f * weight_of("H") + 6.0f * weight_of("C") + weight_of("O");
    EXPECT_NEAR(weight, expected, 1e-3f);
    // Checks against a fixed number as well, so an error in the table cannot cancel out: 12 x
    // 1.008 + 6 x 12.011 + 15.999 = 100.161.
    EXPECT_NEAR(weight, 100.16f, 0.01f);
}

TEST(EmpiricalFormula, CaseOfSymbolsDoesNotMatterAndUnknownOnesAreSkipped) {
    std::string formula;
    float weight = 0.0f;
    // Three spellings make Fe3, "XX" adds nothing, and O (8) comes before Fe (26) whatever the
    // input order.
    Empirical_Formula(atom_list({"fe", "Fe", "FE", "XX", "O"}), formula, &weight);
    EXPECT_EQ(formula, "O1Fe3");
    EXPECT_NEAR(weight, 3.0f * weight_of("FE") + weight_of("O"), 1e-3f);
    Empirical_Formula(atom_list({"O"}), formula);  // no weight asked
    EXPECT_EQ(formula, "O1");
}

TEST(EmpiricalFormula, NothingToCountGivesABlankFormula) {
    // The table has to be filled beforehand, or the check that an empty list leaves it alone would
    // prove nothing.
    Fill_Chemical_Table();
    std::string formula = "x";
    float weight = 5.0f;
    Empirical_Formula(Atom_List_Type{}, formula, &weight);
    EXPECT_TRUE(formula.empty());
    EXPECT_EQ(weight, 0.0f);
    EXPECT_FALSE(Chemical_Table.empty());  // untouched without atoms

    weight = 5.0f;
    // Here there are atoms but none is known, so the result is blank as above, yet the table has
    // been used and is emptied.
    Empirical_Formula(atom_list({"XX", "QQ"}), formula, &weight);
    EXPECT_TRUE(formula.empty());
    EXPECT_EQ(weight, 0.0f);
    EXPECT_TRUE(Chemical_Table.empty());  // released
}

TEST(EmpiricalFormula, LongFormulasAreCutAndHugeCountsAreStars) {
    std::string formula;
    // The whole text would be H2C1N1O1Fe1; a length of 6 keeps its first six characters.
    Empirical_Formula(atom_list({"H", "H", "C", "N", "O", "Fe"}), formula, nullptr, 6);
    EXPECT_EQ(formula, "H2C1N1");
    // 100000 needs six digits and comes out as five stars, while the weight still uses the true
    // count. Near 1.2 million a float moves in steps of 0.125, hence the wide tolerance of 2.
    std::vector<std::string> many(100000, "C");
    many.push_back("O");
    float weight = 0.0f;
    Empirical_Formula(atom_list(many), formula, &weight);
    EXPECT_EQ(formula, "C*****O1");
    EXPECT_NEAR(weight, 100000.0f * weight_of("C") + weight_of("O"), 2.0f);
}

TEST(EmpiricalFormula, MoleculeSymbolsComeFromTheSpecies) {
    std::string formula;
    float weight = 0.0f;
    // The charges, the lower case and the leading blank do not hinder the match: "O2-" and "o"
    // together give O2.
    Molecule_Type m = molecule_of({"FE3+", "O2-", "o", " C", "XX"});
    Empirical_Formula(m, formula, &weight);
    EXPECT_EQ(formula, "C1O2Fe1");
    Empirical_Formula(Molecule_Type{}, formula, &weight);
    EXPECT_TRUE(formula.empty());
    EXPECT_EQ(weight, 0.0f);
}

TEST(EmpiricalFormula, CrystalCountsFreeAtomsAndEveryMoleculeBySpeciesText) {
    Molecular_Crystal_Type crystal;
    New_Molecular_Crystal(crystal, 2, 3);
    crystal.Free_Atoms[0].Chem_Symbol = "Na";
    crystal.Free_Atoms[1].Chem_Symbol = "Cl";
    // In the crystal form "FE3+" counts as Fe but "O2-" adds nothing, so neither the expected
    // formula nor the weight holds oxygen. Molecules[1] is left without atoms and must not disturb
    // the sum.
    crystal.Molecules[0] = molecule_of({"FE3+", "O2-", "H"});
    crystal.Molecules[2] = molecule_of({"C", "h"});  // not placed in the crystal: counts all the same
    std::string formula;
    float weight = 0.0f;
    Empirical_Formula(crystal, formula, &weight);
    EXPECT_EQ(formula, "H2C1Na1Cl1Fe1");
    EXPECT_NEAR(weight, 2.0f * weight_of("H") + weight_of("C") + weight_of("NA") + weight_of("CL") + weight_of("FE"),
                1e-3f);
    Molecular_Crystal_Type empty;
    Empirical_Formula(empty, formula, &weight);
    EXPECT_TRUE(formula.empty());
    EXPECT_EQ(weight, 0.0f);
}

}  // namespace
}  // namespace odx

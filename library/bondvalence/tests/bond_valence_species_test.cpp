/*
 * Checks how an atom list is turned into species and then into the symmetric pair tables of d0, B0
 * and source. Each test builds a small list with make_list, runs Set_Bond_Valence_Species, and
 * where pairs matter goes on to Set_Bond_Valence_Table, which needs the species in place. The pair
 * tables, the reference tables and the error state are globals shared by the tests, so the fixture
 * resets the error, and some tests release a table to fix their starting point. Expected numbers
 * are mostly compared exactly, because they should be copied from a row unchanged.
 */
#include <gtest/gtest.h>

#include "text/fixed_text.h"

#include <string>
#include <vector>

#include "bondvalence/bond_valence.h"
#include "bondvalence/bv_support.h"
#include "bondvalence/bv_tables.h"
#include "scattering/chemical_table.h"

namespace odx {
namespace {

// The defaults describe a fully occupied site of multiplicity 1, so that such an atom counts as
// one in N_Atoms_UCell.
struct AtomSpec {
    const char* label;
    const char* symbol;
    float charge;
    int mult = 1;
    float occ = 1.0f;
};

// Allocation comes first because it sizes the array and resets the records that the loop then
// fills. Occ_Sigma is set to one hundredth of the occupancy, which lets a test see that both are
// scaled alike.
Bond_Valence_Atom_List_Type make_list(const std::vector<AtomSpec>& specs) {
    Atom_List_Type atoms;
    atoms.N_Atoms = static_cast<int>(specs.size());
    Bond_Valence_Atom_List_Type list;
    Allocate_Bond_Valence_Atom_List(atoms, list);
    for (std::size_t i = 0; i < specs.size(); ++i) {
        list.Atoms[i].Label = specs[i].label;
        list.Atoms[i].Chem_Symbol = specs[i].symbol;
        list.Atoms[i].Charge = specs[i].charge;
        list.Atoms[i].Mult = specs[i].mult;
        list.Atoms[i].Occ = specs[i].occ;
        list.Atoms[i].Occ_Sigma = 0.01f * specs[i].occ;
    }
    return list;
}

class BondValenceSpecies : public ::testing::Test {
protected:
    // The error flag and message are global, so without this a failure expected in one test would
    // still be set in the next.
    void SetUp() override { Reset_Bond_Valence_Error(); }
};

TEST_F(BondValenceSpecies, CationsSortedThenAnionsWithSpeciesNumbers) {
    // Mixed case and the repeated oxygen are deliberate: "LI" and "o" must give the same kind of
    // code as "Fe", and both oxygens must share one species.
    auto list = make_list({{"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}, {"Li1", "LI", 1.0f}, {"O2", "o", -2.0f}});
    Set_Bond_Valence_Species(list);
    ASSERT_FALSE(Bond_Valence_Error_Flag);
    // Codes are the upper-case symbol with the signed charge. Cations come first in sorted order,
    // which is why the third atom, lithium, gets number 2 and the oxygens get 3.
    EXPECT_EQ(list.Species, (std::vector<std::string>{"FE+3", "LI+1", "O-2"}));
    EXPECT_EQ(list.N_Cations, 2);
    EXPECT_EQ(list.N_Anions, 1);
    EXPECT_EQ(list.Num_Species, 3);
    EXPECT_EQ(BV_Species_Number(list.Atoms[0]), 1);
    EXPECT_EQ(BV_Species_Number(list.Atoms[1]), 3);
    EXPECT_EQ(BV_Species_Number(list.Atoms[2]), 2);
    EXPECT_EQ(BV_Species_Number(list.Atoms[3]), 3);
    EXPECT_EQ(list.Radius[2], 1.40f);
    EXPECT_FLOAT_EQ(list.N_Atoms_UCell, 4.0f);
    // No tolerance was passed, so this is the default of 20 percent.
    EXPECT_EQ(list.Tolerance, 20.0f);
}

TEST_F(BondValenceSpecies, ChargesRoundHalfAwayAndTwoStatesAreTwoSpecies) {
    // 2.5 rounds to 3, so the two iron atoms become FE+3 and FE+2. The code sorts FE+2 first,
    // which gives the first atom species 2 and the second species 1.
    auto list = make_list({{"Fe1", "Fe", 2.5f}, {"Fe2", "FE", 2.0f}, {"Cl1", "Cl", -1.0f}});
    Set_Bond_Valence_Species(list, std::nullopt, 35.0f);
    ASSERT_FALSE(Bond_Valence_Error_Flag);
    EXPECT_EQ(list.Species, (std::vector<std::string>{"FE+2", "FE+3", "CL-1"}));
    EXPECT_EQ(BV_Species_Number(list.Atoms[0]), 2);
    EXPECT_EQ(BV_Species_Number(list.Atoms[1]), 1);
    EXPECT_EQ(list.Tolerance, 35.0f);
    EXPECT_EQ(list.Radius[2], 1.67f);
}

TEST_F(BondValenceSpecies, ZeroChargeFailsKeepingTheFormerSpecies) {
    auto list = make_list({{"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}});
    Set_Bond_Valence_Species(list);
    // -0.4 rounds to 0, which counts as having no charge.
    list.Atoms[1].Charge = -0.4f;
    Set_Bond_Valence_Species(list, std::nullopt, 10.0f);
    EXPECT_TRUE(Bond_Valence_Error_Flag);
    EXPECT_EQ(Bond_Valence_Error_Message, " The Atom O1                  has not charge");
    // The failed call leaves the two species of the first call in place, yet its tolerance has
    // already been stored.
    EXPECT_EQ(list.Num_Species, 2);
    EXPECT_EQ(list.Tolerance, 10.0f);
}

TEST_F(BondValenceSpecies, GeneralMultiplicityScalesOnTheFirstAtom) {
    // G = 8: a site of multiplicity 4 half the general one, occupancies as in a refinement file.
    auto list = make_list({{"Fe1", "Fe", 3.0f, 4, 0.5f}, {"O1", "O", -2.0f, 8, 1.0f}, {"O2", "O", -2.0f, 2, 0.1f}});
    // The expected values agree with occ * 8 / mult: 0.5 * 8 / 4 = 1, 1 * 8 / 8 = 1 and 0.1 * 8 /
    // 2 = 0.4. The sigma follows the same factor, from 0.001 to 0.004.
    Set_Bond_Valence_Species(list, 8);
    EXPECT_FLOAT_EQ(BV_Occupation(list.Atoms[0]), 1.0f);
    EXPECT_FLOAT_EQ(BV_Occupation(list.Atoms[1]), 1.0f);
    EXPECT_FLOAT_EQ(BV_Occupation(list.Atoms[2]), 0.4f);
    EXPECT_FLOAT_EQ(BV_Occupation_Sigma(list.Atoms[2]), 0.004f);
    // Multiplicity times the scaled occupancy, summed: 4 * 1 + 8 * 1 + 2 * 0.4 = 12.8.
    EXPECT_FLOAT_EQ(list.N_Atoms_UCell, 4.0f + 8.0f + 0.8f);

    auto plain = make_list({{"Fe1", "Fe", 3.0f, 4, 0.5f}});
    // Without a general multiplicity the occupancy is taken as given.
    Set_Bond_Valence_Species(plain);
    EXPECT_FLOAT_EQ(BV_Occupation(plain.Atoms[0]), 0.5f);
}

TEST_F(BondValenceSpecies, RadiusFallbacks) {
    auto list = make_list({{"Fe1", "Fe", 9.0f}, {"Fe2", "Fe", 3.0f}, {"O1", "O", -2.0f}});
    Set_Bond_Valence_Species(list);
    // FE+3 sorts before FE+9, so Radius[0] belongs to the second atom and Radius[1] to the first.
    ASSERT_EQ(list.Species[0], "FE+3");
    const float ionic = Element_Ionic_Radius("FE", 3);
    // An ionic radius below 0.01 counts as not listed and is replaced by 0.8.
    EXPECT_EQ(list.Radius[0], ionic < 0.01f ? 0.8f : ionic);
    EXPECT_EQ(list.Radius[1], 0.8f);  // no ionic radius listed for +9

    Set_Bond_Valence_Species(list, std::nullopt, std::nullopt, true);
    EXPECT_EQ(list.Radius[2], Element_Covalent_Radius("O"));

    // The table is released first to show that the next call loads it by itself; it stays loaded
    // afterwards, so the test releases it again at the end.
    Remove_Ion_Property_Table();
    // With both switches on, the radii come from the ion property rows and not from the covalent
    // radii.
    Set_Bond_Valence_Species(list, std::nullopt, std::nullopt, true, true);
    EXPECT_TRUE(Ion_Property_Table_Allocated());
    EXPECT_EQ(list.Radius[0], 1.26f);  // FE+3 row
    EXPECT_EQ(list.Radius[1], 1.0f);   // FE+9 is in no row
    EXPECT_EQ(list.Radius[2], 1.33f);
    Remove_Ion_Property_Table();
}

TEST_F(BondValenceSpecies, EmptyListIsLeftUntouched) {
    Bond_Valence_Atom_List_Type list;
    list.Tolerance = 12.0f;
    // With no atoms the call returns before storing even the tolerance, so 12 survives the 50
    // passed in.
    Set_Bond_Valence_Species(list, 4, 50.0f);
    EXPECT_EQ(list.Tolerance, 12.0f);
    EXPECT_TRUE(list.Species.empty());
}

TEST_F(BondValenceSpecies, FiftySpeciesStopTheScan) {
    std::vector<AtomSpec> specs;
    // These are 51 different symbols, all given charge +2, so each would be a species of its own,
    // one more than the limit of 50.
    static const char* symbols[] = {"Li", "Na", "K",  "Rb", "Cs", "Be", "Mg", "Ca", "Sr", "Ba", "B",  "Al", "Ga",
                                    "In", "Tl", "C",  "Si", "Ge", "Sn", "Pb", "Sc", "Ti", "V",  "Cr", "Mn", "Fe",
                                    "Co", "Ni", "Cu", "Zn", "Y",  "Zr", "Nb", "Mo", "Ru", "Rh", "Pd", "Ag", "Cd",
                                    "La", "Ce", "Pr", "Nd", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm"};
    for (const char* s : symbols) specs.push_back({s, s, 2.0f});
    auto list = make_list(specs);
    Set_Bond_Valence_Species(list);
    EXPECT_EQ(list.Num_Species, 50);
    // Reaching the limit ends the scan quietly: no error is set, and the atom left over keeps
    // species number 0, which Calc_BVS skips when it looks for bonds.
    EXPECT_FALSE(Bond_Valence_Error_Flag);
    EXPECT_EQ(BV_Species_Number(list.Atoms[50]), 0);  // TM+2 was not examined
}

// An array already held is kept: a new count resets only the records it covers, and a larger
// list needs the release first.
TEST_F(BondValenceSpecies, BuildingAgainKeepsTheArrayHeld) {
    auto list = make_list({{"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}, {"O2", "O", -2.0f}});
    Atom_List_Type atoms;
    atoms.N_Atoms = 2;
    // Two atoms over a held array of three: records 0 and 1 are reset, while the third still
    // carries its label "O2".
    Allocate_Bond_Valence_Atom_List(atoms, list);
    ASSERT_EQ(list.Atoms.size(), 3u);
    EXPECT_EQ(list.Num_Atoms, 2);
    EXPECT_EQ(ftext::trimmed(list.Atoms[1].Label), "");
    EXPECT_EQ(ftext::trimmed(list.Atoms[2].Label), "O2");
    atoms.N_Atoms = 5;
    // A count of five resets all three records held but does not enlarge the array, so Num_Atoms
    // is then larger than Atoms.size().
    Allocate_Bond_Valence_Atom_List(atoms, list);
    EXPECT_EQ(list.Atoms.size(), 3u);
    EXPECT_EQ(list.Num_Atoms, 5);
    EXPECT_EQ(ftext::trimmed(list.Atoms[2].Label), "");
    // Only after this release does the same count of five yield five records.
    Deallocate_Bond_Valence_Atom_List(list);
    Allocate_Bond_Valence_Atom_List(atoms, list);
    EXPECT_EQ(list.Atoms.size(), 5u);
}

TEST_F(BondValenceSpecies, DeallocateKeepsSpeciesAndTolerance) {
    auto list = make_list({{"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}});
    Set_Bond_Valence_Species(list);
    Deallocate_Bond_Valence_Atom_List(list);
    EXPECT_EQ(list.Num_Atoms, 0);
    // The count drops to zero while the Species vector keeps its two codes, so readers must go by
    // Num_Species and not by the vector's size.
    EXPECT_EQ(list.Num_Species, 0);
    EXPECT_TRUE(list.Atoms.empty());
    EXPECT_EQ(list.Species.size(), 2u);
}

// ---- Pair tables ----

TEST_F(BondValenceSpecies, PairTableFromThePublishedParameters) {
    auto list = make_list({{"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}});
    Set_Bond_Valence_Species(list);
    Set_Bond_Valence_Table(list);
    ASSERT_FALSE(Bond_Valence_Error_Flag);
    ASSERT_EQ(Pair_D0_Table.rows(), 2);
    // The pair is stored in both orders, so a lookup need not know which index is the cation.
    EXPECT_EQ(Pair_D0_Table(0, 1), 1.759f);
    EXPECT_EQ(Pair_D0_Table(1, 0), 1.759f);
    EXPECT_EQ(Pair_B0_Table(0, 1), 0.37f);
    EXPECT_EQ(Pair_Reference_Table(1, 0), 1);
    // Pairs of equal charge sign hold no parameters: d0 0, B0 0.37 and source 0.
    EXPECT_EQ(Pair_D0_Table(0, 0), 0.0f);
    EXPECT_EQ(Pair_B0_Table(1, 1), 0.37f);
    EXPECT_EQ(Pair_Reference_Table(1, 1), 0);
    // The published table is loaded for the build and released again before the call returns.
    EXPECT_FALSE(BVS_Parameter_Table_Allocated());
}

TEST_F(BondValenceSpecies, SoftSwitchTakesTheSoftParameters) {
    auto list = make_list({{"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}});
    Set_Bond_Valence_Species(list);
    // The null pointer means no user lines; the last argument selects the soft table.
    Set_Bond_Valence_Table(list, nullptr, true);
    ASSERT_FALSE(Bond_Valence_Error_Flag);
    EXPECT_EQ(Pair_D0_Table(0, 1), 1.7084f);
    EXPECT_EQ(Pair_B0_Table(0, 1), 0.42f);
    EXPECT_EQ(Pair_Reference_Table(0, 1), 33);
    EXPECT_FALSE(Soft_BV_Parameter_Table_Allocated());
}

TEST_F(BondValenceSpecies, UserLinesForACationInNoTable) {
    struct Case {
        std::vector<std::string> lines;
        float b0;
    };
    // The first line is in lower case and gives no B0, so 0.37 is used. The second case starts
    // with an empty line, which is passed over, names the anion first and sets B0 to 0.40.
    const Case cases[] = {{{"xx+3 o-2 1.759"}, 0.37f}, {{"", "O-2 XX+3 1.759 0.40"}, 0.40f}};
    for (const Case& c : cases) {
        Reset_Bond_Valence_Error();
        auto list = make_list({{"X1", "Xx", 3.0f}, {"O1", "O", -2.0f}});
        Set_Bond_Valence_Species(list);
        Set_Bond_Valence_Table(list, &c.lines);
        EXPECT_FALSE(Bond_Valence_Error_Flag) << Bond_Valence_Error_Message;
        EXPECT_EQ(Pair_D0_Table(0, 1), 1.759f);
        EXPECT_EQ(Pair_D0_Table(1, 0), 1.759f);
        EXPECT_EQ(Pair_B0_Table(1, 0), c.b0);
        // Values from a user line carry source 0, the "Unknown" citation.
        EXPECT_EQ(Pair_Reference_Table(0, 1), 0);
    }
}

TEST_F(BondValenceSpecies, PairTableFailures) {
    struct Case {
        std::vector<AtomSpec> atoms;
        std::vector<std::string> lines;
        bool with_lines;
        std::string message;
    };
    // The first two cases have no lines, so a cation or an anion missing from the table stops the
    // build. The others need a line for XX+3 and fail in turn on one without numbers, one naming
    // an absent ion, one naming two anions, whose lower species number 2 exceeds the single
    // cation, and one whose number cannot be read.
    const Case cases[] = {
        {{{"X1", "Xx", 3.0f}, {"O1", "O", -2.0f}}, {}, false, " Cation not found on the internal list: XX+3"},
        {{{"Fe1", "Fe", 3.0f}, {"A1", "Ox", -2.0f}}, {}, false, " Anion not found on the internal list: OX-2"},
        {{{"X1", "Xx", 3.0f}, {"O1", "O", -2.0f}}, {"FE+3 O-2"}, true, "Cation-Anion D0,b parameters must be provided"},
        {{{"X1", "Xx", 3.0f}, {"O1", "O", -2.0f}}, {"XX+3 S-2 2.1"}, true,
         "The given Cation or Anion cannot be found in the atom list"},
        {{{"X1", "Xx", 3.0f}, {"O1", "O", -2.0f}, {"F1", "F", -1.0f}}, {"O-2 F-1 2.1"}, true,
         "One of the given cations is not found in the atom list"},
        {{{"X1", "Xx", 3.0f}, {"O1", "O", -2.0f}}, {"XX+3 O-2 abc"}, true, "Wrong D0,b parameters in line: XX+3 O-2 abc"},
    };
    for (const Case& c : cases) {
        Reset_Bond_Valence_Error();
        auto list = make_list(c.atoms);
        Set_Bond_Valence_Species(list);
        // An empty set of lines and no lines at all are different inputs, so the flag decides
        // whether a pointer is passed.
        Set_Bond_Valence_Table(list, c.with_lines ? &c.lines : nullptr);
        EXPECT_TRUE(Bond_Valence_Error_Flag);
        EXPECT_EQ(Bond_Valence_Error_Message, c.message);
    }
    Remove_BVS_Parameter_Table();
    Reset_Bond_Valence_Error();
    // A list on which no species were set has Num_Species 0, which is refused with its own
    // message.
    Bond_Valence_Atom_List_Type empty;
    Set_Bond_Valence_Table(empty);
    EXPECT_EQ(Bond_Valence_Error_Message, " The number of different species is zero, tables cannot be set");
}

// A cation whose row holds no parameter is taken from that row as it stands: d0 0 and the
// table's B0 (0.37 in the parameter table, 0 in the soft one), source 0, no error; with the
// soft table its empty soft row is not replaced by the parameter table's row, and user lines
// are not read for it. Both tables hold two rows: MN+9 empty, FE+3 with an oxide pair.
TEST_F(BondValenceSpecies, RowWithoutParametersIsTakenAsItStands) {
    // The B0 values of the MN+9 row are left at their type's defaults, 0.37 here and 0 in the soft
    // rows below; they show which table the row was taken from.
    std::vector<BVS_Parameter_Type> table(2);
    table[0].Cation_Code = "MN+9";
    table[1].Cation_Code = "FE+3";
    table[1].d0[0] = 1.759f;
    table[1].Reference_Index[0] = 1;
    std::vector<Soft_BV_Parameter_Type> soft(2);
    soft[0].Cation_Code = "MN+9";
    soft[1].Cation_Code = "FE+3";
    soft[1].R0[0] = 1.71f;
    soft[1].B0[0] = 0.4f;
    soft[1].Reference_Index[0] = 2;

    auto list = make_list({{"M1", "Mn", 9.0f}, {"F1", "Fe", 3.0f}, {"O1", "O", -2.0f}});
    Set_Bond_Valence_Species(list);
    ASSERT_EQ(list.Species, (std::vector<std::string>{"FE+3", "MN+9", "O-2"}));
    struct Case {
        const std::vector<Soft_BV_Parameter_Type>* soft;
        std::vector<std::string> lines;
        bool with_lines;
        float fe_d0, mn_b0;
    };
    // The last two cases offer d0 1.800 for MN+9. The checks still expect 0, since a row that
    // exists, even an empty one, keeps the user lines from being used.
    const Case cases[] = {{nullptr, {}, false, 1.759f, 0.37f},
                          {&soft, {}, false, 1.71f, 0.0f},
                          {nullptr, {"MN+9 O-2 1.800"}, true, 1.759f, 0.37f},
                          {&soft, {"o-2 mn+9 1.800"}, true, 1.71f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soft ? "soft" : "parameter table");
        Reset_Bond_Valence_Error();
        // Called directly so that the hand-made tables are used; Set_Bond_Valence_Table would load
        // the published ones.
        EXPECT_TRUE(bv_detail::Fill_Pair_Tables(list, table, c.soft, c.with_lines ? &c.lines : nullptr));
        EXPECT_FALSE(Bond_Valence_Error_Flag) << Bond_Valence_Error_Message;
        EXPECT_EQ(Pair_D0_Table(0, 2), c.fe_d0);
        // The source numbers differ on purpose, 1 in the parameter table and 2 in the soft one, to
        // show which of them supplied FE+3.
        EXPECT_EQ(Pair_Reference_Table(2, 0), c.soft ? 2 : 1);
        EXPECT_EQ(Pair_D0_Table(1, 2), 0.0f);
        EXPECT_EQ(Pair_D0_Table(2, 1), 0.0f);
        EXPECT_EQ(Pair_B0_Table(1, 2), c.mn_b0);
        EXPECT_EQ(Pair_Reference_Table(1, 2), 0);
    }
    // A cation no row names is refused without user lines.
    table[0].Cation_Code = "CO+9";
    Reset_Bond_Valence_Error();
    EXPECT_FALSE(bv_detail::Fill_Pair_Tables(list, table, nullptr, nullptr));
    EXPECT_EQ(Bond_Valence_Error_Message, " Cation not found on the internal list: MN+9");
}

// A pair the published table lacks stays as the table holds it: d0 0, B0 0.37 and the
// unknown source; a published pair stays published, and with the soft switch a cation of the
// soft table takes its soft values.
TEST_F(BondValenceSpecies, PairTheTableLacksStaysEmpty) {
    auto list = make_list({{"Ag1", "Ag", 2.0f}, {"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}, {"F1", "F", -1.0f},
                           {"Br1", "Br", -1.0f}});
    Set_Bond_Valence_Species(list);
    ASSERT_EQ(list.N_Cations, 2);
    // Finds a species by its code, so the cases do not depend on the sorted order. A missing code
    // is recorded as a failure and index 0 is returned, so the loop can go on.
    auto at = [&](const char* code) {
        for (int i = 0; i < list.Num_Species; ++i)
            if (list.Species[static_cast<std::size_t>(i)] == code) return i;
        ADD_FAILURE() << code;
        return 0;
    };
    struct Case {
        bool soft;
        const char* cation;
        const char* anion;
        float d0, b0;
        int ref;
    };
    // The same AG+2 and O-2 pair appears with and without the soft switch: empty in the published
    // table, 1.72209 and 0.501 in the soft one.
    const Case cases[] = {
        {false, "AG+2", "O-2", 0.0f, 0.37f, 0},
        {false, "AG+2", "BR-1", 0.0f, 0.37f, 0},
        {false, "AG+2", "F-1", 1.79f, 0.37f, 5},
        {false, "FE+3", "O-2", 1.759f, 0.37f, 1},
        {false, "FE+3", "BR-1", 0.0f, 0.37f, 0},
        {true, "AG+2", "O-2", 1.72209f, 0.501f, 33},
        {true, "FE+3", "O-2", 1.7084f, 0.42f, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cation) + " " + c.anion + (c.soft ? " soft" : ""));
        Reset_Bond_Valence_Error();
        // The pair tables are rebuilt for each case, so a soft case cannot pass on values left by
        // the published one before it.
        Set_Bond_Valence_Table(list, nullptr, c.soft);
        ASSERT_FALSE(Bond_Valence_Error_Flag) << Bond_Valence_Error_Message;
        const int i = at(c.cation), n = at(c.anion);
        EXPECT_EQ(Pair_D0_Table(i, n), c.d0);
        EXPECT_EQ(Pair_D0_Table(n, i), c.d0);
        EXPECT_EQ(Pair_B0_Table(n, i), c.b0);
        EXPECT_EQ(Pair_Reference_Table(i, n), c.ref);
        EXPECT_EQ(Pair_Reference_Table(n, i), c.ref);
    }
}

TEST_F(BondValenceSpecies, OnlyCationsOrOnlyAnions) {
    auto cations = make_list({{"Fe1", "Fe", 3.0f}, {"Li1", "Li", 1.0f}});
    Set_Bond_Valence_Species(cations);
    Set_Bond_Valence_Table(cations);
    EXPECT_FALSE(Bond_Valence_Error_Flag);
    // Two cations and no anion still give a table without error, with d0 0 for the pair.
    EXPECT_EQ(Pair_D0_Table(0, 1), 0.0f);
    auto unknown = make_list({{"X1", "Xx", 3.0f}});
    Set_Bond_Valence_Species(unknown);
    // An unknown cation is refused even though there is no anion to pair it with.
    Set_Bond_Valence_Table(unknown);
    EXPECT_TRUE(Bond_Valence_Error_Flag);
    // Clears the error expected just above, so that the check on the anion list reads its own
    // outcome.
    Reset_Bond_Valence_Error();
    auto anions = make_list({{"O1", "O", -2.0f}, {"F1", "F", -1.0f}});
    Set_Bond_Valence_Species(anions);
    Set_Bond_Valence_Table(anions);
    EXPECT_FALSE(Bond_Valence_Error_Flag);
    EXPECT_EQ(Pair_B0_Table(0, 1), 0.37f);
}

}  // namespace
}  // namespace odx

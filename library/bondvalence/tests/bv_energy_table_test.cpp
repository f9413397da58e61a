/*
 * Checks how the global pair tables of Morse parameters are filled from three sources: the
 * built-in oxide rows, soft mode, which works the terms out from bond-valence and ion data, and
 * lines supplied by the user. A test makes a species list, calls Set_Bond_Valence_Energy_Table and
 * reads the tables by species index. The tables and the error flag are global, so a second call
 * overwrites the first one's results and the flag has to be reset between cases. The source data
 * are loaded on demand; a successful call releases them, while tests that end in an error remove
 * them by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bondvalence/bv_energy_table.h"
#include "bondvalence/bv_tables.h"

namespace odx {
namespace {

// Makes one atom per entry, labelled with the symbol and a 1. Coordinates are left alone, because
// the pair tables depend on species and not on positions. Where a list has cations they come
// first, so index 0 is then a cation.
Bond_Valence_Atom_List_Type species_list(const std::vector<std::pair<const char*, float>>& atoms) {
    Atom_List_Type al;
    al.N_Atoms = static_cast<int>(atoms.size());
    Bond_Valence_Atom_List_Type list;
    Allocate_Bond_Valence_Atom_List(al, list);
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        list.Atoms[i].Label = std::string(atoms[i].first) + "1";
        list.Atoms[i].Chem_Symbol = atoms[i].first;
        list.Atoms[i].Charge = atoms[i].second;
        list.Atoms[i].Mult = 1;
        list.Atoms[i].Occ = 1.0f;
    }
    Set_Bond_Valence_Species(list);
    return list;
}

class BondValenceEnergyTable : public ::testing::Test {
protected:
    // An error raised in an earlier test would otherwise still be set, as the flag outlives the
    // fixture.
    void SetUp() override { Reset_Bond_Valence_Error(); }
};

TEST_F(BondValenceEnergyTable, OxideRowsAreCopied) {
    auto list = species_list({{"Li", 1.0f}, {"O", -2.0f}});
    Set_Bond_Valence_Energy_Table(list);
    ASSERT_FALSE(Bond_Valence_Error_Flag) << Bond_Valence_Error_Message;
    // Both index orders are read because a pair is stored symmetrically.
    for (auto [i, j] : {std::pair{0, 1}, std::pair{1, 0}}) {
        EXPECT_EQ(BVEL_Nc_Table(i, j), 5.021f);
        EXPECT_EQ(BVEL_R0_Table(i, j), 1.17096f);
        EXPECT_EQ(BVEL_R_Cutoff_Table(i, j), 5.5f);
        EXPECT_EQ(BVEL_D0_Table(i, j), 0.98816f);
        EXPECT_EQ(BVEL_Rmin_Table(i, j), 1.94001f);
        EXPECT_EQ(BVEL_Alpha_Table(i, j), 1.93798f);
        EXPECT_EQ(Pair_Reference_Table(i, j), 33);
    }
    // Pairs of a species with itself carry no Morse term and stay zero.
    EXPECT_EQ(BVEL_D0_Table(0, 0), 0.0f);
    EXPECT_EQ(BVEL_Alpha_Table(1, 1), 0.0f);
    EXPECT_FALSE(Oxide_BVEL_Table_Allocated());
}

TEST_F(BondValenceEnergyTable, FluorideOnlyInSoftMode) {
    auto list = species_list({{"Li", 1.0f}, {"F", -1.0f}});
    Set_Bond_Valence_Energy_Table(list);
    EXPECT_TRUE(Bond_Valence_Error_Flag);
    // Without soft mode only oxide rows are available, so the anion is refused before the cation
    // matters.
    EXPECT_EQ(Bond_Valence_Error_Message, " Anion not found on the internal list: F-1");
    Reset_Bond_Valence_Error();
    auto feo = species_list({{"Fe", 3.0f}, {"F", -1.0f}});
    // The null pointer means no user lines; the third argument switches soft mode on.
    Set_Bond_Valence_Energy_Table(feo, nullptr, true);
    EXPECT_FALSE(Bond_Valence_Error_Flag) << Bond_Valence_Error_Message;
    EXPECT_EQ(BVEL_R0_Table(0, 1), 1.63674f);
    EXPECT_GT(BVEL_D0_Table(0, 1), 0.0f);
}

TEST_F(BondValenceEnergyTable, SoftModeReproducesTheOxideMorseShape) {
    auto list = species_list({{"Li", 1.0f}, {"O", -2.0f}});
    Set_Bond_Valence_Energy_Table(list, nullptr, true);
    ASSERT_FALSE(Bond_Valence_Error_Flag) << Bond_Valence_Error_Message;
    // Soft mode computes these values instead of copying them, hence the tolerance where the oxide
    // test compares exactly.
    EXPECT_NEAR(BVEL_Alpha_Table(0, 1), 1.93798f, 1e-5f);
    EXPECT_NEAR(BVEL_Rmin_Table(1, 0), 1.94001f, 1e-5f);
    EXPECT_EQ(BVEL_Nc_Table(0, 1), 5.021f);
    EXPECT_GT(BVEL_D0_Table(0, 1), 0.0f);
    EXPECT_EQ(Pair_Reference_Table(0, 1), 33);
    // Both source tables are released once the pair tables are filled.
    EXPECT_FALSE(Soft_BV_Parameter_Table_Allocated());
    EXPECT_FALSE(Ion_Property_Table_Allocated());
}

// Soft mode gives the published Morse terms of the oxide rows where the ion rows know the
// cation's softness and the pair its coordination: a main-group, a transition-metal and a
// rare-earth cation.
TEST_F(BondValenceEnergyTable, SoftModeGivesThePublishedOxideDepths) {
    struct Case {
        const char* symbol;
        float charge;
        float d0, rmin, alpha;
    };
    const Case cases[] = {
        {"B", 3.0f, 2.389237f, 1.340034f, 2.597403f},
        {"Fe", 3.0f, 1.66681f, 1.86647f, 2.38095f},
        {"Fe", 2.0f, 1.692689f, 1.960053f, 2.083333f},
        {"La", 3.0f, 1.185874f, 2.469886f, 2.217295f},
    };
    for (const Case& c : cases) {
        Reset_Bond_Valence_Error();
        auto list = species_list({{c.symbol, c.charge}, {"O", -2.0f}});
        Set_Bond_Valence_Energy_Table(list, nullptr, true);
        ASSERT_FALSE(Bond_Valence_Error_Flag) << Bond_Valence_Error_Message;
        EXPECT_NEAR(BVEL_Rmin_Table(0, 1), c.rmin, 2e-5f) << c.symbol;
        EXPECT_NEAR(BVEL_Alpha_Table(1, 0), c.alpha, 2e-5f) << c.symbol;
        // B+3 keeps the principal quantum number 1 of its ion row, which the oxide row takes as 2
        const float d0 = std::string(c.symbol) == "B" ? c.d0 * std::sqrt(2.0f) : c.d0;
        // A ratio makes the tolerance relative, so shallow and deep wells are held to the same
        // 0.02 %. For boron the expected depth is 2.389237 x 1.41421 = 3.3789.
        EXPECT_NEAR(BVEL_D0_Table(0, 1) / d0, 1.0f, 2e-4f) << c.symbol;
        Reset_Bond_Valence_Error();
        // The same pair is now filled from the oxide rows, overwriting the soft values in the
        // global tables, to confirm that the expected numbers are the tabulated ones.
        Set_Bond_Valence_Energy_Table(list);
        EXPECT_NEAR(BVEL_D0_Table(0, 1), c.d0, 1e-6f) << c.symbol;
        EXPECT_NEAR(BVEL_Rmin_Table(0, 1), c.rmin, 1e-6f) << c.symbol;
    }
}

// The oxide rows of the cations of an ordinary perovskite, and soft mode for a pair the
// published parameters leave empty: the message names the pair, not the cation.
TEST_F(BondValenceEnergyTable, PerovskiteCationsAndAnEmptySoftPair) {
    // Species 0 and 1 are the cations and 2 is the oxide ion, so (0, 1) is a cation-cation pair
    // and keeps a depth of zero.
    auto list = species_list({{"Ca", 2.0f}, {"Ti", 4.0f}, {"O", -2.0f}});
    Set_Bond_Valence_Energy_Table(list);
    ASSERT_FALSE(Bond_Valence_Error_Flag) << Bond_Valence_Error_Message;
    EXPECT_EQ(BVEL_D0_Table(0, 2), 0.994291f);
    EXPECT_EQ(BVEL_Rmin_Table(2, 0), 2.32032f);
    EXPECT_EQ(BVEL_Alpha_Table(0, 2), 2.10084f);
    EXPECT_EQ(BVEL_D0_Table(1, 2), 2.813331f);
    EXPECT_EQ(BVEL_D0_Table(0, 1), 0.0f);
    EXPECT_EQ(Pair_Reference_Table(2, 1), 33);

    auto cate = species_list({{"Ca", 2.0f}, {"Te", -2.0f}});
    Set_Bond_Valence_Energy_Table(cate, nullptr, true);
    EXPECT_TRUE(Bond_Valence_Error_Flag);
    EXPECT_EQ(Bond_Valence_Error_Message, " Bond-Valence parameters not found for pair: CA+2-TE-2");
    // The call stopped on an error, so the soft tables are dropped here and do not carry over into
    // the next test.
    Remove_Soft_BV_Parameter_Table();
    Remove_Ion_Property_Table();
}

TEST_F(BondValenceEnergyTable, SoftModeZeroCoordinationBecomesSix) {
    auto list = species_list({{"Ag", 1.0f}, {"Se", -2.0f}});
    Set_Bond_Valence_Energy_Table(list, nullptr, true);
    ASSERT_FALSE(Bond_Valence_Error_Flag) << Bond_Valence_Error_Message;
    // Ag-Se comes back with 6, whereas the Li-O pair keeps its own 5.021.
    EXPECT_EQ(BVEL_Nc_Table(0, 1), 6.0f);
}

TEST_F(BondValenceEnergyTable, SoftModeAnionWithoutIonRow) {
    auto list = species_list({{"Fe", 3.0f}, {"P", -3.0f}});
    Set_Bond_Valence_Energy_Table(list, nullptr, true);
    EXPECT_EQ(Bond_Valence_Error_Message, " Anion not found on the internal list: P-3");
    Remove_Soft_BV_Parameter_Table();
    Remove_Ion_Property_Table();
}

TEST_F(BondValenceEnergyTable, UserLines) {
    struct Case {
        std::string line;
        std::string message;  // empty: accepted
    };
    // A line names two ions, in either order and any case, then Nc, R0, cutoff, D0, Rmin and
    // alpha, eight fields in all. The rejected lines lack alpha, name an ion that no atom has, or
    // hold a word in place of a number.
    const Case cases[] = {
        {"xx+2 o-2 5.0 1.17 5.5 0.99 1.94 1.94", ""},
        {"O-2 XX+2 5.0 1.17 5.5 0.99 1.94 1.94", ""},
        {"XX+2 O-2 5.0 1.17 5.5 0.99 1.94", "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided"},
        {"XX+2 S-2 5.0 1.17 5.5 0.99 1.94 1.94", "The given Cation or Anion cannot be found in the atom list"},
        {"XX+2 O-2 5.0 1.17 5.5 deep 1.94 1.94",
         "Wrong {Nc,R0,D0,Rmin,alpha} parameters in line: XX+2 O-2 5.0 1.17 5.5 deep 1.94 1.94"},
    };
    for (const Case& c : cases) {
        Reset_Bond_Valence_Error();
        // Xx has no built-in row, so an accepted line must be the only source of its values. The
        // call without lines after the loop confirms this by failing.
        auto list = species_list({{"Xx", 2.0f}, {"O", -2.0f}});
        const std::vector<std::string> lines = {c.line};
        Set_Bond_Valence_Energy_Table(list, &lines);
        EXPECT_EQ(Bond_Valence_Error_Message, c.message) << c.line;
        if (c.message.empty()) {
            EXPECT_EQ(BVEL_Nc_Table(1, 0), 5.0f);
            EXPECT_EQ(BVEL_R0_Table(0, 1), 1.17f);
            EXPECT_EQ(BVEL_R_Cutoff_Table(0, 1), 5.5f);
            EXPECT_EQ(BVEL_D0_Table(0, 1), 0.99f);
            EXPECT_EQ(BVEL_Rmin_Table(0, 1), 1.94f);
            EXPECT_EQ(BVEL_Alpha_Table(0, 1), 1.94f);
            // Reference 0 marks values given by the user; the oxide rows carry 33.
            EXPECT_EQ(Pair_Reference_Table(0, 1), 0);
        }
    }
    Reset_Bond_Valence_Error();
    auto missing = species_list({{"Xx", 2.0f}, {"O", -2.0f}});
    Set_Bond_Valence_Energy_Table(missing);
    EXPECT_EQ(Bond_Valence_Error_Message, " Cation not found on the internal list: XX+2");
    Remove_Oxide_BVEL_Table();
}

TEST_F(BondValenceEnergyTable, NoCationsGivesZeroTables) {
    auto list = species_list({{"O", -2.0f}, {"F", -1.0f}});
    Set_Bond_Valence_Energy_Table(list);
    // F-1 is refused when it stands beside Li+1, but with no cation in the list there is no pair
    // to look up and the call succeeds.
    EXPECT_FALSE(Bond_Valence_Error_Flag);
    EXPECT_EQ(BVEL_D0_Table(0, 1), 0.0f);
}

TEST_F(BondValenceEnergyTable, SpeciesRadiusLookup) {
    // The lookup reads the ion table, which has to be filled beforehand.
    Fill_Ion_Property_Table();
    float r = -1.0f;
    Get_Species_Radius("O-2", r);
    EXPECT_EQ(r, 1.33f);
    Get_Species_Radius("AR-0", r);
    // The 1.33 left by the previous call is replaced, so 1.0 is actively assigned when a name
    // yields no radius of its own.
    EXPECT_EQ(r, 1.0f);
    Get_Species_Radius("ZZ+5", r);
    EXPECT_EQ(r, 1.0f);
    Remove_Ion_Property_Table();
}

}  // namespace
}  // namespace odx

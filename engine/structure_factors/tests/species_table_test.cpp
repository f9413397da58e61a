/*
 * Checks how Set_Scattering_Factors turns atom types into species and how Form_Factor_Table_Value
 * interpolates a tabulated form factor. The fixture tests write phases and atoms into global
 * records, call Set_Scattering_Factors phase by phase, and read the result from the global index
 * and species tables. An index counts species from 1; it is negative for atoms handled as objects
 * and 0 where no species belongs. Since all this state is global, the fixture resets it before
 * every test.
 */
#include "structure_factors/species_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "scattering/anomalous_table.h"
#include "scattering/chemical_table.h"
#include "scattering/magnetic_form_table.h"
#include "scattering/xray_form_table.h"
#include "state/atom_records.h"
#include "state/phase_records.h"

namespace korvane {
namespace {

// Thrown by the stop handler in place of ending the program, so that EXPECT_THROW can see a stop.
struct Stopped {};

class Species_Setup : public ::testing::Test {
protected:
    void SetUp() override {
        // The lookups of Set_Scattering_Factors read these reference tables, so they must be
        // filled before a test calls it.
        odx::Fill_Xray_Form_Table();
        odx::Fill_Anomalous_Table();
        odx::Fill_Chemical_Table();
        odx::Fill_Magnetic_Form_Table();
        Reset_Species_Tables();
        Reset_Atom_Records();
        Reset_Phase_Records();
        // The handler found here is kept and put back in TearDown; otherwise a stop in a later
        // test would throw Stopped as well.
        previous_ = rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    }
    void TearDown() override { rt::set_stop_handler(previous_); }
    // Phase ph (1-based) with atoms (label, type, N_t) placed after the earlier phases.
    static void phase(int ph, int jbt, const std::vector<std::tuple<std::string, std::string, int>>& atoms) {
        // Atoms of all phases lie in one array, so the start is the sum of the earlier atom
        // counts. Phases must therefore be set in rising order: with two atoms in phase 1, phase 2
        // begins at record 2, which is atom 3 counted from 1.
        int first = 0;
        for (int p = 1; p < ph; ++p) first += Phase_Records[p - 1].Nat;
        Phase_Records[ph - 1].Nat = static_cast<int>(atoms.size());
        Phase_Records[ph - 1].Jbt = jbt;
        for (std::size_t i = 0; i < atoms.size(); ++i) {
            Atom_Records[first + i].Atom = std::get<0>(atoms[i]);
            Atom_Records[first + i].Typ = std::get<1>(atoms[i]);
            Atom_Records[first + i].N_t = std::get<2>(atoms[i]);
        }
    }
    // Takes the 1-based number as a positive value; a negative index has to be negated first, and
    // 0 would read before the array.
    static const Chemical_Species& species(int sp) { return Chemical_Species_Tables[0].Species[sp - 1]; }
    // The atom is counted over all phases. Kind 1 is the nuclear or X-ray species, kind 2 the
    // magnetic one, both for the first pattern.
    static int index(int atom, int kind) { return Atom_Species_Index[0][atom - 1][kind - 1]; }
    rt::StopHandler previous_;
};

TEST_F(Species_Setup, XrayPhasesShareSpeciesAndLookUpLowerCase) {
    phase(1, 0, {{"Fe1", "FE+3", 0}, {"O1", "O", 0}});
    phase(2, 0, {{"O2", "O", 0}, {"Fe2", "Fe", 0}});
    Set_Scattering_Factors(1, 1, 2, 0, 3, 2);
    Set_Scattering_Factors(1, 2, 2, 0, 3, 2);
    // Four atoms give three species: the ion fe+3, one oxygen shared by both phases, and neutral
    // fe, which is kept apart from the ion.
    EXPECT_EQ(Chemical_Species_Tables[0].Species_Count, 3);
    EXPECT_EQ(species(index(1, 1)).Symbol, "fe+3");
    EXPECT_EQ(index(3, 1), index(2, 1));   // oxygen found again in the second phase
    EXPECT_EQ(species(index(4, 1)).Symbol, "fe");
    const Chemical_Species& fe = species(index(4, 1));
    // Slot 9 holds the sum of the five amplitudes in the even slots, and slot 10 the electron
    // count, 26 for iron.
    EXPECT_FLOAT_EQ(fe.Form[9], fe.Form[0] + fe.Form[2] + fe.Form[4] + fe.Form[6] + fe.Form[8]);
    EXPECT_EQ(fe.Form[10], 26.0f);
    // Row 25 counted from 0 is element 26, iron.
    EXPECT_EQ(fe.Dfp, odx::Anomalous_Dispersion_Table[25].Fp[2]);
    EXPECT_EQ(fe.Dfpp, odx::Anomalous_Dispersion_Table[25].Fpp[2]);
    // The table writes the charge after the sign: "fe3+" is no key.
    Reset_Species_Tables();
    // Only the species tables were reset, so this overwrites the first atom record and leaves the
    // records of phase 2 in place.
    phase(1, 0, {{"Fe1", "FE3+", 0}});
    EXPECT_THROW(Set_Scattering_Factors(1, 1, 1, 0, 3, 2), Stopped);
}

TEST_F(Species_Setup, ElectronsListNoDispersionButObjectsKeepIt) {
    phase(1, 0, {{"Zn1", "ZN", 0}, {"Zn2", "ELLI", 0}, {"Q1", "ELLI", 0}});
    Set_Scattering_Factors(1, 1, 3, 0, 3, 4);
    EXPECT_EQ(species(index(1, 1)).Dfp, 0.0f);
    // The object of Zn1 finds the zinc species made for atom 1.
    EXPECT_EQ(index(2, 1), -index(1, 1));
    // Q1 names no element: a species of factor 1.
    const int q = -index(3, 1);
    // An assertion that ends the test, because species(q) with q = 0 would read before the array.
    ASSERT_GT(q, 0);
    EXPECT_EQ(species(q).Dfp, 1.0f);
    EXPECT_EQ(species(q).Form[0], 0.0f);
    EXPECT_TRUE(species(q).Symbol.empty());
}

TEST_F(Species_Setup, NeutronUserSpeciesComeFirst) {
    // User species go in before the call, and its fourth argument, 2, says how many there are. The
    // count in the table is still 0 after the reset, yet yttrium becomes species 3.
    auto& t = Chemical_Species_Tables[0];
    t.Species[0].Symbol = "Fe";
    t.Species[0].Dfp = 0.9f;
    t.Species[1].Symbol = "O";
    t.Species[1].Dfp = 0.6f;
    phase(1, 0, {{"Fe1", "Fe", 0}, {"O1", "O", 0}, {"Y1", "Y", 0}, {"O12", "SPHS", 0}, {"Fe3", "Fe3+", 0}});
    Set_Scattering_Factors(1, 1, 5, 2, 3, 1);
    EXPECT_EQ(index(1, 1), 1);
    EXPECT_EQ(index(2, 1), 2);
    EXPECT_EQ(index(3, 1), 3);
    EXPECT_EQ(index(4, 1), -2);   // the shell O12 uses oxygen ("O" + blanks)
    EXPECT_EQ(index(5, 1), 4);    // Fe3+ names iron by its first two characters
    // The ion gets the tabulated length 0.945, not the 0.9 given by the user for species 1,
    // although both are iron.
    EXPECT_NEAR(species(4).Dfp, 0.945f, 1e-4f);
}

TEST_F(Species_Setup, NeutronIonWithoutElementSymbolStops) {
    // The first two characters, "O2", name no element, whereas the "Fe" of Fe3+ does.
    phase(1, 0, {{"O1", "O2-", 0}});
    EXPECT_THROW(Set_Scattering_Factors(1, 1, 1, 0, 3, 1), Stopped);
}

TEST_F(Species_Setup, MagneticAtomsOfMixedPhases) {
    // Fe1 needs two species in this mixed phase: iron for its nuclear scattering and MFE3 for its
    // magnetic form factor.
    phase(1, 10, {{"Fe1", "MFE3", 1}, {"O1", "O", 0}, {"Cu1", "DIPO", 1}});
    Set_Scattering_Factors(1, 1, 3, 0, 3, 1);
    EXPECT_EQ(species(index(1, 1)).Symbol, "FE");
    EXPECT_EQ(species(index(1, 2)).Symbol, "MFE3");
    const auto& row = odx::Magnetic_j0_Table;
    // Without this flag a table that lacks MFE3 would skip the comparisons and let the test pass.
    bool found = false;
    for (const auto& r : row)
        if (r.Symbol == "MFE3") {
            found = true;
            for (int i = 0; i < 7; ++i) EXPECT_EQ(species(index(1, 2)).Form[i], r.Coeff[i]);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(index(2, 2), index(2, 1));   // oxygen finds its nuclear species
    EXPECT_EQ(index(3, 2), 0);             // multipolar keywords get no species here
    // In X-rays the same atom is iron, looked up as "fe".
    Reset_Species_Tables();
    // The atom and phase records survive the reset, so only the radiation changes. The atom count
    // of 2 leaves out the DIPO atom.
    Set_Scattering_Factors(1, 1, 2, 0, 3, 2);
    EXPECT_EQ(species(index(1, 1)).Symbol, "fe");
}

TEST_F(Species_Setup, SeventeenthSpeciesStops) {
    const char* el[17] = {"H", "C", "N", "O", "F", "NA", "MG", "AL", "SI", "P", "S", "CL", "K", "CA", "TI", "FE", "CU"};
    std::vector<std::tuple<std::string, std::string, int>> atoms;
    for (int i = 0; i < 16; ++i) atoms.emplace_back(el[i], el[i], 0);
    phase(1, 0, atoms);
    phase(2, 0, {{"Cu1", "CU", 0}});
    // Sixteen different elements just fill the table of the pattern. Both phases share that table,
    // so the one copper atom of phase 2 asks for a seventeenth entry and stops the run.
    Set_Scattering_Factors(1, 1, 16, 0, 3, 1);
    EXPECT_EQ(Chemical_Species_Tables[0].Species_Count, 16);
    EXPECT_THROW(Set_Scattering_Factors(1, 2, 1, 0, 3, 1), Stopped);
}

// The NOT FOUND line carries the type as its 4-character field, in every path.
TEST_F(Species_Setup, NotFoundLinesShowTheTypeAsAFourCharacterField) {
    // The blanks in the expected lines count: "QQ" is padded to four characters and followed by
    // one more blank, which makes three before the closing star, while "MZZ" leaves two. With the
    // same radiation 1, Jbt 0 misses a scattering length and Jbt 1 misses form-factor
    // coefficients.
    const struct {
        int jbt, radiation;
        const char* label;
        const char* type;
        const char* line;
    } cases[] = {
        {0, 2, "Q1", "QQ", " => Scattering coefficients NOT FOUND for * QQ   *"},
        {0, 1, "Q1", "QQ", " => Scattering length NOT FOUND for *QQ   *"},
        {1, 1, "Zz1", "MZZ", " => Scattering coefficients NOT FOUND for * MZZ  *"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Reset_Species_Tables();
        phase(1, c.jbt, {{c.label, c.type, 1}});
        ASSERT_TRUE(rt::open_write(32, "species_not_found.out").ok());
        const int unit = Species_Listing_Unit;
        // The listing goes to the test's own file. EXPECT_THROW catches the stop, so the old unit
        // is restored even though the call does not return normally.
        Species_Listing_Unit = 32;
        EXPECT_THROW(Set_Scattering_Factors(1, 1, 1, 0, 3, c.radiation), Stopped);
        Species_Listing_Unit = unit;
        rt::close(32);
        std::ifstream in("species_not_found.out");
        std::string last;
        // Other lines may come before the message, so only the last one is kept.
        for (std::string line; std::getline(in, line);) last = line;
        EXPECT_EQ(last, c.line);
    }
}

// The listing of a mixed neutron phase: an object, an MPOL atom with its radial integrals.
TEST_F(Species_Setup, NeutronObjectAndMpolListing) {
    phase(1, 0, {{"O12", "SPHS", 0}});
    phase(2, 10, {{"Fe1", "MPOL", 0}});
    ASSERT_TRUE(rt::open_write(32, "species_listing.out").ok());
    const int unit = Species_Listing_Unit;
    Species_Listing_Unit = 32;
    // Both calls write to the same open unit, which is why the heading lines appear twice in the
    // expected text.
    Set_Scattering_Factors(1, 1, 1, 0, 3, 1);
    Set_Scattering_Factors(1, 2, 1, 0, 3, 1);
    Species_Listing_Unit = unit;
    rt::close(32);
    std::ifstream in("species_listing.out");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::vector<std::string> expected{
        " => Scattering coefficients from internal table",
        "",
        " => Scattering lengths:",
        "",
        " O12      SPHS   Form-factor of an user-supplied object",
        " => Fermi length of the Chemical Species of the object: O       0.5803",
        " => Scattering coefficients from internal table",
        "",
        " => Scattering lengths:",
        "",
        " Fe1      MPOL   User-supplied Refinable Magnetic Form-factor  ",
        " => Associated Fermi length: FE      0.9450",
        "",
        " => Magnetic form-factor coeff. (A,a,B,b,C,c,D)",
        "",
        " MPOL   Magnetic Form-factor of an user-supplied object",
        " MFE1 <j0>:    0.1251  34.9633   0.3629  15.5144   0.5223   5.5914  -0.0105",
        " MFE1 <j2>:    2.6290  18.6600   1.8704   6.3310   0.4690   2.1630   0.0031",
        " MFE1 <j4>:   -0.5109  19.2500   0.3896   4.8910   0.2810   1.5260   0.0069",
    };
    // Whole lines are compared, so their order, column widths and trailing blanks are all part of
    // the check.
    EXPECT_EQ(lines, expected);
    // One species comes from the object and two from the MPOL atom: FE for its Fermi length and
    // MFE1 for its radial integrals. Both indices of the MPOL atom are negative.
    EXPECT_EQ(Species_Count(1), 3);
    EXPECT_EQ(Atom_Species_Index[0][0][0], -1);
    EXPECT_EQ(Species_Symbol(1, 1), "O");
    EXPECT_EQ(Atom_Species_Index[0][1][0], -2);
    EXPECT_EQ(Species_Symbol(2, 1), "FE");
    EXPECT_NEAR(Dfp(2, 1), 0.945f, 1e-4f);
    EXPECT_EQ(Atom_Species_Index[0][1][1], -3);
    EXPECT_EQ(Species_Symbol(3, 1), "MFE1");
    EXPECT_EQ(Dfp(3, 1), 0.0f);
}

TEST(Form_Factor_Table, InterpolationAndEnds) {
    Chemical_Species s;
    s.Table_Count = 4;
    s.Table_Argument = {100.0f, 200.0f, 400.0f, 800.0f};
    s.Form = {9.0f, 7.0f, 4.0f, 1.0f};
    // Arguments outside the table take the end values. Inside, the value is linear between
    // neighbours: 150 lies halfway from 100 to 200 and gives (9 + 7) / 2 = 8, and 300 gives (7 +
    // 4) / 2 = 5.5.
    const struct {
        float x, expected;
    } cases[] = {{50.0f, 9.0f}, {100.0f, 9.0f}, {150.0f, 8.0f}, {200.0f, 7.0f}, {300.0f, 5.5f}, {800.0f, 1.0f},
                 {900.0f, 1.0f}};
    for (const auto& c : cases) {
        // No expected value is negative, so a call that leaves v untouched shows up.
        float v = -1.0f;
        Form_Factor_Table_Value(s, c.x, v);
        EXPECT_FLOAT_EQ(v, c.expected) << c.x;
    }
    s.Table_Count = 0;   // no table: the caller's value stays
    float v = -1.0f;
    Form_Factor_Table_Value(s, 300.0f, v);
    EXPECT_EQ(v, -1.0f);
}

}  // namespace
}  // namespace korvane

// The magnetic CIF in P1 of small phases written whole: supercell multipliers from the
// propagation vector, moments modulated over the supercell translations, inverted
// images with reversed moments, duplicates, labels and type symbols.
#include "export/magnetic_cif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "spacegroups/set_spacegroup.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"

namespace korvane {
namespace {

// The vector is empty when the file does not exist, which is why the tests assert that it is not
// before they compare sections. Line ends are stripped but blanks are kept, so the comparisons
// below are exact to the column.
std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Lines after the given heading line up to the next empty line.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& heading) {
    // The heading must equal a whole line, here the last tag of a loop, so that the rows come out
    // without the tags above them.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != heading) ++i;
    // The increment steps over the heading itself. With no such heading i already stands at the
    // end, the loop does not run and the result is empty, so a missing loop shows up as a failed
    // comparison.
    for (++i; i < lines.size() && !lines[i].empty(); ++i) out.push_back(lines[i]);
    return out;
}

// Each test starts from one Fe1 at the origin of a 4 x 5 x 6 cell in P 1 with a moment of 2 along
// a, held in the global phase and atom tables. It changes those tables first, then calls the
// writer and reads the file back.
class Magnetic_Cif_P1 : public ::testing::Test {
protected:
    void SetUp() override {
        // The stem of the output name: with phase 1 the writer makes lmo1.mcif, the file that
        // every test reads or looks for.
        CODFIL[0] = "lmo";
        Reset_Parameter_Numbers();  // no moment refined unless a test says so
        // A fresh record also drops the propagation vectors and time-reversal symbols that an
        // earlier test left in the global table; vector() only appends.
        Phase_Records[0] = Phase_Record{};
        Phase_Record& r = Phase_Records[0];
        r.Phase_Name = "test magnetic phase";
        r.Space_Group_Symbol = "P 1";
        odx::Set_SpaceGroup("P 1", r.Space_Group);
        r.Nsym = 1;
        r.Cen = 1;
        r.Nat = 1;
        r.Jbt = 1;
        // The last two arguments are the uncertainties of the lengths and angles. The three
        // lengths get different ones, so that the scaling of each with its own supercell
        // multiplier can be told apart.
        odx::Define_Cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, r.Cell, std::nullopt,
                         odx::Vec3{0.001f, 0.002f, 0.003f}, odx::Vec3{0.0f, 0.0f, 0.0f});
        Atom_Records[0] = Atom_Record{};
        Atom_Records[0].Atom = "Fe1";
        Atom_Records[0].Typ = "MFE3";
        Atom_Records[0].N_t = 1;
        Atom_Records[0].Atom_Parameter_Table[5] = 2.0f;   // Rx
        // A file left by an earlier test would otherwise be read as the new result, and the test
        // that expects no file would fail.
        std::filesystem::remove("lmo1.mcif");
    }
    // Appends a vector and keeps Nvk equal to the length of the list. A test that never calls it
    // runs without a propagation vector.
    void vector(float kx, float ky, float kz) {
        Propagation_Vector v;
        v.Value = {kx, ky, kz};
        Phase_Records[0].Propagation_Vectors.push_back(v);
        Phase_Records[0].Nvk = static_cast<int>(Phase_Records[0].Propagation_Vectors.size());
    }
};

// k = (1/2, 0, 1/2) gives a 2 x 1 x 2 supercell with four translations, the one along c running
// fastest. The moment is multiplied by cos(2 pi k.t): -1 for t = (0,0,1) and (1,0,0), but +1 for
// (1,0,1), where k.t = 1.
TEST_F(Magnetic_Cif_P1, HalfVectorsDoubleTheCellAndAlternateTheMoments) {
    vector(0.5f, 0.0f, 0.5f);
    Write_Magnetic_CIF_P1(1, 0);
    const auto lines = lines_of("lmo1.mcif");
    ASSERT_FALSE(lines.empty());
    const std::vector<std::string> cell = {"_cell_length_a     8.000(2)", "_cell_length_b     5.000(2)",
                                           "_cell_length_c     12.000(6)", "_cell_angle_alpha  90.0000",
                                           "_cell_angle_beta   90.0000", "_cell_angle_gamma  90.0000"};
    std::vector<std::string> got;
    for (const auto& l : lines)
        if (l.rfind("_cell_", 0) == 0) got.push_back(l);
    // Uncertainties grow with the lengths: a is 2 x 4 with 2 x 0.001, giving 8.000(2), and c is 2
    // x 6 with 2 x 0.003, giving 12.000(6). The undoubled b keeps 0.002.
    EXPECT_EQ(got, cell);
    EXPECT_EQ(section(lines, "_magnetic_propagation_vector_kxkykz"), (std::vector<std::string>{"Kv_1  '1/2,0,1/2'"}));
    EXPECT_EQ(section(lines, "_atom_site_occupancy"),
              (std::vector<std::string>{"Fe1_1     Fe         0.00000       0.00000       0.00000  1.0000",
                                        "Fe1_2     Fe         0.00000       0.00000       0.50000  1.0000",
                                        "Fe1_3     Fe         0.50000       0.00000       0.00000  1.0000",
                                        "Fe1_4     Fe         0.50000       0.00000       0.50000  1.0000"}));
    EXPECT_EQ(section(lines, "_atom_site_moment.crystalaxis_z"),
              (std::vector<std::string>{"Fe1_1          2.00000       0.00000       0.00000",
                                        "Fe1_2         -2.00000       0.00000       0.00000",
                                        "Fe1_3         -2.00000       0.00000       0.00000",
                                        "Fe1_4          2.00000       0.00000       0.00000"}));
}

// A refined Rx is written like a fixed one, in 14 columns with five decimals; the name
// of the block is the first word of the phase name.
TEST_F(Magnetic_Cif_P1, RefinedMomentInFixedColumns) {
    vector(0.5f, 0.0f, 0.0f);
    // Slot 5 of the first atom, its Rx, becomes refined parameter 1, so its uncertainty is read at
    // index 1 and the array needs at least two entries.
    Atom_Numbers[0][5] = 1;
    if (SVALX.size() < 2) SVALX.data.resize(2);
    SVALX[1] = 0.0196f;
    Write_Magnetic_CIF_P1(1, 0);
    // SVALX is shared by the tests. It is cleared before the first assertion, since a failing
    // ASSERT leaves the function at once.
    SVALX[1] = 0.0f;
    const auto lines = lines_of("lmo1.mcif");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "data_test"), lines.end());
    EXPECT_EQ(section(lines, "_atom_site_moment.crystalaxis_z"),
              (std::vector<std::string>{"Fe1_1          2.00000       0.00000       0.00000",
                                        "Fe1_2         -2.00000       0.00000       0.00000"}));
}

TEST_F(Magnetic_Cif_P1, IncommensurateVectorWritesNoFile) {
    vector(0.123f, 0.0f, 0.0f);
    Write_Magnetic_CIF_P1(1, 0);
    EXPECT_FALSE(std::filesystem::exists("lmo1.mcif"));
}

TEST_F(Magnetic_Cif_P1, NoVectorIsGammaInTheOwnCell) {
    Write_Magnetic_CIF_P1(1, 0);
    const auto lines = lines_of("lmo1.mcif");
    EXPECT_EQ(section(lines, "_magnetic_propagation_vector_kxkykz"), (std::vector<std::string>{"GM  '0,0,0'"}));
    EXPECT_EQ(section(lines, "_atom_site_occupancy").size(), 1u);
}

// A moment is an axial vector, so inversion alone leaves it unchanged; only the time reversal tied
// to the centre, symbol 1, turns 2 into -2. The image of (0.1, 0.2, 0.3) is brought back into the
// cell as (0.9, 0.8, 0.7).
TEST_F(Magnetic_Cif_P1, CentreWithTimeReversalReversesTheInvertedMoment) {
    Phase_Record& r = Phase_Records[0];
    r.Cen = 2;
    r.Time_Reversal_Symbols[0] = 1;
    r.Time_Reversal_Symbols[1] = -1;
    Atom_Records[0].Atom_Parameter_Table[0] = 0.1f;
    Atom_Records[0].Atom_Parameter_Table[1] = 0.2f;
    Atom_Records[0].Atom_Parameter_Table[2] = 0.3f;
    // A second atom at the origin: its inverse coincides with it and is dropped.
    r.Nat = 2;
    Atom_Records[1] = Atom_Record{};
    Atom_Records[1].Atom = "O2";
    Atom_Records[1].Typ = "O-2";
    vector(0.0f, 0.0f, 0.0f);
    Write_Magnetic_CIF_P1(1, 0);
    const auto lines = lines_of("lmo1.mcif");
    EXPECT_EQ(section(lines, "_atom_site_occupancy"),
              (std::vector<std::string>{"Fe1_1     Fe         0.10000       0.20000       0.30000  1.0000",
                                        "Fe1_2     Fe         0.90000       0.80000       0.70000  1.0000",
                                        "O2_1      O-2        0.00000       0.00000       0.00000  1.0000"}));
    EXPECT_EQ(section(lines, "_atom_site_moment.crystalaxis_z"),
              (std::vector<std::string>{"Fe1_1          2.00000       0.00000       0.00000",
                                        "Fe1_2         -2.00000       0.00000       0.00000",
                                        "O2_1           0.00000       0.00000       0.00000"}));
    // Without the reversed centre the inverse keeps the moment.
    r.Time_Reversal_Symbols[1] = 1;
    // The second call replaces the same file; row 1 is the inverted image.
    Write_Magnetic_CIF_P1(1, 0);
    EXPECT_EQ(section(lines_of("lmo1.mcif"), "_atom_site_moment.crystalaxis_z")[1],
              "Fe1_2          2.00000       0.00000       0.00000");
}

// Only the symbol is changed, and the group set up for P 1 stays, so the centring has to come from
// the symbol's letter. The integer k leaves the cell single, yet k.t = 1/2 for t = (1/2, 1/2, 0)
// reverses the moment.
TEST_F(Magnetic_Cif_P1, CentringTranslationShiftsTheMomentPhase) {
    Phase_Record& r = Phase_Records[0];
    r.Space_Group_Symbol = "C 1";
    vector(1.0f, 0.0f, 0.0f);
    Write_Magnetic_CIF_P1(1, 0);
    const auto lines = lines_of("lmo1.mcif");
    EXPECT_EQ(section(lines, "_atom_site_moment.crystalaxis_z"),
              (std::vector<std::string>{"Fe1_1          2.00000       0.00000       0.00000",
                                        "Fe1_2         -2.00000       0.00000       0.00000"}));
    EXPECT_EQ(section(lines, "_atom_site_occupancy")[1],
              "Fe1_2     Fe         0.50000       0.50000       0.00000  1.0000");
}

TEST_F(Magnetic_Cif_P1, BasisFunctionMomentsPerOperatorAndOnlyMagneticAtoms) {
    Phase_Record& r = Phase_Records[0];
    r.Isy = -2;
    r.Space_Group_Symbol = "P 2";
    odx::Set_SpaceGroup("P 2", r.Space_Group);
    // The fixture set one operator; P 2 has two, and the basis vectors below are given for each.
    r.Nsym = r.Space_Group.NumOps;
    r.N_Bas = 2;
    r.MagMat = 1;
    r.Ci_Kind[1] = 1;  // the second coefficient is imaginary
    r.Nat = 2;
    Atom_Records[0].Mag[0] = 1;  // basis-vector set 1
    // Moves Fe1 off the twofold axis. At x = 0 its two images would coincide and only one row
    // would remain.
    Atom_Records[0].Atom_Parameter_Table[0] = 0.1f;
    Atom_Records[0].Atom_Parameter_Table[5] = 2.0f;  // C1
    Atom_Records[0].Atom_Parameter_Table[6] = 1.0f;  // C2
    Atom_Records[1] = Atom_Record{};
    Atom_Records[1].Atom = "O1";
    Atom_Records[1].Typ = "O";
    // The indices are basis-vector set, operator and basis function; set 1 of the atom is index 0
    // here. The first function changes sign with the operator and the second does not, so the
    // moments are (2, 0, -1) and (-2, 0, -1).
    for (int s = 0; s < 2; ++s) {
        BASR[0][static_cast<std::size_t>(s)][0] = {s == 0 ? 1.0f : -1.0f, 0.0f, 0.0f};
        BASI[0][static_cast<std::size_t>(s)][0] = {};
        // i C2 times i (0, 0, 1): -C2 along c.
        BASR[0][static_cast<std::size_t>(s)][1] = {};
        BASI[0][static_cast<std::size_t>(s)][1] = {0.0f, 0.0f, 1.0f};
    }
    vector(0.0f, 0.0f, 0.0f);
    Write_Magnetic_CIF_P1(1, 0);
    const auto lines = lines_of("lmo1.mcif");
    EXPECT_EQ(section(lines, "_atom_site_occupancy").size(), 2u);  // O1 has no moment: left out
    EXPECT_EQ(section(lines, "_atom_site_moment.crystalaxis_z"),
              (std::vector<std::string>{"Fe1_1          2.00000       0.00000      -1.00000",
                                        "Fe1_2         -2.00000       0.00000      -1.00000"}));
}

}  // namespace
}  // namespace korvane

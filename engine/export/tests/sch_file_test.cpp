// The drawing-program file in both forms, compared line by line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "export/map_inputs.h"
#include "spacegroups/set_spacegroup.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"

namespace korvane {
namespace {

// Returns no lines if the file is missing, which the size checks of the tests then report.
std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Provides rock salt with one atom at the origin and one at the cell centre. Jvi is left to the
// tests, as it selects the form that Write_Sch_File produces.
class Sch_File : public ::testing::Test {
protected:
    void SetUp() override {
        CODFIL[0] = "nacl";
        Phase_Records[0] = Phase_Record{};
        Phase_Record& r = Phase_Records[0];
        r.Phase_Name = "NaCl rock salt";
        r.Space_Group_Symbol = "F m -3 m";
        odx::Set_SpaceGroup(r.Space_Group_Symbol, r.Space_Group);
        // The 24 operators exclude the inversion, which Cen = 2 adds, and the F centring. Together
        // they give 24 x 2 x 4 = 192 general positions.
        r.Nsym = 24;
        r.Cen = 2;
        r.Nat = 2;
        odx::Define_Cell({5.64f, 5.64f, 5.64f}, {90.0f, 90.0f, 90.0f}, r.Cell, 'A');
        Atom_Records[0] = Atom_Record{};
        Atom_Records[0].Atom = "Na1";
        Atom_Records[1] = Atom_Record{};
        Atom_Records[1].Atom = "Cl";
        Atom_Records[1].Atom_Parameter_Table[0] = 0.5f;
        Atom_Records[1].Atom_Parameter_Table[1] = 0.5f;
        Atom_Records[1].Atom_Parameter_Table[2] = 0.5f;
    }
};

TEST_F(Sch_File, FirstFormWithCentringAndInversion) {
    Phase_Records[0].Jvi = 1;
    Write_Sch_File(1);
    const auto got = lines_of("nacl1.sch");
    ASSERT_EQ(got.size(), 3u + 2u + 24u + 1u + 3u + 3u);
    std::string title = "TITL NaCl rock salt";
    title.resize(75, ' ');
    EXPECT_EQ(got[0], title);
    EXPECT_EQ(got[1], "Remark: F m -3 m            ");
    EXPECT_EQ(got[2], "CELL     5.6400    5.6400    5.6400   90.0000   90.0000   90.0000");
    EXPECT_EQ(got[3], "ATOM Na1       0.00000   0.00000   0.00000");
    EXPECT_EQ(got[4], "ATOM Cl        0.50000   0.50000   0.50000");
    // For each row the translation comes first and then the three rotation terms, so this is the
    // identity.
    EXPECT_EQ(got[5], "SYMM     0.000000   1   0   0    0.000000   0   1   0    0.000000   0   0   1");
    EXPECT_EQ(got[29], "DUPL  1-X,1-Y,1-Z");
    EXPECT_EQ(got[30], "DUPL X, 1/2+Y, 1/2+Z    ");
    EXPECT_EQ(got[31], "DUPL 1/2+X, Y, 1/2+Z    ");
    EXPECT_EQ(got[32], "DUPL 1/2+X, 1/2+Y, Z    ");
    EXPECT_EQ(got[33], "BOX    0.05  0.05  0.05");
    EXPECT_EQ(got[35], "END");
}

TEST_F(Sch_File, SecondFormSplitsLabelsIntoSymbolAndNumber) {
    Phase_Records[0].Jvi = 2;
    Atom_Records[0].Atom = "O12";
    Write_Sch_File(1);
    const auto got = lines_of("nacl1.sch");
    // This form does not list the 24 operators; it names the space group on the SPGR line, and the
    // atoms come after END.
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(got[0].substr(70), "        F");
    EXPECT_EQ(got[2], "SPGR F m -3 m            ");
    EXPECT_EQ(got[8], "SHAD -1 ");
    EXPECT_EQ(got[11], "END");
    EXPECT_EQ(got[12], "O 12    0.00000   0.00000   0.00000");
    // A label without digits gets the number 1, so Cl becomes "Cl  1", while O12 above is split
    // into O and 12.
    EXPECT_EQ(got[13], "Cl  1   0.50000   0.50000   0.50000");
}

}  // namespace
}  // namespace korvane

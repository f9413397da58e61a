// The atom file of small phases written whole: symmetry images of a non-magnetic
// phase with its inversion and centring images, and a magnetic phase in the layout of
// the control file's magnetic atoms and as ATOM and MK_P records.
#include "export/atom_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "files/run_files.h"
#include "spacegroups/set_spacegroup.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"

namespace korvane {
namespace {

std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

Atom_Record plain_atom(const char* label, const char* species, odx::Vec3 x) {
    Atom_Record a;
    a.Atom = label;
    a.Typ = species;
    for (int k = 0; k < 3; ++k) a.Atom_Parameter_Table[static_cast<std::size_t>(k)] = x[k];
    a.Atom_Parameter_Table[3] = 0.5f;
    a.Atom_Parameter_Table[4] = 1.0f;
    return a;
}

class Atom_File : public ::testing::Test {
protected:
    void SetUp() override {
        CODFIL[0] = "tst";
        Engine_Error_Flag = false;
        Phase_Records[0] = Phase_Record{};
        Phase_Record& r = Phase_Records[0];
        odx::Define_Cell({4.0f, 5.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, r.Cell);
        r.Nat = 2;
        Atom_Records[0] = plain_atom("Fe1", "FE3+", {0.1f, 0.2f, 0.3f});
        Atom_Records[1] = plain_atom("O2", "O2-", {0.0f, 0.0f, 0.0f});
    }
    void group(const char* symbol) {
        Phase_Records[0].Space_Group_Symbol = symbol;
        odx::Set_SpaceGroup(symbol, Phase_Records[0].Space_Group);
        Phase_Records[0].Cen = Phase_Records[0].Space_Group.Centred == 2 ? 2 : 1;
    }
    std::vector<std::string> write() {
        Write_Atm_File(1, 0);
        return lines_of("tst1.atm");
    }
};

TEST_F(Atom_File, InversionImagesFollowTheOperatorImages) {
    group("P -1");
    Phase_Records[0].Jdi = 2;
    const std::vector<std::string> want{
        "TITLE  Atom coordinates of phase no:  1",
        "CELL    4.000000   5.000000   6.000000  90.000000  90.000000  90.000000",
        "SPGR P -1                ",
        "Fe1_1     0.10000 0.20000 0.30000",
        "Fe1_2     0.90000 0.80000 0.70000",
        "O2_1      0.00000 0.00000 0.00000",  // its inverse is itself
    };
    EXPECT_EQ(write(), want);
}

TEST_F(Atom_File, OperatorImagesAreWrittenInTheCell) {
    group("P 21/c");
    Phase_Records[0].Jdi = 2;
    Phase_Records[0].Nat = 1;
    const auto got = write();
    ASSERT_EQ(got.size(), 3u + 4u);
    // -x,y+1/2,-z+1/2 of (0.1, 0.2, 0.3): (-0.1, 0.7, 0.2) is written as (0.9, 0.7, 0.2).
    std::vector<std::string> atoms(got.begin() + 3, got.end());
    EXPECT_NE(std::find(atoms.begin(), atoms.end(), "Fe1_2     0.90000 0.70000 0.20000"), atoms.end());
    for (const auto& l : atoms) EXPECT_EQ(l.find('-'), std::string::npos) << l;
}

TEST_F(Atom_File, CentringImagesOnlyForTheFullListing) {
    group("F 1");
    Phase_Records[0].Nat = 1;
    struct Case {
        int jdi;
        std::size_t atoms;
    };
    for (const Case c : {Case{2, 4}, Case{1, 1}}) {
        Phase_Records[0].Jdi = c.jdi;
        const auto got = write();
        ASSERT_EQ(got.size(), 3 + c.atoms) << c.jdi;
        if (c.atoms == 4) {
            // The library's order of the F translations: (0,1/2,1/2), (1/2,0,1/2), (1/2,1/2,0).
            EXPECT_EQ(got[4], "Fe1_2     0.10000 0.70000 0.80000");
            EXPECT_EQ(got[5], "Fe1_3     0.60000 0.20000 0.80000");
            EXPECT_EQ(got[6], "Fe1_4     0.60000 0.70000 0.30000");
        }
    }
}

class Atom_File_Magnetic : public Atom_File {
protected:
    void SetUp() override {
        Atom_File::SetUp();
        group("P 1");
        Phase_Record& r = Phase_Records[0];
        r.Jbt = 1;
        r.Jdi = 1;
        r.Nat = 1;
        r.Nvk = 1;
        r.Minus_K_Flag = "N";
        Propagation_Vector k;
        k.Value = {0.5f, 0.0f, 0.0f};
        r.Propagation_Vectors = {k};
        r.Magnetic_Matrix_Index[0][0] = 1;
        r.Magnetic_Matrix_Phase[0][0] = 0.25f;
        Magnetic_K_Flags[0].fill(0);
        Dependent_K_Flags[0].fill(0);
        Magnetic_K_Flags[0][1] = 1;
        Atom_Record& a = Atom_Records[0];
        a = plain_atom("Fe1", "MFE3", {1.25f, 0.0f, 0.0f});   // brought back by one cell along a
        a.N_t = 1;
        a.Mag[0] = 1;
        a.Vek[0] = 1;
        a.Atom_Parameter_Table[5] = 2.0f;    // Rx
        a.Atom_Parameter_Table[10] = -1.0f;  // Iz
        a.Atom_Parameter_Table[11] = 0.1f;   // MagPh
        a.Atom_Code_Table[0] = 11.0f;
        a.Atom_Code_Table[5] = 21.0f;
    }
};

TEST_F(Atom_File_Magnetic, ControlFileLayoutWithTheMagneticPhaseOfTheCellTranslation) {
    const std::vector<std::string> want{
        "TITLE  Atom coordinates of phase no:  1",
        "CELL    4.000000   5.000000   6.000000  90.000000  90.000000  90.000000",
        "SPGR P 1                 ",
        "JBTV   1",
        "VECK   1",
        "Vk_1   0.50000  0.00000  0.00000     MAG           ",
        // Translation (-1,0,0): phase k.L = -0.5, plus MagPh 0.1 and the matrix's 0.25.
        "Fe1    MFE3  1  1  0.25000 0.00000 0.00000 0.50000 1.00000   2.000   0.000   0.000",
        "                   11.00    0.00    0.00    0.00    0.00   21.00    0.00    0.00",
        "   0.000   0.000  -1.000   0.000   0.000   0.000-0.15000",
        "    0.00    0.00    0.00    0.00    0.00    0.00    0.00",
    };
    EXPECT_EQ(write(), want);
}

TEST_F(Atom_File_Magnetic, AtomAndMomentRecords) {
    Phase_Records[0].Jdi = -1;
    const auto got = write();
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[6], "ATOM Fe1      0.25000  0.00000  0.00000  0.50000  1.00000     MFE3");
    EXPECT_EQ(got[7], "MK_P   1     2.000    0.000    0.000    0.000    0.000   -1.000 -0.15000");
}

TEST_F(Atom_File_Magnetic, CentricPhaseGetsTheInvertedImagesWithTheMatricesOfTheirPartners) {
    group("P -1");
    Phase_Record& r = Phase_Records[0];
    r.Magnetic_Matrix_Index[0][0] = -1;  // time reversal on the identity's partner too
    Atom_Records[0].Atom_Parameter_Table[0] = 0.25f;
    const int before = r.Space_Group.Multip;
    const auto got = write();
    ASSERT_EQ(got.size(), 6u + 2u * 4u);
    EXPECT_EQ(got[6].substr(0, 42), "Fe1    MFE3  1  1  0.25000 0.00000 0.00000");
    EXPECT_EQ(got[6].substr(58), "  -2.000   0.000   0.000");
    // The inverse, at 0.75 after the shift into the cell, with the same matrix.
    EXPECT_EQ(got[10].substr(0, 42), "Fe1    MFE3  1  1  0.75000 0.00000 0.00000");
    EXPECT_EQ(got[10].substr(58), "  -2.000   0.000   0.000");
    EXPECT_EQ(r.Space_Group.Multip, before);
}

// The rebuilt group and the matrix entries copied to the inverted operators stay in the
// phase for the rest of the run: a phase given by its proper operators alone (P 1 with
// a centre) holds the inversion afterwards, and the entry of the inverted identity is
// that of the identity, whatever it held before.
TEST_F(Atom_File_Magnetic, RebuiltCentricGroupAndCopiedMatricesStayInThePhase) {
    struct Case {
        const char* symbol;
        int multip_before;
    };
    for (const Case& c : {Case{"P -1", 2}, Case{"P 1", 1}}) {
        SCOPED_TRACE(c.symbol);
        group(c.symbol);
        Phase_Record& r = Phase_Records[0];
        r.Cen = 2;
        r.Magnetic_Matrix_Index[0][0] = -1;
        r.Magnetic_Matrix_Index[0][1] = 7;
        r.Magnetic_Matrix_Index[1][1] = 9;  // a set no atom uses
        ASSERT_EQ(r.Space_Group.Multip, c.multip_before);
        write();
        EXPECT_EQ(r.Space_Group.Multip, 2);
        ASSERT_GE(r.Space_Group.SymOp.size(), 2u);
        EXPECT_EQ(r.Space_Group.SymOp[1].Rot[0][0], -1);
        EXPECT_EQ(r.Magnetic_Matrix_Index[0][1], -1);
        EXPECT_EQ(r.Magnetic_Matrix_Index[1][1], 9);
        EXPECT_FLOAT_EQ(r.Magnetic_Matrix_Phase[0][0], 0.25f);  // the shifts are not copied
        EXPECT_FLOAT_EQ(r.Magnetic_Matrix_Phase[0][1], 0.0f);
        // A second file of the same run is written from the rebuilt records alike.
        const auto again = write();
        EXPECT_EQ(again.size(), 6u + 2u * 4u);
    }
}

TEST_F(Atom_File_Magnetic, VectorTagsFromTheVectorFlags) {
    Phase_Record& r = Phase_Records[0];
    Propagation_Vector k;
    r.Propagation_Vectors = {k, k, k, k};
    r.Nvk = 4;
    Magnetic_K_Flags[0][1] = 1;
    Dependent_K_Flags[0][1] = 1;
    Magnetic_K_Flags[0][2] = 0;
    Dependent_K_Flags[0][2] = 1;
    Magnetic_K_Flags[0][3] = 1;
    const auto got = write();
    ASSERT_GE(got.size(), 10u);
    EXPECT_EQ(got[5].substr(35), "DEP MAG         ");
    EXPECT_EQ(got[6].substr(35), "  DEP           ");
    EXPECT_EQ(got[7].substr(35), "  MAG           ");
    EXPECT_EQ(got[8].substr(35), " MAG            ");
}

}  // namespace
}  // namespace korvane

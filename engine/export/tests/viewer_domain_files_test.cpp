// Viewer files of magnetic domains written whole: moments turned by the domain's
// rotation, atoms moved by the operator of a domain with translation, every atom kept,
// stored operators written once, twin sets without files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "export/viewer_file.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// A missing file yields an empty vector, so the size checks must come before any line is indexed.
std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Describes a magnetic phase with two atoms and two domains, the second turned by 180 degrees
// about z. The phase is the second of the run, hence the call with 2 and the ph2 in the file
// names. Each test alters the domain set, writes the files and compares them by line.
class Viewer_Domain_Files : public ::testing::Test {
protected:
    void SetUp() override {
        CODFIL[0] = "lmo";
        Phase_Records[0] = Phase_Record{};
        Phase_Records[1] = Phase_Record{};
        // The first phase has no atoms, so those of the second begin at entry 0 of the shared atom
        // table.
        Phase_Records[0].Nat = 0;
        Phase_Record& r = Phase_Records[1];
        r.Phase_Name = "magnetic";
        r.Space_Group_Symbol = "P -1";
        r.Jbt = 1;
        r.Isy = -1;
        r.Cen = 2;
        r.Nvk = 1;
        r.Minus_K_Flag = "N";
        Propagation_Vector k;
        k.Value = {0.5f, 0.0f, 0.0f};
        r.Propagation_Vectors = {k};
        r.Symmetry_Lines = {"SYMM x,y,z", "MSYM u,v,w,0.0"};
        r.Symmetry_Line_Count = 2;
        odx::Define_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, r.Cell);
        r.Nat = 2;
        // Set numbers count from 1, so this refers to Magnetic_Domain_Sets[0], filled below.
        r.Domain_Set_Number = 1;
        for (int i = 0; i < 2; ++i) {
            Atom_Record& a = Atom_Records[static_cast<std::size_t>(i)];
            a = Atom_Record{};
            a.Atom = i == 0 ? "Fe1" : "Fe2";
            a.Typ = "MFE3";
            a.N_t = 1;
            a.Mag[0] = 1;
            a.Atom_Parameter_Table[0] = 0.75f;  // both at one site: each keeps its record
            // Entries 5 to 7 hold the moment components. The values 1, 2 and 3 all differ, so a
            // swapped axis or a wrong sign would show in the SKP line.
            a.Atom_Parameter_Table[5] = 1.0f;
            a.Atom_Parameter_Table[6] = 2.0f;
            a.Atom_Parameter_Table[7] = 3.0f;
        }
        Magnetic_Domain_Set& set = Magnetic_Domain_Sets[0];
        set = Magnetic_Domain_Set{};
        set.Domain_Count = 2;
        set.Rotation[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        // Turns the moment (1, 2, 3) into (-1, -2, 3).
        set.Rotation[1] = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
        // Old files are removed because TwinSetsGetNoFile checks that none exist after the call.
        for (const char* f : {"lmo_ph2_dom1.kvs", "lmo_ph2_dom2.kvs"}) fs::remove(f);
    }
};

TEST_F(Viewer_Domain_Files, RotationTurnsTheMomentsOnly) {
    Write_Viewer_Domain_Files(2);
    std::string title = "!Title: magnetic";
    // The title text is padded with blanks to 164 characters after the 8 of "!Title: ", and the
    // comparison includes these blanks.
    title.resize(8 + 164, ' ');
    const std::vector<std::string> want{
        "!   FILE for Kaleidon: Magnetic Domain # 2",
        title,
        "SPACEG P -1                ",
        "CELL     4.000000    4.000000    4.000000  90.0000  90.0000  90.0000   DISPLAY MULTIPLE",
        "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ",
        " ",
        "{",
        "LATTICE P",
        "K     0.50000   0.00000   0.00000",
        "SYMM x,y,z",  // no centric repetition
        "MSYM u,v,w,0.0",
        "MATOM Fe1     Fe      0.75000  0.00000  0.00000  SCALE 1.0 GROUP ",
        "SKP           1  1 -1.00000 -2.00000  3.00000    0.00000  0.00000  0.00000    0.00000  ",
        "MATOM Fe2     Fe      0.75000  0.00000  0.00000  SCALE 1.0 GROUP ",
        "SKP           1  1 -1.00000 -2.00000  3.00000    0.00000  0.00000  0.00000    0.00000  ",
        "}",
    };
    // The atoms stay at x = 0.75, although the same rotation applied to positions would give
    // -0.75. Both atoms appear even though they share one site.
    EXPECT_EQ(lines_of("lmo_ph2_dom2.kvs"), want);
    const auto first = lines_of("lmo_ph2_dom1.kvs");
    ASSERT_EQ(first.size(), want.size());
    EXPECT_EQ(first[0], "!   FILE for Kaleidon: Magnetic Domain # 1");
    // The first domain has the identity as its rotation, so its moment is written unchanged.
    EXPECT_EQ(first[12], "SKP           1  1  1.00000  2.00000  3.00000    0.00000  0.00000  0.00000    0.00000  ");
}

TEST_F(Viewer_Domain_Files, DomainWithTranslationMovesTheAtoms) {
    Magnetic_Domain_Set& set = Magnetic_Domain_Sets[0];
    // This flag makes the domain operator act on the positions as well; without it only the
    // moments change.
    set.MAGDOMT = true;
    // The rotation is set to the identity so that the shift in x can come from the translation
    // alone and the moment must stay (1, 2, 3).
    set.Rotation[1] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    set.Translation[1] = {0.5f, 0.0f, 0.0f};
    Write_Viewer_Domain_Files(2);
    const auto got = lines_of("lmo_ph2_dom2.kvs");
    ASSERT_GE(got.size(), 13u);
    // 0.75 + 1/2, not brought back into the cell.
    EXPECT_EQ(got[11], "MATOM Fe1     Fe      1.25000  0.00000  0.00000  SCALE 1.0 GROUP ");
    EXPECT_EQ(got[12], "SKP           1  1  1.00000  2.00000  3.00000    0.00000  0.00000  0.00000    0.00000  ");
}

TEST_F(Viewer_Domain_Files, TwinSetsGetNoFile) {
    // The set still counts two domains, so it is the twin flag alone that keeps the files from
    // being written.
    Magnetic_Domain_Sets[0].Twin = true;
    Write_Viewer_Domain_Files(2);
    EXPECT_FALSE(fs::exists("lmo_ph2_dom1.kvs"));
    EXPECT_FALSE(fs::exists("lmo_ph2_dom2.kvs"));
}

}  // namespace
}  // namespace korvane

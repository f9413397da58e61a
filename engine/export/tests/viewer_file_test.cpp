// The viewer file of a small phase written whole and compared line by line: view and
// background from the title, display and box from the cell line, element fields,
// colours and drawing instructions.
#include "export/viewer_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "runtime/channels.h"
#include "state/atom_records.h"
#include "state/phase_records.h"

namespace korvane {
namespace {

// A file that cannot be opened gives an empty list, so a failed write shows up as a mismatch in
// the comparison instead of a crash.
std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Columns k to 80 of an 80-column text beginning with s at column k.
std::string to_column_80(const char* s, std::size_t k) {
    // Both end columns count: k = 20 leaves 61 characters. Text beyond column 80 is cut, and a
    // shorter text is filled with blanks, as in the records it is compared with.
    std::string t(81 - k, ' ');
    for (std::size_t i = 0; s[i] != 0 && i < t.size(); ++i) t[i] = s[i];
    return t;
}

class Viewer_File : public ::testing::Test {
protected:
    // Phase_Records and Atom_Records are global, so the entries used here are reset before each
    // test; otherwise a field set by one test would reach the next.
    void SetUp() override {
        Phase_Records[0] = Phase_Record{};
        Phase_Record& r = Phase_Records[0];
        r.Phase_Name = "FeO  VIEW 1 1 0 BKG white";
        r.Space_Group_Symbol = "F m -3 m";
        r.Cen = 2;
        r.Nat = 2;
        odx::Define_Cell({4.3f, 4.3f, 4.3f}, {90.0f, 90.0f, 90.0f}, r.Cell, 'A');
        // BOX starts at column 20: columns 2 to 19 become the display text of the CELL record, the
        // rest becomes the BOX record.
        r.Cell_Info_Text = "# DISPLAY MULTIPLE BOX -0.5 1.5 -0.5 1.5 -0.5 1.5";
        Atom_Records[0] = Atom_Record{};
        Atom_Records[0].Atom = "Fe1";
        // Species and label disagree, which shows that the element field comes from Typ: CU2+
        // gives Cu although the label is Fe1.
        Atom_Records[0].Typ = "CU2+";
        Atom_Records[0].Atom_Comment = "# COLOR BLUE BOND Fe1 O1 0.0 2.2";
        Atom_Records[1] = Atom_Record{};
        Atom_Records[1].Atom = "O1";
        Atom_Records[1].Typ = "O2-";
        Atom_Records[1].Atom_Parameter_Table[0] = 0.5f;
        Atom_Records[1].Atom_Parameter_Table[1] = 0.5f;
        Atom_Records[1].Atom_Parameter_Table[2] = 0.5f;
        Atom_Records[1].Atom_Comment = "# BOND O1 O1 0 3 CONN O1 Fe1 0 3";
    }
    // Closes the channel before reading, so that lines_of finds the finished file. Phase 1 is
    // written with its atoms starting at the first atom record.
    std::vector<std::string> write(int mode) {
        EXPECT_TRUE(rt::open_write(131, "feo1.kvs").ok());
        Write_Viewer_File(1, 0, 131, mode);
        rt::close(131);
        return lines_of("feo1.kvs");
    }
};

TEST_F(Viewer_File, CrystalStructureRecords) {
    std::string title = "!Title: FeO  VIEW 1 1 0 BKG white";
    // Eight characters for the keyword with its blank, then the phase name filled to 164.
    title.resize(8 + 164, ' ');
    // The second atom's comment holds both BOND and CONN. A record runs from its keyword to column
    // 80, so the CONN text appears inside the BOND record and again as a record of its own.
    const std::vector<std::string> want{
        "!   FILE for Kaleidon: generated automatically by Korvane ",
        title,
        "SPACEG F m -3 m            ",
        "CELL     4.300000    4.300000    4.300000  90.0000  90.0000  90.0000   DISPLAY MULTIPLE ",
        to_column_80("BOX -0.5 1.5 -0.5 1.5 -0.5 1.5", 20),
        "VIEW 1 1 0",
        // After a view keyword the background is searched as written: "white" stays text.
        "BKG  white",
        "ATOM Fe1     Cu      0.00000  0.00000  0.00000   COLOR  0.00 0.00 1.00 1.00",
        "ATOM O1      O       0.50000  0.50000  0.50000  ",
        to_column_80("BOND Fe1 O1 0.0 2.2", 14),
        to_column_80("BOND O1 O1 0 3 CONN O1 Fe1 0 3", 3),
        to_column_80("CONN O1 Fe1 0 3", 18),
    };
    EXPECT_EQ(write(0), want);
}

// Without a view keyword the background is taken from the upper-cased title, so "white" is
// recognised and becomes figures. No VIEW record is written, which puts BKG at index 5, straight
// after BOX.
TEST_F(Viewer_File, BackgroundColourAndDefaultBox) {
    Phase_Records[0].Phase_Name = "FeO BKG white";
    Phase_Records[0].Cell_Info_Text.clear();
    const auto got = write(0);
    ASSERT_GE(got.size(), 6u);
    EXPECT_EQ(got[3], "CELL     4.300000    4.300000    4.300000  90.0000  90.0000  90.0000   DISPLAY MULTIPLE");
    EXPECT_EQ(got[4], "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ");
    EXPECT_EQ(got[5], "BKG  1.00 1.00 1.00 1.00");
}

TEST_F(Viewer_File, ColourNamesMatchOnlyWithTheirPadding) {
    struct Case {
        const char* text;
        const char* want;
    };
    // Names are compared filled to nine characters. The text is padded first, so RED at its end
    // still has the six blanks it needs.
    const Case cases[] = {
        {" COLOR RED", " COLOR  1.00 0.00 0.00 1.00"},
        {" COLOR DARKGREEN", " COLOR  0.00 0.39 0.00 1.00"},  // found before GREEN
        {" COLOR GREENISH", " COLOR GREENISH"},               // GREEN needs four blanks after it
    };
    for (const Case& c : cases) EXPECT_EQ(Viewer_Colour_Text(c.text, false), c.want) << c.text;
}

TEST_F(Viewer_File, MagneticStructureWithoutInversionWritesTheLatticeInP1) {
    Phase_Records[0].Cen = 1;
    Phase_Records[0].Space_Group_Symbol = "P 4/m m m";
    // Mode -1 puts the magnetic block in place of the ATOM records. The search below matches at
    // position 0 only, so MATOM lines do not count.
    const auto got = write(-1);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[2], "SPACEG P 1");
    for (const auto& l : got) EXPECT_NE(l.rfind("ATOM", 0), 0u) << l;
}

TEST_F(Viewer_File, CombinedPhaseGeneratorsFromSymmetryLines) {
    Phase_Record& r = Phase_Records[0];
    r.Isy = -1;
    r.Cen = 2;
    r.Space_Group_Symbol = "I";
    r.Symmetry_Lines = {"  SYMM  -x, y, -z", "MSYM u,v,w, 0.0", "SYMM x,-y, z"};
    r.Symmetry_Line_Count = 3;
    Atom_Records[0].Typ = "MFE3";
    Atom_Records[0].N_t = 1;
    const auto got = write(-10);
    ASSERT_GE(got.size(), 9u);
    EXPECT_EQ(got[1], "!Title: FeO  VIEW 1 1 0 BKG white");
    EXPECT_EQ(got[2], "GENR -x,y,-z");
    EXPECT_EQ(got[3], "GENR x,-y,z");
    EXPECT_EQ(got[4], "GENR -x,-y,-z");
    EXPECT_EQ(got[5], "GENR x+1/2,y+1/2,z+1/2");
    // A magnetic form-factor name gives its element from characters 2 and 3.
    EXPECT_EQ(got[10].substr(0, 20), "ATOM Fe1     Fe     ");
}

}  // namespace
}  // namespace korvane

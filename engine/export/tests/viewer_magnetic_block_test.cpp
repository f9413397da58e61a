// The magnetic block of the viewer file written whole for small magnetic phases:
// stored operators with their centric repetition, atoms sharing a site, envelope
// instructions, spherical and basis-function moments, and the block appended to the
// file of another phase.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "export/viewer_file.h"
#include "runtime/channels.h"
#include "spacegroups/set_spacegroup.h"
#include "state/atom_records.h"
#include "state/phase_records.h"

namespace korvane {
namespace {

// Line ends are dropped by getline, so the expected records are written without them.
std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// The lines from the separator before "{" to "}".
std::vector<std::string> block(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    bool in = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Looks one line ahead, because the blank separator belongs to the block but is recognised
        // only by the brace after it. Copying then runs to the end of the list, which is enough as
        // the block is the last thing written.
        if (!in && i + 1 < lines.size() && lines[i + 1] == "{") in = true;
        if (in) out.push_back(lines[i]);
    }
    return out;
}

// Rounding residues of the trigonometry (|v| < 5e-6) print as -0.00000; read as zero.
std::vector<std::string> without_negative_zeros(std::vector<std::string> lines) {
    // Pattern and replacement both have eight characters, so the columns stay where they were, and
    // the replacement no longer contains the pattern, so the search comes to an end.
    for (auto& l : lines)
        for (std::size_t k; (k = l.find("-0.00000")) != std::string::npos;) l.replace(k, 8, " 0.00000");
    return lines;
}

// Slots 5 to 7 take r, whose meaning depends on the phase: moment components here, modulus with
// phi and theta for Jbt -1, basis-function coefficients for Isy -2, moment with half-angle and
// phase for a cone. N_t = 1 marks the atom as magnetic, and Mag[0] = 1 is written as its
// moment-operator number or picks its basis-function set.
Atom_Record magnetic_atom(const char* label, odx::Vec3 x, odx::Vec3 r, const char* text = "") {
    Atom_Record a;
    a.Atom = label;
    a.Typ = "MFE3";
    a.N_t = 1;
    a.Mag[0] = 1;
    a.Atom_Parameter_Table[0] = x[0];
    a.Atom_Parameter_Table[1] = x[1];
    a.Atom_Parameter_Table[2] = x[2];
    a.Atom_Parameter_Table[5] = r[0];
    a.Atom_Parameter_Table[6] = r[1];
    a.Atom_Parameter_Table[7] = r[2];
    a.Atom_Comment = text;
    return a;
}

class Viewer_Magnetic_Block : public ::testing::Test {
protected:
    // A phase with one propagation vector, one stored SYMM and MSYM pair and three atoms. Tests
    // change single fields of this state before writing, so the values here are the defaults
    // behind the expected records.
    void SetUp() override {
        Phase_Records[0] = Phase_Record{};
        Phase_Record& r = Phase_Records[0];
        r.Phase_Name = "Fe magnetic";
        r.Space_Group_Symbol = "P 4/m m m";
        r.Jbt = 1;
        r.Isy = -1;
        // Makes the writer repeat the stored pair with the inverted operator.
        r.Cen = 2;
        r.Nvk = 1;
        // With "N" the count of vectors is taken as it is; "Y" would halve it, as for a list
        // holding k and -k.
        r.Minus_K_Flag = "N";
        Propagation_Vector k;
        k.Value = {0.5f, 0.0f, 0.0f};
        r.Propagation_Vectors = {k};
        r.Symmetry_Lines = {"SYMM   -x, y, -z", "MSYM -u,v,-w,0.0"};
        r.Symmetry_Line_Count = 2;
        odx::Define_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, r.Cell);
        r.Nat = 3;
        Atom_Records[0] = magnetic_atom("Fe1", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, "# ENVELOP 0.5 0.5 0.5");
        Atom_Records[1] = magnetic_atom("Fe2", {0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f});
        // Fe2 sits on the position of Fe1 and refers to vector 2, which appears as the first
        // number of its SKP record.
        Atom_Records[1].Vek[0] = 2;
        Atom_Records[2] = magnetic_atom("Fe3", {0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, -1.5f}, "# COLOR RED");
    }
    // ph counts from 1; base is the number of atom records before the phase's first atom. Mode -1
    // gives a file of its own, a positive mode the block alone, and -10 the combined phase.
    std::vector<std::string> write(int mode, int ph = 1, int base = 0) {
        EXPECT_TRUE(rt::open_write(131, "fe1.kvs").ok());
        Write_Viewer_File(ph, base, 131, mode);
        rt::close(131);
        return lines_of("fe1.kvs");
    }
};

// The stored -x,y,-z returns inverted as x,-y,z, while its MSYM line is repeated unchanged,
// because inversion leaves an axial moment as it is. The comment of Fe1 is an envelope
// instruction, so it goes to the MATOM record and leaves the SKP text empty; the colour of Fe3
// goes to its SKP record.
TEST_F(Viewer_Magnetic_Block, StoredOperatorsSharedSitesAndEnvelopes) {
    const std::vector<std::string> want{
        " ",
        "{",
        "LATTICE P",
        "K     0.50000   0.00000   0.00000",
        "SYMM -x,y,-z",
        "MSYM -u,v,-w,0.0",
        "SYMM x,-y,z",
        "MSYM -u,v,-w,0.0",
        "MATOM Fe1     Fe      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ENVELOP 0.5 0.5 0.5",
        "SKP           1  1  1.00000  0.00000  0.00000    0.00000  0.00000  0.00000    0.00000  ",
        // Same site as Fe1: a second moment record, no atom record.
        "SKP           2  1  0.00000  2.00000  0.00000    0.00000  0.00000  0.00000    0.00000  ",
        // No ENVELOP of its own: the last envelope is kept.
        "MATOM Fe3     Fe      0.50000  0.50000  0.50000  SCALE 1.0 GROUP ENVELOP 0.5 0.5 0.5",
        "SKP           1  1  0.00000  0.00000 -1.50000    0.00000  0.00000  0.00000    0.00000   COLOR  1.00 0.00 0.00 1.00",
        "}",
    };
    const auto got = write(-1);
    EXPECT_EQ(block(got), want);
    EXPECT_EQ(got[2], "SPACEG P 4/m m m           ");
}

TEST_F(Viewer_Magnetic_Block, SphericalMomentsInCrystalComponents) {
    Phase_Record& r = Phase_Records[0];
    r.Jbt = -1;
    r.Cen = 1;
    r.Nat = 1;
    // With neither stored lines nor vectors the writer falls back to the identity pair and to one
    // zero K record.
    r.Symmetry_Lines.clear();
    r.Symmetry_Line_Count = 0;
    r.Nvk = 0;
    r.Propagation_Vectors.clear();
    // Modulus 3 along phi 0, theta 90: along a.
    Atom_Records[0] = magnetic_atom("Fe1", {0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 90.0f});
    const std::vector<std::string> want{
        " ",
        "{",
        "LATTICE P",
        "K     0.00000   0.00000   0.00000",
        "SYMM  x,y,z",
        "MSYM  u,v,w,0.0",
        "MATOM Fe1     Fe      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ",
        "SKP           1  1  3.00000  0.00000  0.00000    0.00000  0.00000  0.00000    0.00000  ",
        "}",
    };
    // The cosine of 90 degrees may leave a tiny negative residue, hence the clean-up before the
    // comparison.
    EXPECT_EQ(without_negative_zeros(block(write(-1))), want);
}

TEST_F(Viewer_Magnetic_Block, BasisFunctionsGiveOneAtomPerOperator) {
    Phase_Record& r = Phase_Records[0];
    r.Isy = -2;
    r.Cen = 1;
    r.N_Bas = 1;
    r.MagMat = 1;
    // The operators have to be set in the record: they generate the positions, and Nsym tells how
    // many atoms come from one. P 2 2 2 has four.
    odx::Set_SpaceGroup("P 2 2 2", r.Space_Group);
    r.Nsym = r.Space_Group.NumOps;
    r.Nat = 2;
    Atom_Records[0] = magnetic_atom("Fe1", {0.1f, 0.2f, 0.3f}, {2.0f, 0.0f, 0.0f});   // C1 = 2
    Atom_Records[1] = magnetic_atom("Fe2", {0.5f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.0f});
    // A vector number of 0 is written as 1.
    Atom_Records[1].Vek[0] = 0;
    Irreps_Total = 1;
    for (int s = 0; s < 4; ++s) {
        // One basis function along z whose sign alternates with the operator: with the coefficient
        // 2 the moments are 2, -2, 2, -2.
        BASR[0][static_cast<std::size_t>(s)][0] = {0.0f, 0.0f, s % 2 == 0 ? 1.0f : -1.0f};
        BASI[0][static_cast<std::size_t>(s)][0] = {0.0f, 0.0f, 0.0f};
    }
    const auto got = block(write(-1));
    // Four opening records (separator, brace, LATTICE, K), two for the identity, then two atoms
    // times four operators times two records, and the closing brace.
    ASSERT_EQ(got.size(), 4u + 2u + 16u + 1u);
    EXPECT_EQ(got[4], "SYMM  x,y,z");  // no stored operators for basis functions
    std::vector<std::string> labels;
    for (const auto& l : got)
        if (l.rfind("MATOM", 0) == 0) labels.push_back(l.substr(6, 10));
    EXPECT_EQ(labels, (std::vector<std::string>{"Fe1_1     ", "Fe1_2     ", "Fe1_3     ", "Fe1_4     ",
                                                "Fe2_1     ", "Fe2_2     ", "Fe2_3     ", "Fe2_4     "}));
    EXPECT_EQ(got[6], "MATOM Fe1_1       Fe      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ");
    EXPECT_EQ(got[7], "SKP           1  1  0.00000  0.00000  2.00000    0.00000  0.00000  0.00000    0.00000  ");
    EXPECT_EQ(got[9], "SKP           1  1  0.00000  0.00000 -2.00000    0.00000  0.00000  0.00000    0.00000  ");
}

// The copy is made before phase 1 is cleared. Phase 1 has no atoms, so base 0 still points at the
// atoms of phase 2.
TEST_F(Viewer_Magnetic_Block, AppendedBlockHasNoHeader) {
    // Phase 2 is the magnetic one; its block goes alone to the file open for phase 1.
    Phase_Records[1] = Phase_Records[0];
    Phase_Records[0] = Phase_Record{};
    Phase_Records[0].Nat = 0;
    const auto got = write(1, 2, 0);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], " ");
    EXPECT_EQ(got[1], "{");
    EXPECT_EQ(got.back(), "}");
}

// Index 12 is the SKP record of Fe3, after four opening lines, four symmetry lines and the records
// of the first two atoms. A file of its own keeps POLY in the display text; an appended block
// stops before it.
TEST_F(Viewer_Magnetic_Block, PolyEndsTheDisplayTextOnlyInAnAppendedBlock) {
    Atom_Records[2].Atom_Comment = "# big POLY Fe3 O";
    const auto own = block(write(-1));
    ASSERT_GE(own.size(), 13u);
    EXPECT_EQ(own[12].substr(own[12].size() - 17), "   big POLY Fe3 O");
    Phase_Records[1] = Phase_Records[0];
    Phase_Records[0] = Phase_Record{};
    const auto appended = block(write(1, 2, 0));
    ASSERT_GE(appended.size(), 13u);
    EXPECT_EQ(appended[12].substr(appended[12].size() - 6), "   big");
}

TEST_F(Viewer_Magnetic_Block, CombinedPhaseOperatorsWithTheirTimeReversal) {
    Phase_Record& r = Phase_Records[0];
    r.Jbt = 10;
    r.Isy = 0;
    r.Symmetry_Lines.clear();
    r.Symmetry_Line_Count = 0;
    r.Space_Group_Symbol = "P 1 1 2/m";
    odx::Set_SpaceGroup("P 1 1 2/m", r.Space_Group);
    r.Nsym = r.Space_Group.NumOps;
    ASSERT_EQ(r.Nsym, 2);
    r.Time_Reversal_Symbols[0] = 1;
    r.Time_Reversal_Symbols[1] = -1;  // the two-fold axis along z reverses the moments
    r.Time_Reversal_Symbols[2] = 1;   // the centre does not
    // Nat = 0 leaves the symmetry records alone in the block. The signs of the four operators are
    // 1, -1, 1 and 1 * -1 = -1, the last being the centre combined with the two-fold axis.
    r.Nat = 0;
    std::vector<std::string> msym;
    for (const auto& l : block(write(-10)))
        if (l.rfind("MSYM", 0) == 0) msym.push_back(l);
    EXPECT_EQ(msym, (std::vector<std::string>{"MSYM u,v,w,0.0", "MSYM u,v,-w,0.0", "MSYM u,v,w,0.0",
                                              "MSYM u,v,-w,0.0"}));
}

TEST_F(Viewer_Magnetic_Block, ConeWithoutIrfGivesTheZeroVectorAndTwoMomentRecords) {
    Phase_Record& r = Phase_Records[0];
    r.Jbt = 5;
    r.Nat = 1;
    // Irf = 0 asks for both parts of the cone: the zero vector becomes number 1 with the component
    // along the axis, and k becomes number 2 with the rotating part. At 90 degrees the first is 2
    // cos 90 = 0 and the second 2 sin 90 = 2, along a for the real and along b for the imaginary
    // part.
    r.Pattern[0].Irf = 0;
    // Mom 2, cone half-angle 90 (all in the rotating part), axis along c.
    Atom_Records[0] = magnetic_atom("Fe1", {0.0f, 0.0f, 0.0f}, {2.0f, 90.0f, 0.0f});
    const std::vector<std::string> want{
        " ",
        "{",
        "LATTICE P",
        "K     0.00000   0.00000   0.00000",
        "K     0.50000   0.00000   0.00000",
        "SYMM  x,y,z",
        "MSYM  u,v,w,0.0",
        "MATOM Fe1     Fe      0.00000  0.00000  0.00000  SCALE 1.0 GROUP ENVELOP 0.5 0.5 0.5",
        "SKP           1  1  0.00000  0.00000  0.00000    0.00000  0.00000  0.00000    0.00000  ",
        "SKP           2  1  2.00000  0.00000  0.00000    0.00000  2.00000  0.00000    0.00000",
        "}",
    };
    // The envelope text has to be set before writing. The second SKP record takes no display text
    // in this mode, so it ends without the two trailing blanks of the first.
    Atom_Records[0].Atom_Comment = "# ENVELOP 0.5 0.5 0.5";
    EXPECT_EQ(without_negative_zeros(block(write(-1))), want);
}

// Moments are axial: an improper rotation is negated once more, the time-reversal
// sign multiplies; the text is 20 characters.
TEST(Magnetic_Operator_Text, AxialVectorsAndTimeReversal) {
    struct Case {
        odx::Mat3i rot;
        int sign;
        std::string want;
    };
    const std::vector<Case> cases{
        {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, 1, "u,v,w"},
        {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, -1, "u,v,-w"},
        {{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, 1, "-u,v,-w"},
    };
    for (const Case& c : cases) {
        odx::Symmetry_Operator_Type op{};
        op.Rot = c.rot;
        // A translation that must leave no trace in the text, since moments are not shifted.
        op.Tr = {0.5f, 0.0f, 0.0f};
        std::string text;
        Magnetic_Operator_To_Text(op, c.sign, text);
        EXPECT_EQ(text.size(), 20u);
        EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), c.want);
    }
}

}  // namespace
}  // namespace korvane

/*
 * Checks how a magnetic space group is turned into a magnetic symmetry record, for the magnetic
 * cell (mode MC) and for the parent crystal cell (mode CC). The groups come from a magnetic CIF or
 * from a small hand-made one, in which a test then changes single fields. Errors are reported
 * through global flags, one for magnetic symmetry and one for the string module, so tests reset
 * them before the calls whose outcome they check. Records are often filled beforehand, to show
 * that a refused conversion puts the defaults back instead of leaving old contents.
 */
#include "magnetic/magnetic_cell_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "magnetic/magnetic_cif.h"
#include "text/string_utilities.h"

namespace {

using namespace odx;

// TEST_DATA_DIR has to be a string literal supplied by the build; the name is appended after a
// slash.
std::string data(const std::string& name) { return std::string(TEST_DATA_DIR) + "/" + name; }

// EXPECT is used because ASSERT cannot stand in a function that returns a value. After a failed
// read the group is therefore still returned, and the caller must check it before indexing.
Magnetic_Space_Group_Type lamno3() {
    Cell_Type cell;
    Magnetic_Space_Group_Type g;
    Magnetic_Atom_List_Type atoms;
    Magnetic_Structure_From_MCIF(data("LaMnO3_magnetic.mcif"), cell, g, atoms);
    EXPECT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    return g;
}

// A small hand-made group: two operators, moment texts in mx,my,mz notation.
Magnetic_Space_Group_Type small_group() {
    // Complete enough to pass the checks of both modes, so a test can break one field and know
    // which check has answered. Multip must agree with the length of the four operator arrays.
    Magnetic_Space_Group_Type g;
    g.BNS_Number = "2.7";
    g.BNS_Symbol = "P-1'";
    g.OG_Number = "2.3.6";
    g.OG_Symbol = "P-1'";
    g.Magnetic_Type = 3;
    g.Parent_Number = 2;
    g.Parent_Symbol = "P -1";
    g.Magnetic_Cell = true;
    g.Moment_Text_Mxyz = true;
    g.Transform_From_Parent = "a,b,c;0,0,0";
    g.Multip = 2;
    g.Operator_Texts = {"x,y,z,+1", "-x,-y,-z,-1"};
    g.Operators = {{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {}}, {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {}}};
    // The uneven blanks in the second text are deliberate: the conversion is expected to remove
    // them.
    g.Magnetic_Operator_Texts = {"mx,my,mz", " -mx, -my , -mz"};
    // The second moment matrix follows from its operator: the determinant -1 times the inversion
    // matrix gives the identity, and the time reversal -1 makes it negative again.
    g.Magnetic_Operators = {{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1.0f}, {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, -1.0f}};
    return g;
}

// Describes a record that has been reset, not one left untouched. It tells the two apart only if
// the caller has put other contents into the record first.
void expect_defaults(const Magnetic_Symmetry_Type& r) {
    EXPECT_EQ(r.Model_Name, "Unnamed Model");
    EXPECT_EQ(r.Moment_Frame, "Crystal_Frame");
    EXPECT_EQ(r.Lattice_Letter, "P");
    EXPECT_EQ(r.Propagation_Vector_Count, 0);
    EXPECT_EQ(r.Multip, 0);
    EXPECT_EQ(r.Magnetic_Matrix_Count, 0);
    EXPECT_TRUE(r.BNS_Symbol.empty());
    EXPECT_TRUE(r.Operators.empty());
    EXPECT_TRUE(r.Operator_Texts.empty());
    EXPECT_TRUE(r.Magnetic_Operators.empty());
    EXPECT_TRUE(r.Magnetic_Operator_Texts.empty());
}

TEST(EditorMagneticCell, GroupFromMagneticCifInBothModes) {
    Magnetic_Space_Group_Type g = lamno3();
    // The parent as the file names it (_parent_space_group items).
    g.Parent_Number = 62;
    // Set by hand so that mode CC finds a parent and a transformation it can read.
    g.Parent_Symbol = "P n m a";
    g.Transform_From_Parent = "a,b,c;0,0,0";
    // The comparisons below run over eight operators, so any other number ends the test here.
    ASSERT_EQ(g.Multip, 8);
    ASSERT_TRUE(g.Magnetic_Cell);
    for (const char* mode : {"MC", "CC"}) {
        SCOPED_TRACE(mode);
        Reset_Magnetic_Symmetry_Error();
        Magnetic_Symmetry_Type r;
        Magnetic_Symmetry_From_Magnetic_Group(g, mode, r);
        EXPECT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
        const bool cc = std::string(mode) == "CC";
        EXPECT_EQ(r.Model_Name, cc ? "Using the crystal cell and k-ve" : "Using the magnetic cell");
        // CC takes the first letter of the parent symbol, and MC gives P. For the parent P n m a
        // both come out as P.
        EXPECT_EQ(r.Lattice_Letter, cc ? g.Parent_Symbol.substr(0, 1) : "P");
        EXPECT_EQ(r.Moment_Frame, "Crystal_Frame");
        EXPECT_EQ(r.BNS_Number, g.BNS_Number);
        // Compared with a literal and not with the group's own symbol: the parts are expected two
        // blanks apart.
        EXPECT_EQ(r.BNS_Symbol, "P  n'  m  a'");
        EXPECT_EQ(r.OG_Number, g.OG_Number);
        EXPECT_EQ(r.OG_Symbol, g.OG_Symbol);
        EXPECT_EQ(r.Magnetic_Type, g.Magnetic_Type);
        EXPECT_EQ(r.Parent_Number, 62);
        EXPECT_EQ(r.Parent_Symbol, g.Parent_Symbol);
        EXPECT_EQ(r.Irrep_Count, 0);
        EXPECT_EQ(r.Magnetic_Matrix_Count, 1);
        EXPECT_EQ(r.Centric_Code, 1);
        EXPECT_EQ(r.Magnetic_Centric_Code, 1);
        EXPECT_EQ(r.Propagation_Vector_Count, 1);
        // All slots of the array are checked, not just the one that is counted.
        for (const Vec3& k : r.Propagation_Vectors) EXPECT_EQ(k, (Vec3{0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(r.Centring_Count, 1);
        // There is one centring vector and no inversion to add, so the reduced list is already the
        // full one and both counts are 8.
        EXPECT_EQ(r.Reduced_Operator_Count, 8);
        EXPECT_EQ(r.Multip, 8);
        ASSERT_EQ(r.Operators.size(), 8u);
        ASSERT_EQ(r.Operator_Texts.size(), 8u);
        ASSERT_EQ(r.Magnetic_Operators.size(), 8u);
        ASSERT_EQ(r.Magnetic_Operator_Texts.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(r.Operator_Texts[i], g.Operator_Texts[i]);
            EXPECT_EQ(r.Operators[i].Rot, g.Operators[i].Rot);
            EXPECT_EQ(r.Operators[i].Tr, g.Operators[i].Tr);
            ASSERT_EQ(r.Magnetic_Operators[i].size(), 1u);
            EXPECT_EQ(r.Magnetic_Operators[i][0].Moment_Rotation, g.Magnetic_Operators[i].Moment_Rotation);
            EXPECT_EQ(r.Magnetic_Operators[i][0].Time_Reversal, g.Magnetic_Operators[i].Time_Reversal);
            ASSERT_EQ(r.Magnetic_Operator_Texts[i].size(), 1u);
            const std::string& t = r.Magnetic_Operator_Texts[i][0];
            if (g.Moment_Text_Mxyz) {
                // The ending ", 0.0" is five characters long. On a shorter text the unsigned
                // subtraction would wrap round and substr would throw.
                EXPECT_EQ(t.substr(t.size() - 5), ", 0.0") << t;
                EXPECT_EQ(t.find('m'), std::string::npos) << t;
            } else {
                EXPECT_EQ(t, g.Magnetic_Operator_Texts[i]);
            }
        }
    }
}

// The flag Moment_Text_Mxyz decides, not the text itself: when set, mx, my, mz become u, v, w,
// blanks go and ", 0.0" is added; when clear, the text is copied as it stands, blanks included.
TEST(EditorMagneticCell, MomentTextsConvertOnlyInMxyzNotation) {
    Magnetic_Space_Group_Type g = small_group();
    Magnetic_Symmetry_Type r;
    Magnetic_Symmetry_From_Magnetic_Group(g, "mc", r);
    ASSERT_EQ(r.Magnetic_Operator_Texts.size(), 2u);
    EXPECT_EQ(r.Magnetic_Operator_Texts[0][0], "u,v,w, 0.0");
    EXPECT_EQ(r.Magnetic_Operator_Texts[1][0], "-u,-v,-w, 0.0");
    EXPECT_EQ(r.Magnetic_Operators[1][0].Time_Reversal, -1.0f);

    g.Moment_Text_Mxyz = false;
    g.Magnetic_Operator_Texts = {"u,v,w", "-u, -v,-w"};
    Magnetic_Symmetry_From_Magnetic_Group(g, "mc", r);
    EXPECT_EQ(r.Magnetic_Operator_Texts[0][0], "u,v,w");
    EXPECT_EQ(r.Magnetic_Operator_Texts[1][0], "-u, -v,-w");

    // Long texts are cut to 40 characters after the ending is added.
    g.Moment_Text_Mxyz = true;
    g.Magnetic_Operator_Texts = {"mx+my+mx+my+mx+my+mx+my+mx+my+mx+my,my,mz", "mx,my,mz"};
    Magnetic_Symmetry_From_Magnetic_Group(g, "mc", r);
    // The source has 41 characters, but the converted text has 27 and reaches 32 with the ending.
    // Cutting before the conversion would have lost a character, so this row fixes the order of
    // the steps.
    EXPECT_EQ(r.Magnetic_Operator_Texts[0][0], "u+v+u+v+u+v+u+v+u+v+u+v,v,w, 0.0");
    g.Magnetic_Operator_Texts[0] = "mx+my+mx+my+mx+my+mx+my+mx+my+mx+my+mz-mx+my-mz+mx,my,mz";
    Magnetic_Symmetry_From_Magnetic_Group(g, "mc", r);
    EXPECT_EQ(r.Magnetic_Operator_Texts[0][0].size(), 40u);
    // Converted, the text has 37 characters, and 42 with the ending. The cut to 40 takes the last
    // two, so ", 0.0" is left as ", 0".
    EXPECT_EQ(r.Magnetic_Operator_Texts[0][0], "u+v+u+v+u+v+u+v+u+v+u+v+w-u+v-w+u,v,w, 0");
}

TEST(EditorMagneticCell, ModeLettersInAnyCaseAndUnknownModes) {
    const Magnetic_Space_Group_Type g = small_group();
    for (const char* mode : {"mc", "MC", "Mc", "mC", "cc", "CC", "cC"}) {
        Reset_Magnetic_Symmetry_Error();
        Magnetic_Symmetry_Type r;
        Magnetic_Symmetry_From_Magnetic_Group(g, mode, r);
        EXPECT_FALSE(Magnetic_Symmetry_Error_Flag) << mode;
        EXPECT_EQ(r.Multip, 2) << mode;
    }
    // An unknown mode is no error: the flag stays down and the record returns to its defaults. A
    // single letter or the two letters in reverse order do not count as a mode.
    for (const char* mode : {"", "  ", "xy", "m", "CM"}) {
        Reset_Magnetic_Symmetry_Error();
        Magnetic_Symmetry_Type r;
        // Old contents, so that a record the call did not touch would fail the check for defaults.
        r.Model_Name = "old";
        r.Operator_Texts = {"x,y,z"};
        Magnetic_Symmetry_From_Magnetic_Group(g, mode, r);
        EXPECT_FALSE(Magnetic_Symmetry_Error_Flag) << '"' << mode << '"';
        expect_defaults(r);
    }
}

TEST(EditorMagneticCell, FailedChecksSetTheMessageAndLeaveDefaults) {
    struct Case {
        std::string name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*change)(Magnetic_Space_Group_Type&);
        std::string mode;
        std::string message;
        bool string_error;
    };
    const std::string mc = " The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!";
    const std::string cc =
        " This option is available only if the parent group and the transformation has ben provided! Use mode MC!";
    // The parent must lose both its number and its symbol, as either one is accepted. The last row
    // lacks the part after the semicolon: the string module raises its own flag, and the magnetic
    // message stays the general one for CC.
    const std::vector<Case> cases{
        {"no magnetic cell", [](Magnetic_Space_Group_Type& g) { g.Magnetic_Cell = false; }, "MC", mc, false},
        {"no parent", [](Magnetic_Space_Group_Type& g) { g.Parent_Number = 0; g.Parent_Symbol.clear(); }, "CC", cc,
         false},
        {"blank transformation", [](Magnetic_Space_Group_Type& g) { g.Transform_From_Parent = "   "; }, "cc", cc,
         false},
        {"unreadable transformation", [](Magnetic_Space_Group_Type& g) { g.Transform_From_Parent = "a,b,c"; }, "CC",
         cc, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Magnetic_Space_Group_Type g = small_group();
        c.change(g);
        Reset_Magnetic_Symmetry_Error();
        // The string flag is global as well; without the reset, an error from another test could
        // make the comparison below wrong.
        Reset_String_Error();
        Magnetic_Symmetry_Type r;
        Magnetic_Symmetry_From_Magnetic_Group(small_group(), "MC", r);  // a full record first
        ASSERT_EQ(r.Multip, 2);
        Magnetic_Symmetry_From_Magnetic_Group(g, c.mode, r);
        EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
        EXPECT_EQ(Magnetic_Symmetry_Error_Message, c.message);
        EXPECT_EQ(String_Error_Flag, c.string_error);
        expect_defaults(r);
    }
}

TEST(EditorMagneticCell, ParentRouteIsCheckedInEveryMode) {
    // Either name of the parent suffices; the transformation is read even in
    // mode MC, and its error stays in the string module.
    Magnetic_Space_Group_Type g = small_group();
    // The symbol alone now names the parent; further down it is cleared and the number alone has
    // to do.
    g.Parent_Number = 0;
    Magnetic_Symmetry_Type r;
    Reset_Magnetic_Symmetry_Error();
    Magnetic_Symmetry_From_Magnetic_Group(g, "CC", r);
    EXPECT_FALSE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(r.Lattice_Letter, "P");
    g.Parent_Symbol.clear();
    g.Parent_Number = 2;
    Magnetic_Symmetry_From_Magnetic_Group(g, "CC", r);
    EXPECT_FALSE(Magnetic_Symmetry_Error_Flag);

    g.Transform_From_Parent = "a,b,c;0,0";  // origin of two components
    Reset_String_Error();
    // Mode MC does not need the transformation, so the record is filled and the magnetic flag
    // stays down. A caller who wants to know about the unreadable origin must look at the string
    // flag.
    Magnetic_Symmetry_From_Magnetic_Group(g, "MC", r);
    EXPECT_FALSE(Magnetic_Symmetry_Error_Flag);
    EXPECT_TRUE(String_Error_Flag);
    EXPECT_EQ(r.Multip, 2);
}

TEST(EditorMagneticCell, MultiplicityZeroOrNegativeGivesEmptyArrays) {
    for (int m : {0, -3}) {
        Magnetic_Space_Group_Type g = small_group();
        g.Multip = m;
        Magnetic_Symmetry_Type r;
        Magnetic_Symmetry_From_Magnetic_Group(g, "MC", r);
        // The multiplicity is passed on unchanged, even when negative. Where it sets the length of
        // an array, a value below zero has to act as zero.
        EXPECT_EQ(r.Multip, m);
        EXPECT_EQ(r.Reduced_Operator_Count, m);
        EXPECT_TRUE(r.Operator_Texts.empty());
        EXPECT_TRUE(r.Magnetic_Operators.empty());
        EXPECT_TRUE(r.Magnetic_Operator_Texts.empty());
        EXPECT_EQ(r.Operators.size(), 2u);  // the group's array as it stands
    }
    // A multiplicity above what the arrays hold: the missing rows stay blank.
    Magnetic_Space_Group_Type g = small_group();
    // One more than the two texts the group holds, so the third row has nothing to copy.
    g.Multip = 3;
    g.Operators.clear();
    Magnetic_Symmetry_Type r;
    Magnetic_Symmetry_From_Magnetic_Group(g, "MC", r);
    ASSERT_EQ(r.Operator_Texts.size(), 3u);
    EXPECT_EQ(r.Operator_Texts[2], "");
    EXPECT_EQ(r.Magnetic_Operator_Texts[2][0], "");
    // Operators follows the group's array and not the multiplicity: it is empty although three
    // rows of text exist, so code must check its size before indexing by Multip.
    EXPECT_TRUE(r.Operators.empty());
}

}  // namespace

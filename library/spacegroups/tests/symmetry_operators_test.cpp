// Reading and writing operator texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "spacegroups/space_groups.h"
#include "spacegroups/spacegroup_tables.h"

using namespace odx;

namespace {
// An input text and the form in which Operator_To_Text must write it back.
struct Read_Case {
    const char* text;
    const char* canonical;
};
}  // namespace

// Each text is read and written again, so one comparison covers both the matrix and the
// translation. The canonical form has lower-case letters, no leading plus and the number after the
// letters: "0.5-X" comes back as "-x+1/2". Translations are not reduced to one cell, so "y-1" and
// "z+3/2" stay as they are.
TEST(ReadSymmetryOperator, AcceptsTheFormsOfRealFiles) {
    const Read_Case cases[] = {
        {"x,y,z", "x,y,z"},
        {"X,Y,Z", "x,y,z"},
        {"x, y, z", "x,y,z"},
        {"+x,+y,+z", "x,y,z"},
        {"-x+1/2,y,z+1/4", "-x+1/2,y,z+1/4"},
        {"X+1/2,Y,-Z", "x+1/2,y,-z"},
        {"0.5-X,0.5+Y,0.5-Z", "-x+1/2,y+1/2,-z+1/2"},
        {"1/2+x,-y,1/2+z", "x+1/2,-y,z+1/2"},
        {"x-y,x,z+1/6", "x-y,x,z+1/6"},
        {"-x+y,-x,z+2/3", "-x+y,-x,z+2/3"},
        {"2x,x,0", "2x,x,0"},
        {"x,2x,z", "x,2x,z"},
        {"1/8,y,-y+1/4", "1/8,y,-y+1/4"},
        {"x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8", "x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8"},
        {"x+1,y-1,z+3/2", "x+1,y-1,z+3/2"},
        {"-2x+y,-x-y,z", "-2x+y,-x-y,z"},
        {"  -y , x-y , z+1/3  ", "-y,x-y,z+1/3"},
    };
    for (const auto& c : cases) {
        Mat3i r{};
        Vec3 t{};
        Read_Symmetry_Operator(c.text, r, t);
        EXPECT_FALSE(Symmetry_Error_Flag) << c.text << ": " << Symmetry_Error_Message;
        EXPECT_EQ(Operator_To_Text(r, t), c.canonical) << c.text;
    }
}

TEST(ReadSymmetryOperator, ReadsFromAStartColumn) {
    Mat3i r{};
    Vec3 t{};
    // The start column counts from 1: the keyword and its blank fill columns 1 to 5, and the
    // operator begins at column 6.
    Read_Symmetry_Operator("SYMM -x,y+1/2,-z", 6, r, t);
    EXPECT_FALSE(Symmetry_Error_Flag);
    EXPECT_EQ(Operator_To_Text(r, t), "-x,y+1/2,-z");
}

// Three kinds of message are told apart: a foreign character is named itself, an empty field has
// its own text, and other faults quote the whole operator. The last group covers a wrong number of
// fields, fractional coefficients such as x/2, a sign with nothing after it and two letters
// without a sign between them.
TEST(ReadSymmetryOperator, BadTextsSetTheirMessages) {
    struct Bad {
        const char* text;
        const char* message;
    } cases[] = {
        {"x,y,q", " Invalid character... q in operator string"},
        {"x;y;z", " Invalid character... ; in operator string"},
        {"x,,z", " Blank operator field"},
        {"", " Blank operator field"},
        {"x,y", " The above operator is wrong: x,y"},
        {"x,y,z,x", " The above operator is wrong: x,y,z,x"},
        {"x/2,y,z", " The above operator is wrong: x/2,y,z"},
        {"0.5x,y,z", " The above operator is wrong: 0.5x,y,z"},
        {"x,y,z+", " The above operator is wrong: x,y,z+"},
        {"xy,y,z", " The above operator is wrong: xy,y,z"},
    };
    for (const auto& c : cases) {
        Mat3i r{};
        Vec3 t{};
        Read_Symmetry_Operator(c.text, r, t);
        EXPECT_TRUE(Symmetry_Error_Flag) << c.text;
        EXPECT_EQ(Symmetry_Error_Message, c.message) << c.text;
    }
    // a later good read clears the state
    Mat3i r{};
    Vec3 t{};
    // The loop above ended with the error flag raised, so this read shows that flag and message
    // are cleared by the reader and not by its caller.
    Read_Symmetry_Operator("x,y,z", r, t);
    EXPECT_FALSE(Symmetry_Error_Flag);
    EXPECT_TRUE(Symmetry_Error_Message.empty());
}

TEST(OperatorToText, WritesSignsFractionsAndNoNegativeZero) {
    Mat3i r{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    // A translation of -0.0 must count as zero; otherwise the first field would end in a needless
    // "-0".
    EXPECT_EQ(Operator_To_Text(r, Vec3{-0.0f, 0.5f, -0.25f}), "-x,y+1/2,-z-1/4");
    // Values close to a simple fraction are written as one, also with a denominator of 24. A value
    // that matches none, such as 0.1234, is written as a decimal.
    EXPECT_EQ(Operator_To_Text(r, Vec3{1.5f, 1.0f / 3.0f, 5.0f / 24.0f}), "-x+3/2,y+1/3,-z+5/24");
    // A field without letters still needs a number, so its zero translation is written as "0".
    EXPECT_EQ(Operator_To_Text(Mat3i{}, Vec3{0.5f, 0.0f, -0.75f}), "1/2,0,-3/4");
    EXPECT_EQ(Operator_To_Text(r, Vec3{0.1234f, 0.0f, 0.0f}), "-x+0.1234,y,-z");
    std::string cut;
    // The limit cuts the finished text after eight characters without regard to the fields.
    Operator_To_Text(r, Vec3{0.5f, 0.5f, 0.5f}, cut, 8);
    EXPECT_EQ(cut, "-x+1/2,y");
}

TEST(OperatorToText, RoundTripsEveryOperatorOfEveryGroup) {
    Fill_SpaceGroup_Settings_Table();
    int n = 0;
    for (const auto& row : SpaceGroup_Settings_Table) {
        Space_Group_Type g;
        Set_SpaceGroup(row.HM, g);
        for (int i = 0; i < g.Multip; ++i) {
            Mat3i r{};
            Vec3 t{};
            Read_Symmetry_Operator(g.SymopSymb[i], r, t);
            ASSERT_FALSE(Symmetry_Error_Flag) << g.SymopSymb[i];
            EXPECT_EQ(r, g.SymOp[i].Rot) << g.SymopSymb[i];
            // Rotations are integers and must agree exactly. Translations pass through a text such
            // as 1/3 and back to a float, so they get a small tolerance.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(t[k], g.SymOp[i].Tr[k], 1.0e-6f) << g.SymopSymb[i];
            ++n;
        }
    }
    // Guards against a table that is empty or too short, with which the loops would prove little.
    EXPECT_GT(n, 9000);
}

TEST(ApplySymmetryOperator, GivesRxPlusTWithoutReduction) {
    // By hand: -0.2+1 = 0.8, 0.9-0.2 = 0.7 and 0.8+0.5 = 1.3. The last value must stay above 1, as
    // the function does not bring points back into the cell.
    Symmetry_Operator_Type op = Read_Symmetry_Operator("-y+1,x-y,z+1/2");
    Vec3 x = Apply_Symmetry_Operator(op, Vec3{0.9f, 0.2f, 0.8f});
    EXPECT_NEAR(x[0], 0.8f, 1e-6f);
    EXPECT_NEAR(x[1], 0.7f, 1e-6f);
    EXPECT_NEAR(x[2], 1.3f, 1e-6f);
}

// The letters u,v,w stand for the moment components, and a fourth field follows them. The type of
// the last argument decides how that field is read: as a time reversal sign for an int, as a phase
// for a float. The phase text also carries the MSYM keyword, which the reader has to pass over.
TEST(MagneticOperators, ReadAndWrite) {
    Mat3i r{};
    int tr = 0;
    Read_Magnetic_Operator("-u,v,-w,-1", r, tr);
    EXPECT_FALSE(Symmetry_Error_Flag);
    EXPECT_EQ(tr, -1);
    EXPECT_EQ(r, (Mat3i{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
    float phase = 0.0f;
    Read_Magnetic_Operator("MSYM  u,-v,w, 0.5", r, phase);
    EXPECT_FALSE(Symmetry_Error_Flag);
    EXPECT_FLOAT_EQ(phase, 0.5f);
    EXPECT_EQ(r, (Mat3i{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
    Read_Magnetic_Operator("u,v,k,1", r, tr);
    EXPECT_EQ(Symmetry_Error_Message, " Invalid character... k in Sym. Op.");
    // The letters are all valid here, but u stands in two rows and w in none, so the matrix is
    // singular and the operator is refused.
    Read_Magnetic_Operator("u,v,u,1", r, tr, true);
    EXPECT_EQ(Symmetry_Error_Message, " The above operator is wrong");  // trailing blanks are not kept

    std::string text;
    int t = 0;
    Mat3i rot{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
    Mat3i mom{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    // The rotation has determinant 1 and the moment matrix is its negative, so the time reversal
    // comes out as -1. In the second call both matrices are equal and it is 1.
    Magnetic_Operator_To_Text(rot, mom, Vec3{0.0f, 0.0f, 0.5f}, text, true, &t);
    EXPECT_EQ(text, "-x,-y,z+1/2 mx,my,-mz -1");
    EXPECT_EQ(t, -1);
    Magnetic_Operator_To_Text(rot, rot, Vec3{}, text, false, &t);
    EXPECT_EQ(text, "(-x,-y,z;-u,-v,w)");
    EXPECT_EQ(t, 1);
}

// A generator must have integer entries and a determinant of 1 or -1. Without its location the
// threefold symbol stays open between 3, 31 and 32.
TEST(GeneratorCheck, IntegralUnimodularMatricesOnly) {
    bool ok = false;
    std::string sym;
    Check_Generator_Text("-y,x-y,z+1/3", ok, &sym);
    EXPECT_TRUE(ok);
    EXPECT_EQ(sym, "3 or 31/32  [undet. loc.]");
    Provisional_Symbol_From_Text("x/2,y,z", ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Symmetry_Error_Message, "The matrix corresponding to a generator has non-integer values!");
    // No row contains z, so the third column is zero and the determinant is 0.
    Check_Generator_Text("x+y,y,x", ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Symmetry_Error_Message,
              "The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
}

TEST(TransformationTexts, TranslationsAndSettings) {
    EXPECT_EQ(Translation_To_Text(Vec3{0.5f, -0.25f, 1.0f}), "(1/2,-1/4,1)");
    // The rows of the matrix become the new axes: the first row (1,-1,0) is a-b. Reading the
    // columns instead would give a+b for the first axis.
    Mat3i m{{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}};
    EXPECT_EQ(Operator_To_Transformation_Text(m, Vec3{0.5f, 0.0f, 0.0f}), "a-b,a+b,c;1/2,0,0");
    EXPECT_EQ(Operator_To_Transformation_Text(Identity_Rotation, Vec3{}), "a,b,c;0,0,0");
}

// The determinant is exact however large the entries: wrapped products once made
// 65536x,65536y,z singular and 15252x,333333y,z a wrong number.
TEST(RotationDeterminant, ExactForLargeEntriesAndClampedToTheIntRange) {
    const int big = 1000000000;
    struct Case {
        Mat3i r;
        int det;
    } cases[] = {
        {Identity_Rotation, 1},
        {{{{0, -1, 0}, {1, -1, 0}, {0, 0, -1}}}, -1},
        {{{{15252, 0, 0}, {0, 333333, 0}, {0, 0, 1}}}, std::numeric_limits<int>::max()},
        {{{{-15252, 0, 0}, {0, 333333, 0}, {0, 0, 1}}}, std::numeric_limits<int>::min()},
        {{{{65536, 0, 0}, {0, 65536, 0}, {0, 0, 1}}}, std::numeric_limits<int>::max()},
        {{{{big, big, 0}, {big, big, 0}, {0, 0, big}}}, 0},  // singular, every product overflows an int
        {{{{big, 1, 0}, {big - 1, 1, 0}, {0, 0, 1}}}, 1},
        {{{{std::numeric_limits<int>::min(), 0, 0}, {0, std::numeric_limits<int>::min(), 0}, {0, 0, -1}}},
         std::numeric_limits<int>::min()},
    };
    // Results outside the int range stop at its nearest end. The product 15252 * 333333 =
    // 5083994916 exceeds the largest int and gives that maximum, and the last case, 2^62 times -1,
    // gives the minimum. The nearly singular case needs exact arithmetic: big*1 - 1*(big-1) = 1.
    for (const auto& c : cases) EXPECT_EQ(Rotation_Determinant(c.r), c.det);
}

// Rotation coefficients beyond those of any crystallographic basis are refused by the
// operator readers, as generators are; translations keep their own, wider bound.
TEST(ReadSymmetryOperator, RotationCoefficientsAreBoundedAsForGenerators) {
    // The cases sit on both sides of the limit: a coefficient of 1000 is accepted with either sign
    // and 1001 is refused, while a translation of 5000 passes.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"15252*x,333333y,z", false},
        {"1001x,y,z", false},
        {"x,-1001y,z", false},
        {"1000x,y,z", true},
        {"x-1000y,y,z", true},
        {"x,y,z+5000", true},
    };
    for (const auto& c : cases) {
        Mat3i r{};
        Vec3 t{};
        Read_Symmetry_Operator(c.text, r, t);
        EXPECT_EQ(Symmetry_Error_Flag, !c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(Symmetry_Error_Message, std::string(" The above operator is wrong: ") + c.text);
        }
        // Checked for refused texts as well: code that goes on with the matrix after an error must
        // not meet an entry beyond the limit.
        for (const auto& row : r)
            for (int e : row) EXPECT_LE(std::abs(e), Max_Rotation_Entry) << c.text;
    }
    Mat3i r{};
    int tr = 0;
    // The magnetic reader keeps the same limit, but its message does not quote the operator.
    Read_Magnetic_Operator("15252*u,333333v,w,+1", r, tr, true);
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(Symmetry_Error_Message, " The above operator is wrong");
    Read_Magnetic_Operator("65536u,65536v,w,+1", r, tr, true);
    EXPECT_TRUE(Symmetry_Error_Flag);
}

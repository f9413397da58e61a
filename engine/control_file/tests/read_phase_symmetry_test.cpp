// Symmetry of a phase: operators as matrices, Shubnikov operators, magnetic matrices,
// basis functions and time-reversal symbols, read after the phase head.
#include "control_file/read_phase_symmetry.h"

#include "control_file/read_control_file.h"
#include "control_file/read_phase_block.h"
#include "phase_reading_fixture.h"
#include "spacegroups/reference_rotations.h"
#include "spacegroups/symmetry_operators.h"

namespace korvane::testing {
namespace {

using Phase_Symmetry_Test = Phase_Reading_Test;

// Phase head with the given code line fields Jbt, Isy and the space-group line.
std::string head(int jbt, int isy, const std::string& symbol_line, int nvk = 0) {
    // The two numbers that steer the symmetry reading are Jbt, seventh on the code line, and Isy,
    // ninth. Isy chooses the form: in these tests 1 stands for matrices, 2 for SHUB lines, 3 for
    // SYMM or GEN lines, -2 for basis functions and 0 for operators derived from the symbol.
    return "Phase\n   1   0   0 0.0 0.0 1.0 " + std::to_string(jbt) + "   0 " + std::to_string(isy) +
           "   0   0    0.0 " + std::to_string(nvk) + "   7   0\n" + symbol_line + "\n";
}

// Looks the number up in the reference list, so the tests need not write out an index that depends
// on the order of that list. The search covers the 24 rotations from 1 on, and the answer comes
// back through the last argument.
int reference_index(const odx::Mat3i& r) {
    int index = 0;
    odx::Check_Reference_Rotations(r, 1, 24, index);
    return index;
}

// Each operator line is followed by its magnetic matrix, and lines starting with ! may stand
// between them. The checks cover both ways an operator is stored: as an index with a translation,
// and as a text built from the numbers.
TEST_F(Phase_Symmetry_Test, MatrixOperatorsWithMagneticMatrices) {
    Open_Text(head(1, 1, "P -1") +
              "!Nsym Cen Laue MagMat\n"
              "   2   0   1   1\n"
              "!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3\n"
              "  1  0  0  0.00000   0  1  0  0.00000   0  0  1  0.00000\n"
              "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph\n"
              "  1  0  0   0  1  0   0  0  1   0.00000\n"
              " -1  0  0  0.50000   0 -1  0  0.00000   0  0 -1  0.00000\n"
              " -1  0  0   0 -1  0   0  0 -1   0.25\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(1);
    EXPECT_EQ(p.Cen, 1);   // written 0
    ASSERT_EQ(p.Nsym, 2);
    EXPECT_EQ(p.Operator_Table[0].Rotation_Index, 1);
    // A negative index means the negated reference rotation: -1 is minus the identity, the
    // inversion.
    EXPECT_EQ(p.Operator_Table[1].Rotation_Index, -1);
    EXPECT_FLOAT_EQ(p.Operator_Table[1].Translation[0], 0.5f);
    EXPECT_EQ(p.Operator_Texts[1], "-x+1/2,-y,-z");
    EXPECT_EQ(p.Magnetic_Matrix_Index[0][0], 1);
    // The first subscript is the matrix and the second the operator, both from 0. The phase 0.25
    // at the end of the matrix line is kept under the same pair of subscripts.
    EXPECT_EQ(p.Magnetic_Matrix_Index[0][1], -1);
    EXPECT_FLOAT_EQ(p.Magnetic_Matrix_Phase[0][1], 0.25f);
    EXPECT_TRUE(p.Fixed_Operator_List);
    EXPECT_EQ(p.Space_Group.Multip, 2);
    EXPECT_FLOAT_EQ(p.Symmetry_Factor, 1.0f);
}

TEST_F(Phase_Symmetry_Test, ShubnikovOperatorsInTheirWrittenForms) {
    const odx::Mat3i two_y{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    // The second operator is the same twofold axis in all cases; just the magnetic part is spelled
    // differently. It may be a sign after a comma, a sign as a word of its own, or a rotation in
    // u,v,w or mx,my,mz. The rotation has determinant 1, so -1 negates its index. Written out,
    // mx,-my,mz is diag(1, -1, 1), the negative of the axis, and gives the same result as the sign
    // -1.
    struct Case {
        std::string second_line;
        int magnetic;   // expected index of the second operator's magnetic rotation
    } cases[] = {
        {"SHUB -x,y,-z,-1", -reference_index(two_y)},
        {"SHUB -x,y,-z +1", reference_index(two_y)},
        {"SHUB -x,y,-z -u,v,-w", reference_index(two_y)},
        {"SHUB -x,y,-z mx,-my,mz", -reference_index(two_y)},
    };
    for (const Case& c : cases) {
        SetUp();
        Open_Text(head(1, 2, "P 2'") + "!Nsym Cen Laue MagMat\n   2   1   2   1\nSHUB x,y,z,+1\n" + c.second_line + "\n");
        int nat = 0;
        Read_Phase_Block(1, nat);
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        const Phase_Record& p = Phase(1);
        ASSERT_EQ(p.Nsym, 2) << c.second_line;
        EXPECT_EQ(p.Operator_Table[1].Rotation_Index, reference_index(two_y)) << c.second_line;
        EXPECT_EQ(p.Magnetic_Matrix_Index[0][0], 1) << c.second_line;
        EXPECT_EQ(p.Magnetic_Matrix_Index[0][1], c.magnetic) << c.second_line;
        // A SHUB line carries the rotation and its magnetic part together, so two operators make
        // two lines.
        EXPECT_EQ(p.Symmetry_Line_Count, 2);
    }
}

TEST_F(Phase_Symmetry_Test, ShubnikovErrors) {
    // The word -u,v,-w is accepted in the test above, where the first operator has its sign after
    // a comma. Here the first operator writes +1 as a separate word, and that fixes the form for
    // the lines after it. The last two rows fail on the number of words: too many, and none at
    // all.
    struct Case {
        std::string lines;
        std::string message;
    } cases[] = {
        // Once a third word was a number, every later one must be.
        {"SHUB x,y,z +1\nSHUB -x,y,-z -u,v,-w\n",
         " Error Reading the time inversion part of the operator: SHUB -x,y,-z -u,v,-w  for phase:  1"},
        {"SHUB x,y,z,+1\nSHUB -x,y,-z,a\n", " Error Reading the time inversion part of the operator: SHUB -x,y,-z,a  for phase:  1"},
        {"SHUB x,y,z,+1\nSHUB -x y -z +1 extra\n", " Error in Shubnikov operator: SHUB -x y -z +1 extra, for phase:  1"},
        {"SHUB\n", " Error in Shubnikov operator: SHUB, for phase:  1"},
    };
    for (const Case& c : cases) {
        SetUp();
        Open_Text(head(1, 2, "P 2'") + "   2   1   2   1\n" + c.lines);
        int nat = 0;
        Read_Phase_Block(1, nat);
        EXPECT_EQ(odx::FindFMT_Status, 100) << c.lines;
        EXPECT_EQ(Message(0), c.message);
    }
}

TEST_F(Phase_Symmetry_Test, TheEditorsTimeInversionMessageNamesTheWord) {
    // Switches the editor's rules on for the length of the test. The destructor puts the global
    // flag back even when a failed ASSERT leaves the test early.
    struct Rules {
        Rules() { Editor_Reading_Rules = true; }
        ~Rules() { Editor_Reading_Rules = false; }
    } rules;
    // The lines are the failing ones from the test before, but the message quotes just the word
    // that could not be read. In the comma form that word is the whole operator, -x,y,-z,a.
    const std::pair<std::string, std::string> cases[] = {
        {"SHUB x,y,z +1\nSHUB -x,y,-z -u,v,-w\n",
         " Error Reading the time inversion part of the operator: -u,v,-w  for phase:  1"},
        {"SHUB x,y,z,+1\nSHUB -x,y,-z,a\n", " Error Reading the time inversion part of the operator: -x,y,-z,a  for phase:  1"},
    };
    for (const auto& [lines, message] : cases) {
        SetUp();
        Open_Text(head(1, 2, "P 2'") + "   2   1   2   1\n" + lines);
        int nat = 0;
        Read_Phase_Block(1, nat);
        EXPECT_EQ(odx::FindFMT_Status, 100) << lines;
        EXPECT_EQ(Message(0), message);
    }
}

TEST_F(Phase_Symmetry_Test, BasisFunctionsFillTheirRepresentationSlot) {
    // The representations of all phases share one pair of tables. Two slots are taken here, so the
    // one representation of phase 2 goes to subscript 2 and the total becomes 3.
    Phase(1).MagMat = 2;   // an earlier phase took two slots
    Open_Text(head(-1, -2, "P 1", 1) +
              "!Nsym Cen Laue Ireps N_Bas\n"
              "   1   1   1  -1   2\n"
              "! Real(0)-Imaginary(1) indicator for Ci\n"
              "  0  1\n"
              "SYMM x,y,z\n"
              "BASR  1 0 0  0 1 0\n"
              "BASI  0 0 1  0 0 0.5\n");
    int nat = 0;
    Read_Phase_Block(2, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(2);
    EXPECT_EQ(p.Jbt, 1);   // -1 with basis functions
    // With two functions, a BASR or BASI line has 2 * 3 = 6 numbers, three for each function. The
    // last subscript of the tables picks the function, so the second half of the BASR line is
    // found at [2][0][1].
    EXPECT_EQ(p.N_Bas, 2);
    EXPECT_EQ(p.Ci_Kind[1], 1);
    EXPECT_EQ(Irreps_Total, 3);
    EXPECT_EQ(BASR[2][0][0], (odx::Vec3{1, 0, 0}));
    EXPECT_EQ(BASR[2][0][1], (odx::Vec3{0, 1, 0}));
    EXPECT_EQ(BASI[2][0][0], (odx::Vec3{0, 0, 1}));
    EXPECT_EQ(BASI[2][0][1], (odx::Vec3{0, 0, 0.5f}));
    EXPECT_EQ(p.Symmetry_Line_Count, 3);
    // The head takes three lines and the symmetry part seven, and the two lines starting with !
    // are counted too. Symmetry_Line_Count above takes in just SYMM, BASR and BASI.
    EXPECT_EQ(odx::FindFMT_Line_Counter, 10);
}

TEST_F(Phase_Symmetry_Test, BasisFunctionErrors) {
    // Two functions need six numbers, so the BASR line with five and the BASI line with two are
    // both refused. In the last row the five representations of phase 1 and the five asked for
    // here would make ten, more than the tables take; that is found from the header line.
    struct Case {
        int earlier;
        std::string lines;
        std::string message;
    } cases[] = {
        {0, "   1   1   1  -1   2\n  0  0\nSYMM x,y,z\nBASR  1 0 0  0 1\n",
         " Error Reading BASR! ...less Basis Functions than asked. Phase:  2"},
        {0, "   1   1   1  -1   2\n  0  0\nSYMM x,y,z\nBASR  1 0 0  0 1 0\nBASI 1 0\n",
         " Error Reading BASI! ...less Basis Functions than asked. Phase:  2"},
        {5, "   1   1   1   5   1\n  0\n", " Too many irreducible representations. Phase:   2"},
    };
    for (const Case& c : cases) {
        SetUp();
        Phase(1).MagMat = c.earlier;
        Open_Text(head(1, -2, "P 1", 1) + c.lines);
        int nat = 0;
        Read_Phase_Block(2, nat);
        EXPECT_EQ(odx::FindFMT_Status, 100) << c.lines;
        EXPECT_EQ(Message(0), c.message);
    }
}

TEST_F(Phase_Symmetry_Test, TimeReversalSymbolsOfACentricGroup) {
    // Isy 0 lets the operators come from the symbol, and the word Mag asks for the symbols of time
    // reversal. The group has a centre, so there are three of them: one for each of the two
    // operators and a last one for the centre.
    Open_Text(head(10, 0, "P 1 2/m 1           Mag") +
              "! Time Reversal Operations on Crystal Space Group\n"
              "   1  -1  -1\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(1);
    EXPECT_EQ(p.Magnetic_Symmetry_Below, 1);
    EXPECT_EQ(p.MagMat, 1);
    ASSERT_EQ(p.Nsym, 2);
    // The sign is taken off because the expected values below supply their own.
    const int i2 = std::abs(p.Operator_Table[1].Rotation_Index);
    EXPECT_EQ(p.Magnetic_Matrix_Index[0][0], 1);
    EXPECT_EQ(p.Magnetic_Matrix_Index[0][1], -i2);
    // The centre carries -1: the negated indices follow for operators 3 and 4.
    EXPECT_EQ(p.Magnetic_Matrix_Index[0][2], -1);
    // Operator 4 is operator 2 combined with the centre, so its -i2 is negated once more and comes
    // out as +i2.
    EXPECT_EQ(p.Magnetic_Matrix_Index[0][3], i2);
}

TEST_F(Phase_Symmetry_Test, TimeReversalOfAnAcentricGroupTakesItsLastOperatorsSymbol) {
    // Two symbols for two operators: without a centre there is no third one to read.
    Open_Text(head(10, 0, "P 2                 Mag") +
              "! Time Reversal Operations on Crystal Space Group\n"
              "   1  -1\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(1);
    ASSERT_EQ(p.Nsym, 2);
    const int i2 = std::abs(p.Operator_Table[1].Rotation_Index);
    EXPECT_EQ(p.Magnetic_Matrix_Index[0][1], -i2);
    // No centre value: the last symbol read is the last operator's, and its -1 gives
    // operators 3 and 4 the negated indices.
    EXPECT_EQ(p.Magnetic_Matrix_Index[0][2], -1);
    EXPECT_EQ(p.Magnetic_Matrix_Index[0][3], i2);
}

// The editor negates the second half only for the centre's -1: for an acentric group the
// last operator's own -1 adds nothing, for a centric one the centre's still does.
TEST_F(Phase_Symmetry_Test, TheEditorTakesOnlyTheCentresSymbolForTheSecondHalf) {
    struct Rules {
        Rules() { Editor_Reading_Rules = true; }
        ~Rules() { Editor_Reading_Rules = false; }
    } rules;
    struct Case {
        const char* symbol_line;
        const char* symbols;
        bool negated;
    };
    // The first case is the acentric text for which the other reading rules fill operators 3 and
    // 4. The second and third differ only in the centre's symbol.
    for (const Case& c : {Case{"P 2                 Mag", "   1  -1\n", false},
                          Case{"P 1 2/m 1           Mag", "   1  -1  -1\n", true},
                          Case{"P 1 2/m 1           Mag", "   1  -1   1\n", false}}) {
        // The records are cleared for each case. The third case expects zeros at operators 3 and
        // 4, where the second has just stored -1 and i2.
        Reset_Phase_Records();
        Open_Text(head(10, 0, c.symbol_line) + "! Time Reversal Operations on Crystal Space Group\n" + c.symbols);
        int nat = 0;
        Read_Phase_Block(1, nat);
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        const Phase_Record& p = Phase(1);
        ASSERT_EQ(p.Nsym, 2) << c.symbols;
        const int i2 = std::abs(p.Operator_Table[1].Rotation_Index);
        EXPECT_EQ(p.Magnetic_Matrix_Index[0][1], -i2) << c.symbols;
        EXPECT_EQ(p.Magnetic_Matrix_Index[0][2], c.negated ? -1 : 0) << c.symbols;
        EXPECT_EQ(p.Magnetic_Matrix_Index[0][3], c.negated ? i2 : 0) << c.symbols;
    }
}

TEST_F(Phase_Symmetry_Test, TimeReversalOfAnAcentricGroupEndingWithPlusOneAddsNothing) {
    // The symbols are those of an acentric group in the other order. The -1 now belongs to the
    // first operator and the last symbol is +1, so entries 3 and 4 stay 0: it is the last symbol
    // that decides, not the presence of a -1.
    Open_Text(head(10, 0, "P 2                 Mag") +
              "! Time Reversal Operations on Crystal Space Group\n"
              "  -1   1\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(1);
    ASSERT_EQ(p.Nsym, 2);
    EXPECT_EQ(p.Magnetic_Matrix_Index[0][0], -1);
    EXPECT_EQ(p.Magnetic_Matrix_Index[0][2], 0);
    EXPECT_EQ(p.Magnetic_Matrix_Index[0][3], 0);
}

TEST_F(Phase_Symmetry_Test, TimeReversalSymbolZeroIsRefused) {
    // The group has two operators and a centre, which makes the 3 in the message. The zero stands
    // in the centre's place, so that symbol is checked like the others.
    Open_Text(head(10, 0, "P 1 2/m 1           Mag") + "   1  -1   0\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(0), " Error Reading time reversal symbols! ...please provide +1 or -1 for the first  3 symmetry operators");
}

TEST_F(Phase_Symmetry_Test, CentringDuplicatesAreDroppedForMagneticPhasesOnly) {
    const std::string ops = "   2   1   1   1\n"
                            "SYMM x,y,z\n"
                            "MSYM u,v,w,0.0\n"
                            "SYMM x+1/2,y+1/2,z+1/2\n"
                            "MSYM u,v,w,0.0\n";
    Open_Text(head(1, 3, "I 1") + ops);
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_EQ(Phase(1).Nsym, 1);
    EXPECT_FLOAT_EQ(Phase(1).Symmetry_Factor, 2.0f);

    // The same two operators with Jbt 0 and no magnetic matrices are both kept. The factor is 2 in
    // either case, as it comes from the centring and not from the length of the list.
    SetUp();
    Open_Text(head(0, 3, "I 1") + "   2   1   1   0\nSYMM x,y,z\nSYMM x+1/2,y+1/2,z+1/2\n");
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_EQ(Phase(1).Nsym, 2);
    EXPECT_FLOAT_EQ(Phase(1).Symmetry_Factor, 2.0f);
}

// Operators given in the file with a centrosymmetry code of 0: no centre, and the
// symmetry factors are those of the centring alone (not zero).
TEST_F(Phase_Symmetry_Test, ACentrosymmetryCodeBelowOneMeansNoCentre) {
    Open_Text(head(0, 3, "I 1") + "   2   0   1   0\nSYMM x,y,z\nSYMM x+1/2,y+1/2,z+1/2\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_EQ(Phase(1).Cen, 1);
    EXPECT_FLOAT_EQ(Phase(1).Symmetry_Factor, 2.0f);
    // The centring gives 2 and the missing centre counts as 1, so the factor is 2 and its square
    // 4.
    EXPECT_EQ(Phase(1).Symmetry_Factor_Squared, 4);
}

// A comment line among the atomic-shift matrices is kept for the writer but takes no
// matrix place: the shift and the magnetic matrix after it are read as such.
TEST_F(Phase_Symmetry_Test, ACommentAmongTheShiftMatricesTakesNoPlace) {
    // With Jbt 15 the header has a fifth number, since there are matrices for the atomic shifts as
    // well as magnetic ones. The shift matrices come first after each SYMM line, so a comment
    // taken for a matrix would push DSYM into the magnetic place.
    Open_Text(head(15, 3, "P 1") + "   1   1   1   1   1\nSYMM x,y,z\n! shift of the atom\n"
                                   "DSYM -u,-v,-w, 0.0\nMSYM u,v,w, 0.5\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(1);
    // -u,-v,-w is the negated identity, index -1. The magnetic matrix after it has index 1, so a
    // mix-up of the two would show in the sign.
    EXPECT_EQ(p.Displacement_Matrix_Index[0][0], -1);
    EXPECT_EQ(p.Magnetic_Matrix_Index[0][0], 1);
    EXPECT_FLOAT_EQ(p.Magnetic_Matrix_Phase[0][0], 0.5f);
    bool kept = false;
    // Comparing the start of the line is enough, so blanks stored behind the text do no harm.
    for (const std::string& l : p.Symmetry_Lines) kept = kept || l.rfind("! shift of the atom", 0) == 0;
    EXPECT_TRUE(kept);
}

TEST_F(Phase_Symmetry_Test, FirstLineGenMakesTheOperatorsGenerators) {
    // Two perpendicular twofold axes generate a group of four: the identity, both axes and their
    // product x,-y,-z. Multip counts the generated group, while Nsym stays at the two lines that
    // were read.
    Open_Text(head(0, 3, "P 2 2 2") + "   2   1   3   0\nGEN  -x,-y,z\nGEN  -x,y,-z\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_FALSE(Phase(1).Fixed_Operator_List);
    EXPECT_EQ(Phase(1).Space_Group.Multip, 4);
    EXPECT_EQ(Phase(1).Nsym, 2);
}

// The generator keyword is GEN or gen; any other spelling lists the whole group.
TEST_F(Phase_Symmetry_Test, OnlyGenInOneCaseMarksGenerators) {
    const struct {
        std::string word;
        bool generators;
    } cases[] = {{"GEN", true}, {"gen", true}, {"Gen", false}, {"gEN", false}, {"SYMM", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        SetUp();
        // A word in mixed case is not an error. Its lines are read as operators all the same, but
        // they are taken as the complete list and nothing is generated from them.
        Open_Text(head(0, 3, "P 2 2 2") + "   2   1   3   0\n" + c.word + "  -x,-y,z\n" + c.word + "  -x,y,-z\n");
        int nat = 0;
        Read_Phase_Block(1, nat);
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        EXPECT_EQ(Phase(1).Fixed_Operator_List, !c.generators);
    }
}

TEST_F(Phase_Symmetry_Test, OperatorsWithoutADeterminantOfOneAreRefused) {
    // The determinants are 0 for x,x,x and for x+y,y,x+y, where two rows are equal, 2 for 2x,y,z
    // and 5 for 5x,y,z. With Isy 1 the file has only numbers, so the operator text in the message
    // is built from the matrix.
    struct Case {
        int isy;
        std::string lines;
        std::string message;
    } cases[] = {
        {3, "SYMM x,y,z\nSYMM x,x,x\n", " The operator x,x,x is no symmetry operator (its determinant is not 1 or -1), for phase:  1"},
        {3, "SYMM x,y,z\nSYMM 2x,y,z\n", " The operator 2x,y,z is no symmetry operator (its determinant is not 1 or -1), for phase:  1"},
        {1, "  1  0  0  0.0   0  1  0  0.0   0  0  1  0.0\n  1  1  0  0.0   0  1  0  0.0   1  1  0  0.0\n",
         " The operator x+y,y,x+y is no symmetry operator (its determinant is not 1 or -1), for phase:  1"},
        {1, "  1  0  0  0.0   0  1  0  0.0   0  0  1  0.0\n  5  0  0  0.0   0  1  0  0.0   0  0  1  0.0\n",
         " The operator 5x,y,z is no symmetry operator (its determinant is not 1 or -1), for phase:  1"},
    };
    for (const Case& c : cases) {
        SetUp();
        Open_Text(head(0, c.isy, "P 1") + "   2   1   1   0\n" + c.lines);
        int nat = 0;
        Read_Phase_Block(1, nat);
        EXPECT_EQ(odx::FindFMT_Status, 100) << c.lines;
        EXPECT_EQ(Message(0), c.message);
    }
}

// The editor reads such an operator on: its text is kept for the next save.
TEST_F(Phase_Symmetry_Test, TheEditorReadsOnPastAnOperatorWithoutADeterminantOfOne) {
    struct Rules {
        Rules() { Editor_Reading_Rules = true; }
        ~Rules() { Editor_Reading_Rules = false; }
    } rules;
    const std::pair<int, std::string> cases[] = {
        {3, "SYMM x,y,z\nSYMM x,x,x\n"},
        {1, "  1  0  0  0.0   0  1  0  0.0   0  0  1  0.0\n  5  0  0  0.0   0  1  0  0.0   0  0  1  0.0\n"},
    };
    for (const auto& [isy, lines] : cases) {
        SetUp();
        Open_Text(head(0, isy, "P 1") + "   2   1   1   0\n" + lines);
        int nat = 0;
        Read_Phase_Block(1, nat);
        EXPECT_EQ(odx::FindFMT_Status, 0) << lines << Message(0);
        // The text is compared only for the SYMM form, where it stands in the file as written.
        if (isy == 3) {
            EXPECT_EQ(Phase(1).Operator_Texts[1], "x,x,x");
        }
    }
}

TEST_F(Phase_Symmetry_Test, TooManyMatricesPerOperator) {
    // The fourth number of the header is the one refused in both rows. With Jbt 1 it counts
    // magnetic matrices, with Jbt 15 those of the atomic shifts. No operator lines follow, so the
    // check has to come right after the header.
    struct Case {
        int jbt;
        std::string header;
        std::string message;
    } cases[] = {
        {1, "   1   1   1   9\n", " Too many magnetic rotation matrices in phase  1"},
        {15, "   1   1   1   9   1\n", " Too many atomic shifts rotation matrices in phase  1"},
    };
    for (const Case& c : cases) {
        SetUp();
        Open_Text(head(c.jbt, 1, "P 1") + c.header);
        int nat = 0;
        Read_Phase_Block(1, nat);
        EXPECT_EQ(odx::FindFMT_Status, 100);
        EXPECT_EQ(Message(0), c.message);
    }
}

TEST_F(Phase_Symmetry_Test, MagneticMatrixOutsideTheReferenceListIsLoggedAndReadingGoesOn) {
    // The matrix has determinant 1 but is a shear: repeating it never leads back to the identity,
    // so no reference rotation can match.
    Open_Text(head(1, 1, "P 1") + "   1   1   1   1\n"
              "  1  0  0  0.0   0  1  0  0.0   0  0  1  0.0\n"
              "  1  1  0   0  1  0   0  0  1   0.0\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    // Index 0 marks the matrix as not found. The error flag is down again afterwards and the
    // status is 0, so the log is the one place that tells of it.
    EXPECT_EQ(Phase(1).Magnetic_Matrix_Index[0][0], 0);
    EXPECT_FALSE(odx::Symmetry_Error_Flag);
    bool logged = false;
    for (const auto& l : Log_Lines()) logged = logged || l.find("Try to re-write your S.O.") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace korvane::testing

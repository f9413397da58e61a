// Per-pattern lines of a phase: scale, widths, cell, orientation, shifts, size and
// strain models, special reflections, propagation vectors and chiral fractions.
#include "state/refinement_arrays.h"
#include "control_file/read_control_file.h"
#include "control_file/read_phase_profile_data.h"

#include "phase_reading_fixture.h"
#include "runtime/system.h"
#include "state/refinement_arrays.h"

namespace korvane::testing {
namespace {

// Gives phase 1 the settings that the text of block() fits, so a test changes just the fields it
// is about. The loops below call SetUp again for each case and set the case's own fields after
// that call, because SetUp writes Laue, Npr, Contribution and the lattice letter anew.
class Phase_Profile_Test : public Phase_Reading_Test {
protected:
    void SetUp() override {
        Phase_Reading_Test::SetUp();
        Phase(1).Laue = 14;
        Phase(1).Pattern[0].Contribution = 1;
        Phase(1).Pattern[0].Npr = 7;
        Phase(1).Space_Group.SPG_lat = "P";
        // The fourth number of the axis starts at 0. The reader replaces it by the squared
        // reciprocal length of the direction, which needs the cell and so can be known only after
        // the cell line.
        Phase(1).Pattern[0].Orientation_Axes[0] = {0.0f, 0.0f, 1.0f, 0.0f};
    }
};

// A powder block of a cubic phase (Npr 7), the model codes on the scale and width lines.
std::string block(int strain_model = 0, int size_model = 0, const std::string& widths = "0.01 0.0 0.0 0.0 0.0 0.0 0.0") {
    // The codes lines carry numbers that tell their column, such as 12 for Shape1, 14 for Str1 and
    // 51 for Y, so a code found in a slot can be traced back to its place in the text. The cell
    // has b = 5.40 and c = 5.41 beside a = 5.43, which makes a constrained cell distinguishable
    // from one stored as read.
    return "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
           "  0.1234E-01   0.50000   0.10000   0.00000   0.00000   0.00000  " + std::to_string(strain_model) + "\n"
           "    11.00000     12.00     13.00     14.00     15.00     16.00\n"
           "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
           "  " + widths + "  " + std::to_string(size_model) + "\n"
           "     21.000     31.000     41.000      0.000     51.000      0.000      0.000\n"
           "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
           "   5.430000   5.400000   5.410000  90.000000  90.000000  90.000000   #cubic Si\n"
           "   61.00000   71.00000    0.00000    0.00000    0.00000    0.00000\n"
           "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
           "  0.00000  0.00000  0.10000  0.02000  0.00000  0.00000  0.00000  0.00000\n"
           "     0.00     0.00    71.00    81.00     0.00     0.00     0.00     0.00\n";
}

// n lines of numbers that fit any template of the model lines; line k holds k.
std::string filler(int n) {
    // Fourteen numbers a line are enough for the templates used here, and what a template does not
    // take is left over. As line k repeats k, the value found in a slot names the line it came
    // from. With n = 0 the result is empty and no line is added.
    std::string s;
    for (int k = 1; k <= n; ++k) {
        const std::string v = std::to_string(k);
        for (int f = 0; f < 14; ++f) s += " " + v;
        s += "\n";
    }
    return s;
}

// The phase has Laue 14, so the cell lines are read and then forced to a = b = c before the metric
// is formed. The checks cover the cell, the six metric slots with their codes, and one or two
// slots from each of the other lines.
TEST_F(Phase_Profile_Test, CubicCellIsConstrainedAndStoredAsMetric) {
    Open_Text(block() + "next\n");
    Read_Phase_Profile_Data(1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    auto& s = Slots(1);
    const auto& cell = Phase(1).Pattern[0].Phase_Pattern_Cell;
    // The text gives b = 5.40 and c = 5.41; both are replaced by a.
    EXPECT_FLOAT_EQ(cell[1], 5.43f);
    EXPECT_FLOAT_EQ(cell[2], 5.43f);
    // Slots 6 to 8 hold squared reciprocal lengths, here 1 / 29.4849 = 0.03392, and not the cell
    // edges. Slots 9 to 11 hold the cross terms, which vanish for right angles.
    const float g = 1.0f / (5.43f * 5.43f);
    for (int slot = 6; slot <= 8; ++slot) EXPECT_NEAR(Value(s, slot), g, 1e-7f) << slot;
    for (int slot = 9; slot <= 11; ++slot) EXPECT_NEAR(Value(s, slot), 0.0f, 1e-7f) << slot;
    // The codes follow the same constraint as the values: b was written with code 71 and c with 0,
    // yet both end with the 61 of a, so the three slots are refined as one parameter.
    EXPECT_FLOAT_EQ(Code(s, 7), Code(s, 6));
    EXPECT_FLOAT_EQ(Code(s, 8), 61.0f);
    EXPECT_FLOAT_EQ(Code(s, 9), 0.0f);
    EXPECT_EQ(Phase(1).Cell_Info_Text, "#cubic Si");
    // Npr 7: Shape1 and its codes are cleared before the codes line, then read back.
    EXPECT_FLOAT_EQ(Value(s, 17), 0.0f);
    EXPECT_FLOAT_EQ(Code(s, 17), 12.0f);
    EXPECT_FLOAT_EQ(Value(s, 1), 0.01234f);
    EXPECT_FLOAT_EQ(Value(s, 14), 0.1f);    // Asy1
    EXPECT_FLOAT_EQ(Code(s, 35), 81.0f);    // Asy2
    EXPECT_FLOAT_EQ(Code(s, 16), 51.0f);    // Y
    // Direction 1 (0,0,1) has the squared reciprocal length 1/a^2.
    EXPECT_NEAR(Phase(1).Pattern[0].Orientation_Axes[0][3], g, 1e-7f);
    // The line after the block is still unread, so the reader took exactly the lines of the block.
    // Many tests below end with this check: one line too few or too many would bring up another
    // record here.
    EXPECT_EQ(Next_Record(), "next");
}

TEST_F(Phase_Profile_Test, ShapeAndItsCodesFollowThePeakShape) {
    // The text is the same in the three cases apart from the asymmetry line: Shape1 is 0.5 with
    // code 12, and Str1 has code 14. Shape 2 loses the value and both codes, shape 5 keeps
    // everything, and shape 7 loses the value but keeps the codes.
    struct Case {
        int npr;
        float shape;
        float shape_code;
        float str1_code;
    } cases[] = {{2, 0.0f, 0.0f, 0.0f}, {5, 0.5f, 12.0f, 14.0f}, {7, 0.0f, 12.0f, 14.0f}};
    for (const Case& c : cases) {
        SetUp();
        Phase(1).Pattern[0].Npr = c.npr;
        std::string text = block();
        // The short asymmetry line of shapes other than 7.
        if (c.npr != 7)
            text.replace(text.find("  0.00000  0.00000  0.10000  0.02000  0.00000  0.00000  0.00000  0.00000\n"), 75,
                     "  0.00000  0.00000  0.10000  0.02000  0.00000  0.00000\n");
        Open_Text(text + "next\n");
        Read_Phase_Profile_Data(1);
        ASSERT_EQ(odx::FindFMT_Status, 0) << c.npr << Message(0);
        EXPECT_FLOAT_EQ(Value(Slots(1), 17), c.shape) << c.npr;
        EXPECT_FLOAT_EQ(Code(Slots(1), 17), c.shape_code) << c.npr;
        EXPECT_FLOAT_EQ(Code(Slots(1), 18), c.str1_code) << c.npr;
    }
}

TEST_F(Phase_Profile_Test, ZeroWidthsNeedAResolutionFile) {
    // All seven widths must be zero and Res must be 0 for the phase to be refused. A resolution
    // file (Res 4) makes zero widths acceptable, and so does a single width above zero, here the
    // 0.01 of LorSiz in the last column.
    struct Case {
        std::string widths;
        int res;
        int status;
    } cases[] = {
        {"0 0 0 0 0 0 0", 0, 100},
        {"0 0 0 0 0 0 0", 4, 0},
        {"0 0 0 0 0 0 0.01", 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Pattern_Records[0].Res = c.res;
        Open_Text(block(0, 0, c.widths));
        Read_Phase_Profile_Data(1);
        EXPECT_EQ(odx::FindFMT_Status, c.status) << c.widths << " Res " << c.res;
    }
    // The loop ends with a case that passes, so the refused case is read once more to look at its
    // message, which takes two lines.
    SetUp();
    Open_Text(block(0, 0, "0 0 0 0 0 0 0"));
    Read_Phase_Profile_Data(1);
    EXPECT_EQ(Message(0), " Zero half-width parameters for phase 1 and NO resolution-file provided!");
    EXPECT_EQ(Message(1), " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y ..");
}

// The width line takes any number it can read: large or negative widths are the
// model's to judge.
TEST_F(Phase_Profile_Test, LargeWidthsAreReadAsTheyStand) {
    Open_Text(block(0, 0, "2.0E+06 -5.0E+06 1.0E+30 3.0E+07 -1.0E+10 0.0 0.0"));
    Read_Phase_Profile_Data(1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    // The slots do not run on in the order of the columns: U, V and W lie at 3 to 5, but X and Y
    // at 15 and 16.
    auto& s = Slots(1);
    EXPECT_FLOAT_EQ(Value(s, 3), 2.0e6f);
    EXPECT_FLOAT_EQ(Value(s, 4), -5.0e6f);
    EXPECT_FLOAT_EQ(Value(s, 5), 1.0e30f);
    EXPECT_FLOAT_EQ(Value(s, 15), 3.0e7f);
    EXPECT_FLOAT_EQ(Value(s, 16), -1.0e10f);
}

// Irf 4 has a layout of its own, without width, shape or asymmetry lines, so the text is written
// out here and block() is not used. Its order is scale factors, extinction, cell, then the line
// that starts with x-Lambda/2, each with a codes line behind it.
TEST_F(Phase_Profile_Test, IntegratedIntensityBlockWithTwentyScaleFactors) {
    Phase(1).Pattern[0].Irf = 4;
    Open_Text("  1 2 3 4 5 6  20\n  0 0 0 0 0 0\n" + filler(6) +
              "  0.1 0.2 0.3 0.4 0.5 0.6 0.7  1\n  0 0 0 0 0 0 0\n"
              "  5.43 5.43 5.43 90 90 90\n  11 0 0 0 0 0\n"
              "  0.5 9 8 7 6\n  0 0 0 0 0\n"
              "next\n");
    Read_Phase_Profile_Data(1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    auto& s = Slots(1);
    EXPECT_EQ(Phase(1).Pattern[0].Num_ScaleFact, 20);
    EXPECT_FLOAT_EQ(Value(s, 12), 6.0f);    // Sc6
    EXPECT_FLOAT_EQ(Value(s, 20), 1.0f);    // Sc7 from the first further line
    EXPECT_FLOAT_EQ(Value(s, 26), 3.0f);
    EXPECT_FLOAT_EQ(Value(s, 34), 5.0f);    // Sc21
    EXPECT_FLOAT_EQ(Code(s, 34), 6.0f);     // code of Sc21
    EXPECT_FLOAT_EQ(Value(s, 19), 0.7f);    // Ext7
    EXPECT_EQ(Phase(1).Ext_Model, 1);
    EXPECT_FLOAT_EQ(Value(s, 35), 0.5f);    // x-Lambda/2
    EXPECT_FLOAT_EQ(Value(s, 36), 9.0f);    // the spare values share the scale slots
    // The codes line of the cell had 11 for a. For this kind of data the cell is not left
    // refinable, so the code read is dropped.
    EXPECT_FLOAT_EQ(Code(s, 6), 0.0f);      // cell codes cleared
    EXPECT_EQ(Next_Record(), "next");
}

TEST_F(Phase_Profile_Test, PreferredOrientationDirections) {
    // The count line holds just the 2 and no number of steps. With Nor 3 the reader then supplies
    // 20 steps by itself, while with Nor 2 the number stays 0.
    struct Case {
        int nor;
        int steps;
    } cases[] = {{3, 20}, {2, 0}};
    for (const Case& c : cases) {
        SetUp();
        Pattern_Records[0].Nor = c.nor;
        // A direction line holds h k l, then r with its code, then the fraction with its code. The
        // second line gives r as 0.0 with fraction code 31, and both are changed on reading: r
        // becomes 1 and the code 0.
        Open_Text(block() + "  2\n  0 0 1 0.5 11 0.3 21\n  1 1 0 0.0 0 0.7 31\nnext\n");
        Read_Phase_Profile_Data(1);
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        const auto& pp = Phase(1).Pattern[0];
        EXPECT_EQ(pp.naxes, 2);
        EXPECT_EQ(pp.N_Int_steps, c.steps);
        EXPECT_FLOAT_EQ(Value(Slots(1), 87), 1.0f);   // MD-r of direction 2, below 1e-5
        EXPECT_FLOAT_EQ(Code(Slots(1), 86), 21.0f);
        EXPECT_FLOAT_EQ(Code(Slots(1), 88), 0.0f);    // the last fraction is not refined
        // For (1,1,0) in the cubic cell the squared reciprocal length is (1 + 1) / 5.43^2 =
        // 0.0678.
        EXPECT_NEAR(pp.Orientation_Axes[1][3], 2.0f / (5.43f * 5.43f), 1e-6f);
        EXPECT_EQ(Next_Record(), "next");
    }
    SetUp();
    Pattern_Records[0].Nor = 2;
    // The sixth direction is refused on the count alone, before a direction line is looked for.
    // The status is -2 here, not the 100 of most other refusals in these tests.
    Open_Text(block() + "  6 0\n");
    Read_Phase_Profile_Data(1);
    EXPECT_EQ(odx::FindFMT_Status, -2);
    EXPECT_EQ(Message(0), "  Maximum 5 preferred orientation directions");
}

TEST_F(Phase_Profile_Test, ShiftModelsReadTheirLines) {
    // A small negative ModS counts conditions of one line each, so -10 takes ten lines. Larger
    // absolute values choose a model with a fixed number of lines: -102 takes 6 and is not a list
    // of 102 conditions. The values 0 and 50 read nothing beyond the shifts and their codes.
    struct Case {
        int mods;
        int lines;
    } cases[] = {{0, 0}, {50, 0}, {1, 1}, {-1, 1}, {-10, 10}, {-102, 6}, {101, 8}, {103, 4}, {113, 4}, {110, 4}};
    for (const Case& c : cases) {
        SetUp();
        // Sol has to be 1 for the shift lines to be read after the block.
        Phase(1).Sol = 1;
        Open_Text(block() + "  0.1 0.2 0.3 " + std::to_string(c.mods) + "\n  0 0 0\n" + filler(c.lines) + "next\n");
        Read_Phase_Profile_Data(1);
        ASSERT_EQ(odx::FindFMT_Status, 0) << c.mods << Message(0);
        EXPECT_EQ(Phase(1).ModS, c.mods);
        EXPECT_FLOAT_EQ(Value(Slots(1), 39), 0.2f);
        EXPECT_EQ(Next_Record(), "next") << c.mods;
    }
    SetUp();
    Phase(1).Sol = 1;
    Open_Text(block() + "  0 0 0 -10\n  0 0 0\n" + filler(10));
    Read_Phase_Profile_Data(1);
    // The tenth condition is the last one that fits. Its line is filled with tens, so its five
    // integers and the value in slot 73 all have to be 10.
    EXPECT_EQ(Phase(1).Shift_Conditions[9], (Shift_Condition{10, 10, 10, 10, 10}));
    EXPECT_FLOAT_EQ(Value(Slots(1), 73), 10.0f);

    SetUp();
    Phase(1).Sol = 1;
    // One condition more than the limit: eleven lines stand ready in the text, so the refusal
    // comes from the count and not from a lack of lines.
    Open_Text(block() + "  0 0 0 -11\n  0 0 0\n" + filler(11));
    Read_Phase_Profile_Data(1);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(0), " Too many shift conditions!");
}

TEST_F(Phase_Profile_Test, SizeAndStrainModelsReadTheirLines) {
    // The lines are those of Str, size model and strain model taken together. Str 1 alone needs 4,
    // for example, and the next test adds two size conditions to it and needs 6. A change to one
    // model's line count shows up as a filler line in place of "next".
    struct Case {
        int str, size, strain, lines;
    } cases[] = {
        {0, -3, 9, 6}, {1, 0, 0, 4}, {-1, 0, 3, 5}, {2, 30, 0, 2}, {4, 21, 14, 7},
        {0, 1, 7, 3},  {0, 12, 20, 3}, {3, 0, 0, 6}, {4, 0, 1, 5},  {0, 16, 0, 4},
    };
    for (const Case& c : cases) {
        SetUp();
        Phase(1).Str = c.str;
        Open_Text(block(c.strain, c.size) + filler(c.lines) + "next\n");
        Read_Phase_Profile_Data(1);
        ASSERT_EQ(odx::FindFMT_Status, 0) << c.str << " " << c.size << " " << c.strain << Message(0);
        EXPECT_EQ(Next_Record(), "next") << c.str << " " << c.size << " " << c.strain;
    }
}

TEST_F(Phase_Profile_Test, ModelLinesFillTheirSlots) {
    Phase(1).Str = 1;
    Open_Text(block(0, -2) + filler(6) + "next\n");
    Read_Phase_Profile_Data(1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    auto& s = Slots(1);
    // Two size conditions, value and code on one line, at slots 51 and 52.
    EXPECT_FLOAT_EQ(Value(s, 52), 2.0f);
    EXPECT_EQ(Phase(1).Size_Conditions[1].N, (std::array<int, 3>{2, 2, 2}));
    // The filler gives each condition a direction other than zero, so none is counted here.
    EXPECT_EQ(Phase(1).Zero_Size_Conditions, 0);
    // Twelve general strain parameters at 21-32, each line with its codes line.
    EXPECT_FLOAT_EQ(Value(s, 21), 3.0f);
    EXPECT_FLOAT_EQ(Code(s, 26), 4.0f);
    EXPECT_FLOAT_EQ(Value(s, 27), 5.0f);
    EXPECT_FLOAT_EQ(Code(s, 32), 6.0f);
}

TEST_F(Phase_Profile_Test, SpecialReflectionsRunOnAcrossThePhasesOfAPattern) {
    Run_Flags.Nph = 2;
    Phase(1).Pattern[0].Nsp_Ref = 3;
    // The copy hands the fixture's settings to phase 2. Its own number of reflections and its slot
    // boundary have to be set after the copy, or they would be overwritten.
    Phase(2) = Phase(1);
    Phase(2).Pattern[0].Nsp_Ref = 1;
    Phase(2).Last_Labelled_Slot = 100;
    Open_Text(block() + "  1 1 1 0  1 11 2 21 3 31 4 41 5 51\nnext\n");
    Read_Phase_Profile_Data(2);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    auto& s = Slots(2);
    // Each reflection takes five slots, and those of phase 1 come first. Its three reflections use
    // 100 + 1 to 100 + 15, so the one reflection of phase 2 fills 116 to 120.
    EXPECT_FLOAT_EQ(Value(s, 100 + 16), 1.0f);
    EXPECT_FLOAT_EQ(Code(s, 100 + 20), 51.0f);
    EXPECT_EQ(Special_Reflection_Rows, 200);
    // The table is flat, with the rows of one phase lying together. Phase 2 therefore starts one
    // full set of rows after phase 1, although phase 1 uses just three of its rows.
    const auto& e = Special_Reflection_Table[static_cast<std::size_t>(1 * Special_Reflection_Rows)];
    EXPECT_EQ(e.h, 1);
    EXPECT_EQ(e.l, 1);
}

// A special-reflection line that cannot be read ends the list. The engine stops reading the
// phase there; the editor goes on with the propagation vectors, and the failure stands only
// when no line follows it.
TEST_F(Phase_Profile_Test, AnUnreadableSpecialReflectionLineEndsTheListOrTheReading) {
    struct Case {
        bool editor;
        int nvk;
        bool fails;        // the status reaches the caller
        bool vector_read;
    } cases[] = {
        {false, 1, true, false},
        {true, 1, false, true},
        {true, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.editor) + " " + std::to_string(c.nvk));
        SetUp();
        Editor_Reading_Rules = c.editor;
        Phase(1).Jbt = 5;
        Phase(1).Nvk = c.nvk;
        // Three reflections are announced, but the second line has an x where k or l should be a
        // number, and there is no third line. Nvk decides whether lines of a propagation vector
        // follow.
        Phase(1).Pattern[0].Nsp_Ref = 3;
        Open_Text(block() + "  1 1 1 0  1 11 2 21 3 31 4 41 5 51\n  1 1 x 0  1 11 2 21 3 31 4 41 5 51\n" +
                  (c.nvk ? "  0.5 0.5 0.5\n  11 0 0\n" : "") + "next\n");
        Read_Phase_Profile_Data(1);
        // The flag is global, so it is put back right after the reading and before the checks.
        Editor_Reading_Rules = false;
        EXPECT_EQ(odx::FindFMT_Status != 0, c.fails);
        EXPECT_FLOAT_EQ(Code(Slots(1), 97 + 5), 51.0f);  // the first reflection read
        // The list is tested for being empty first, because in a case that stops early it may hold
        // no vector to look at.
        EXPECT_EQ(!Phase(1).Propagation_Vectors.empty() && Phase(1).Propagation_Vectors[0].Code[0] == 11.0f, c.vector_read);
        if (c.vector_read) {
            EXPECT_EQ(Next_Record(), "next");
        }
    }
}

TEST_F(Phase_Profile_Test, PropagationVectorsAndChiralFractions) {
    // The vector (0.5, 0, 0) differs from its negative by the lattice vector (1, 0, 0) and needs
    // no partner. For 0.33333 the difference 0.66666 is no lattice vector, so a single K needs the
    // flag "Y" or is refused. Chiral lines are read only when their header follows, which is all
    // that separates the second case from the third. In the refused case Chiral_Flag is
    // nevertheless already set.
    struct Case {
        std::string vector;
        int nvk;
        std::string minus;
        std::string after;
        int status;
        bool chiral;
    } cases[] = {
        {"0.5 0.0 0.0", 1, "N", "next\n", 0, false},
        {"0.33333 0.0 0.0", 1, "Y", "! Chiral fraction + code\n  0.25 81\nnext\n", 0, true},
        {"0.33333 0.0 0.0", 1, "Y", "next\n", 0, false},
        {"0.33333 0.0 0.0", 1, "N", "next\n", -2, true},
    };
    for (const Case& c : cases) {
        SetUp();
        Phase(1).Jbt = 1;
        Phase(1).Nvk = c.nvk;
        Phase(1).Minus_K_Flag = c.minus;
        Open_Text(block() + "  " + c.vector + "\n  0 0 0\n" + c.after);
        Read_Phase_Profile_Data(1);
        EXPECT_EQ(odx::FindFMT_Status, c.status) << c.vector << c.minus;
        EXPECT_EQ(Phase(1).Chiral_Flag, c.chiral) << c.vector << c.minus;
        if (c.status == 0) {
            EXPECT_EQ(Next_Record(), "next") << c.vector << c.minus;
            // A phase with vectors whose Irf was not set ends with -1; the test with three
            // patterns shows that a value given beforehand stays.
            EXPECT_EQ(Phase(1).Pattern[0].Irf, -1);
        } else {
            EXPECT_EQ(Message(0), "  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!");
        }
        if (c.chiral && c.status == 0) {
            EXPECT_FLOAT_EQ(Code(Slots(1), 39), 81.0f);
        }
    }
}

// The number of chiral lines is the number of patterns, here three, and not the number of patterns
// the phase has been set up to contribute to. Each pattern has its own slot 39 for the fraction.
TEST_F(Phase_Profile_Test, ChiralLinesCoverEveryPatternOfTheRun) {
    Run_Flags.NPATT = 3;
    Run_Flags.No_NPATT_Line = false;
    Phase(1).Jbt = 1;
    Phase(1).Nvk = 1;
    Phase(1).Minus_K_Flag = "Y";
    // Pattern[2] counts from 0 and is the third pattern, the one that Slots(1, 3) addresses
    // counting from 1.
    Phase(1).Pattern[2].Irf = 2;
    Open_Text(block() + "  0.33333 0 0\n  0 0 0\n! Chiral fraction + code\n 0.1 11\n 0.2 21\n 0.3 31\nnext\n");
    Read_Phase_Profile_Data(1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_FLOAT_EQ(Value(Slots(1, 2), 39), 0.2f);
    EXPECT_FLOAT_EQ(Code(Slots(1, 3), 39), 31.0f);
    EXPECT_EQ(Phase(1).Pattern[1].Irf, -1);
    EXPECT_EQ(Phase(1).Pattern[2].Irf, 2);
    EXPECT_EQ(Next_Record(), "next");
}

TEST_F(Phase_Profile_Test, PhaseWithoutContributionReadsOnlyItsVectors) {
    // Without a contribution the phase has no scale, width or cell lines, so the text starts
    // directly with the vector.
    Phase(1).Pattern[0].Contribution = 0;
    Phase(1).Nvk = 1;
    Phase(1).Jbt = 5;
    Open_Text("  0.5 0.5 0.5\n  11 0 0\nnext\n");
    Read_Phase_Profile_Data(1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_FLOAT_EQ(Phase(1).Propagation_Vectors[0].Code[0], 11.0f);
    EXPECT_EQ(Next_Record(), "next");
}

TEST_F(Phase_Profile_Test, CellOfAReflectionFileReplacesADifferentCell) {
    // A gamma of 94.5 is 4.5 degrees away from the 90 of the control file and replaces it; 93.9 is
    // 3.9 degrees away and is ignored. The other five cell values agree with block(), so gamma
    // alone decides.
    struct Case {
        std::string gamma;
        float stored;
    } cases[] = {{"94.5", 94.5f}, {"93.9", 90.0f}};
    for (const Case& c : cases) {
        SetUp();
        Phase(1).Jbt = 3;
        // Laue 1 leaves the cell unconstrained. With the fixture's 14 the angle would be forced
        // back and b and c would no longer match the file.
        Phase(1).Laue = 1;
        Phase(1).Pattern[0].Hkl_File_Name = "phase.hkl";
        {
            // The inner braces close the stream, so the text is on disk before the reader opens
            // the file.
            std::ofstream hkl("phase.hkl");
            hkl << "Reflections of the phase\nTITLE: P 1 ; CELL: 5.43 5.40 5.41 90 90 " << c.gamma << "\n 1 0 0 12.5 0.3\n";
        }
        Open_Text(block() + "next\n");
        Read_Phase_Profile_Data(1);
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        EXPECT_FLOAT_EQ(Phase(1).Pattern[0].Phase_Pattern_Cell[5], c.stored) << c.gamma;
    }
}

TEST_F(Phase_Profile_Test, CellOfAReflectionFileIsReadFromRightAfterTheColon) {
    Phase(1).Jbt = 3;
    Phase(1).Laue = 1;
    Phase(1).Pattern[0].Hkl_File_Name = "phase.hkl";
    {
        std::ofstream hkl("phase.hkl");
        // There is no blank after the colon. A reader that skipped one character there would lose
        // the 9 and find an a of .43.
        hkl << "Reflections of the phase\nTITLE: P 1 ; CELL:9.43 5.40 5.41 90 90 90\n 1 0 0 12.5 0.3\n";
    }
    Open_Text(block() + "next\n");
    Read_Phase_Profile_Data(1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_FLOAT_EQ(Phase(1).Pattern[0].Phase_Pattern_Cell[0], 9.43f);
}

TEST_F(Phase_Profile_Test, MissingReflectionFileStopsTheProgram) {
    struct Stopped {};
    // The handler throws instead of ending the process, which lets the test go on. EXPECT_THROW
    // catches the exception and returns here, so the previous handler is put back in any case.
    auto previous = rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
    Phase(1).Jbt = 3;
    Phase(1).Pattern[0].Hkl_File_Name = "missing.hkl";
    Open_Text(block());
    EXPECT_THROW(Read_Phase_Profile_Data(1), Stopped);
    rt::set_stop_handler(previous);
    bool named = false;
    for (const auto& l : Log_Lines()) named = named || l.find("Error opening the file missing.hkl when checking cell parameters") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(Phase_Profile_Test, SpecialReflectionTableKeepsItsEntriesWhenItGrows) {
    struct Case {
        int n;
        int rows;
    } cases[] = {{5, 200}, {250, 250}};
    // The table and its three dimensions describe one another and have to be reset together.
    Special_Reflection_Table.clear();
    Special_Reflection_Rows = Special_Reflection_Phases = Special_Reflection_Patterns = 0;
    for (const Case& c : cases) {
        SetUp();
        Phase(1).Pattern[0].Nsp_Ref = c.n;
        std::string lines;
        // Reflection i has h = i, so an entry of the table shows which line it was read from.
        for (int i = 1; i <= c.n; ++i) lines += " " + std::to_string(i) + " 0 0 0  0 0 0 0 0 0 0 0 0 0\n";
        Open_Text(block() + lines);
        const std::int32_t memory = Allocated_Memory_Bytes;
        // The old size has to be taken before the reading, which changes the dimensions. The
        // growth from 200 to 250 rows then adds 16 * 50 = 800 bytes per phase and pattern.
        const long long table = 16LL * Special_Reflection_Rows * Special_Reflection_Phases * Special_Reflection_Patterns;
        Read_Phase_Profile_Data(1);
        EXPECT_EQ(odx::FindFMT_Status, c.n > 340 ? 100 : 0) << c.n;
        EXPECT_EQ(Special_Reflection_Rows, c.rows);
        // Four integers per reflection, phase and pattern join the count of memory.
        EXPECT_EQ(Allocated_Memory_Bytes - memory,
                  16LL * Special_Reflection_Rows * Special_Reflection_Phases * Special_Reflection_Patterns - table)
            << c.n;
    }
    // 250 reflections need 1250 slots after the 97 fixed ones: they fit, and the entries
    // of the second reading stand where they were read.
    EXPECT_EQ(Special_Reflection_Table[249].h, 250);

    SetUp();
    // 341 reflections need 1705 slots, which makes 1802 with the 97 fixed ones. The text has no
    // reflection line at all: the refusal comes before reading and before the table grows, so the
    // rows stay at 250.
    Phase(1).Pattern[0].Nsp_Ref = 341;
    Open_Text(block());
    Read_Phase_Profile_Data(1);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(0), " Too many special reflections for the parameter slots of phase   1 in pattern   1");
    EXPECT_EQ(Special_Reflection_Rows, 250);
}

// The table made for the first special reflections raises the memory-use counter by its
// size: 16 bytes for each of its rows, phases and patterns.
TEST_F(Phase_Profile_Test, TheSpecialReflectionTableCountsItsMemory) {
    Special_Reflection_Table.clear();
    Special_Reflection_Rows = Special_Reflection_Phases = Special_Reflection_Patterns = 0;
    Phase(1).Pattern[0].Nsp_Ref = 3;
    std::string lines;
    for (int i = 1; i <= 3; ++i) lines += " " + std::to_string(i) + " 0 0 0  0 0 0 0 0 0 0 0 0 0\n";
    Open_Text(block() + lines);
    const std::int32_t before = Allocated_Memory_Bytes;
    Read_Phase_Profile_Data(1);
    ASSERT_EQ(odx::FindFMT_Status, 0);
    // Three reflections still get the smallest table of 200 rows, which is 3200 bytes for one
    // phase and one pattern.
    EXPECT_EQ(Allocated_Memory_Bytes - before, 16 * 200 * Run_Flags.Nph * Run_Flags.NPATT);
}

TEST_F(Phase_Profile_Test, SpecialReflectionsBeforeTheFixedSlotsAreRefused) {
    // A negative number of further parameters put the boundary before slot 97.
    Phase(1).Pattern[0].Nsp_Ref = 1;
    // With the boundary at 90 the five values would go to slots 91 to 95, on top of fixed
    // parameters. Slot 95 would receive the 5 of the last pair, so its unchanged value shows that
    // the refusal comes before anything is stored.
    Phase(1).Last_Labelled_Slot = 90;
    const float zero_shift = Value(Slots(1), 95);
    Open_Text(block() + "  1 1 1 0  1 11 2 21 3 31 4 41 5 51\nnext\n");
    Read_Phase_Profile_Data(1);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(0),
              " Special reflections of phase   1 need a number of further parameters of 0 or more in pattern   1");
    EXPECT_FLOAT_EQ(Value(Slots(1), 95), zero_shift);
}

TEST_F(Phase_Profile_Test, SizeConditionsCountThoseWithoutDirection) {
    Phase(1).Str = 0;
    // The fourth to sixth numbers of a line are the direction. They are all zero in the first and
    // third conditions, which gives the count of 2; the second has (0, 0, 1). The third condition
    // lies at slot 53, since the first is at 51.
    Open_Text(block(0, -3) + " 1 0 0 0.0 0.0 0.0 2 0 0.01 0\n 0 1 0 0.0 0.0 1.0 2 0 0.02 0\n 0 0 1 0 0 0 0 0 0.03 41\nnext\n");
    Read_Phase_Profile_Data(1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_EQ(Phase(1).Zero_Size_Conditions, 2);
    EXPECT_FLOAT_EQ(Value(Slots(1), 53), 0.03f);
    EXPECT_FLOAT_EQ(Code(Slots(1), 53), 41.0f);
    EXPECT_EQ(Next_Record(), "next");
}

}  // namespace
}  // namespace korvane::testing

// Keyword-file items: keywords found anywhere in a line, the ATOM line and its
// anisotropic continuation, charges from species words, job information.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "atoms/cfl_items.h"
#include "atoms/job_info.h"

namespace odx {
namespace {

using Lines = std::vector<std::string>;

// Lines are numbered from 1 and the range takes in its last line. The end of 10 lies past these
// one- and two-line lists, so the reader has to stop at the end of the list. In the third list
// both lines match, and the first one wins: 5.4, not 1.
TEST(KeywordItems, CellIsFoundAnywhereInAnyCase) {
    const Lines cases[] = {{"cell 5.4 5.4 5.4 90 90 90"}, {"  CELL 5.4 5.4 5.4 90 90 90"},
                           {"Unit cell 5.4 5.4 5.4 90 90 90", "cell 1 1 1 90 90 90"}};
    for (const Lines& l : cases) {
        std::array<float, 6> c{};
        Read_CFL_Cell_Parameters(l, 1, 10, c);
        EXPECT_FALSE(File_Input_Error_Flag) << l[0];
        EXPECT_FLOAT_EQ(c[0], 5.4f) << l[0];
        EXPECT_FLOAT_EQ(c[5], 90.0f);
    }
}

// Six different starting values show that a failed read copies nothing out: five numbers are
// refused as a whole, not stored as far as they go.
TEST(KeywordItems, CellWithFiveNumbersFailsAndLeavesTheOutput) {
    std::array<float, 6> c{1, 2, 3, 4, 5, 6};
    Read_CFL_Cell_Parameters(Lines{"cell 5 5 5 90 90"}, 1, 1, c);
    EXPECT_TRUE(File_Input_Error_Flag);
    EXPECT_EQ(File_Input_Error_Message, " Bad Cell Parameters...");
    EXPECT_EQ(c[0], 1.0f);
    Cell_Type cell;
    // The error flag is still set from the failed read above, so this call must clear it itself. A
    // bracketed digit counts in the last decimal place written: 5.4310(2) gives 2 x 0.0001 =
    // 0.0002, and 90(1) gives 1.
    Read_CFL_Cell(Lines{"cell 5.4310(2) 5.4310 5.4310 90 90 90(1)"}, 1, 1, cell);
    EXPECT_FALSE(File_Input_Error_Flag);
    EXPECT_NEAR(cell.lengths_sigma[0], 0.0002f, 1e-9f);
    EXPECT_NEAR(cell.angles_sigma[2], 1.0f, 1e-9f);
}

// The remark holds a complete cell, yet the result is an error: a missing cell is reported, not
// replaced by a default.
TEST(KeywordItems, CommentLinesAreNotSearched) {
    std::array<float, 6> c{};
    Read_CFL_Cell_Parameters(Lines{"! cell 1 1 1 90 90 90"}, 1, 1, c);
    EXPECT_TRUE(File_Input_Error_Flag);
}

// Missing numbers are filled in by how many are present. None gives the default wavelength, one is
// copied to the second wavelength with ratio 0, and two take the ratio 0.5 unless a third number
// states it.
TEST(KeywordItems, WavelengthAndRangeDefaults) {
    struct Case {
        const char* line;
        float l1, l2, ratio;
    } cases[] = {{"wave", 1.54056f, 1.54056f, 0.0f},
                 {"wave 0.7", 0.7f, 0.7f, 0.0f},
                 {"wave 1.5405 1.5443", 1.5405f, 1.5443f, 0.5f},
                 {"wave 1.5405 1.5443 0.48", 1.5405f, 1.5443f, 0.48f}};
    for (const Case& c : cases) {
        // The nines must be overwritten even when the line gives no second wavelength or ratio.
        float a = 0, b = 9, r = 9;
        Read_CFL_Wave(Lines{c.line}, 1, 1, a, b, r);
        EXPECT_FLOAT_EQ(a, c.l1) << c.line;
        EXPECT_FLOAT_EQ(b, c.l2) << c.line;
        EXPECT_FLOAT_EQ(r, c.ratio) << c.line;
    }
    float s1 = 7, s2 = 7;
    // A single number is the upper limit; the lower one is then set to 0, replacing the 7.
    Read_CFL_SinTheta_Range(Lines{"rngsl 0.6"}, 1, 1, s1, s2);
    EXPECT_FLOAT_EQ(s1, 0.0f);
    EXPECT_FLOAT_EQ(s2, 0.6f);
}

TEST(KeywordItems, SpaceGroupSymbolAndSubgroup) {
    std::string s;
    Read_CFL_SpaceGroup_Symbol(Lines{"SPGR P 21/c"}, 1, 1, s);
    EXPECT_EQ(s, "P 21/c");
    // The subgroup switch counts by its presence, whatever its value.
    for (const bool value : {true, false}) {
        Read_CFL_SpaceGroup_Symbol(Lines{"spgr P 21/c", "SUBG P -1"}, 1, 2, s, value);
        EXPECT_EQ(s, "P -1") << value;
    }
    // With no switch given, the SUBG line is passed over and the symbol of the SPGR line stands.
    Read_CFL_SpaceGroup_Symbol(Lines{"spgr P 21/c", "SUBG P -1"}, 1, 2, s, std::nullopt);
    EXPECT_EQ(s, "P 21/c");
    Read_CFL_SpaceGroup_Symbol(Lines{"Spacegroup I a -3 d"}, 1, 1, s);
    EXPECT_EQ(s, "I a -3 d");
    Read_CFL_SpaceGroup_Symbol(Lines{"title"}, 1, 1, s);
    EXPECT_TRUE(File_Input_Error_Flag);
    EXPECT_EQ(File_Input_Error_Message, " Problems reading the Space Group symbol/number");
}

// The numeric form is nine matrix elements followed by three origin shifts, so the tenth number,
// 0.5, lands in o[0].
TEST(KeywordItems, TransformationAsNumbersOrText) {
    Mat3 m{};
    Vec3 o{};
    Read_CFL_Transformation(Lines{"trans 1 0 0 0 1 0 0 0 1 0.5 0 0"}, 1, 1, m, o);
    EXPECT_FALSE(File_Input_Error_Flag);
    EXPECT_FLOAT_EQ(m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(o[0], 0.5f);
    Read_CFL_Transformation(Lines{"TRANS a-b,a+b,c;1/2,0,0"}, 1, 1, m, o);
    EXPECT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    // Each expression fills one row: a-b becomes (1, -1, 0), so -1 stands in row 0, column 1.
    // Swapping rows and columns would put it at m[1][0].
    EXPECT_FLOAT_EQ(m[0][1], -1.0f);
    EXPECT_FLOAT_EQ(o[0], 0.5f);
    Read_CFL_Transformation(Lines{"trans"}, 1, 1, m, o);
    EXPECT_EQ(File_Input_Error_Message, " Bad matrix/origin setting...");
}

TEST(KeywordItems, AtomLineFields) {
    std::string line = "ATOM Fe1_oct Fe3+ 0.1 0.2 0.3";
    Atom_Type a;
    Read_CFL_Atom_Line(line, a);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    // The label is cut to five characters, so Fe1_oct is stored as Fe1_o.
    EXPECT_EQ(a.Label, "Fe1_o");
    EXPECT_EQ(a.Chem_Symbol, "Fe");
    EXPECT_EQ(a.Scatt_Symbol, "Fe3+");
    EXPECT_FLOAT_EQ(a.Charge, 3.0f);
    // Biso and occupancy are optional after the three coordinates and read as 0 when absent.
    EXPECT_EQ(a.Biso, 0.0f);
    EXPECT_EQ(a.Occ, 0.0f);

    line = "atom O1 O 0.1(1) 0.2 0.3 0.5 1.0 # apical";
    Read_CFL_Atom_Line(line, a);
    ASSERT_FALSE(File_Input_Error_Flag);
    EXPECT_FLOAT_EQ(a.Coords_Sigma[0], 0.1f);
    EXPECT_FLOAT_EQ(a.Coords_Sigma[1], 0.0f);
    EXPECT_FLOAT_EQ(a.Biso, 0.5f);
    EXPECT_FLOAT_EQ(a.Occ, 1.0f);
    EXPECT_EQ(a.Info, " apical");
    // The line keeps what follows the species word, information included.
    EXPECT_EQ(line, "0.1(1) 0.2 0.3 0.5 1.0 # apical");
    // An exclamation mark inside the information takes no part in the numbers.
    line = "ATOM O2 O 0.1 0.2 0.3 0.7 # apical!";
    Read_CFL_Atom_Line(line, a);
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    EXPECT_FLOAT_EQ(a.Biso, 0.7f);
    EXPECT_EQ(a.Info, " apical!");
}

// Two coordinates get a message of their own; no numbers at all, or one that cannot be read, gets
// the general one. A wrong keyword is reported without a label.
TEST(KeywordItems, AtomLineErrorsNameTheLabel) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {{"ATOM O1 O 0.1 0.2", "Error reading Coordinates of atom:O1"},
                 {"ATOM O1 O", "Error reading parameters of atom:O1"},
                 {"ATOM O1 O x0.1 0.2 0.3", "Error reading parameters of atom:O1"},
                 // Beyond the range of a real: infinite, not a coordinate.
                 {"ATOM O1 O 0.1 1e39 0.3", "Error reading parameters of atom:O1"},
                 {"ATOM O1 O 0.1 0.2 0.3 0.5 -1e39", "Error reading parameters of atom:O1"},
                 {"ATOX O1 O 0 0 0", " Error reading the ATOM keyword"}};
    for (const Case& c : cases) {
        // The reader shortens the string it is given, so each case needs its own modifiable copy.
        std::string line = c.line;
        Atom_Type a;
        Read_CFL_Atom_Line(line, a);
        EXPECT_TRUE(File_Input_Error_Flag) << c.line;
        EXPECT_EQ(File_Input_Error_Message, c.message);
    }
}

// The digit may stand before or after the sign, as in Fe3+ and Mn+2. A sign without a digit counts
// as charge 0.
TEST(KeywordItems, ChargesFromSpeciesWords) {
    const std::pair<const char*, float> cases[] = {{"Fe3+", 3}, {"O2-", -2}, {"Mn+2", 2}, {"Na+", 0},
                                                   {"Cl-", 0},  {"O", 0},    {"Ce4+", 4}, {"S-2", -2}};
    for (auto [w, q] : cases) EXPECT_FLOAT_EQ(cfl_detail::Charge_From_Species(w), q) << w;
    EXPECT_EQ(cfl_detail::Chem_Symbol_From_Species("FE3+"), "Fe");
    EXPECT_EQ(cfl_detail::Chem_Symbol_From_Species("O2-"), "O");
}

// A bad atom is dropped and reading goes on with the next. O1 has two coordinates; O2 is sound
// itself but is followed by a BETA line of five values instead of six. Fe1 and O3 remain.
TEST(KeywordItems, AtomRangeWithAnisotropicLinesAndBadAtoms) {
    const Lines lines = {"ATOM Fe1 Fe 0.1 0.2 0.3 0.5",
                         "   u_ij 0.01 0.02 0.03(1) 0.001 0 0",
                         "  ATOM Xx Fe 0 0 0",
                         "ATOM O1 O 0.5 0.5",
                         "ATOM O2 O 0.5 0.5 0.5",
                         "BETA 0.01 0.01 0.01 0 0",
                         "ATOM O3 O 0.25 0.25 0.25"};
    Atom_List_Type list;
    Read_CFL_Atoms(lines, 1, 7, list);
    ASSERT_EQ(list.N_Atoms, 2);
    EXPECT_EQ(list.Atoms[0].Label, "Fe1");
    EXPECT_EQ(list.Atoms[0].Thermal_Kind, "aniso");
    EXPECT_EQ(list.Atoms[0].Aniso_Kind, "u_ij");
    EXPECT_FLOAT_EQ(list.Atoms[0].U[2], 0.03f);
    EXPECT_FLOAT_EQ(list.Atoms[0].U_Sigma[2], 0.01f);
    EXPECT_EQ(list.Atoms[1].Label, "O3");
    Point_List_Type points;
    Read_CFL_Atom_Points(lines, 1, 7, points);
    // The point reader takes no account of the anisotropic lines, so O2 is kept here and the
    // points are Fe1, O2 and O3.
    EXPECT_EQ(points.N_Points, 3);
    EXPECT_EQ(points.Point_Name[1], "O2");
}

TEST(JobInfo, DefaultsWithoutJobLines) {
    Job_Info_Type job;
    Read_CFL_Job_Info(Lines{"cell 1 1 1 90 90 90"}, 1, 1, job);
    EXPECT_EQ(job.Title, " General Job: Ordanex");
    EXPECT_EQ(job.Num_Phases, 1);
    EXPECT_EQ(job.Num_Patterns, 1);
    EXPECT_EQ(job.Num_Commands, 0);
    EXPECT_TRUE(job.Command_Line.empty());
    EXPECT_EQ(job.Pattern_Type[0], "XRAY_2THE");
    // The three ranges describe one limit: d = 0.5 / 0.562172 = 0.889408 and Q = 4 pi x 0.562172 =
    // 7.06446. The largest sin(theta)/lambda gives the smallest d, so the ends swap places.
    EXPECT_NEAR(job.Range_Stl[0][1], 0.562172f, 1e-6f);
    EXPECT_NEAR(job.Range_Q[0][1], 7.06446f, 1e-4f);
    EXPECT_NEAR(job.Range_D[0][0], 0.889408f, 1e-6f);
    // The lower limit of sin(theta)/lambda is 0, which makes the largest d infinite.
    EXPECT_TRUE(std::isinf(job.Range_D[0][1]));
    EXPECT_EQ(job.Phase_Name[0], job.Title);
}

TEST(JobInfo, PatternsPhasesAndCommands) {
    const Lines lines = {"  title my structure",
                         "NPATT 3",
                         "PATT_1 XRAY_2THE 1.5405 0.0 0.0 10.0 5.0",
                         "PATT_2 NEUT_TOF 6000.0 0.0 5000.0 1000.0 0.0",
                         "PHASE_ Quartz",
                         "PHASE_1 Quartz",
                         "PHASE_2 Calcite",
                         "CMDL   run it"};
    Job_Info_Type job;
    Read_CFL_Job_Info(lines, 1, 8, job);
    EXPECT_EQ(job.Title, "MY STRUCTURE");
    // The count follows the PATT_ lines read, not the 3 announced by NPATT.
    EXPECT_EQ(job.Num_Patterns, 2);
    // PHASE_ without a number counts as a phase too. The name is taken from a fixed column after
    // the keyword, which is why the numbered line keeps its leading blank.
    EXPECT_EQ(job.Num_Phases, 3);
    EXPECT_EQ(job.Phase_Name[0], "Quartz");
    EXPECT_EQ(job.Phase_Name[1], " Quartz");
    EXPECT_EQ(job.Command_Line[0], "run it");
    // Two-theta maximum below the minimum becomes 120; lambda2 = lambda1.
    EXPECT_FLOAT_EQ(job.Range_2Theta[0][1], 120.0f);
    EXPECT_FLOAT_EQ(job.Lambda[0][1], 1.5405f);
    // Time of flight: t max 2|t min|, d = t / Dtt1 with Dtt2 = 0.
    EXPECT_EQ(job.Pattern_Type[1], "NEUT_TOF");
    EXPECT_FLOAT_EQ(job.Range_TOF[1][1], 10000.0f);
    EXPECT_NEAR(job.Range_D[1][0], 5000.0f / 6000.0f, 1e-6f);
    EXPECT_NEAR(job.Range_D[1][1], 10000.0f / 6000.0f, 1e-6f);
    // The upper limit comes from the smallest d: 0.5 / (5000 / 6000) = 0.6.
    EXPECT_NEAR(job.Range_Stl[1][1], 0.5f / (5000.0f / 6000.0f), 1e-5f);
}

TEST(JobInfo, TimeOfFlightRootAndEnergyLimits) {
    // Dtt1 d + Dtt2 d^2 = t for d = 2: 1000*2 + 10*4 = 2040.
    EXPECT_NEAR(TOF_To_D(2040.0f, 1000.0f, 10.0f), 2.0f, 1e-5f);
    Job_Info_Type job;
    Read_CFL_Job_Info(Lines{"PATT_1 XRAY_ENER 0 0 0 0 0"}, 1, 1, job);
    // The energy limit stays 0 as written, but the d derived from it is finite, 12.4 / 0.01 =
    // 1240, so there is no division by zero. The smallest d is 12.4 / 2 = 6.2.
    EXPECT_FLOAT_EQ(job.Range_Energy[0][0], 0.0f);
    EXPECT_NEAR(job.Range_D[0][0], 12.4f / 2.0f, 1e-5f);
    EXPECT_NEAR(job.Range_D[0][1], 12.4f / 0.01f, 1e-2f);
}

// The second pattern is counted before its numbers are read, so the count is 2 while its type
// stays empty. The PHASE_ line is never reached, and the phase name does not fall back on the
// title as it does without job lines.
TEST(JobInfo, UnreadablePatternLineStopsTheReading) {
    const Lines lines = {"PATT_1 XRAY_2THE 1.54 0 0 5 100", "PATT_2 XRAY_2THE a.b 0 0 5 100", "PHASE_ Quartz"};
    Job_Info_Type job;
    Read_CFL_Job_Info(lines, 1, 3, job);
    EXPECT_EQ(job.Num_Patterns, 2);
    EXPECT_EQ(job.Pattern_Type[0], "XRAY_2THE");
    EXPECT_EQ(job.Pattern_Type[1], "");
    EXPECT_EQ(job.Phase_Name[0], "");
}

}  // namespace
}  // namespace odx

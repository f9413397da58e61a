// The head of a phase block: name, commands, code lines, derived settings and the
// space-group line, read from control-file text on unit 1.
#include "control_file/read_phase_block.h"
#include "control_file/read_control_file.h"

#include "phase_reading_fixture.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/symmetry_operators.h"

namespace korvane::testing {
namespace {

// Complete head of a single-pattern phase. The space-group line is its 14th line and the atom
// header after it belongs to the next reader. Open_Text puts such a text on unit 1 and
// Read_Phase_Block fills Phase(n), the content table and the run flags from it. The CONTENT line
// is searched for literally by the next test, so rewording it here makes that find fail and the
// replace throw.
const std::string Forsterite_Head =
    "!-------------------------------------------------------------------------------\n"
    "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     5.12\n"
    "!-------------------------------------------------------------------------------\n"
    "Forsterite   MAG_only in the name\n"
    "!\n"
    "COMMANDS\n"
    "CONTENT Mg 8 Si 4 O 16\n"
    "NN_GRID 40 60 30\n"
    "END\n"
    "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
    "   7   0   0 0.0 0.0 0.0   0   0   0   0   0    560.888    0   5   0\n"
    "!\n"
    "!\n"
    "P n m a                  <--Space group symbol\n"
    "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";

using Phase_Block_Test = Phase_Reading_Test;

// CONTENT stores all sixteen pairs; the species are the leading pairs with a non-zero
// count. A line that cannot be read keeps the table and the flag of before, also when
// its leading pairs could be read (a count out of the integer range, a bad exponent).
TEST_F(Phase_Block_Test, ContentStoresEveryPairAndAnUnreadableLineKeepsTheSpecies) {
    // One row is a second read made on top of the state left by a good first read. In the first
    // row the run of species stops at Si 0, so one species is reported although O 16 is still
    // stored at index 2.
    struct Case {
        std::string second;   // the CONTENT text of a second read of the head
        int species;
        bool given;
        std::vector<std::string> symbols;
        // Checked in step with symbols, whose length drives the loop, so the three vectors of a
        // row need the same length.
        std::vector<int> counts, numbers;
    };
    // The rows with given = false list Mg 8, Si 4, O 16: those are the values of the first read,
    // which has to survive the bad line. The empty third entry of the Fe 2 Si 4 row shows the
    // opposite for a good line, where the O 16 of before is wiped.
    const std::vector<Case> cases = {
        {"CONTENT Mg 8 Si 0 O 16", 1, true, {"Mg", "Si", "O"}, {8, 0, 16}, {12, 14, 8}},
        {"CONTENT Fe 2 Si 4", 2, true, {"Fe", "Si", ""}, {2, 4, 0}, {26, 14, 0}},
        {"CONTENT Fe 2 Si x", 3, false, {"Mg", "Si", "O"}, {8, 4, 16}, {12, 14, 8}},
        {"CONTENT Fe 2 Si 99999999999", 3, false, {"Mg", "Si", "O"}, {8, 4, 16}, {12, 14, 8}},
        {"CONTENT Fe 2 Si 4 O 1e", 3, false, {"Mg", "Si", "O"}, {8, 4, 16}, {12, 14, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        int nat = -1;
        Open_Text(Forsterite_Head);
        // Fills the table with three species first; without this read, a kept table could not be
        // told from an empty one.
        Read_Phase_Block(1, nat);
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        std::string text = Forsterite_Head;
        // 22 is the length of the CONTENT text being replaced, so the line break after it stays
        // and the rest of the head is unchanged.
        text.replace(text.find("CONTENT Mg 8 Si 4 O 16"), 22, c.second);
        // The first read has set the flag. It is lowered by hand so that the second read shows
        // whether the new line raised it.
        Phase(1).Content_Given = false;
        Open_Text(text);
        Read_Phase_Block(1, nat);
        // An unreadable CONTENT line is no error: the status stays 0, unlike a bad NN_GRID or
        // MAGDOM line, which ends the read with status 100.
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        EXPECT_EQ(Phase(1).Content_Given, c.given);
        EXPECT_EQ(Content_Table.N_Entries, c.species);
        for (std::size_t k = 0; k < c.symbols.size(); ++k) {
            EXPECT_EQ(Content_Table.Symbol[k], c.symbols[k]) << k;
            EXPECT_EQ(Content_Table.Count[k], c.counts[k]) << k;
            EXPECT_EQ(Content_Table.Atomic_Number[k], c.numbers[k]) << k;
        }
    }
}

TEST_F(Phase_Block_Test, NuclearPhaseHeadFillsNameCommandsCodesAndSymmetry) {
    Open_Text(Forsterite_Head);
    // Starts at a value that the text does not hold, so the 7 checked below must come from the
    // code line.
    int nat = -1;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(1);
    EXPECT_EQ(nat, 7);
    EXPECT_EQ(p.Phase_Name, "Forsterite   MAG_only in the name");
    EXPECT_TRUE(p.MAG_ONLY);   // upper-cased name holds MAG_ONLY
    // CONTENT and NN_GRID are counted; the COMMANDS and END lines around them are not.
    EXPECT_EQ(p.Phase_Command_Count, 2);
    EXPECT_TRUE(p.Content_Given);
    ASSERT_EQ(Content_Table.N_Entries, 3);
    EXPECT_EQ(Content_Table.Symbol[0], "Mg");
    EXPECT_EQ(Content_Table.Atomic_Number[0], 12);
    EXPECT_EQ(Content_Table.Count[2], 16);
    EXPECT_EQ(Content_Table.Atomic_Number[2], 8);
    EXPECT_EQ(p.NN_GRID, (std::array<int, 3>{40, 60, 30}));
    EXPECT_FLOAT_EQ(p.ATZ, 560.888f);
    EXPECT_EQ(p.Pattern[0].Npr, 5);
    EXPECT_EQ(p.Pattern[0].Contribution, 1);
    // The single-pattern code line has no Jtyp field, so the value is taken from the Job of the
    // pattern.
    EXPECT_EQ(p.Pattern[0].Jtyp, Pattern_Records[0].Job);
    EXPECT_FLOAT_EQ(p.Pattern[0].Orientation_Axes[0][2], 1.0f);   // zero direction becomes (0,0,1)
    EXPECT_FLOAT_EQ(p.Pattern[0].Brind, 1.0f);
    EXPECT_EQ(p.Minus_K_Flag, "N");
    EXPECT_EQ(p.Space_Group_Symbol, "P n m a");
    EXPECT_EQ(p.Symbol_Kind, 0);
    // Pnma: centric with -1 at the origin, four proper operators kept.
    EXPECT_EQ(p.Cen, 2);
    EXPECT_EQ(p.Laue, 3);
    EXPECT_EQ(p.Nsym, 4);
    for (int j = 0; j < p.Nsym; ++j) EXPECT_GT(p.Operator_Table[static_cast<std::size_t>(j)].Rotation_Index, 0);
    // Two for the centre of symmetry times one for the primitive lattice; the next check expects
    // its square, 2 x 2 = 4.
    EXPECT_FLOAT_EQ(p.Symmetry_Factor, 2.0f);
    EXPECT_EQ(p.Symmetry_Factor_Squared, 4);
    // Every line up to the space-group line is counted once; the atom header is left.
    EXPECT_EQ(odx::FindFMT_Line_Counter, 14);
    // Reading one more record proves the position on the unit: the header must still be there for
    // whoever reads the atoms.
    EXPECT_EQ(Next_Record().substr(0, 5), "!Atom");
}

// The reader has to look at the line after the name to find out whether a command block starts.
// When it does not, that same line must be handed on as the code line.
TEST_F(Phase_Block_Test, LineAfterTheNameIsReadAgainAsCodeLineWithoutCommands) {
    Open_Text("Quartz\n"
              "   3   0   0 0.0 0.0 1.0   0   0   0   0   0    0.0    0   7   0\n"
              "P 32 2 1\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_EQ(nat, 3);
    EXPECT_EQ(Phase(1).Phase_Command_Count, 0);
    // Name, code line and space group make three. A count of four would mean that the line read
    // twice was also counted twice, and the line numbers in error messages would then be off.
    EXPECT_EQ(odx::FindFMT_Line_Counter, 3);
    EXPECT_EQ(Phase(1).Laue, 9);        // -3m1
    // This group has no centre of symmetry, so its six operators are all kept, where a centric
    // group keeps half.
    EXPECT_EQ(Phase(1).Nsym, 6);
    EXPECT_GE(Phase(1).Operator_Table[1].Rotation_Index, 25);   // hexagonal reference list
}

// Builds a short head with n lines between COMMANDS and END. The lines are comments, which shows
// that comment lines inside the block use up the limit as well.
std::string commands_block(int n) {
    std::string s = "Phase\nCOMMANDS\n";
    for (int k = 0; k < n; ++k) s += "! command line\n";
    s += "END\n   0   0   0 0.0 0.0 1.0   0   0   0   0   0    0.0    0   7   0\nP 1\n";
    return s;
}

TEST_F(Phase_Block_Test, CommandBlockHoldsAtMostTwentyLines) {
    Open_Text(commands_block(20));
    int nat = 0;
    Read_Phase_Block(1, nat);
    EXPECT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_EQ(Phase(1).Phase_Command_Count, 20);

    // The framework runs SetUp once per test. Calling it again gives the second read the starting
    // state of a new test instead of the 20 commands and the status left by the first.
    SetUp();
    Open_Text(commands_block(21));
    Read_Phase_Block(1, nat);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(0), " Too many command lines for Phase:   1 # limited to:  20");
    // A single message line: this refusal comes without the "check your input file at line" text
    // that other errors add.
    EXPECT_EQ(odx::FindFMT_Message_Lines.nlines, 1);
}

TEST_F(Phase_Block_Test, MagneticDomainsSwitchToTwoPopulationsAndKeepTranslations) {
    Open_Text("Magnetic phase\n"
              "COMMANDS\n"
              "MAGDOM u,v,w,-1 : 0.6 21.0\n"
              "MAGDOM -u,v,-w,+1 : 0.3 0.1 31.0 41.0 TWIN\n"
              "MAGDOMT -x+1/2,y,z : 0.2 0.5 0.0 0.0\n"
              "END\n"
              "   1   0   0 0.0 0.0 1.0  -1   0   0   0   0    0.0   -1   7   0\n"
              "P 1\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    // Set numbers count from 1 and 0 means no set, so number 1 is element 0 of
    // Magnetic_Domain_Sets.
    EXPECT_EQ(Phase(1).Domain_Set_Number, 1);
    const Magnetic_Domain_Set& set = Magnetic_Domain_Sets[0];
    ASSERT_EQ(set.Domain_Count, 3);
    // Two_Populations belongs to the whole set, although its first operator was read with one
    // population; the second population of that operator is then 0.
    EXPECT_TRUE(set.Two_Populations);
    EXPECT_TRUE(set.Twin);
    EXPECT_TRUE(set.MAGDOMT);
    // Before the switch one population and one code.
    EXPECT_FLOAT_EQ(set.Population[0][0], 0.6f);
    EXPECT_FLOAT_EQ(set.Code[0][0], 21.0f);
    EXPECT_FLOAT_EQ(set.Population[0][1], 0.0f);
    EXPECT_EQ(set.Rotation[0], (odx::Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    // From the +1 operator on, two of each.
    EXPECT_FLOAT_EQ(set.Population[1][1], 0.1f);
    EXPECT_FLOAT_EQ(set.Code[1][0], 31.0f);
    EXPECT_FLOAT_EQ(set.Code[1][1], 41.0f);
    EXPECT_EQ(set.Rotation[1], (odx::Mat3i{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
    // The 1/2 in "-x+1/2" of the MAGDOMT line, the third domain, ends up as 0.5 in the first
    // translation component.
    EXPECT_FLOAT_EQ(set.Translation[2][0], 0.5f);
    // The sign of Nvk is split off on reading: the -1 on the code line becomes the flag "Y" here
    // and the count 1 below. Code that needs the opposite vectors must look at the flag, since the
    // stored count is positive.
    EXPECT_EQ(Phase(1).Minus_K_Flag, "Y");
    EXPECT_EQ(Phase(1).Nvk, 1);
}

TEST_F(Phase_Block_Test, FourthPhaseWithDomainsKeepsItsCommandsButGetsNoSet) {
    // Marks the three sets as taken without filling them, so the fourth phase finds none free and
    // the domain counts must still be 0 at the end.
    for (int p = 1; p <= 3; ++p) Phase(p).Domain_Set_Number = p;
    Open_Text("Fourth\nCOMMANDS\nMAGDOM u,v,w,-1 : 0.6 21.0\nEND\n"
              "   1   0   0 0.0 0.0 1.0  -1   0   0   0   0    0.0    1   7   0\nP 1\n");
    int nat = 0;
    Read_Phase_Block(4, nat);
    // Running out of sets does not stop the read. The phase goes on with set number 0 and its
    // command line is still counted.
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_EQ(Phase(4).Domain_Set_Number, 0);
    EXPECT_EQ(Phase(4).Phase_Command_Count, 1);
    for (const auto& set : Magnetic_Domain_Sets) EXPECT_EQ(set.Domain_Count, 0);
}

TEST_F(Phase_Block_Test, ModePhaseNameGetsFixXyz) {
    // The name is padded to 30 characters, then a blank and "FIX xyz" follow: "Modes" has 5
    // letters, so 25 blanks of padding and the separating one give 26. A name of 46 characters is
    // not cut and gets the blank and the words at its end. "VARY xyz" is dropped, and a name
    // already holding "FIX xyz" stays as it is.
    struct Case {
        std::string name;
        std::string stored;
    } cases[] = {
        {"Modes VARY xyz", "Modes" + std::string(26, ' ') + "FIX xyz"},
        {"A long phase name written beyond column thirty", "A long phase name written beyond column thirty FIX xyz"},
        {"Keeps FIX xyz", "Keeps FIX xyz"},
    };
    for (const Case& c : cases) {
        SetUp();
        // Jbt is 6 on this code line, the value that makes it the mode phase under test.
        Open_Text(c.name + "\n   0   0   0 0.0 0.0 1.0   6   0   0   0   0    0.0    0   7   0\nP 1\n");
        int nat = 0;
        Read_Phase_Block(1, nat);
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        EXPECT_EQ(Phase(1).Phase_Name, c.stored);
    }
}

TEST_F(Phase_Block_Test, SpaceGroupLineForms) {
    // Text from "<--" on is dropped and runs of blanks shrink to one. A leading HALL is removed
    // and recorded as kind 1. nsym counts operators without lattice centring and without the
    // inverted half: F m -3 m has 192 in all, and 192 / (4 x 2) = 24.
    struct Case {
        std::string line;
        std::string symbol;
        int kind;
        int nsym;
    } cases[] = {
        {"F m -3 m   <-- cubic", "F m -3 m", 0, 24},
        {"P  63/m  m  c", "P 63/m m c", 0, 12},
        {"HALL -P 2ac 2n", "-P 2ac 2n", 1, 4},
    };
    for (const Case& c : cases) {
        SetUp();
        Open_Text("X\n   0   0   0 0.0 0.0 1.0   0   0   0   0   0    0.0    0   7   0\n" + c.line + "\n");
        int nat = 0;
        Read_Phase_Block(1, nat);
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        EXPECT_EQ(Phase(1).Space_Group_Symbol, c.symbol) << c.line;
        EXPECT_EQ(Phase(1).Symbol_Kind, c.kind) << c.line;
        EXPECT_EQ(Phase(1).Nsym, c.nsym) << c.line;
    }
}

TEST_F(Phase_Block_Test, MultiPatternLayoutSettlesPatternsWithoutContribution) {
    // More than one pattern selects another layout: a shorter code line, a line of contributions,
    // then two lines for a pattern that contributes.
    Run_Flags.NPATT = 2;
    Run_Flags.No_NPATT_Line = false;
    Pattern_Records[0].Job = 0;
    Pattern_Records[1].Job = 1;
    // Differs from the 7 on the line of the first pattern, so the later check shows where the
    // second pattern got its Npr.
    Pattern_Records[1].Npr = 5;
    // The contributions "1 0" mean that one pair of pattern lines follows. A reader expecting a
    // pair for the second pattern too would take "P 1" for numbers.
    Open_Text("Two patterns\n"
              "!Nat Dis Ang Jbt Isy Str Furth ATZ Nvk More\n"
              "   2   0   0   0   0   0   0   0.0   0   0\n"
              "!Contributions\n"
              "   1   0\n"
              "!Irf Npr Jtyp Nsp_Ref Ph_Shift\n"
              "   0   7   9   0   0\n"
              "! Pr1 Pr2 Pr3 Brind Rmua Rmub Rmuc\n"
              " 1.0 0.0 0.0 0.5 0.0 0.0 0.0\n"
              "P 1\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(1);
    EXPECT_EQ(p.Pattern[0].Contribution, 1);
    EXPECT_EQ(p.Pattern[0].Jtyp, 0);   // the Job of the pattern, not the 9 on the line
    EXPECT_FLOAT_EQ(p.Pattern[0].Brind, 0.5f);
    EXPECT_FLOAT_EQ(p.Pattern[0].Orientation_Axes[0][0], 1.0f);
    EXPECT_FLOAT_EQ(p.Pattern[0].Orientation_Axes[0][2], 0.0f);
    // The second pattern has no lines of its own. Npr and Jtyp come from its pattern record, Brind
    // becomes 1 and the direction (0,0,1), so later code finds usable values there as well.
    EXPECT_EQ(p.Pattern[1].Contribution, 0);
    EXPECT_EQ(p.Pattern[1].Npr, 5);
    EXPECT_EQ(p.Pattern[1].Jtyp, 1);
    EXPECT_FLOAT_EQ(p.Pattern[1].Brind, 1.0f);
    EXPECT_FLOAT_EQ(p.Pattern[1].Orientation_Axes[0][2], 1.0f);
}

// With Nat 0 and Jbt 2 there is nothing to calculate intensities from, so a pattern whose Job asks
// for a calculation is refused.
TEST_F(Phase_Block_Test, ProfileMatchingWithoutReflectionsInACalculationIsRefused) {
    Pattern_Records[0].Job = 2;
    Open_Text("No atoms\n   0   0   0 0.0 0.0 1.0   2   0   0   0   0    0.0    0   7   0\nP 1\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    ASSERT_EQ(odx::FindFMT_Message_Lines.nlines, 2);
    EXPECT_EQ(Message(0), "  ERROR: You are trying to perform a calculation of intensities without atoms for phase  1");

    SetUp();
    Run_Flags.NPATT = 2;
    Run_Flags.No_NPATT_Line = false;
    // The contributions line below is "0 1", so the second pattern is the one that matters and the
    // message must carry its number. With a single pattern the message names the phase alone.
    Pattern_Records[1].Job = 3;
    Open_Text("No atoms\n   0   0   0   2   0   0   0   0.0   0   0\n   0   1\n   0   7   0   0   0\n"
              " 0.0 0.0 1.0 1.0 0.0 0.0 0.0\nP 1\n");
    Read_Phase_Block(1, nat);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(0),
              "  ERROR: You are trying to perform a calculation of intensities without atoms for phase  1 and pattern # 2");
    EXPECT_EQ(Message(1), "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!!");
}

TEST_F(Phase_Block_Test, ProfileMatchingPhaseSetsIasAndDum) {
    // The code line is the one refused in the test above; the Job alone decides. With Job 0 the
    // read succeeds and raises Ias and Dum, which are flags of the run and not of the phase.
    Pattern_Records[0].Job = 0;
    Open_Text("Le Bail\n   0   0   0 0.0 0.0 1.0   2   0   0   0   0    0.0    0   7   0\nP 1\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_EQ(Run_Flags.Ias, 1);
    EXPECT_EQ(Run_Flags.Dum, 1);
}

TEST_F(Phase_Block_Test, BondValenceLinesFollowTheDistanceSwitch) {
    // The lines announce one another: More = 1 at the end of the code line brings the Jvi line,
    // Jdi = 3 there brings the distance line, and "bvs" on that one brings the ion counts and the
    // names. A switch read wrongly shifts the lines after it.
    Open_Text("BVS phase\n"
              "   2   0   0 0.0 0.0 1.0   0   0   0   0   0    0.0    0   7   1\n"
              "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
              "   0   3   0   0   0   0  1.0000  0.0000  0.0000  0.0000   0   0   0   0\n"
              "!   Max_dst(dist)     (angles)  Bond-Valence Calc.\n"
              "      3.0000        2.5000      bvs\n"
              "! N_cations  N_anions   Tolerance(%)\n"
              "   2   1   20.0\n"
              "Mg+2 Si+4\n"
              "O-2\n"
              "P 1\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(1);
    // Written in lower case in the text and stored in upper case, so later comparisons need a
    // single spelling.
    EXPECT_EQ(p.BVS_Switch, "BVS");
    EXPECT_FLOAT_EQ(p.Max_dst, 3.0f);
    EXPECT_EQ(p.N_cations, 2);
    // The counts 2 and 1 tell how many names to take: two cations from the first name line, one
    // anion from the second.
    EXPECT_EQ(p.Cation_Names[1], "Si+4");
    EXPECT_EQ(p.Anion_Names[0], "O-2");
    EXPECT_FLOAT_EQ(p.Tolerance, 20.0f);
}

TEST_F(Phase_Block_Test, ErrorsOfTheHead) {
    // Status 100 marks errors raised for the phase block, with a message naming the phase. For a
    // bad number on the code line the status and text of FindFMT itself come through: 7 for "abc"
    // in a real field, 3 for "1.5" in the integer field Nat.
    struct Case {
        std::string text;
        int status;
        std::string message;
    } cases[] = {
        {"! only comments\n", 100, " Error reading the phase name in PCR file. Phase:   1"},
        {"Name\n", 100, " Error reading the command lines of Phase:   1"},
        {"Name\nCOMMANDS\nNN_GRID a b c\nEND\n", 100, " Error reading the grid for density map in phase number:   1"},
        {"Name\nCOMMANDS\nLAYER_C x\nEND\n", 100,
         " Error reading the order of the supercell in layered structure. Phase:   1"},
        {"Name\nCOMMANDS\nMAGDOM u,v,w,-1 : a\nEND\n", 100, " Error reading population of magnetic domains. Phase:   1"},
        {"Name\n   1   0   0 0.0 0.0 1.0   0   0   0   0   0    0.0    0   7   0\n", 100,
         "  Error reading the space group symbol of phase  1"},
        {"Name\n   1   0   0 abc 0.0 1.0   0   0   0   0   0    0.0    0   7   0\nP 1\n", 7,
         " FindFMT: invalid character in a numeric field !"},
        {"Name\n   1.5   0   0 0.0 0.0 1.0   0   0   0   0   0    0.0    0   7   0\nP 1\n", 3,
         " FindFMT: integer field found real !"},
    };
    for (const Case& c : cases) {
        // Clears the status and messages of the case before, so that Message(0) belongs to this
        // one.
        SetUp();
        Open_Text(c.text);
        int nat = 0;
        Read_Phase_Block(1, nat);
        EXPECT_EQ(odx::FindFMT_Status, c.status) << c.text;
        EXPECT_EQ(Message(0), c.message) << c.text;
    }
}

// The vector tables hold 384 vectors per phase, a negative Nvk counting its opposite
// vectors too.
TEST_F(Phase_Block_Test, PropagationVectorsNeedTheirRows) {
    // Both limits are tried from each side: -192 needs 2 x 192 = 384 rows and just fits, while
    // -193 needs 386 and is refused.
    struct Case {
        int nvk;
        bool refused;
    } cases[] = {{384, false}, {385, true}, {-192, false}, {-193, true}};
    for (const Case& c : cases) {
        SetUp();
        Open_Text("Name\n   1   0   0 0.0 0.0 1.0   0   0   0   0   0    0.0 " + std::to_string(c.nvk) +
                  "   7   0\nP 1\n");
        int nat = 0;
        Read_Phase_Block(1, nat);
        if (c.refused) {
            EXPECT_EQ(odx::FindFMT_Status, 100) << c.nvk;
            EXPECT_EQ(Message(0), " Too many propagation vectors (limit 384) in phase  1") << c.nvk;
        } else {
            EXPECT_EQ(odx::FindFMT_Status, 0) << c.nvk << Message(0);
            // The stored count excludes the opposite vectors: -192 is kept as 192, not 384.
            EXPECT_EQ(Phase(1).Nvk, std::abs(c.nvk));
        }
    }
}

// A domain operator that does not read is an error at its line, not a domain whose
// moments all vanish.
TEST_F(Phase_Block_Test, ADomainOperatorThatDoesNotReadIsAnErrorAtItsLine) {
    struct Case {
        std::string text;
        std::string line;  // the last message line
    } cases[] = {
        {"Name\nCOMMANDS\nMAGDOM  u,v,w : 0.60  71.00\nEND\n", " => Please check your input file at line:      3 !"},
        {"Name\n! domains\nCOMMANDS\nMAGDOM  u,v,w,-1 : 0.60  71.00\nMAGDOM  u,v : 0.40 0.00\nEND\n",
         " => Please check your input file at line:      5 !"},
        {"Name\nCOMMANDS\nMAGDOM  u,v,0,-1 : 0.60  71.00\nEND\n", " => Please check your input file at line:      3 !"},
        {"Name\nCOMMANDS\nMAGDOMT x,y,q : 0.60  71.00\nEND\n", " => Please check your input file at line:      3 !"},
    };
    for (const Case& c : cases) {
        SetUp();
        Open_Text(c.text);
        int nat = 0;
        Read_Phase_Block(1, nat);
        EXPECT_EQ(odx::FindFMT_Status, 100) << c.text;
        EXPECT_EQ(Message(0), " Error reading the operator of a magnetic domain. Phase:   1") << c.text;
        // The place of the error is the last message line, so it is found through nlines and not
        // at a fixed index.
        EXPECT_EQ(Message(odx::FindFMT_Message_Lines.nlines - 1), c.line) << c.text;
        // The failure is reported through the FindFMT status. The symmetry flag must be down again
        // on return, or a later operator could look wrong because of this one.
        EXPECT_FALSE(odx::Symmetry_Error_Flag);
    }
    // The operators of a file that reads: u,v,w,-1 and -u,-v,w,-1.
    SetUp();
    Open_Text("Name\nCOMMANDS\nMAGDOM  u,v,w,-1 : 0.60  71.00\nMAGDOM  -u,-v,w,-1 : 0.40 -71.00\nEND\nP 1\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    const Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    ASSERT_EQ(d.Domain_Count, 2);
    EXPECT_EQ(d.Rotation[1][0][0], -1);
    EXPECT_EQ(d.Rotation[1][2][2], 1);
}

TEST_F(Phase_Block_Test, MagneticGroupBlockNeedsItsAtomLine) {
    // Isy 2 with "Mag" on the symmetry line starts a magnetic group block. The text ends before an
    // atom line, and a comment does not count as one.
    Open_Text("Shubnikov\n   1   0   0 0.0 0.0 1.0 -6   0   2   0   0    0.0    0   7   0\n"
              "P 1  Mag\n! no atom line follows\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(odx::FindFMT_Message_Lines.nlines - 1), "Error trying to read Shubnikov Group information");
}

TEST_F(Phase_Block_Test, PhaseBeyondTheSixteenIsRefused) {
    // The name is readable, so the refusal can come from the phase number 17 alone.
    Open_Text("Name\n");
    int nat = 0;
    Read_Phase_Block(17, nat);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(0), " Too many phases! Maximum number of phases:  16");
}

TEST_F(Phase_Block_Test, ReflectionFileNamesAndGivesTheSymbol) {
    {
        // The inner scope closes the stream, which puts the text on disk before Read_Phase_Block
        // opens the file.
        std::ofstream hkl("phase.hkl");
        hkl << "Reflections\nTITLE:  P 21/c ; CELL: 5 6 7 90 95 90\n";
    }
    // The control file says P 1, but the text between ":" and ";" in the second line of phase.hkl
    // takes its place. The FILE_HKL line for pattern 9 neither fails the read nor changes the name
    // kept for pattern 1.
    Open_Text("Intensities\nCOMMANDS\nFILE_HKL 1 phase.hkl\nFILE_HKL 9 other.hkl\nEND\n"
              "   0   0   0 0.0 0.0 1.0   3   0   0   0   0    0.0    0   7   0\nP 1\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_EQ(Phase(1).Pattern[0].Hkl_File_Name, "phase.hkl");
    EXPECT_EQ(Phase(1).Space_Group_Symbol, "P 21/c");
    EXPECT_EQ(Phase(1).Laue, 2);
}

// The editor takes the symbol from the first 132 characters of the reflection file's
// second line; the engine from the whole line.
TEST_F(Phase_Block_Test, TheEditorTakesTheReflectionFileSymbolFromItsFirst132Characters) {
    struct Case {
        bool editor;
        int colon;             // column of the ":" (the ";" stands ten columns further)
        const char* symbol;    // of the phase after reading
    };
    // A colon in column 122 puts the ";" in column 132, the last one the editor sees. At 123 the
    // ";" falls outside, no symbol is found and the P 1 of the control file stays. The engine
    // finds it in both places.
    const Case cases[] = {
        {true, 7, "P 21/c"},   {true, 122, "P 21/c"}, {true, 123, "P 1"},
        {true, 140, "P 1"},    {false, 123, "P 21/c"}, {false, 140, "P 21/c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.editor) + " " + std::to_string(c.colon));
        SetUp();
        Editor_Reading_Rules = c.editor;
        {
            std::ofstream hkl("phase.hkl");
            // colon - 1 filler characters put the ":" exactly in the column named by the case.
            hkl << "Reflections\n" << std::string(static_cast<std::size_t>(c.colon - 1), 'x')
                << ":  P 21/c ;  CELL: 5 6 7 90 95 90\n";
        }
        Open_Text("Intensities\nCOMMANDS\nFILE_HKL 1 phase.hkl\nEND\n"
                  "   0   0   0 0.0 0.0 1.0   3   0   0   0   0    0.0    0   7   0\nP 1\n");
        int nat = 0;
        Read_Phase_Block(1, nat);
        // Lowered before the ASSERT, which leaves the test on failure; the global switch would
        // otherwise stay on for the tests that follow.
        Editor_Reading_Rules = false;
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        EXPECT_EQ(Phase(1).Space_Group_Symbol, c.symbol);
    }
}

TEST_F(Phase_Block_Test, IntegratedIntensityPatternsAndHklOutput) {
    // Irf and Sol are given as written in the text and as expected after the read. The last row is
    // the plain case, where nothing is changed; the others show what overrides the written values.
    struct Case {
        int cry;
        bool integrated;
        int irf_written;
        int sol;
        int irf;
        int hkl;
        int sol_after;
        bool seen;
    } cases[] = {
        {0, false, 1, 1, 1, 0, 1, false},   // reflections from a file: no hkl output
        {0, true, 0, 1, 4, 3, 0, true},     // integrated pattern
        {1, false, 0, 0, 4, 3, 0, false},   // single-crystal data: made integrated, not seen as such
        {4, false, 0, 1, 0, 3, 0, true},
        {0, false, 0, 1, 0, 3, 1, false},
    };
    for (const Case& c : cases) {
        SetUp();
        Run_Flags.Cry = c.cry;
        Pattern_Records[0].Integrated_Intensities = c.integrated;
        // A non-zero start makes the clearing in the first row visible and proves that the other
        // rows leave Hkl alone.
        Pattern_Records[0].Hkl = 3;
        // More is 1 here because Sol stands on the additional line, in its fourth field.
        Open_Text("Phase\n   1   0   0 0.0 0.0 1.0   0 " + std::to_string(c.irf_written) +
                  "   0   0   0    0.0    0   7   1\n   0   0   0 " + std::to_string(c.sol) +
                  "   0   0  0.0 0.0 0.0 0.0   0   0   0   0\nP 1\n");
        int nat = 0;
        Read_Phase_Block(1, nat);
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        EXPECT_EQ(Phase(1).Pattern[0].Irf, c.irf) << c.cry << c.integrated;
        EXPECT_EQ(Pattern_Records[0].Hkl, c.hkl) << c.cry << c.integrated;
        EXPECT_EQ(Phase(1).Sol, c.sol_after) << c.cry << c.integrated;
        EXPECT_EQ(Integrated_Intensity_Phase_Seen, c.seen) << c.cry << c.integrated;
        // RMua is written as 0.0, so the 1 appears just where the read has turned Irf into 4.
        EXPECT_FLOAT_EQ(Phase(1).Pattern[0].RMua, c.irf == 4 ? 1.0f : 0.0f);
    }
}

TEST_F(Phase_Block_Test, MagneticGroupBlockGivesTheGroupAndItsParent) {
    Open_Text("Magnetic group\n"
              "   1   0   0 0.0 0.0 1.0  10   0   2   0   0    0.0    0   7   0\n"
              "P_Cc   number:  9.41  <--Magnetic Space Group\n"
              "Transform to standard: a,b,c;0,0,0\n"
              "Parent Space Group: Cc  IT_number:    9\n"
              "Transform from Parent: a,b,c;0,0,0\n"
              "  Nsym  Cen  N_Clat  N_Ant\n"
              "     4    2      1      1\n"
              "Centring vectors\n"
              "  0.5 0.5 0.0\n"
              "Anti-Centring vectors\n"
              "  0.0 0.0 0.5\n"
              "! comment\n"
              "SYMM_1 x,y,z mx,my,mz +1\n"
              "SYMM_2 -x,y,-z -mx,my,-mz +1\n"
              "SYMM_3 x,-y,z mx,-my,mz -1\n"
              "SYMM_4 -x,-y,-z mx,my,mz +1\n"
              "!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ    N_t Spc\n"
              "Fe  MFE3  1  0  0 0 0 0.5 1.0 1 0\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(1);
    EXPECT_TRUE(p.Magnetic_Group_Block);
    EXPECT_EQ(p.Magnetic_Symmetry_Below, 1);   // "<--Magnetic" puts "Mag" in column 26
    // From the P_Cc line to SYMM_4, with the comment line between included and the atom header
    // left out.
    EXPECT_EQ(p.Symmetry_Line_Count, 15);
    EXPECT_EQ(p.Symmetry_Lines[0].substr(0, 4), "P_Cc");
    EXPECT_EQ(p.Magnetic_Group.BNS_Symbol, "P_Cc");
    // Under the engine's rules the group takes number and symbol from the parent line, "Cc" and 9,
    // while the magnetic symbol P_Cc stays in Magnetic_Group.
    EXPECT_EQ(p.Space_Group.NumSpg, 9);
    EXPECT_EQ(p.Space_Group.SPG_Symb, "Cc");
    // Agrees with 4 operators x 2 for Cen x 3 translations: none, (0.5 0.5 0) and (0 0 0.5).
    EXPECT_EQ(p.Space_Group.Multip, 24);
    EXPECT_EQ(static_cast<int>(p.Space_Group.SymOp.size()), 24);
    const int n = p.Magnetic_Group.Centring_Count + p.Magnetic_Group.Anti_Centring_Count;
    // The lattice centring in use is global state that this read replaces; anti-centring vectors
    // count in it like ordinary ones.
    EXPECT_EQ(odx::Current_Lattice_Centring.Num_Lattice, n);
    EXPECT_FLOAT_EQ(p.Symmetry_Factor, static_cast<float>(p.Cen * n));
    // The atom header closes the block; the atom line is left for the atom reader.
    EXPECT_EQ(odx::FindFMT_Line_Counter, 18);
    EXPECT_EQ(Next_Record().substr(0, 2), "Fe");
}

// The control-file editor's own rules: Sol = 1 with reflections from a file clears the
// pattern's Fou output flag and leaves Hkl; the symbol of a magnetic space-group block is
// cut at "<" with its blanks collapsed, and the group built from the magnetic group takes
// its BNS symbol and number. The engine's rules come back with the switch off.
TEST_F(Phase_Block_Test, TheEditorsRulesOfSolAndOfMagneticGroupBlocks) {
    // Ties the global switch to the scope of the test, so it is lowered even when an ASSERT
    // returns early.
    struct Rules {
        Rules() { Editor_Reading_Rules = true; }
        ~Rules() { Editor_Reading_Rules = false; }
    } rules;
    // Both output flags start non-zero, so the checks can tell which one was cleared. For the same
    // Irf 1 and Sol 1 the engine clears Hkl instead.
    Pattern_Records[0].Hkl = 3;
    Pattern_Records[0].Fou = 2;
    Open_Text("Phase\n   1   0   0 0.0 0.0 1.0   0 1   0   0   0    0.0    0   7   1\n"
              "   0   0   0 1   0   0  0.0 0.0 0.0 0.0   0   0   0   0\nP 1\n");
    int nat = 0;
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_EQ(Pattern_Records[0].Fou, 0);
    EXPECT_EQ(Pattern_Records[0].Hkl, 3);

    SetUp();
    Open_Text("Magnetic group\n"
              "   1   0   0 0.0 0.0 1.0  10   0   2   0   0    0.0    0   7   0\n"
              "P_Cc   number:  9.41  <--Magnetic Space Group\n"
              "Transform to standard: a,b,c;0,0,0\n"
              "Parent Space Group: Cc  IT_number:    9\n"
              "Transform from Parent: a,b,c;0,0,0\n"
              "  Nsym  Cen  N_Clat  N_Ant\n"
              "     4    2      1      1\n"
              "Centring vectors\n"
              "  0.5 0.5 0.0\n"
              "Anti-Centring vectors\n"
              "  0.0 0.0 0.5\n"
              "! comment\n"
              "SYMM_1 x,y,z mx,my,mz +1\n"
              "SYMM_2 -x,y,-z -mx,my,-mz +1\n"
              "SYMM_3 x,-y,z mx,-my,mz -1\n"
              "SYMM_4 -x,-y,-z mx,my,mz +1\n"
              "!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ    N_t Spc\n"
              "Fe  MFE3  1  0  0 0 0 0.5 1.0 1 0\n");
    Read_Phase_Block(1, nat);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(1);
    // The raw line has three blanks after P_Cc and two after "number:". Cutting at "<", trimming
    // the end and collapsing the blanks gives this form.
    EXPECT_EQ(p.Space_Group_Symbol, "P_Cc number: 9.41");
    EXPECT_EQ(p.Space_Group.SPG_Symb, "P_Cc");
    EXPECT_EQ(p.Space_Group.Hall, "P_Cc");
    // Here the number comes from the magnetic group, where the engine's rules take the parent's 9
    // for the same text.
    EXPECT_EQ(p.Space_Group.NumSpg, p.Magnetic_Group.Shubnikov_Number);
    EXPECT_EQ(p.Space_Group.Multip, 24);
    // The block's lines are kept as read: the file is written back unchanged.
    EXPECT_EQ(p.Symmetry_Lines[0].substr(0, 22), "P_Cc   number:  9.41  ");
    // Cen is the group's own centrosymmetry code; the integer factor is the count c of
    // centring and anti-centring translations, the real one c times Cen.
    const int c = p.Magnetic_Group.Centring_Count + p.Magnetic_Group.Anti_Centring_Count;
    EXPECT_EQ(p.Cen, p.Magnetic_Group.Centrosymmetry_Code);
    EXPECT_EQ(p.Symmetry_Factor_Squared, c);
    EXPECT_FLOAT_EQ(p.Symmetry_Factor, static_cast<float>(c * p.Magnetic_Group.Centrosymmetry_Code));
}

}  // namespace
}  // namespace korvane::testing

// The numbering of the codes that a read (and every save) runs is the engine's
// constraint driver; these are the editor's cases for it, as the reading of a file
// leaves them (before the load splits the codes and, with Aut, closes the gaps): VARY
// and FIX in the phase name and the commands, label lists, SAME pairs and distance
// limits. The file's largest number is 9, so new numbers start at 10.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "state/atom_records.h"
#include "state/distance_limits.h"
#include "control_file/constraint_driver.h"

namespace pardit::testing {
namespace {

using namespace korvane;

std::string one_phase(const std::string& name, const std::string& commands) {
    return "Numbering of codes\n"
           "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
           "   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n"
           "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
           "   0   0   1   0   1   0   0   0   0   1  10   0   0   0   0   0   0\n"
           "! lambda1 Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
           " 1.540560 1.544390  0.50000   60.000  8.0000  0.9100  0.0000   40.00    0.0000  0.0000\n"
           "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
           " 10  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000   0.000   0.000\n"
           "    9    !Number of refined parameters\n"
           "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
           " -0.0121   91.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
           "!   Background coefficients/codes (polynomial of 6th degree)\n"
           "     105.23     -12.1    3.2    0.0    0.0   0.0\n"
           "      21.00     31.00   0.00   0.00   0.00  0.00\n"
           "!-------------------------------------------------------------------------------\n" +
           name + "\n" + commands +
           "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
           "   2   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   7   0\n"
           "P 1                       <--Space group symbol\n"
           "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
           "Fe1    Fe     0.10000  0.20000  0.30000  0.30000   1.00000   0   0   0    0\n"
           "                0.00     0.00     0.00     0.00      0.00\n"
           "O1     O      0.40000  0.15000  0.35000  0.40000   1.00000   0   0   0    0\n"
           "                0.00     0.00     0.00     0.00      0.00\n"
           "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
           "  0.12E-02    0.5000   0.00000   0.00000   0.00000   0.00000       0\n"
           "    61.0000    71.000     0.000     0.000     0.000     0.000\n"
           "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
           "   0.010000  -0.005000   0.005000   0.000000   0.020000   0.000000   0.000000    0\n"
           "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
           "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
           "   5.000000   6.000000   7.000000  90.000000  90.000000  90.000000\n"
           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
           "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
           "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
           "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
}

// The reading alone, as the first step of the editor's load.
void read_only(const std::string& code) {
    Init_Pcr_Data();
    CODFIL[0] = code;
    rt::close(Pcr_Unit);
    ASSERT_TRUE(rt::open_read(Pcr_Unit, code + ".pcr").ok());
    Read_Control_File();
    rt::close(Pcr_Unit);
    ASSERT_EQ(odx::FindFMT_Status, 0) << reader_lines();
}

struct Case {
    const char* what;
    const char* name;
    const char* commands;
    std::array<float, 3> fe_xyz;  // codes of Fe1 after the load
    std::array<float, 3> o_xyz;   // codes of O1
    float fe_b, o_b;              // B codes
};

TEST(CodeNumbering, DirectivesOfThePhaseNumberTheCodesAsTheEditorDescribes) {
    const Case cases[] = {
        {"VARY xyz with a multiplier in the name", "Fe oxide VARY xyz 0.25", "",
         {100.25f, 110.25f, 120.25f}, {130.25f, 140.25f, 150.25f}, 0.0f, 0.0f},
        {"a label list in a VARY command", "Fe oxide", "COMMANDS\nVARY xyz_Fe1\nEND\n",
         {101.0f, 111.0f, 121.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
        {"FIX in the commands over VARY in the name", "Fe oxide VARY xyz", "COMMANDS\nFIX xyz\nEND\n",
         {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
        {"SAME pairs reserve numbers by species", "Fe oxide", "COMMANDS\nSAME     Fe -0.5 O 0.8\nEND\n",
         {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 101.0f, 111.0f},
        {"VARY b in the name", "Fe oxide VARY b", "", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 101.0f, 111.0f},
        // A command is known by its first four columns as written: an indented FIX is none.
        {"an indented command line", "Fe oxide VARY xyz", "COMMANDS\n  FIX xyz\nEND\n",
         {101.0f, 111.0f, 121.0f}, {131.0f, 141.0f, 151.0f}, 0.0f, 0.0f},
    };
    const fs::path dir = test_folder();
    In_Folder in(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("numbering.pcr", one_phase(c.name, c.commands));
        read_only("numbering");
        const auto& fe = Atom_Records[0].Atom_Code_Table;
        const auto& o = Atom_Records[1].Atom_Code_Table;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(fe[static_cast<std::size_t>(i)], c.fe_xyz[static_cast<std::size_t>(i)]) << "Fe1 " << i;
            EXPECT_FLOAT_EQ(o[static_cast<std::size_t>(i)], c.o_xyz[static_cast<std::size_t>(i)]) << "O1 " << i;
        }
        EXPECT_FLOAT_EQ(fe[3], c.fe_b);
        EXPECT_FLOAT_EQ(o[3], c.o_b);
    }
    // SAME: a negative value is the B the species takes, and the stored line loses its sign.
    put("numbering.pcr", one_phase("Fe oxide", "COMMANDS\nSAME     Fe -0.5 O 0.8\nEND\n"));
    read_only("numbering");
    EXPECT_FLOAT_EQ(Atom_Records[0].Atom_Parameter_Table[3], 0.5f);
    EXPECT_FLOAT_EQ(Atom_Records[1].Atom_Parameter_Table[3], 0.4f);
    ASSERT_FALSE(Phase_Records[0].Phase_Command_Lines.empty());
    EXPECT_EQ(Phase_Records[0].Phase_Command_Lines[0].find('-'), std::string::npos) << Phase_Records[0].Phase_Command_Lines[0];
    // DLIM in the name: the distance limit of the phase in pattern 1.
    put("numbering.pcr", one_phase("Fe oxide DLIM 1 3.5", ""));
    read_only("numbering");
    EXPECT_FLOAT_EQ(Phase_Dlim[0][0], 3.5f);
    // Any of the editor's 7 pattern slots takes a limit, whatever NPATT is; the line of
    // the pair is built as (a,i3,f8.3).
    put("numbering.pcr", one_phase("Fe oxide DLIM 3 2.25", ""));
    {
        const Run_Log_Lines log;
        read_only("numbering");
        EXPECT_NE(std::find(log.lines().begin(), log.lines().end(), " Values of n_pat and dlim:   3   2.250"),
                  log.lines().end());
    }
    EXPECT_FLOAT_EQ(Phase_Dlim[0][2], 2.25f);
}

// The constraint listing: its head, then per phase two empty lines and the phase's
// group in fixed columns (phase in 4, symbol in 20, number in 3, Hall symbol in 16,
// Maximum_Lcode in 4).
TEST(CodeNumbering, TheConstraintListingWritesThePhaseLinesInTheirColumns) {
    const fs::path dir = test_folder();
    In_Folder in(dir);
    put("numbering.pcr", one_phase("Fe oxide", ""));
    read_only("numbering");
    int flags = 1;
    korvane::Set_Codes_With_Constraints(flags);
    std::vector<std::string> lines;
    std::istringstream text(contents("numbering_debug.inf"));
    for (std::string l; std::getline(text, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 9u);
    const std::string dashes = "    " + std::string(65, '-');
    EXPECT_EQ(lines[0], dashes);
    EXPECT_EQ(lines[1], "    Debug symmetry constraints on PCR-file: numbering.pcr");
    EXPECT_EQ(lines[2], dashes);
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "    Space Group        of phase:    1    P 1                 ");
    EXPECT_EQ(lines[6], "    Space Group number of phase:    1 ->   1");
    EXPECT_EQ(lines[7].substr(0, 33), "    Hall Symbol of Space Group : ");
    EXPECT_EQ(lines[7].size(), 33u + 16u);
    EXPECT_EQ(lines[8], "    Maximum_Lcode before CELL_const:    9");
}

}  // namespace
}  // namespace pardit::testing

// Lines of the control-file writer that the file format fixes: the pattern-flag line,
// output flags, mode-amplitude summaries, domain fractions, scale-factor lines, the
// layout choice and the opening of the ".new" file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "control_file/tests/control_file_fixture.h"
#include "control_file/read_control_file.h"
#include "control_file/write_control_file.h"
#include "text/fixed_text.h"
#include "runtime/channels.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "state/run_mode.h"

namespace korvane::testing {
namespace {

std::vector<std::string> written_lines() {
    constexpr int unit = 42;
    EXPECT_TRUE(rt::open_write(unit, "written.pcr").ok());
    Write_Control_File_To_Unit(unit);
    rt::close(unit);
    return file_lines("written.pcr");
}

// The line after the first line that begins with head.
std::string line_after(const std::vector<std::string>& lines, const std::string& head, int offset = 1) {
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].rfind(head, 0) == 0 && k + static_cast<std::size_t>(offset) < lines.size())
            return lines[k + static_cast<std::size_t>(offset)];
    return "<none>";
}

bool has_line_starting(const std::vector<std::string>& lines, const std::string& head) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
}

void copy_data_files() {
    for (const char* data : {"xray_a.dat", "neut_b.dat"}) copy_to_cwd(data);
}

TEST(WriteControlFile, AFullScatteringTableHasNoTerminatorAndTheNextSpeciesIsReadBack) {
    for (int points : {3, Max_Scattering_Table_Points}) {
        ASSERT_EQ(read_pcr_fixture("tabulated_factors.pcr"), 0) << messages();
        Scattering_Factor_Entry& e = pattern(1).Scattering_Factors[0];
        e.Table_Count = points;
        for (int k = 0; k < points; ++k) e.Table[static_cast<std::size_t>(k)] = {0.01f * static_cast<float>(k), 26.0f - 0.1f * static_cast<float>(k)};
        const auto lines = written_lines();
        std::ofstream("tabulated_factors.dat") << "\n";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "  -100.0"), points < Max_Scattering_Table_Points ? 1 : 0) << points;
        ASSERT_EQ(read_pcr_file("written.pcr"), 0) << messages();
        EXPECT_EQ(pattern(1).Scattering_Factors[0].Table_Count, points);
        EXPECT_EQ(odx::ftext::trim_right(pattern(1).Scattering_Factors[1].Species), "Xx") << points;
        EXPECT_EQ(pattern(1).Scattering_Factors[1].Type, 2) << points;
    }
}

TEST(WriteControlFile, PatternFlagLineKeepsItsColumnsBeforeTheComment) {
    copy_data_files();
    ASSERT_EQ(read_pcr_fixture("multi_pattern.pcr"), 0) << messages();
    Run_Flags.NPATT = 3;
    pattern(1).Flag = 1;
    pattern(2).Flag = 0;
    pattern(3).Flag = 1;
    const auto lines = written_lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "NPATT      3       1 0 1 <- Flags for patterns (1:refined, 0: excluded)");
}

// Two patterns while the old-layout flag is still set: the NPATT layout with its data-file
// names, which the reader needs after the pattern lines.
TEST(WriteControlFile, TwoPatternsUnderTheOldLayoutFlagKeepTheDataFileNames) {
    copy_data_files();
    ASSERT_EQ(read_pcr_fixture("multi_pattern.pcr"), 0) << messages();
    ASSERT_EQ(Run_Flags.NPATT, 2);
    Run_Flags.No_NPATT_Line = true;
    const auto lines = written_lines();
    EXPECT_TRUE(has_line_starting(lines, "NPATT"));
    EXPECT_FALSE(has_line_starting(lines, "! Files => DAT-file: "));
    const auto names = std::find(lines.begin(), lines.end(), "!File names of data(patterns) files");
    ASSERT_NE(names, lines.end());
    ASSERT_GE(lines.end() - names, 3);
    EXPECT_EQ(names[1], "xray_a.dat");
    EXPECT_EQ(names[2], "neut_b.dat");
    ASSERT_EQ(read_pcr_file("written.pcr"), 0) << messages();
    EXPECT_EQ(Run_Flags.NPATT, 2);
}

TEST(WriteControlFile, OutputFlagsWriteRpaMinusFiveAndMinusThreeAsMinusTwo) {
    struct Case {
        int rpa, written;
    };
    for (const Case c : {Case{-5, -2}, Case{-3, -2}, Case{2, 2}, Case{0, 0}}) {
        ASSERT_EQ(read_pcr_fixture("cw_xray.pcr"), 0) << messages();
        Run_Flags.Rpa = c.rpa;
        const auto lines = written_lines();
        int mat = 0, pcr = 0, nli = 0, rpa = 99;
        ASSERT_TRUE(rt::read_list_from(line_after(lines, "!Mat Pcr NLI Rpa"), mat, pcr, nli, rpa).ok());
        EXPECT_EQ(rpa, c.written) << c.rpa;
    }
}

TEST(WriteControlFile, AmplitudeSummaryFollowsTheRefinementFlags) {
    struct Case {
        std::vector<int> flags;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{1, 1, 1, 1, 1}, "A_MODES    5        5"},
        {{1, 0, 1, 1, 0}, "A_MODES    5     1 0 1 1 0"},
        {{0, 0, 0}, "A_MODES    3       -3"},
        {{1, -1, 0}, "A_MODES    3        1    1   -3"},
        {{2, 1}, "A_MODES    2     2"},
        {{-1, -1}, "A_MODES    2    -3"},
        {{}, "A_MODES    0        0"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(read_pcr_fixture("phase_symmetry_modes.pcr"), 0) << messages();
        Phase_Record& r = Phase_Records[0];
        r.N_Amplitudes = r.Furth = static_cast<int>(c.flags.size());
        r.Amplitude_Flags.fill(0);
        std::copy(c.flags.begin(), c.flags.end(), r.Amplitude_Flags.begin());
        const auto lines = written_lines();
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.line) != lines.end()) << c.line;
    }
}

TEST(WriteControlFile, LastDomainFractionIsOneMinusTheOthersAndHasNoCode) {
    ASSERT_EQ(read_pcr_fixture("integrated.pcr"), 0) << messages();
    Phase_Record& r = Phase_Records[0];
    r.N_Domains = 3;
    Phase_Pattern_Slots& s = Phase_Pattern_Parameters[0][0];
    s.Value[1] = 0.5f;   // domain 1
    s.Value[2] = 0.3f;   // domain 2
    s.Value[3] = 0.1f;   // the third is not taken from the store
    const auto lines = written_lines();
    EXPECT_EQ(line_after(lines, "!  Scale Factor + Domain Fractions "), "!    Scale           Dom1        Dom2        Dom3");
    const std::string values = line_after(lines, "!  Scale Factor + Domain Fractions ", 2);
    EXPECT_NE(values.find("    0.500000    0.300000    0.200000"), std::string::npos) << values;
    EXPECT_EQ(line_after(lines, "!  Scale Factor + Domain Fractions ", 3).size(), 1u + 3u * 12u);
}

TEST(WriteControlFile, SevenDomainsMakeASecondGroupWithTwoDigitNumbers) {
    ASSERT_EQ(read_pcr_fixture("integrated.pcr"), 0) << messages();
    Phase_Records[0].N_Domains = 7;
    const auto lines = written_lines();
    EXPECT_EQ(line_after(lines, "!  Scale Factor + Domain Fractions "),
              "!    Scale           Dom1        Dom2        Dom3        Dom4        Dom5");
    EXPECT_EQ(line_after(lines, "!  Scale Factor + Domain Fractions ", 4), "!       Dom 6       Dom 7");
    EXPECT_EQ(line_after(lines, "!  Scale Factor + Domain Fractions ", 6).size(), 13u);  // one code
}

// The last group of domain fractions takes up to seven fractions: with 12, 18 or 24
// domains a one-fraction group would leave a line that the reader takes for the
// extinction line.
TEST(WriteControlFile, DomainFractionsOfEveryCountAreReadBackWithTheExtinctionAfterThem) {
    struct Case {
        int domains;
        std::size_t last_group_values;  // fractions on the value line of the last group
    };
    for (const Case c : {Case{7, 2}, Case{12, 7}, Case{13, 2}, Case{18, 7}, Case{19, 2}, Case{24, 7}}) {
        ASSERT_EQ(read_pcr_fixture("integrated.pcr"), 0) << messages();
        Phase_Record& r = Phase_Records[0];
        r.More = 1;  // so that N_Domains is written
        r.N_Domains = c.domains;
        Phase_Pattern_Slots& s = Phase_Pattern_Parameters[0][0];
        static const int slots[] = {2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
        for (int d = 1; d < c.domains; ++d) s.Value[static_cast<std::size_t>(slots[d - 1] - 1)] = 0.01f * static_cast<float>(d);
        const auto lines = written_lines();
        std::size_t last = 0;
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (lines[k].rfind("!       Dom", 0) == 0) last = k;
        ASSERT_GT(last, 0u) << c.domains;
        EXPECT_EQ(lines[last + 1].size(), 1u + 12u * c.last_group_values) << c.domains;
        EXPECT_EQ(lines[last + 2].size(), 1u + 12u * (c.last_group_values - 1)) << c.domains;
        EXPECT_EQ(lines[last + 3], "!  Extinction Parameters ") << c.domains;

        ASSERT_EQ(read_pcr_file("written.pcr", "integrated"), 0) << c.domains << messages();
        EXPECT_EQ(Phase_Records[0].N_Domains, c.domains);
        const Phase_Pattern_Slots& back = Phase_Pattern_Parameters[0][0];
        EXPECT_FLOAT_EQ(back.Value[12], 0.01f) << c.domains;  // Ext1
        EXPECT_FLOAT_EQ(back.Code[12], 31.0f) << c.domains;
        EXPECT_FLOAT_EQ(Phase_Records[0].Pattern[0].Phase_Pattern_Cell[0], 11.85f) << c.domains;
        const int d = c.domains - 1;  // the last fraction kept in the store
        EXPECT_FLOAT_EQ(back.Value[static_cast<std::size_t>(slots[d - 1] - 1)], 0.01f * static_cast<float>(d)) << c.domains;
    }
}

TEST(WriteControlFile, TheEditorsLastDomainCodesLineHoldsSixCodes) {
    struct Rules {
        Rules() { Editor_Reading_Rules = true; }
        ~Rules() { Editor_Reading_Rules = false; }
    } rules;
    ASSERT_EQ(read_pcr_fixture("integrated.pcr"), 0) << messages();
    Phase_Records[0].More = 1;
    Phase_Records[0].N_Domains = 20;
    const auto lines = written_lines();
    std::size_t last = 0;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].rfind("!       Dom", 0) == 0) last = k;
    ASSERT_GT(last, 0u);
    EXPECT_EQ(lines[last], "!       Dom18       Dom19       Dom20");
    EXPECT_EQ(lines[last + 1].size(), 1u + 12u * 3u);
    EXPECT_EQ(lines[last + 2].size(), 1u + 12u * 6u);  // the codes of fractions 18 to 23
    EXPECT_EQ(lines[last + 3], "!  Extinction Parameters ");
}

TEST(WriteControlFile, EightScaleFactorsWriteTwoFullLines) {
    ASSERT_EQ(read_pcr_fixture("integrated.pcr"), 0) << messages();
    Phase_Records[0].N_Domains = 0;
    Phase_Records[0].Pattern[0].Num_ScaleFact = 8;
    const auto lines = written_lines();
    EXPECT_TRUE(has_line_starting(lines, "!   Sc7        Sc8"));
    EXPECT_FALSE(has_line_starting(lines, "!   Sc13"));
    EXPECT_EQ(line_after(lines, "!   Sc7        Sc8").size(), 72u);
}

TEST(WriteControlFile, OnePatternFileKeepsTheCompactLayoutOnlyWithACommTitle) {
    for (const bool comm : {true, false}) {
        copy_data_files();
        ASSERT_EQ(read_pcr_fixture("cw_xray.pcr"), 0) << messages();
        Run_Flags.Title = comm ? "COMM corundum" : "Corundum";
        const auto lines = written_lines();
        EXPECT_EQ(has_line_starting(lines, "NPATT"), !comm);
        EXPECT_EQ(has_line_starting(lines, "! Files => DAT-file: "), comm);
    }
}

TEST(WriteControlFile, ThePreferredOrientationAxisTableFollowsEveryModelFromTwoOn) {
    const std::string table = "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)";
    struct Case {
        int nor;
        bool table;
        const char* count_head;  // the line before the count, or "" when there is none
    };
    const std::vector<Case> cases = {{0, false, ""},
                                     {1, false, ""},
                                     {2, true, "!  March-Dollase multi-axial model for preferred orientation (naxes)"},
                                     {4, true, ""},
                                     {5, true, ""}};
    for (const Case& c : cases) {
        copy_data_files();
        ASSERT_EQ(read_pcr_fixture("cw_xray.pcr"), 0) << messages();
        Pattern_Records[0].Nor = c.nor;
        const auto lines = written_lines();
        EXPECT_EQ(has_line_starting(lines, table), c.table) << c.nor;
        EXPECT_EQ(has_line_starting(lines, "!  March-Dollase"), *c.count_head != '\0') << c.nor;
        if (*c.count_head != '\0') {
            EXPECT_EQ(line_after(lines, c.count_head), "     0") << c.nor;
        }
        if (c.table) {
            EXPECT_EQ(line_after(lines, table).rfind("!", 0), 0u) << c.nor << ": no axis lines";
        }
        // The file written is read back with its model and its phase whole.
        std::ofstream("cw_xray.dat") << "\n";
        ASSERT_EQ(read_pcr_file("written.pcr"), 0) << c.nor << messages();
        EXPECT_EQ(Pattern_Records[0].Nor, c.nor);
        EXPECT_EQ(Phase_Records[0].Pattern[0].naxes, 0) << c.nor;
    }
}

TEST(WriteControlFile, NoChiSquareLineUnlessPositive) {
    ASSERT_EQ(read_pcr_fixture("cw_xray.pcr"), 0) << messages();
    Run_Flags.Current_Global_Chi2 = 0.0f;
    EXPECT_FALSE(has_line_starting(written_lines(), "! Current global Chi2"));
    Run_Flags.Current_Global_Chi2 = 3.5f;
    EXPECT_EQ(written_lines()[1], "! Current global Chi2 (Bragg contrib.) =      3.500    ");
}

TEST(WriteControlFile, NewFileLeavesTheControlFileAndFailureSetsTheErrorState) {
    ASSERT_EQ(read_pcr_fixture("cw_xray.pcr"), 0) << messages();
    Run_Flags.Pcr = 2;
    Run_Flags.Title = "COMM to the new file";
    CODFIL[0] = "out";
    Control_File_Error_State = {};
    Write_Control_File();
    rt::close(Pcr_New_Unit);
    EXPECT_FALSE(Control_File_Error_State.Flag);
    EXPECT_EQ(read_pcr_file("out.new", "out"), 0) << messages();

    std::filesystem::create_directory("blocked.new");
    CODFIL[0] = "blocked";
    Run_Flags.Pcr = 2;
    odx::FindFMT_Status = 0;
    Write_Control_File();
    EXPECT_TRUE(Control_File_Error_State.Flag);
    EXPECT_EQ(Control_File_Error_State.Status, 100);
    EXPECT_EQ(Control_File_Error_State.Text, "Error opening file: blocked.new");
    // The reader's error state holds the same line.
    EXPECT_EQ(odx::FindFMT_Status, 100);
    ASSERT_EQ(odx::FindFMT_Message_Lines.nlines, 1);
    EXPECT_EQ(odx::FindFMT_Message_Lines.line[0], "Error opening file: blocked.new");
}

TEST(WriteControlFile, InPlaceWriteReplacesTheFileOpenOnUnitOne) {
    std::filesystem::copy_file(data_path("cw_xray.pcr"), "inplace.pcr");
    ASSERT_TRUE(rt::open_read(Pcr_Unit, "inplace.pcr").ok());
    CODFIL[0] = "inplace";
    CODFIL[1] = "inplace";
    Data_Extension[0] = ".dat";
    Read_Control_File();
    ASSERT_EQ(odx::FindFMT_Status, 0) << messages();
    Run_Flags.Title = "COMM rewritten in place";
    Run_Flags.Pcr = 1;
    Write_Control_File();
    rt::close(Pcr_Unit);
    EXPECT_EQ(file_lines("inplace.pcr").at(0), "COMM rewritten in place");
    EXPECT_EQ(read_pcr_file("inplace.pcr", "inplace"), 0) << messages();
    EXPECT_EQ(Run_Flags.Title, "COMM rewritten in place");
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST(WriteControlFile, LaueSetsComeBackWithSpectrumAbsorptionAndEfficiency) {
    copy_data_files();
    ASSERT_EQ(read_pcr_fixture("laue_sets.pcr"), 0) << messages();
    Run_Flags.Title = "Ruby, written back";
    written_lines();
    ASSERT_EQ(read_pcr_file("written.pcr", "laue_sets"), 0) << messages();
    const Pattern_Record& p = pattern(1);
    ASSERT_EQ(p.SX_File_Names.size(), 2u);
    EXPECT_EQ(p.SX_File_Names[1], "neut_b.dat");
    EXPECT_EQ(p.Inc_Spect, 3);
    EXPECT_FLOAT_EQ(p.Spectrum_Wavelength[2], 2.4f);
    EXPECT_FLOAT_EQ(global_value(1, 43), 0.9f);   // flux of the third wavelength
    EXPECT_FLOAT_EQ(global_code(1, 43), 1.0f);    // refined through VARY flux_3
    EXPECT_FLOAT_EQ(global_value(1, 16), 0.4f);   // absorption D
    EXPECT_FLOAT_EQ(global_value(1, 40), 0.75f);  // last vertical Chebychev term
    EXPECT_FLOAT_EQ(global_value(1, 12), 0.002f); // last efficiency coefficient
    EXPECT_FLOAT_EQ(p.Thmax, 0.75f);
    EXPECT_EQ(Phase_Records[0].Cell_Info_Text, "# 295 K");
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST(WriteControlFile, ModelPhasesComeBackWithTheirSymbolsSpeciesAndBlocks) {
    ASSERT_EQ(read_pcr_fixture("phase_models.pcr"), 0) << messages();
    written_lines();
    ASSERT_EQ(read_pcr_file("written.pcr", "phase_models"), 0) << messages();
    const Phase_Record& spinel = Phase_Records[0];
    EXPECT_EQ(spinel.Symbol_Kind, 1);
    EXPECT_EQ(spinel.Space_Group_Symbol, "-P 2ac 2ab");
    EXPECT_EQ(spinel.BVS_Switch, "BVS");
    EXPECT_EQ(spinel.Anion_Names[0], "O-2");
    EXPECT_FLOAT_EQ(spinel.Tolerance, 20.0f);
    const SASH_Record& s = SASH_Records[static_cast<std::size_t>(Atom_Records[0].Spc - 1)];
    EXPECT_EQ(s.Type_Word, "ylmp");
    EXPECT_EQ(s.Term_Indexes[1][0], 4);
    EXPECT_EQ(s.Term_Indexes[1][2], 1);
    const Phase_Pattern_Slots& slots = Phase_Pattern_Parameters[0][0];
    EXPECT_FLOAT_EQ(slots.Value[58], 0.01f);  // Y44- of the size harmonics
    EXPECT_FLOAT_EQ(slots.Value[17], 2.0f);   // Y00 of the strain harmonics
    EXPECT_FLOAT_EQ(slots.Value[32], 0.1f);   // Lorentzian strain
    const Atom_Record& fe = Atom_Records[1];
    EXPECT_EQ(fe.Nki, 1);
    EXPECT_EQ(fe.Mag[1], 1);
    EXPECT_FLOAT_EQ(fe.Atom_Parameter_Table[19], 1.5f);
    EXPECT_FLOAT_EQ(fe.Atom_Code_Table[19], 61.0f);
    ASSERT_EQ(Phase_Records[1].Propagation_Vectors.size(), 1u);
    EXPECT_FLOAT_EQ(Phase_Records[1].Propagation_Vectors[0].Code[2], 81.0f);
}

TEST(WriteControlFile, BondValenceNamesTakeFourColumnsAndABlankEachAndAreReadBack) {
    ASSERT_EQ(read_pcr_fixture("phase_models.pcr"), 0) << messages();
    const auto lines = written_lines();
    const std::string head = "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions";
    EXPECT_EQ(line_after(lines, head, 2), "FE+3 MN+2 ");
    EXPECT_EQ(line_after(lines, head, 3), "O-2  ");
    EXPECT_EQ(line_after(lines, head, 4), "!");
    ASSERT_EQ(read_pcr_file("written.pcr", "phase_models"), 0) << messages();
    const Phase_Record& spinel = Phase_Records[0];
    ASSERT_EQ(spinel.N_cations, 2);
    ASSERT_EQ(spinel.N_anions, 1);
    EXPECT_EQ(spinel.Cation_Names[0], "FE+3");
    EXPECT_EQ(spinel.Cation_Names[1], "MN+2");
    EXPECT_EQ(spinel.Anion_Names[0], "O-2");
}

// Jdi stands on the More line: with More 0 the bond-valence request is not written, and
// the file reads back with its space group.
TEST(WriteControlFile, NoBondValenceLinesWithoutTheMoreLine) {
    ASSERT_EQ(read_pcr_fixture("phase_models.pcr"), 0) << messages();
    ASSERT_EQ(Phase_Records[0].Jdi, 3);
    const std::string group = Phase_Records[0].Space_Group_Symbol;
    Phase_Records[0].More = 0;
    const auto lines = written_lines();
    EXPECT_FALSE(has_line_starting(lines, "! Max_dst(dist) (angles)  Bond-Valence Calc."));
    ASSERT_EQ(read_pcr_file("written.pcr", "phase_models"), 0) << messages();
    EXPECT_EQ(Phase_Records[0].Space_Group_Symbol, group);
}

TEST(WriteControlFile, RigidBodyAnglesHeldInRadiansAreWrittenInDegreesOnce) {
    ASSERT_EQ(read_pcr_fixture("phase_rigid_body.pcr"), 0) << messages();
    Atom_Record& o2 = Atom_Records[1];
    ASSERT_EQ(o2.Atom, "O2");
    o2.Vek[0] = 1;  // DEG: angles given in degrees
    o2.Mag[0] = 0;  // KIND: distance and two angles
    o2.Atom_Parameter_Table[9] = 1.910633f;
    Rigid_Body_Angles_In_Radians[0] = true;
    auto lines = written_lines();
    EXPECT_NE(line_after(lines, "O2 ", 2).find("  109.471"), std::string::npos) << line_after(lines, "O2 ", 2);
    lines = written_lines();  // the angle is held in degrees now
    EXPECT_NE(line_after(lines, "O2 ", 2).find("  109.471"), std::string::npos) << line_after(lines, "O2 ", 2);
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST(WriteControlFile, TimeOfFlightShowsResolutionTermsPlusShiftsOnlyWithAResolutionFile) {
    struct Case {
        int res;
        bool sigma_list, alpha_list;
        bool sums_line, sigma_sums, sigma_list_note, alpha_sums, alpha_list_note;
    };
    const std::vector<Case> cases = {
        {0, false, false, false, false, false, false, false},
        {5, false, false, true, true, false, true, false},
        {5, true, false, true, false, true, true, false},
        {6, false, true, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        copy_data_files();
        ASSERT_EQ(read_pcr_fixture("tof_energy_patterns.pcr"), 0) << messages();
        pattern(1).Res = c.res;
        Resolution_Record& r = Resolution_Records[0];
        r = Resolution_Record{};
        r.Zero_i = 1.0f;
        r.Dtt1_i = 100.0f;
        r.Sig1_i = 5.0f;
        r.Alpha0_i = 0.5f;
        r.Res_SigGam_Table = c.sigma_list;
        r.Res_AlfBet_Table = c.alpha_list;
        const auto lines = written_lines();
        const std::string why = "Res " + std::to_string(c.res);
        const std::string sums = line_after(lines, "!    Zero_i+SHF    Dtt1_i+SHF");
        EXPECT_EQ(sums.rfind("!      -2.20000    7576.8", 0) == 0 && sums.size() == 57 &&
                      sums.substr(43) == "     150.00000",
                  c.sums_line)
            << why << " " << sums;
        EXPECT_EQ(has_line_starting(lines, "! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank"), c.res == 6) << why;
        EXPECT_EQ(has_line_starting(lines, "!     0.000     30.000      0.000 <- Instr. par. + shifts."), c.sigma_sums) << why;
        EXPECT_EQ(has_line_starting(lines, "!  Instrumental Sigma interpolated"), c.sigma_list_note) << why;
        EXPECT_EQ(has_line_starting(lines, "!  Instr. par. + shifts:    0.500000    0.030000"), c.alpha_sums) << why;
        EXPECT_EQ(has_line_starting(lines, "!  Instrumental alpha & beta interpolated"), c.alpha_list_note) << why;
    }
    Resolution_Records[0] = Resolution_Record{};
}

// The bank parameter of time-of-flight and energy patterns, 2 sin(theta) once read,
// holds the bank angle in degrees after the write; the file still reads back the same.
TEST(WriteControlFile, TheBankParameterHoldsTheBankAngleAfterTheWrite) {
    copy_data_files();
    ASSERT_EQ(read_pcr_fixture("tof_energy_patterns.pcr"), 0) << messages();
    const float banks[] = {150.0f, 10.0f};
    for (int p = 1; p <= 2; ++p)
        EXPECT_NEAR(pattern(p).Global_Parameters[Global_Lambda - 1], 2.0f * std::sin(banks[p - 1] * 3.14159265f / 360.0f), 1e-5f);
    const auto lines = written_lines();
    for (int p = 1; p <= 2; ++p) EXPECT_NEAR(pattern(p).Global_Parameters[Global_Lambda - 1], banks[p - 1], 1e-3f) << p;
    EXPECT_EQ(line_after(lines, "!    Zero    Code      Dtt1    Code").substr(54, 10), "   150.000");
}

// The zero line of time-of-flight and energy patterns carries MORE in its ninth field, so
// that a microabsorption line or background profiles come back as such.
TEST(WriteControlFile, TimeOfFlightAndEnergyZeroLinesKeepMoreForTheReader) {
    for (const int uni : {1, 2}) {
        for (const int more : {1, 2, 3}) {
            SCOPED_TRACE("Uni " + std::to_string(uni) + " MORE " + std::to_string(more));
            ASSERT_EQ(read_pcr_fixture("tof_microabsorption.pcr"), 0) << messages();
            Run_Flags.Title = "COMM silicon";
            pattern(1).Uni = uni;
            if (uni == 2) pattern(1).Global_Parameters[1] = 71.128f;  // StE1, keV A
            pattern(1).MORE = more;
            pattern(1).Additional_Background_Count = 1;
            pattern(1).Global_Parameters[Global_First_Additional_Background - 1] = 0.75f;
            written_lines();
            ASSERT_EQ(read_pcr_file("written.pcr", "written"), 0) << messages();
            const Pattern_Record& q = pattern(1);
            EXPECT_EQ(q.MORE, more);
            EXPECT_FLOAT_EQ(q.Global_Parameters[9], more == 2 ? 0.0f : 0.4f);  // P0
            EXPECT_EQ(q.Additional_Background_Count, more == 1 ? 0 : 1);
            EXPECT_FLOAT_EQ(q.Global_Parameters[Global_First_Background - 1], 105.23f);
            EXPECT_FLOAT_EQ(q.Global_Parameters[Global_First_Background + 6], 2.0f);
        }
    }
}

TEST(WriteControlFile, TheBackgroundProfileCountLineHoldsAtMostTheTenScales) {
    ASSERT_EQ(read_pcr_fixture("tof_microabsorption.pcr"), 0) << messages();
    Run_Flags.Title = "COMM silicon";
    pattern(1).MORE = 2;
    pattern(1).Additional_Background_Count = 12;
    for (int k = 0; k < Max_Additional_Backgrounds; ++k)
        pattern(1).Global_Parameters[static_cast<std::size_t>(Global_First_Additional_Background - 1 + k)] = 0.5f + 0.1f * static_cast<float>(k);
    const auto lines = written_lines();
    const std::string count = line_after(lines, "! Number and coefficients of profiles contributing to background");
    EXPECT_EQ(count.substr(0, 4), "  10");
    EXPECT_EQ(count.size(), 4u + 10u * 12u);
    EXPECT_EQ(count.substr(count.size() - 12), "      1.4000");
}

TEST(WriteControlFile, TheEditorsShiftCommentShowsTheResolutionFilesBank) {
    struct Rules {
        Rules() { Editor_Reading_Rules = true; }
        ~Rules() { Editor_Reading_Rules = false; }
    } rules;
    copy_data_files();
    ASSERT_EQ(read_pcr_fixture("tof_energy_patterns.pcr"), 0) << messages();
    pattern(1).Res = 5;
    Resolution_Record& r = Resolution_Records[0];
    r = Resolution_Record{};
    r.Zero_i = 1.0f;
    r.Dtt1_i = 100.0f;
    r.TwoThetaBank = 90.0f;
    const auto lines = written_lines();
    const std::string sums = line_after(lines, "!    Zero_i+SHF    Dtt1_i+SHF");
    EXPECT_EQ(sums.substr(43), "      90.00000") << sums;
    Resolution_Records[0] = Resolution_Record{};
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST(WriteControlFile, MagneticDomainCommandsCarryTheCurrentPopulationsAndTheTwinTag) {
    ASSERT_EQ(read_pcr_fixture("phase_several.pcr"), 0) << messages();
    const int set = Phase_Records[2].Domain_Set_Number;
    ASSERT_GE(set, 1);
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[static_cast<std::size_t>(set - 1)];
    d.Population[0][0] = 0.65432f;
    d.Twin = true;
    const auto lines = written_lines();
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "MAGDOM  u,v,w,-1 :   0.65432   71.00    TWIN") != lines.end());
    // The last domain's population is the complement of the others: written without a code.
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "MAGDOM  -u,-v,w,-1 :   0.40000    0.00    TWIN") != lines.end());
    EXPECT_EQ(d.Code[1][0], 0.0f);
    ASSERT_EQ(Phase_Records[2].Phase_Command_Lines.size(), 2u);
    EXPECT_EQ(Phase_Records[2].Phase_Command_Lines[0].substr(0, 31), "MAGDOM  u,v,w,-1 :   0.65432   ");
}

TEST(WriteControlFile, AProfileMatchingPhaseHoldsIrfTwoInEveryPatternItTakesPartInAfterTheWrite) {
    struct Case {
        int jbt;
        int contribution2;
        int irf1, irf2;  // held after the write
    };
    const std::vector<Case> cases = {{2, 1, 2, 2}, {-2, 1, 2, 2}, {2, 0, 2, 1}, {0, 1, 0, 1}};
    for (const Case& c : cases) {
        copy_data_files();
        ASSERT_EQ(read_pcr_fixture("multi_pattern.pcr"), 0) << messages();
        Phase_Record& r = Phase_Records[0];
        r.Jbt = c.jbt;
        r.Pattern[0].Contribution = 1;
        r.Pattern[0].Irf = 0;
        r.Pattern[1].Contribution = c.contribution2;
        r.Pattern[1].Irf = 1;
        const auto lines = written_lines();
        EXPECT_EQ(line_after(lines, "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1").substr(0, 4),
                  c.irf1 == 2 ? "   2" : "   0") << c.jbt;
        EXPECT_EQ(r.Pattern[0].Irf, c.irf1) << c.jbt << " " << c.contribution2;
        EXPECT_EQ(r.Pattern[1].Irf, c.irf2) << c.jbt << " " << c.contribution2;
    }
}

// With automatic codes on, a Jbt 2 phase of Irf 0 writes Aut 0 and no refined
// parameters, and the count of the engine state is 0 after the write as well.
TEST(WriteControlFile, AProfileMatchingPhaseOfIrfZeroLeavesNoRefinedParametersInTheState) {
    struct Case {
        int jbt;
        bool aut;
        int written, held;
    };
    const std::vector<Case> cases = {{2, true, 0, 0}, {2, false, 7, 7}, {0, true, 7, 7}};
    for (const Case& c : cases) {
        copy_data_files();
        ASSERT_EQ(read_pcr_fixture("multi_pattern.pcr"), 0) << messages();
        Phase_Record& r = Phase_Records[0];
        r.Jbt = c.jbt;
        r.Pattern[0].Contribution = 1;
        r.Pattern[0].Irf = 0;
        Run_Flags.Aut = c.aut;
        Run_Flags.Refined_Parameter_Count = 7;
        const auto lines = written_lines();
        std::string count;
        for (const std::string& l : lines)
            if (l.find("    !Number of refined parameters") != std::string::npos) count = l;
        EXPECT_EQ(count, (c.written ? "       7" : "       0") + std::string("    !Number of refined parameters"))
            << c.jbt << " " << c.aut;
        EXPECT_EQ(Run_Flags.Refined_Parameter_Count, c.held) << c.jbt << " " << c.aut;
    }
}

TEST(WriteControlFile, SequentialSeriesMovesEachDataFileToTheNextExistingNumber) {
    struct Case {
        std::vector<std::string> existing;
        std::string written;
    };
    const std::vector<Case> cases = {{{"run_0043.dat"}, "run_0043.dat"}, {{}, "run_0041.dat"}};
    for (const Case& c : cases) {
        copy_data_files();
        ASSERT_EQ(read_pcr_fixture("multi_pattern.pcr"), 0) << messages();
        for (const std::string& f : c.existing) std::ofstream(f) << "\n";
        CODFIL[1] = "run_0041";
        Data_Extension[0] = ".dat";
        Sequential_Mode = 1;
        Multi_Pattern_Flag = true;
        const auto lines = written_lines();
        Sequential_Mode = 0;
        Multi_Pattern_Flag = false;
        EXPECT_EQ(line_after(lines, "!File names of data(patterns) files"), c.written);
        for (const std::string& f : c.existing) std::filesystem::remove(f);
    }
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST(WriteControlFile, RigidBodyOfAnUnknownDescriptionKeepsAllItsLines) {
    ASSERT_EQ(read_pcr_fixture("phase_rigid_body.pcr"), 0) << messages();
    Run_Flags.Title = "COMM rigid body, unknown description";
    for (int k = 0; k < 3; ++k) {
        Atom_Records[static_cast<std::size_t>(k)].Vek[0] = 1;  // DEG
        Atom_Records[static_cast<std::size_t>(k)].Mag[0] = 5;  // KIND outside 0..3
    }
    written_lines();
    ASSERT_EQ(read_pcr_file("written.pcr", "phase_rigid_body"), 0) << messages();
    EXPECT_EQ(Atom_Records[1].Atom, "O2");
    EXPECT_EQ(Atom_Records[3].Atom, "Sr");
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST(WriteControlFile, MagneticMatrixIndexIsASignedReferenceRotation) {
    ASSERT_EQ(read_pcr_fixture("phase_magnetic_matrices.pcr"), 0) << messages();
    const int j = Run_Flags.Nph - 1;  // the magnetic phase with its own operators
    Phase_Record& r = Phase_Records[static_cast<std::size_t>(j)];
    ASSERT_EQ(r.Isy, 1);
    r.Magnetic_Matrix_Index[0][0] = -13;
    r.Magnetic_Matrix_Phase[0][0] = 0.25f;
    const auto lines = written_lines();
    EXPECT_EQ(line_after(lines, "!M11 M12 M13", 2), "   0  -1   0  -1   0   0   0   0   1    0.250000");
    EXPECT_EQ(line_after(lines, "!M11 M12 M13", 1), "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000");
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST(WriteControlFile, SingleCrystalCalculationKeepsItsLineAndUbMatrix) {
    ASSERT_EQ(read_pcr_fixture("sx_calculation.pcr"), 0) << messages();
    written_lines();
    ASSERT_EQ(read_pcr_file("written.pcr", "sx_calculation"), 0) << messages();
    EXPECT_EQ(Run_Flags.Cry, 4);
    EXPECT_FLOAT_EQ(Phase_Records[0].Pattern[0].SX_Lambda, 0.84f);
    EXPECT_EQ(Phase_Records[0].Pattern[0].itypd, 1);
    EXPECT_FLOAT_EQ(Run_Flags.Polarm, 0.05f);
    ASSERT_TRUE(Phase_Records[0].UB_Given);
    EXPECT_FLOAT_EQ(Phase_Records[0].UB_Matrix[2][2], 0.084388f);
    EXPECT_EQ(Phase_Records[0].N_Domains, 3);
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// The list of intensity files has one line for each set: a name stored beyond the sets
// is not written (the reader would take it for the next line).
TEST(WriteControlFile, TheIntensityFileListHasOneLineForEachSet) {
    copy_data_files();
    ASSERT_EQ(read_pcr_fixture("laue_sets.pcr"), 0) << messages();
    Pattern_Records[0].SX_File_Names.push_back("stale.dat");
    const auto lines = written_lines();
    EXPECT_EQ(line_after(lines, "!   List of Intensity files:", 2), "     neut_b.dat");
    EXPECT_EQ(line_after(lines, "!   List of Intensity files:", 3), "!");
    EXPECT_EQ(line_after(lines, "!   List of Intensity files:", 4), "VARY flux_3");
    ASSERT_EQ(read_pcr_file("written.pcr", "laue_sets"), 0) << messages();
    EXPECT_EQ(Pattern_Records[0].SX_File_Names.size(), 2u);
}

// The engine writes restraint labels in the six characters of the atom table. The
// editor's labels stand in fields of four characters (moment labels two); a longer label,
// as the atom table allows, is written whole (the editor's tests read such a file back).
TEST(WriteControlFile, SoftRestraintLabelsTakeFourCharactersAndLongerOnesWhole) {
    struct Case {
        bool editor;
        const char* distance1;
        const char* distance2;
        const char* angle;
        const char* moment;
    };
    for (const Case c : {Case{false, "Si     O      ", "Si     O1_abc ", "O      Si     O      ", "Fe1      1.500"},
                         Case{true, "Si   O      ", "Si   O1_abc ", "O    Si   O    ", "Fe1   1.500"}}) {
        SCOPED_TRACE(c.editor ? "editor" : "engine");
        ASSERT_EQ(read_pcr_fixture("phase_restraints.pcr"), 0) << messages();
        Phase_Records[0].Distance_Restraints[1].Label_2 = "O1_abc";
        Editor_Reading_Rules = c.editor;
        const auto lines = written_lines();
        Editor_Reading_Rules = false;
        const std::string d1 = c.distance1, d2 = c.distance2, a = c.angle;
        EXPECT_EQ(line_after(lines, "! Soft distance constraints:").substr(0, d1.size()), d1);
        EXPECT_EQ(line_after(lines, "! Soft distance constraints:", 2).substr(0, d2.size()), d2);
        EXPECT_EQ(line_after(lines, "! Soft angle constraints:").substr(0, a.size()), a);
        if (!c.editor) {
            std::ofstream("phase_restraints.dat") << "\n";  // the data file the multi-pattern layout names
            ASSERT_EQ(read_pcr_file("written.pcr", "phase_restraints"), 0) << messages();
            EXPECT_EQ(Phase_Records[0].Distance_Restraints[1].Label_2, "O1_abc");
        }
        ASSERT_EQ(read_pcr_fixture("phase_restraints.pcr"), 0) << messages();
        Phase_Records[0].Moment_Restraints = {Moment_Restraint{"Fe1", 1.5f, 0.01f}};
        Phase_Records[0].Mom = Phase_Records[0].Moment_Restraint_Count = 1;
        Editor_Reading_Rules = c.editor;
        const auto moment_lines = written_lines();
        Editor_Reading_Rules = false;
        const std::string m = c.moment;
        EXPECT_EQ(line_after(moment_lines, "! Soft moment constraints:").substr(0, m.size()), m);
    }
}

// A lowered restraint count writes only the counted restraints of the stored list, so the
// file reads back with the lines the counts announce.
TEST(WriteControlFile, OnlyTheCountedSoftRestraintsAreWritten) {
    struct Case { int dis; int ang; int mom; int distance_lines; int angle_lines; int moment_lines; };
    for (const Case c : {Case{1, 1, 0, 1, 1, 0}, Case{2, 0, 0, 2, 0, 0}, Case{1, 1, 1, 1, 1, 1}, Case{2, 1, 0, 2, 1, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.dis << " " << c.ang << " " << c.mom);
        ASSERT_EQ(read_pcr_fixture("phase_restraints.pcr"), 0) << messages();
        Phase_Record& ph = Phase_Records[0];
        ph.Dis = c.dis;
        ph.Ang = c.ang;
        ph.Mom = c.mom;
        ph.Moment_Restraints = {Moment_Restraint{"Si", 1.5f, 0.01f}, Moment_Restraint{"O", 0.5f, 0.02f}};
        const auto lines = written_lines();
        const auto block = [&](const std::string& head) {
            int n = -1;
            for (std::size_t k = 0; k < lines.size(); ++k)
                if (lines[k] == head)
                    for (n = 0; k + 1 + static_cast<std::size_t>(n) < lines.size() &&
                                lines[k + 1 + static_cast<std::size_t>(n)].rfind('!', 0) != 0;)
                        ++n;
            return std::max(n, 0);
        };
        EXPECT_EQ(block("! Soft distance constraints:"), c.distance_lines);
        EXPECT_EQ(block("! Soft angle constraints:"), c.angle_lines);
        EXPECT_EQ(block("! Soft moment constraints:"), c.moment_lines);
        if (c.mom == 0) {
            std::ofstream("phase_restraints.dat") << "\n";
            ASSERT_EQ(read_pcr_file("written.pcr", "phase_restraints"), 0) << messages();
            EXPECT_EQ(Phase_Records[0].Dis, c.dis);
            EXPECT_EQ(Phase_Records[0].Distance_Restraints.size(), static_cast<std::size_t>(c.dis));
            EXPECT_EQ(Phase_Records[0].Ang, c.ang);
        }
    }
}

// The special reflections of a later phase take the slots after those of the earlier
// phases of the pattern; an earlier phase with a negative count takes none of them.
TEST(WriteControlFile, SpecialReflectionsOfALaterPhaseSkipNoSlotsForANegativeCount) {
    ASSERT_EQ(read_pcr_fixture("profile_models.pcr"), 0) << messages();
    const auto rows = static_cast<std::size_t>(Special_Reflection_Rows);
    ASSERT_GE(rows, 2u);
    Run_Flags.Nph = 2;
    Phase_Records[1] = Phase_Records[0];
    Phase_Records[1].Nat = 0;
    Phase_Pattern_Parameters[1] = Phase_Pattern_Parameters[0];
    // The second phase's rows of pattern 1 follow the first phase's.
    Special_Reflection_Phases = std::max(Special_Reflection_Phases, 2);
    Special_Reflection_Table.resize(static_cast<std::size_t>(Special_Reflection_Phases) * rows);
    std::copy_n(Special_Reflection_Table.begin(), 2, Special_Reflection_Table.begin() + static_cast<std::ptrdiff_t>(rows));
    Phase_Records[0].Pattern[0].Nsp_Ref = -1;
    const auto lines = written_lines();
    Phase_Records = {};
    Special_Reflection_Table.clear();
    Special_Reflection_Rows = Special_Reflection_Phases = 0;
    // The first phase writes the heading and no row; the second writes its own two from
    // its first slots.
    std::vector<std::size_t> heads;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k] == "! Special reflections: ") heads.push_back(k);
    ASSERT_EQ(heads.size(), 2u);
    ASSERT_LT(heads[1] + 3, lines.size());
    EXPECT_EQ(lines[heads[0] + 2].rfind("!", 0), 0u) << "a row after the first heading: " << lines[heads[0] + 2];
    EXPECT_EQ(lines[heads[1] + 2],
              "   0   0   1    0  0.10000E-02       0.000     0.00200       0.000     0.00300       0.000     0.00400       0.000     0.00500       0.000");
    EXPECT_EQ(lines[heads[1] + 3].substr(0, 42), "   1   1   0    0  0.10000E-01       0.000");
}

// A negative count of special reflections is written with the block's two comment lines
// and no row; the file reads back as it was and is written again the same.
TEST(WriteControlFile, ANegativeSpecialReflectionCountRoundTrips) {
    std::string text = file_text(data_path("profile_models.pcr"));
    const std::string count = "0.0000    0      2      1      0";
    const auto at = text.find(count);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, count.size(), "0.0000    0     -2      1      0");
    const auto rows = text.find("   0   0   1    0      0.00100");
    ASSERT_NE(rows, std::string::npos);
    const auto end = text.find("!  2Th1/TOF1", rows);
    ASSERT_NE(end, std::string::npos);
    text.erase(rows, end - rows);
    copy_data_files();
    ASSERT_EQ(read_pcr_text(text), 0) << messages();
    ASSERT_EQ(Phase_Records[0].Pattern[0].Nsp_Ref, -2);
    const auto first = written_lines();
    const std::string head = "! Special reflections: ";
    ASSERT_EQ(std::count(first.begin(), first.end(), head), 1);
    const auto h = std::find(first.begin(), first.end(), head);
    ASSERT_LT(h + 2, first.end());
    EXPECT_EQ(*(h + 1),
              "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift    Del_U/sig1      Code     Del_Y/gam2     Code");
    EXPECT_EQ((h + 2)->rfind("!", 0), 0u) << "no row after the heading: " << *(h + 2);
    std::string again;
    for (const std::string& l : first) again += l + "\n";
    ASSERT_EQ(read_pcr_text(again, "again.pcr"), 0) << messages();
    EXPECT_EQ(Phase_Records[0].Pattern[0].Nsp_Ref, -2);
    EXPECT_EQ(written_lines(), first);
    Phase_Records = {};
    Special_Reflection_Table.clear();
    Special_Reflection_Rows = Special_Reflection_Phases = 0;
}

// A limit entry on a cell parameter is written with the user limits the run set-up kept
// for the phase, whatever VLIM1 and VLIM2 hold; a phase without kept limits writes them.
TEST(WriteControlFile, ALimitOnACellParameterIsWrittenWithThePhasesCellLimits) {
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept);
        ASSERT_EQ(read_pcr_fixture("monte_carlo.pcr"), 0) << messages();
        Phase_Pattern_Numbers[0][0][5] = 1;  // parameter 1 is cell a
        Cell_Limits[0][0] = {4.0f, 4.5f};
        Cell_Limits_Kept[0] = kept;
        const auto lines = written_lines();
        EXPECT_EQ(line_after(lines, "! Limits for selected parameters :").substr(0, 28),
                  kept ? "   1      4.0000      4.5000" : "   1      0.1000      0.2000");
    }
    Cell_Limits_Kept.fill(false);
}

// A count of limits given negative keeps the header of the block, with no limit line
// after it; only a zero count leaves the block out.
TEST(WriteControlFile, TheLimitsHeaderIsWrittenForEveryNonZeroCount) {
    struct Case { int nre; bool header; bool limit_line; };
    for (const Case c : {Case{1, true, true}, Case{-2, true, false}, Case{0, false, false}}) {
        SCOPED_TRACE(c.nre);
        ASSERT_EQ(read_pcr_fixture("monte_carlo.pcr"), 0) << messages();
        Run_Flags.Nre = c.nre;
        const auto lines = written_lines();
        EXPECT_EQ(has_line_starting(lines, "! Limits for selected parameters :"), c.header);
        EXPECT_EQ(line_after(lines, "! Limits for selected parameters :").rfind("   1      0.1000", 0) == 0, c.limit_line);
        ASSERT_EQ(read_pcr_file("written.pcr", "monte_carlo"), 0) << messages();
        EXPECT_EQ(Run_Flags.Nre, c.nre);
    }
}

// In the one-pattern layout the cycle line takes its form from the scattering variable;
// a variable without a layout of its own is read as constant wavelength and gets its line.
TEST(WriteControlFile, TheOnePatternCycleLineFollowsTheScatteringVariable) {
    // Uni 3 is read as constant wavelength, cycle line included.
    struct Case { const char* uni; const char* header; const char* data; };
    const char* cw_header = "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0";
    const char* cw_data = " 10  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000   0.000   0.000";
    for (const Case c : {Case{"   0", cw_header, cw_data}, Case{"   3", cw_header, cw_data}}) {
        SCOPED_TRACE(c.uni);
        std::string text = file_text(data_path("cw_xray.pcr"));
        const std::string flags = "   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
        const std::size_t at = text.find(flags);
        ASSERT_NE(at, std::string::npos);
        text.replace(at + 60, 4, c.uni);
        ASSERT_EQ(read_pcr_text(text), 0) << messages();
        Run_Flags.Title = "COMM corundum";
        const auto lines = written_lines();
        ASSERT_FALSE(has_line_starting(lines, "NPATT"));
        EXPECT_EQ(line_after(lines, "!NCY", 0), c.header);
        EXPECT_EQ(line_after(lines, "!NCY"), c.data);
        EXPECT_EQ(line_after(lines, "!NCY", 2), "!");
    }
}

// Any unit but time of flight and energy is read as constant wavelength, zero line
// included: the file written for it reads back with its zero, microabsorption and
// background, in both layouts.
TEST(WriteControlFile, AConstantWavelengthZeroLineIsWrittenForEveryOtherUnit) {
    struct Case { const char* uni; bool compact; };
    for (const Case c : {Case{"   0", true}, Case{"   3", true}, Case{"   7", true}, Case{"   7", false}}) {
        SCOPED_TRACE(std::string(c.uni) + (c.compact ? " compact" : " NPATT"));
        std::string text = file_text(data_path("cw_xray.pcr"));
        const std::string flags = "   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0";
        const std::size_t at = text.find(flags);
        ASSERT_NE(at, std::string::npos);
        text.replace(at + 60, 4, c.uni);
        ASSERT_EQ(read_pcr_text(text), 0) << messages();
        if (c.compact) Run_Flags.Title = "COMM corundum";
        std::ofstream("case.dat") << "\n";  // the multi-pattern layout names its data file
        pattern(1).MORE = 1;
        pattern(1).Global_Parameters[9] = 0.25f;  // P0
        const auto lines = written_lines();
        EXPECT_EQ(has_line_starting(lines, "NPATT"), !c.compact);
        EXPECT_EQ(line_after(lines, "!  Zero    Code    SyCos    Code   SySin"),
                  " -0.01210   11.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   1");
        ASSERT_EQ(read_pcr_file("written.pcr", "written"), 0) << messages();
        const Pattern_Record& q = pattern(1);
        EXPECT_EQ(q.Uni, std::atoi(c.uni));
        EXPECT_EQ(q.MORE, 1);
        EXPECT_FLOAT_EQ(q.Global_Parameters[Global_Zero - 1], -0.0121f);
        EXPECT_FLOAT_EQ(q.Global_Parameters[9], 0.25f);
        EXPECT_FLOAT_EQ(q.Global_Parameters[Global_First_Background - 1], 105.23f);
        EXPECT_FLOAT_EQ(q.Global_Parameters[Global_First_Background], -12.1f);
        EXPECT_EQ(Phase_Records[0].Nat, 2);
    }
}

// A pattern of integrated intensities is read with no background points or excluded
// regions, so none are written for it and the file still reads back.
TEST(WriteControlFile, AnIntegratedIntensityPatternHasNoExcludedRegionLines) {
    copy_data_files();
    ASSERT_EQ(read_pcr_fixture("multi_pattern.pcr"), 0) << messages();
    ASSERT_EQ(pattern(2).Nex, 1);
    pattern(2).Integrated_Intensities = true;
    const auto lines = written_lines();
    EXPECT_FALSE(has_line_starting(lines, "! Excluded regions (LowT  HighT) for Pattern#  2"));
    ASSERT_EQ(read_pcr_file("written.pcr", "written"), 0) << messages();
    EXPECT_TRUE(pattern(2).Integrated_Intensities);
    EXPECT_EQ(Run_Flags.NCY, 8);
}

TEST(WriteControlFile, MonteCarloRunKeepsItsSearchLineAndShowsNoStepInTheLimits) {
    ASSERT_EQ(read_pcr_fixture("monte_carlo.pcr"), 0) << messages();
    const auto lines = written_lines();
    EXPECT_EQ(line_after(lines, "! Limits for selected parameters :"),
              "   1      0.1000      0.2000      0.0000   0  X_Ca                ");
    EXPECT_EQ(line_after(lines, "! Nconfg   Nsolu  Num_Ref  Nscalef"), "    5000       3      40       1");
    ASSERT_EQ(read_pcr_file("written.pcr", "monte_carlo"), 0) << messages();
    EXPECT_EQ(Run_Flags.Nconfg, 5000);
    EXPECT_EQ(Run_Flags.Nscalef, 1);
}

// A linear restraint shows the value the cycles found for its combination in the last
// cycle, not one worked out again from the shifted parameters; its terms come back.
TEST(WriteControlFile, LinearRestraintsShowTheValueOfTheLastCycleAndAreReadBack) {
    ASSERT_EQ(read_pcr_fixture("monte_carlo.pcr"), 0) << messages();
    Run_Flags.NLI = 2;
    Linear_Restraint& a = Run_Flags.Linear_Restraints[0];
    a = Linear_Restraint{};
    a.Name = "occsum";
    a.N_Terms = 2;
    a.Value = 1.0f;
    a.Sigma = 0.01f;
    a.Coefficient[0] = 1.0f;
    a.Parameter[0] = 1;
    a.Coefficient[1] = -0.5f;
    a.Parameter[1] = 2;
    a.Calculated = 0.75f;
    Linear_Restraint& b = Run_Flags.Linear_Restraints[1];
    b = Linear_Restraint{};
    b.Name = "xsum";
    b.N_Terms = 1;
    b.Value = -2.5f;
    b.Sigma = 0.125f;
    b.Coefficient[0] = 2.0f;
    b.Parameter[0] = 1;
    b.Calculated = -2.25f;
    const auto lines = written_lines();
    EXPECT_EQ(line_after(lines, "!  Set of  2 linear restraints:", 0), "!  Set of  2 linear restraints:");
    EXPECT_EQ(line_after(lines, "!  Identifier, number of coeff."),
              "occsum    2        1.000000        0.010000          -> Current calculated value:         0.750000");
    // The terms of one line: a blank after each parameter number, none after the last.
    EXPECT_EQ(line_after(lines, "!  Identifier, number of coeff.", 2), "  1.0000  1  -0.5000  2");
    EXPECT_EQ(line_after(lines, "!  Identifier, number of coeff.", 4), "  2.0000  1");
    EXPECT_EQ(line_after(lines, "!  Identifier, number of coeff.", 3),
              "xsum      1       -2.500000        0.125000          -> Current calculated value:        -2.250000");
    ASSERT_EQ(read_pcr_file("written.pcr", "monte_carlo"), 0) << messages();
    ASSERT_EQ(Run_Flags.NLI, 2);
    EXPECT_EQ(Run_Flags.Linear_Restraints[0].N_Terms, 2);
    EXPECT_FLOAT_EQ(Run_Flags.Linear_Restraints[0].Coefficient[1], -0.5f);
    EXPECT_EQ(Run_Flags.Linear_Restraints[0].Parameter[1], 2);
    EXPECT_FLOAT_EQ(Run_Flags.Linear_Restraints[1].Value, -2.5f);
    EXPECT_FLOAT_EQ(Run_Flags.Linear_Restraints[1].Sigma, 0.125f);
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

TEST(WriteControlFile, MagneticModesFollowTheStructuralOnes) {
    ASSERT_EQ(read_pcr_fixture("phase_magnetic_modes.pcr"), 0) << messages();
    const auto lines = written_lines();
    EXPECT_EQ(line_after(lines, "! Amplitudes of Symmetry Modes  "), "A_MODES    2     1 0");
    EXPECT_EQ(line_after(lines, "! Amplitudes of Magnetic Symmetry Modes  "), "MA_MODES    1");
    EXPECT_EQ(line_after(lines, "! Amplitudes of Magnetic Symmetry Modes  ", 2), "Max_Amplitude    4.0000");
    EXPECT_EQ(line_after(lines, "! Amplitudes of Magnetic Symmetry Modes  ", 3), "      M_mGM3+_1           2.500000     21.000000");
    ASSERT_EQ(read_pcr_file("written.pcr", "phase_magnetic_modes"), 0) << messages();
    const Phase_Record& r = Phase_Records[0];
    EXPECT_EQ(r.N_Amplitudes, 2);
    EXPECT_EQ(r.Furth, 3);
    EXPECT_EQ(r.N_magnetic_vector_modes, 1);
    EXPECT_EQ(r.Amplitude_Flags[1], 0);
    EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Value[99], 2.5f);  // slot 100
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// Multipolar atoms: moments and betas are indented by two blanks, the form-factor
// groups start in column 1 with the species' comment on their first line.
TEST(WriteControlFile, MultipolarAtomGroupsKeepTheirColumns) {
    ASSERT_EQ(read_pcr_fixture("phase_multipolar.pcr"), 0) << messages();
    Run_Flags.Title = "COMM multipoles";  // the compact layout needs no data file
    const auto lines = written_lines();
    EXPECT_EQ(line_after(lines, "!   A(00+)   Zed(s1)"),
              "   1.00000   4.00000   0.00000   0.00000   0.00000   0.00000   0.00000 <-Multipole");
    EXPECT_EQ(line_after(lines, "!   A(00+)   Zed(s1)", 2), "      0.00      0.00      0.00      0.00      0.00      0.00      0.00");
    // The last group holds the four values its header names, and their four codes.
    EXPECT_EQ(line_after(lines, "!   A(42+)    A(43+)    A(44+)    Zed(4)").size(), 40u);
    EXPECT_EQ(line_after(lines, "!   A(42+)    A(43+)    A(44+)    Zed(4)", 2).size(), 40u);
    const auto moments = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.find(" <-MagPar") != std::string::npos; });
    ASSERT_NE(moments, lines.end());
    EXPECT_EQ(moments->rfind("     0.00000   2.00000", 0), 0u) << *moments;
    ASSERT_EQ(read_pcr_file("written.pcr", "phase_multipolar"), 0) << messages();
    EXPECT_FLOAT_EQ(Atom_Records[1].Atom_Parameter_Table[19], 4.0f);  // Zed(s1)
    EXPECT_FLOAT_EQ(Atom_Records[0].Atom_Parameter_Table[6], 2.0f);
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// The cell line ends with three blanks and the kept "#" text of the cell line read; with
// no text the line ends after those three blanks.
TEST(WriteControlFile, TheCellLineEndsWithThreeBlanksAndTheCellText) {
    for (const std::string& text : {std::string(), std::string("# 20 K    ")}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(read_pcr_fixture("phase_restraints.pcr"), 0) << messages();
        Phase_Records[0].Cell_Info_Text = text;
        const std::string line = line_after(written_lines(), "!     a          b         c        alpha");
        ASSERT_EQ(line.size(), 66u + 3u + odx::ftext::trim_right(text).size()) << line;
        EXPECT_EQ(line.substr(66), "   " + std::string(odx::ftext::trim_right(text)));
    }
}

// A SASH object is written with its head line; ylmp terms follow as triplets, klj terms
// as pairs, and an object of another type has no term line.
TEST(WriteControlFile, SashTermsAreTripletsForYlmpPairsForKljAndNoneOtherwise) {
    struct Case {
        const char* type;
        int terms;
        const char* head;       // the object's head line begins so
        const char* term_line;  // the line after it
    };
    const Case cases[] = {
        {"ylmp", 2, "ylmp  2  1.0000", "   2  0  0   4  2  1"},
        {"klj", 3, "klj   3  1.0000", "    2  0    4  2    6  3"},
        {"abc", 3, "abc   3  1.0000", "!-------> Profile Parameters for Pattern #  1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(read_pcr_fixture("phase_models.pcr"), 0) << messages();
        SASH_Record& s = SASH_Records[static_cast<std::size_t>(Atom_Records[0].Spc - 1)];
        s.Type_Word = c.type;
        s.Term_Count = c.terms;
        s.Term_Indexes[2] = {6, 3, 0};
        const auto lines = written_lines();
        EXPECT_EQ(line_after(lines, c.head), c.term_line);
    }
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// An annealing run holds the search limits of the body's angles in radians; the file
// gets them in degrees, the held limits and step go back to degrees once, and a second
// writing of the file shows the same line.
TEST(WriteControlFile, AnnealingLimitsOfBodyAnglesGoBackToDegreesOnce) {
    ASSERT_EQ(read_pcr_fixture("phase_rigid_body.pcr"), 0) << messages();
    ASSERT_EQ(Atom_Records[0].Vek[0], 1);  // Ti1: DEG 1
    ASSERT_TRUE(ILI.allocated && VL_Ch.allocated && NAMPAR.allocated);
    Run_Flags.Cry = 3;
    Run_Flags.Nre = 2;
    ILI[0] = 4;  // THETA of Ti1
    ILI[1] = 3;  // an occupancy-like parameter that stays as it is
    NAMPAR[3] = "ThRGB_Ti1";
    NAMPAR[2] = "B_Ti1";
    VLIM1[3] = 0.1f;
    VLIM2[3] = 0.5f;
    DVX[0] = 0.02f;
    VL_Ch[0] = 1;
    VLIM1[2] = 0.1f;
    VLIM2[2] = 0.5f;
    DVX[1] = 0.02f;
    VL_Ch[1] = 1;  // a name that is not an orientation angle keeps its values
    VX[0] = VX[1] = 0.0f;
    Rigid_Body_Angles_In_Radians[0] = true;
    const std::string head = "! Limits for selected parameters (+ steps & BoundCond for SA):";
    const std::string theta = "   4      5.7296     28.6479      1.1459   0  ThRGB_Ti1           ";
    const std::string b = "   3      0.1000      0.5000      0.0200   0  B_Ti1               ";
    auto lines = written_lines();
    EXPECT_EQ(line_after(lines, head, 1), theta);
    EXPECT_EQ(line_after(lines, head, 2), b);
    EXPECT_NEAR(VLIM1[3], 5.72958f, 1e-4f);
    EXPECT_NEAR(VLIM2[3], 28.6479f, 1e-3f);
    EXPECT_NEAR(DVX[0], 1.14592f, 1e-4f);
    EXPECT_EQ(VL_Ch[0], 0);
    EXPECT_FLOAT_EQ(VLIM1[2], 0.1f);
    lines = written_lines();
    EXPECT_EQ(line_after(lines, head, 1), theta);
    EXPECT_NEAR(VLIM1[3], 5.72958f, 1e-4f);
    Run_Flags.Cry = 0;
    Run_Flags.Nre = 0;
    VL_Ch[0] = VL_Ch[1] = 0;
}

}  // namespace
}  // namespace korvane::testing

namespace korvane::testing {
namespace {

// A phase of magnetic modes keeps its magnetic-group lines, up to the atom header, as read.
// With Isy 1 or -1 and "Mag" after the symbol no time-reversal block follows them: the
// reader would take it into the kept lines, and every write would add another copy.
TEST(WriteControlFile, KeptMagneticGroupLinesComeBackAloneWrittenTwice) {
    const std::string fixture = file_text(data_path("phase_magnetic_group_modes.pcr"));
    const std::string head = "  -6   4   2   0   0";
    ASSERT_NE(fixture.find(head), std::string::npos);
    for (const char* isy : {"   1", "  -1"}) {
        SCOPED_TRACE(isy);
        std::string text = fixture;
        text.replace(text.find(head) + 8, 4, isy);
        ASSERT_EQ(read_pcr_text(text), 0) << messages();
        const Phase_Record& r = Phase_Records[0];
        ASSERT_EQ(r.Jbt, -6);
        ASSERT_EQ(r.Magnetic_Symmetry_Below, 1);
        const int count = r.Symmetry_Line_Count;
        ASSERT_EQ(count, 10);
        const auto first = written_lines();
        EXPECT_FALSE(has_line_starting(first, "! Time Reversal"));
        EXPECT_EQ(odx::ftext::trim_right(line_after(first, "SYMM_4")).substr(0, 7), "!Atom  ");
        ASSERT_EQ(read_pcr_file("written.pcr"), 0) << messages();
        EXPECT_EQ(Phase_Records[0].Symmetry_Line_Count, count);
        // Line 3 names the files read.
        auto second = written_lines();
        ASSERT_EQ(second.size(), first.size());
        second[2] = first[2];
        EXPECT_EQ(second, first);
    }
}

}  // namespace
}  // namespace korvane::testing

// Rules of the editor's model that a save or a page relies on: paired propagation
// vectors over several saves, the debug listing, the packing of code words, the names
// of vector components, and what the writer leaves changed in the model.
#include <gtest/gtest.h>

#include <cmath>

#include "control_file/parameter_names.h"
#include "pardit/model/code_words.h"
#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "runtime/format.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "text/fixed_text.h"

namespace pardit::testing {
namespace {

using namespace korvane;

class ModelRules : public Control_File_Fixture_Test {};

TEST_F(ModelRules, PairedVectorsStayPairedOverSeveralSaves) {
    ASSERT_TRUE(Load_Control_File("phase_basis_functions")) << Error_Text();
    EXPECT_EQ(Paired_Vectors_Flag(1), "Y");
    EXPECT_EQ(Phase_Records[0].Nvk, 2);  // the vector and its opposite
    ASSERT_TRUE(Write_Control_Data("first.pcr")) << Error_Text();
    EXPECT_EQ(Phase_Records[0].Nvk, 2);
    ASSERT_TRUE(Write_Control_Data("second.pcr")) << Error_Text();
    EXPECT_EQ(Phase_Records[0].Nvk, 2);
    EXPECT_EQ(contents("second.pcr"), contents("first.pcr"));
    const std::string first = contents("first.pcr");
    // The phase line (single-pattern form: ... ATZ Nvk Npr More) gives Nvk as -1.
    const auto head = first.find("Nvk Npr More\n");
    ASSERT_NE(head, std::string::npos) << first;
    const std::string line = first.substr(head + 13, first.find('\n', head + 13) - head - 13);
    EXPECT_EQ(line.substr(line.size() - 12, 4), "  -1") << line;
}

TEST_F(ModelRules, TitleWithPrintPcrWritesTheDebugListing) {
    std::string text = contents("cw_xray.pcr");
    text.insert(text.find('\n'), " print_pcr");
    put("listed.pcr", text);
    ASSERT_TRUE(Load_Control_File("listed")) << Error_Text();
    const std::string listing = contents("debug_PCR.lst");
    // The title in its 150 columns.
    EXPECT_EQ(listing.substr(0, listing.find('\n')), odx::ftext::pad(text.substr(0, text.find('\n')), 150));
    // Every line the reader took is in it, the flag line among them.
    const std::string flags = text.substr(text.find("!Job"));
    const std::string flag_line = flags.substr(flags.find('\n') + 1, flags.find('\n', flags.find('\n') + 1) - flags.find('\n') - 1);
    EXPECT_NE(listing.find(flag_line), std::string::npos) << flag_line;
}

TEST(CodeWords, PackingFollowsTheAutomaticNumberingSwitch) {
    struct Case {
        bool aut;
        int number;
        float multiplier;
        float word;
    };
    const Case cases[] = {{false, 3, -1.0f, -31.0f}, {false, 2, 0.5f, 20.5f}, {false, 0, 1.0f, 0.0f},
                          {false, 3, 0.0f, 30.0f},   {false, 3, -0.0f, 30.0f}, {true, 0, 1.0f, 1.0f},
                          {true, 0, -0.5f, -0.5f},   {true, 3, -1.0f, -31.0f}, {true, 0, -0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " " + std::to_string(c.multiplier) + (c.aut ? " Aut" : ""));
        Init_Pcr_Data();
        Run_Flags.Nph = 1;
        Run_Flags.Aut = c.aut;
        Phase_Records[0].Nat = 1;
        Atom_Records[0].Atom_Code_Table[0] = c.multiplier;
        Atom_Numbers[0][0] = c.number;
        Atom_Records[1].Atom_Code_Table[0] = 0.25f;  // beyond the atoms of the phases: untouched
        korvane::Codes_Decoded = true;
        Build_Code_Words();
        EXPECT_EQ(Atom_Records[0].Atom_Code_Table[0], c.word);
        EXPECT_FALSE(std::signbit(Atom_Records[0].Atom_Code_Table[0]) && c.word == 0.0f);
        EXPECT_EQ(Atom_Records[1].Atom_Code_Table[0], 0.25f);
        EXPECT_FALSE(Codes_Decoded());
    }
}

TEST(ParameterNames, VectorComponentsAreNamedByPhaseAndVector) {
    struct Case {
        int phase, vector, component;
        const char* name;
    };
    for (const Case& c : {Case{2, 1, 1, "Kx_1_ph2"}, Case{10, 12, 3, "Kz_12_ph10"}, Case{1, 1, 4, "PVK_unknown1_ph1"}}) {
        std::string name;
        korvane::Kvector_Parameter_Name(c.phase, c.vector, c.component, name);
        EXPECT_EQ(std::string(odx::ftext::trim_right(name)), c.name);
    }
}

// The editor's own form writes a field of the given width in full: numbers above 99 do
// not fit their two places, and a name too long for its field is marked as cut.
TEST(ParameterNames, VectorComponentNamesFillTheirField) {
    struct Case {
        int phase, vector, component, length;
        const char* name;
    };
    const Case cases[] = {{2, 1, 1, 20, "Kx_1_ph2            "},  {10, 12, 3, 20, "Kz_12_ph10          "},
                          {1, 1, 4, 20, "PVK_unknown1_ph1    "},  {1, 100, 2, 20, "Ky_**_ph1           "},
                          {123, 5, 1, 12, "Kx_5_ph**   "},        {16, 3, 4, 16, "PVK_unknown3_ph1"},
                          {16, 3, 4, 18, "PVK_unknown3_ph16  "}, {2, 7, 3, 7, "Kz_7_ph"}};
    for (const Case& c : cases) {
        std::string name = "stale text";
        pardit::Kvector_Parameter_Name(c.phase, c.vector, c.component, name, c.length);
        EXPECT_EQ(name, std::string(c.name).substr(0, static_cast<std::size_t>(c.length))) << c.phase << " " << c.vector;
    }
}

// NAMPAR as the editor fills it: the first place of a shared number names it, a number
// above the largest asked for is not named, and a vector component takes the editor's
// form, which the code-word and constraint pages show too (vector 100: two asterisks).
TEST_F(ModelRules, ParameterNamesComeFromTheFirstPlaceAndTheEditorsVectorForm) {
    ASSERT_TRUE(Load_Control_File("phase_basis_functions")) << Error_Text();
    Init_Pcr_Data();
    Codes_Decoded() = false;
    Run_Flags.Nph = 1;
    Run_Flags.NPATT = 1;
    Phase_Records[0].Nat = 1;
    Phase_Records[0].Domain_Set_Number = 0;
    Atom_Records[0].Atom = "Fe1";
    Atom_Records[0].Atom_Code_Table[0] = 21.0f;  // x of Fe1: number 2
    Phase_Records[0].Nvk = 100;
    Phase_Records[0].Propagation_Vectors.assign(100, Propagation_Vector{});
    Phase_Records[0].Propagation_Vectors[0].Code[1] = 31.0f;   // Ky of vector 1: number 3
    Phase_Records[0].Propagation_Vectors[99].Code[0] = 41.0f;  // Kx of vector 100: number 4
    Phase_Pattern_Parameters[0][0].Code[0] = -21.0f;           // shares number 2 with the atom
    Phase_Pattern_Parameters[0][0].Code[1] = 61.0f;            // above the largest
    Pattern_Records[0].Global_Codes[0] = 11.0f;                // number 1
    for (int n = 1; n <= 6; ++n) NAMPAR[static_cast<std::size_t>(n - 1)] = "stale";
    Build_Parameter_Names(5);
    std::string atom, global, vector1, vector100;
    korvane::Atom_Parameter_Name(1, 1, 1, atom);
    korvane::Global_Parameter_Name(1, 1, global);
    Kvector_Parameter_Name(1, 1, 2, vector1, 20);
    Kvector_Parameter_Name(1, 100, 1, vector100, 20);
    EXPECT_EQ(NAMPAR[0], global);
    EXPECT_EQ(NAMPAR[1], atom);
    EXPECT_EQ(NAMPAR[2], "Ky_1_ph1");
    EXPECT_EQ(NAMPAR[2], odx::ftext::trim_right(vector1));
    EXPECT_EQ(NAMPAR[3], "Kx_**_ph1");
    EXPECT_EQ(NAMPAR[3], odx::ftext::trim_right(vector100));
    EXPECT_EQ(NAMPAR[4], "stale");  // number 5: no code carries it
    EXPECT_EQ(NAMPAR[5], "stale");  // number 6: above the largest
    // Twice: the same entries.
    Build_Parameter_Names(5);
    EXPECT_EQ(NAMPAR[3], "Kx_**_ph1");
    EXPECT_EQ(NAMPAR[1], atom);
    // Largest 0 names nothing.
    NAMPAR[0] = "stale";
    Build_Parameter_Names(0);
    EXPECT_EQ(NAMPAR[0], "stale");
}

TEST_F(ModelRules, TheWriterLeavesItsChangesInTheModel) {
    // A profile-matching phase without intensities switches the automatic codes off (Aut
    // written 0) and, in the multi-pattern layout, takes Irf to 2. The count of refined
    // parameters goes to 0, in the model and in the file, as the engine writes it after a
    // run, also beside codes that hold parameter numbers.
    struct Case {
        bool codes;
        int count;
    };
    for (const Case& c : {Case{true, 0}, Case{false, 0}}) {
        SCOPED_TRACE(c.codes);
        std::string text = contents("profile_matching.pcr");
        if (!c.codes) {
            text = replaced(text, "      21.00      0.00", "       0.00      0.00");
            text = replaced(text, "     0.0000    31.000", "     0.0000     0.000");
            text = replaced(text, "     41.000", "      0.000");
            text = replaced(text, "   11.00000   11.00000   11.00000", "    0.00000    0.00000    0.00000");
        }
        put("pm_in.pcr", text);
        ASSERT_TRUE(Load_Control_File("pm_in")) << Error_Text();
        Set_Data_File("xray_a.dat");
        Run_Flags.Aut = true;
        ASSERT_TRUE(Write_Control_Data("pm.pcr")) << Error_Text();
        EXPECT_EQ(Run_Flags.Refined_Parameter_Count, c.count);
        EXPECT_EQ(Phase_Records[0].Pattern[0].Irf, 2);
        const std::string pm = contents("pm.pcr");
        const auto flags = pm.find("!Nph Dum Ias Nre Cry Opt Aut\n");
        ASSERT_NE(flags, std::string::npos) << pm;
        EXPECT_EQ(pm.substr(flags + 29 + 20, 8), "   1   0") << pm.substr(flags, 80);  // Opt 1, Aut 0
        EXPECT_NE(pm.find(rt::format("(I8,a)", c.count, "    !Number of refined parameters")), std::string::npos) << pm;
    }

    // Time of flight: parameter 9 holds the bank angle once written.
    ASSERT_TRUE(Load_Control_File("tof")) << Error_Text();
    const float bank = Pattern_Records[0].Bank_Angle;
    EXPECT_LT(Pattern_Records[0].Global_Parameters[Global_Lambda - 1], 2.0f);  // 2 sin(theta) as read
    ASSERT_TRUE(Write_Control_Data("tof_written.pcr")) << Error_Text();
    EXPECT_EQ(Pattern_Records[0].Global_Parameters[Global_Lambda - 1], bank);

    // Magnetic domains: the MAGDOM lines hold the current populations, and the last
    // population, which the others fix, is no longer refined.
    // The last population given a refinement code of its own.
    {
        std::string text = contents("phase_several.pcr");
        const std::string read_with = "MAGDOM  -u,-v,w,-1 : 0.40 -71.00";
        ASSERT_NE(text.find(read_with), std::string::npos);
        text.replace(text.find(read_with), read_with.size(), "MAGDOM  -u,-v,w,-1 : 0.40  81.00");
        put("phase_several.pcr", text);
    }
    ASSERT_TRUE(Load_Control_File("phase_several")) << Error_Text();
    int phase = 0;
    for (int j = 1; j <= Run_Flags.Nph; ++j)
        if (Phase_Records[static_cast<std::size_t>(j - 1)].Domain_Set_Number > 0) phase = j;
    ASSERT_GT(phase, 0);
    Phase_Record& r = Phase_Records[static_cast<std::size_t>(phase - 1)];
    Magnetic_Domain_Set& set = Magnetic_Domain_Sets[static_cast<std::size_t>(r.Domain_Set_Number - 1)];
    set.Population[0][0] = 0.55f;
    ASSERT_TRUE(Write_Control_Data("domains.pcr")) << Error_Text();
    EXPECT_EQ(set.Code[static_cast<std::size_t>(set.Domain_Count - 1)][0], 0.0f);
    bool rewritten = false;
    for (const std::string& l : r.Phase_Command_Lines)
        if (l.find("MAGDOM") != std::string::npos && l.find("0.55000") != std::string::npos) rewritten = true;
    EXPECT_TRUE(rewritten);
    EXPECT_NE(contents("domains.pcr").find("0.55000"), std::string::npos);
    // The file itself carries the fixed last population: code 0, not the code it was read with.
    const std::string written = contents("domains.pcr");
    const auto last = written.find("MAGDOM  -u,-v,w,-1 :");
    ASSERT_NE(last, std::string::npos) << written;
    EXPECT_EQ(written.substr(last, written.find('\n', last) - last), "MAGDOM  -u,-v,w,-1 :   0.40000    0.00");
}

}  // namespace
}  // namespace pardit::testing

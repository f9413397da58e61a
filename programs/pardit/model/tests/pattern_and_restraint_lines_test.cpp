// Lines whose written form the editor shares with the engine's reader: the instrument
// line of time-of-flight and energy-dispersive patterns keeps the field that says which
// blocks follow it, and restraint labels are read as wide as the atom labels they name.
#include <gtest/gtest.h>

#include <sstream>

#include "control_file/pcr_sections.h"
#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "state/phase_records.h"

namespace pardit::testing {
namespace {

using namespace korvane;

// The fields of the data line under the header that holds marker.
int fields_under(const std::string& text, const std::string& marker, int pattern) {
    std::istringstream in(text);
    std::string line;
    int seen = 0;
    while (std::getline(in, line))
        if (line.find(marker) != std::string::npos && ++seen == pattern) {
            std::getline(in, line);
            std::istringstream words(line);
            int n = 0;
            for (std::string w; words >> w;) ++n;
            return n;
        }
    return -1;
}

class SharedLines : public Control_File_Fixture_Test {};

// A time-of-flight pattern with microabsorption and an energy-dispersive one with an
// additional background profile: the blocks that the last field of the instrument line
// announces survive a save and a new read.
TEST_F(SharedLines, TimeOfFlightAndEnergyLinesKeepTheBlocksTheyAnnounce) {
    std::string text = contents("tof_energy_patterns.pcr");
    text = replaced(text, "    -3.200   11.00  7476.900   21.00    -2.500    0.00   150.000    0.00   0\n",
                    "    -3.200   11.00  7476.900   21.00    -2.500    0.00   150.000    0.00   1\n");
    text = replaced(text, "         0.00          0.00          0.00          0.00          0.00\n! Fourier",
                    "         0.00          0.00          0.00          0.00          0.00\n"
                    "!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau\n"
                    "  0.4500    0.00  0.2500    0.00  0.1500    0.00\n! Fourier");
    text = replaced(text, "   0.01000    0.00   0.50000    0.00   0.00100    0.00    10.000    0.00   0\n",
                    "   0.01000    0.00   0.50000    0.00   0.00100    0.00    10.000    0.00   2\n"
                    "!  Additional background profiles\n"
                    "   1   0.7500\n"
                    "     0.00\n");
    put("more.pcr", text);
    ASSERT_TRUE(Load_Control_File("more")) << Error_Text();
    ASSERT_EQ(Pattern_Records[0].MORE, 1);
    ASSERT_EQ(Pattern_Records[1].MORE, 2);
    ASSERT_TRUE(Write_Control_Data("saved.pcr")) << Error_Text();
    const std::string saved = contents("saved.pcr");
    // Zero, Dtt1, Dtt2 with their codes, the bank angle, its code and the blocks' switch.
    EXPECT_EQ(fields_under(saved, "2ThetaBank  -> Patt#", 1), 9) << saved;
    EXPECT_EQ(fields_under(saved, "2ThetaBank  -> Patt#", 2), 9) << saved;
    ASSERT_TRUE(Load_Control_File("saved")) << Error_Text();
    EXPECT_EQ(Pattern_Records[0].MORE, 1);
    EXPECT_FLOAT_EQ(Global_Value(1, 10), 0.45f);
    EXPECT_FLOAT_EQ(Global_Value(1, 11), 0.25f);
    EXPECT_FLOAT_EQ(Global_Value(1, 12), 0.15f);
    EXPECT_EQ(Pattern_Records[1].MORE, 2);
    EXPECT_FLOAT_EQ(Global_Value(2, 291), 0.75f);
    ASSERT_TRUE(Write_Control_Data("again.pcr")) << Error_Text();
    EXPECT_EQ(contents("again.pcr"), saved);
}

// Labels of five and six characters, as the atom table holds them, in distance restraints:
// read, tied to their atoms and written back whole. Angle restraints take labels of at
// most four characters: a longer one stops the reading at its line.
TEST_F(SharedLines, DistanceLabelsAreReadAsWideAsAtomLabelsAngleLabelsInFour) {
    std::string text = contents("phase_restraints.pcr");
    text = replaced(text, "\nO      O      0.41500", "\nO1_ab  O      0.41500");
    text = replaced(text, "Si     O        1  0.00000", "Si     O1_ab    1  0.00000");
    text = replaced(text, "Si     O       -3  1.00000", "Si_x   O1_ab   -3  1.00000");
    put("wide_angle.pcr", replaced(text, "O    Si   O       1    4", "O1_ab  Si     O1_ab    1    4"));
    EXPECT_FALSE(Load_Control_File("wide_angle"));
    text = replaced(text, "O    Si   O       1    4", "Si   Si   Si      1    4");
    put("wide.pcr", text);
    ASSERT_TRUE(Load_Control_File("wide")) << Error_Text();
    const Phase_Record& r = Phase_Records[0];
    ASSERT_EQ(r.Distance_Restraints.size(), 2u);
    EXPECT_EQ(r.Distance_Restraints[0].Label_2, "O1_ab");
    EXPECT_EQ(r.Distance_Restraints[0].Atom_1, 1);
    EXPECT_EQ(r.Distance_Restraints[0].Atom_2, 2);
    // A label that no atom carries stays unmatched.
    EXPECT_EQ(r.Distance_Restraints[1].Label_1, "Si_x");
    EXPECT_EQ(r.Distance_Restraints[1].Atom_1, 0);
    EXPECT_EQ(r.Distance_Restraints[1].Atom_2, 2);
    // The sigma floor of a distance.
    EXPECT_FLOAT_EQ(r.Distance_Restraints[1].Sigma, 1.0e-5f);
    // The angle restraint: its three labels of four tied to their atoms, the angle kept.
    ASSERT_EQ(r.Angle_Restraints.size(), 1u);
    const Angle_Restraint& a = r.Angle_Restraints[0];
    EXPECT_EQ(a.Label_1, "Si");
    EXPECT_EQ(a.Atom_1, 1);
    EXPECT_EQ(a.Atom_3, 1);
    EXPECT_FLOAT_EQ(a.Angle, 109.47f);
    ASSERT_TRUE(Write_Control_Data("wide_saved.pcr")) << Error_Text();
    const std::string saved = contents("wide_saved.pcr");
    // Fields of four characters, a longer label whole.
    EXPECT_NE(saved.find("\nSi   O1_ab   1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nSi_x O1_ab  -3"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nSi   Si   Si     1"), std::string::npos) << saved;
    ASSERT_TRUE(Load_Control_File("wide_saved")) << Error_Text();
    EXPECT_EQ(Phase_Records[0].Angle_Restraints[0].Atom_2, 1);
}

// Special reflections are headed for any count but 0; a negative count gives the two
// header lines and no row, and the file reads again.
TEST_F(SharedLines, ANegativeSpecialReflectionCountWritesTheHeaderOnly) {
    put("special.pcr", contents("phase_restraints.pcr"));
    ASSERT_TRUE(Load_Control_File("special")) << Error_Text();
    Phase_Records[0].Pattern[0].Nsp_Ref = -1;
    ASSERT_TRUE(Write_Control_Data("special_saved.pcr")) << Error_Text();
    const std::string saved = contents("special_saved.pcr");
    const auto at = saved.find("! Special reflections: \n!  h   k   l  nvk");
    ASSERT_NE(at, std::string::npos) << saved;
    const auto next = saved.find('\n', saved.find('\n', at) + 1) + 1;
    EXPECT_EQ(saved.substr(next, 1), "!") << saved;
    ASSERT_TRUE(Load_Control_File("special_saved")) << Error_Text();
}

// With a resolution file, each of Thmin, Step and Thmax becomes the larger of the control
// file's value and the resolution file's; a resolution file without a range leaves the
// control file's.
TEST_F(SharedLines, WithAResolutionFileTheRangeTakesTheLargerValueFieldByField) {
    struct Case {
        const char* resolution;
        float thmin, step, thmax;
    };
    const Case cases[] = {
        {"Instrument\nJOBT NEUT\nTHRG 20.0 0.01 100.0\nPROF 5 0.3 0.01 0.02\n", 20.0f, 0.02f, 120.0f},
        {"Instrument\nJOBT NEUT\nTHRG 5.0 0.05 150.0\nPROF 5 0.3 0.01 0.02\n", 10.0f, 0.05f, 150.0f},
        {"Instrument\nJOBT NEUT\nPROF 5 0.3 0.01 0.02\n", 10.0f, 0.02f, 120.0f},
    };
    std::string text = contents("phase_restraints.pcr");
    text = replaced(text, "   1   5   1   2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n",
                    "   1   5   1   2   0   0   0   0   0   0   0   1   0   0   0   0   0   0   0\n"
                    "!  Resolution file for Pattern#  1\n    instrument.irf\n");
    text = replaced(text, "     10.0000   0.100000   150.0000", "     10.0000   0.020000   120.0000");
    put("with_irf.pcr", text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        put("instrument.irf", c.resolution);
        ASSERT_TRUE(Load_Control_File("with_irf")) << Error_Text();
        EXPECT_FLOAT_EQ(Pattern_Records[0].Thmin, c.thmin);
        EXPECT_FLOAT_EQ(Pattern_Records[0].Step, c.step);
        EXPECT_FLOAT_EQ(Pattern_Records[0].Thmax, c.thmax);
    }
}

}  // namespace
}  // namespace pardit::testing

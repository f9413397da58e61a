// The micro-structure file of one reflection with known widths: apparent size and
// maximum strain against the Scherrer relation with pseudo-Voigt breadths computed
// independently (Thompson-Cox-Hastings widths), the resolution-limited line and the
// averages.
#include "report/microstructure_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "final_run_fixture.h"
#include "profiles/profile_slots.h"

namespace korvane {
namespace {

using final_test::Final_Run;
using final_test::shape;

// Extends the small pattern with one reflection whose observed and instrumental widths are known,
// and opens t.mic for the writers. The base constructor runs first, so the arrays are reshaped and
// filled on top of a finished Final_Run. Tests change widths or parameters after construction,
// call a writer, and then read the result through Lines().
struct Mic_Run : Final_Run {
    Mic_Run() {
        shape(HALFG, 4, 1);
        shape(HALFL, 4, 1);
        shape(GGI, 4, 1);
        shape(CCI, 4, 1);
        shape(GAM, 4, 1);
        Final_Run::reflection(1, 1, 1, 1, 1, 40.0f, 2.25f, 0, 1);
        REFS(0, 0, 0) = 0.22f;
        // Observed widths are paired with instrumental ones: HALFG 0.2 with GGI, which holds a
        // square (0.1 squared = 0.01), and HALFL 0.05 with CCI 0.02. Both observed widths are the
        // larger, so the reflection is not resolution limited.
        HALFG(0, 0) = 0.2f;
        GGI(0, 0) = 0.01f;
        HALFL(0, 0) = 0.05f;
        CCI(0, 0) = 0.02f;
        GAM(0, 0) = 0.3f;
        auto& s = Phase_Pattern_Parameters[0][0].Value;
        // Slot numbers count from 1 while Value counts from 0, hence the -1. GauSiz and Y broaden
        // by size, U and X by strain.
        s[slot::GauSiz - 1] = 0.01f;  // IG
        s[slot::Y - 1] = 0.02f;
        s[slot::U - 1] = 0.005f;
        s[slot::X - 1] = 0.01f;
        rt::open_write(Mic_File_Unit, "t.mic");
    }
    // Closes the unit before reading the file. Anything written afterwards needs the unit to be
    // opened again.
    std::vector<std::string> Lines() {
        rt::close(Mic_File_Unit);
        return odx_test::file_lines("t.mic");
    }
};

// Splits at blanks, so numbers are compared by position in the line without regard to column
// widths.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string t; in >> t;) w.push_back(t);
    return w;
}

TEST(MicrostructureFile, ApparentSizeAndMaximumStrainOfAReflection) {
    Mic_Run run;
    Mic_Sums m;
    // Starting from -1 shows that the writer sets both flags to 0 itself.
    int no_size = -1, no_strain = -1;
    Write_Microstructure_File(1, 1, 120.0f, 123.0f, m.SD, m.SE, m.SD2, m.SE2, no_size, no_strain);
    EXPECT_EQ(no_size, 0);
    EXPECT_EQ(no_strain, 0);
    EXPECT_NEAR(m.SD, 692.35f, 0.5f);
    EXPECT_NEAR(m.SE, 3.737f, 0.005f);
    const auto lines = run.Lines();
    ASSERT_EQ(lines.size(), 1u);
    const auto w = words(lines[0]);
    ASSERT_EQ(w.size(), 20u);
    // 1 / 2.25 = 0.4444.
    EXPECT_EQ(w[0], "0.4444");  // s = 1/d
    EXPECT_EQ(w[1], "0.2000");
    // The instrumental Gaussian width is printed as the root of GGI.
    EXPECT_EQ(w[2], "0.1000");
    EXPECT_NEAR(std::stof(w[9]), 692.35f, 0.5f);
    EXPECT_EQ(w[11] + w[12] + w[13], "111");
    EXPECT_EQ(w[14], "40.0000");
    // The two values passed in the call come out unchanged near the end of the line.
    EXPECT_EQ(w[17], "120.00");
    EXPECT_EQ(w[18], "123.00");
}

TEST(MicrostructureFile, ObservedWidthBelowTheInstrumentalIsResolutionLimited) {
    // The Lorentzian width of 0.01 is below the instrumental 0.02 in both passes, taken from CCI
    // for uni = 0 and from Gamma0_i for uni = 1. The Gaussian width stays above its instrumental
    // part, so one component below the limit is enough.
    for (int uni : {0, 1}) {
        Mic_Run run;
        Pattern_Records[0].Uni = uni;
        HALFL(0, 0) = 0.01f;  // below the instrumental 0.02 (also read as such for time of flight)
        Resolution_Records[0].Gamma0_i = 0.02f;
        Resolution_Records[0].Sig0_i = 0.0f;
        HALFG(0, 0) = uni == 1 ? 0.01f : 0.2f;
        Mic_Sums m;
        int no_size = 0, no_strain = 0;
        Write_Microstructure_File(1, 1, 1.0f, 1.0f, m.SD, m.SE, m.SD2, m.SE2, no_size, no_strain);
        // Both flags go from 0 to 1: such a reflection gives neither a size nor a strain.
        EXPECT_EQ(no_size, 1);
        EXPECT_EQ(no_strain, 1);
        const auto lines = run.Lines();
        ASSERT_EQ(lines.size(), 1u) << uni;
        EXPECT_EQ(lines[0].substr(lines[0].size() - 22), " <- Resolution limited");
    }
}

TEST(MicrostructureFile, NoSizeParametersGiveTheMarkerSize) {
    Mic_Run run;
    auto& s = Phase_Pattern_Parameters[0][0].Value;
    s[slot::GauSiz - 1] = 0.0f;
    s[slot::Y - 1] = 0.0f;
    Mic_Sums m;
    int no_size = 0, no_strain = 0;
    Write_Microstructure_File(1, 1, 1.0f, 1.0f, m.SD, m.SE, m.SD2, m.SE2, no_size, no_strain);
    EXPECT_EQ(no_size, 1);
    EXPECT_EQ(no_strain, 0);
    // The marker size 99999 is printed but not added to the sum, as it would ruin the average.
    EXPECT_FLOAT_EQ(m.SD, 0.0f);
    EXPECT_EQ(words(run.Lines()[0])[9], "99999.00");
}

// The anisotropic strain comes from the phase's own model as the cycles evaluate it: a
// spherical-harmonics strain (Str 4, m3m) alone, without U and X, still broadens.
TEST(MicrostructureFile, StrainOfASphericalHarmonicsModel) {
    Mic_Run run;
    auto& s = Phase_Pattern_Parameters[0][0].Value;
    s[slot::U - 1] = 0.0f;
    s[slot::X - 1] = 0.0f;
    // Separate sums for the first call keep m at its starting values for the second.
    Mic_Sums none;
    int no_size = 0, no_strain = 0;
    Write_Microstructure_File(1, 1, 1.0f, 1.0f, none.SD, none.SE, none.SD2, none.SE2, no_size, no_strain);
    EXPECT_EQ(no_strain, 1);
    Phase_Records[0].Str = 4;
    Phase_Records[0].Strain_Model = 14;
    s[17] = 5.0f;  // slot 18: the first harmonic coefficient
    Mic_Sums m;
    Write_Microstructure_File(1, 1, 1.0f, 1.0f, m.SD, m.SE, m.SD2, m.SE2, no_size, no_strain);
    // The flag was 1 after the first call, so the writer also clears it.
    EXPECT_EQ(no_strain, 0);
    EXPECT_GT(m.SE, 0.0f);
}

TEST(MicrostructureFile, SummaryAveragesOrTheReasonsWhyNot) {
    Mic_Run run;
    Mic_Sums m;
    // Stands for two sizes, 100 and 200. The mean is 300 / 2 = 150, and the deviation is the root
    // of 50000 / 2 - 150 x 150 = 2500, which is 50. The strain sums keep their defaults, so that
    // half prints the reasons instead.
    m.NS = 2;
    m.SD = 300.0f;
    m.SD2 = 100.0f * 100.0f + 200.0f * 200.0f;
    Write_Mic_Summary(m);
    const auto lines = run.Lines();
    const std::vector<std::string> expected = {
        "",
        "  Average apparent size   and standard deviation (anisotropy):    150.00 (    50.00)",
        "",
        "  Average apparent strain cannot be calculated! ",
        "  Possible reasons: (1) The broadening of reflections is resolution limited",
        "                    (2) No strain parameter has been refined",
        "                    (3) The resolution function is not properly given",
    };
    EXPECT_EQ(lines, expected);
}

TEST(MicrostructureFile, HeaderOnlyForTwoThetaAndANoteForTimeOfFlight) {
    Mic_Run run;
    Write_Mic_Header(1, 1);
    auto lines = run.Lines();
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[2], "!  Pattern No:  1 Phase No:   1 garnet                        ");
    EXPECT_EQ(lines[50].substr(0, 10), "!    s=1/d");
    Pattern_Records[0].Uni = 1;
    // Lines() has closed the unit. Opening it for writing starts the file afresh, so the note is
    // its one line.
    rt::open_write(Mic_File_Unit, "t.mic");
    Write_Mic_Header(1, 1);
    lines = run.Lines();
    EXPECT_EQ(lines, std::vector<std::string>{"!   Microstructural analysis not available at present for T.O.F."});
}

}  // namespace
}  // namespace korvane

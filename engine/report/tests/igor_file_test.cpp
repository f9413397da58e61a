// The IGOR text file of the small pattern: waves, marker and region levels, commands.
#include "report/igor_file.h"

#include <gtest/gtest.h>

#include "final_run_fixture.h"
#include "report/profile_file.h"
#include "state/sequential_series.h"

namespace korvane {
namespace {

using final_test::Final_Run;

// Adds the background to YC, opens the profile unit on t.prf and lets the writer fill it. The
// writer closes the unit itself, which is checked before the file is read back; the fixed-column
// writer, by contrast, leaves closing to its caller. As YC is changed in place, call this once per
// Final_Run.
std::vector<std::string> igor(int nphase) {
    for (int i = 0; i < 5; ++i) YC(i, 0) += BK(i, 0);
    rt::open_write(Profile_File_Unit, "t.prf");
    Write_Igor_File(1, 2, nphase, 5);
    EXPECT_FALSE(rt::is_open(Profile_File_Unit));
    return odx_test::file_lines("t.prf");
}

// Unlike the Grace data sets, the waves keep the excluded points at 10.0 and 10.5; the region
// appears as a wave of its own. Markers and region ends both sit at -F = -3, and the difference
// curve is moved down by 5 to clear them.
TEST(IgorFile, WavesLevelsAndCommandsOfAnObservedPattern) {
    Final_Run run;
    Pattern_Chi2[0] = 1.5f;
    const auto lines = igor(1);
    // e = 90: F = 3, G = 0; largest difference 2: offset -(2 + 3).
    const std::vector<std::string> expected = {
        "IGOR",
        "WAVES     TwoTheta,       Iobs,   Icalc,  Diff",
        "BEGIN",
        "      10.000       50.00       48.00        2.00",
        "      10.500       60.00       62.00       -2.00",
        "      11.000       70.00       68.00        2.00",
        "      11.500       80.00       78.00        2.00",
        "      12.000       90.00       89.00        1.00",
        "END",
        "WAVES     Phase1, tik1",
        "BEGIN",
        "      10.650         -3",
        "      11.450         -3",
        "END",
        "WAVES Excrg1, excl1",
        "BEGIN",
        "       10.00         -3",
        "       10.50         -3",
        "END",
        "X Silent 1",
        "X DefaultFont Times",
        "X Display Iobs, Icalc, Diff vs TwoTheta",
        "X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0), rgb(Diff)=(3800,44400,4000)",
        "X SetAxis bottom    10.00,    12.00",
        "X Modify lsize(Iobs)=2",
        "X Modify offset(Diff)={0,     -5}",
        "X Modify wbRGB=(48483,64909,65535), gbRGB=(64612,65535,49415)",
        "X Modify mirror(left)=2, mirror(bottom)=2",
        "X Modify gfSize=12",
        "X Append excl1 vs Excrg1",
        "X Modify mode(excl1)=7, hbFill(excl1)=4",
        "X Modify rgb(excl1)=(6421,62320,64794)",
        "X Append tik1 vs Phase1",
        "X Modify mode(tik1)=1",
    };
    // Nine more lines follow the fixed part. Checking the size first keeps the indexed reads below
    // within the list.
    ASSERT_EQ(lines.size(), expected.size() + 9);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);
    const std::string box = lines[expected.size()];
    // The text box contains the date of the run, so only its beginning and its end, with the phase
    // name and chi-squared, are compared.
    EXPECT_EQ(box.substr(0, 39), "X TextBox /F=2/S=3/A=RT \"Files: t\\rDate");
    EXPECT_EQ(box.substr(box.size() - 29), "\\Z12\\rgarnet\\rChi2 =    1.50\"");
    EXPECT_EQ(lines[expected.size() + 1], "X Label left \"\\Z14Intensity\"");
    EXPECT_EQ(lines[expected.size() + 2], "X Label bottom \"\\Z142-Theta (in degrees)\"");
    EXPECT_EQ(lines[expected.size() + 5], "X | Title of data set: Test garnet");
    EXPECT_EQ(lines[expected.size() + 6].substr(0, 17), "X | Date of run: ");
    EXPECT_EQ(lines.back(), "X Beep");
}

// The phase number has a field of one digit, so phase 10 is printed as an asterisk in wave and
// command names. Phases 2 to 10 have no reflections here, yet each wave is still written so that
// the later commands naming it have something to refer to.
TEST(IgorFile, LaterPhasesOverflowTheirDigitAndEmptyPhasesKeepTheirWave) {
    Final_Run run;
    for (int ph = 2; ph <= 10; ++ph) Phase_Records[ph - 1].Phase_Name = "p" + std::to_string(ph);
    const auto lines = igor(10);
    const auto find = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s); };
    const auto w2 = find("WAVES     Phase2, tik2");
    // Stops the test before the iterator is dereferenced if the wave is missing.
    ASSERT_NE(w2, lines.end());
    // BEGIN directly followed by END is how a wave without rows looks.
    EXPECT_EQ(*(w2 + 1), "BEGIN");
    EXPECT_EQ(*(w2 + 2), "END");
    EXPECT_NE(find("WAVES     Phase*, tik*"), lines.end());
    // F = 3, G = 0: phase 10 is offset by 9 x -3.
    EXPECT_NE(find("X Modify offset(tik*)={0,   -27}"), lines.end());
}

TEST(IgorFile, SimulationOfATimeOfFlightPattern) {
    Final_Run run;
    // Job = -2 alone switches the abscissa title to time of flight and drops the observed and
    // difference columns; Uni is left as the fixture set it.
    Pattern_Records[0].Job = -2;
    Run_Flags.Dum = 1;
    const auto lines = igor(1);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[1], "WAVES     TOF,       Icalc");
    // 48 is the calculated 38 plus the background of 10 added by the helper.
    EXPECT_EQ(lines[3], "      10.000       48.00");
    const auto has = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
    EXPECT_TRUE(has("X Display Icalc vs TwoTheta"));
    EXPECT_TRUE(has("X Label bottom \"\\Z14 TOF(in micro-seconds)\""));
    // The note is searched for inside the lines because the rest of its line is not fixed by this
    // test.
    bool noise = false;
    for (const auto& l : lines) noise = noise || l.find("Randomized with Poisson noise") != std::string::npos;
    EXPECT_TRUE(noise);
}

TEST(IgorFile, TenthRegionTakesTwoDigitsAndNamesAreTrimmedThenCut) {
    Final_Run run;
    auto& pr = Pattern_Records[0];
    pr.Nex = 10;
    // Ten narrow regions, 10.10 to 10.15 up to 11.00 to 11.05. Region numbers widen to two digits,
    // unlike phase numbers, which overflow at 10.
    for (int k = 1; k <= 10; ++k) {
        pr.Excluded_Low[k - 1] = 10.0f + 0.1f * static_cast<float>(k);
        pr.Excluded_High[k - 1] = 10.05f + 0.1f * static_cast<float>(k);
    }
    // 29 letters, a blank, a letter, then blanks up to the title width.
    Phase_Records[0].Phase_Name = std::string(29, 'A') + " B" + std::string(40, ' ');
    const auto lines = igor(1);
    const auto has = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
    EXPECT_TRUE(has("WAVES Excrg9, excl9"));
    EXPECT_TRUE(has("WAVES Excrg10, excl10"));
    EXPECT_TRUE(has("X Append excl10 vs Excrg10"));
    EXPECT_TRUE(has("X Modify mode(excl10)=7, hbFill(excl10)=4"));
    EXPECT_TRUE(has("X Modify rgb(excl10)=(6421,62320,64794)"));
    std::string box;
    for (const auto& l : lines)
        if (l.rfind("X TextBox", 0) == 0) box = l;
    // The trailing blanks go first, then the name is cut: its 30th character, a blank, stays.
    EXPECT_NE(box.find("\\Z12\\r" + std::string(29, 'A') + " \\rChi2 = "), std::string::npos) << box;
}

TEST(IgorFile, AWeakPatternPutsMarkersAtZeroAndStillMovesTheDifference) {
    Final_Run run;
    // BK is scaled together with YC because the helper adds it back: the first point becomes 3.8 +
    // 1.0 = 4.8 against an observed 5.0, the largest difference of 0.2.
    for (int i = 0; i < 5; ++i) {
        Y(i, 0) /= 10.0f;
        YC(i, 0) /= 10.0f;
        BK(i, 0) /= 10.0f;
    }
    // e = 9 < 30: F = G = 0; largest difference 0.2 truncates to 0.
    const auto lines = igor(1);
    const auto has = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) != lines.end(); };
    EXPECT_TRUE(has("      10.650          0"));
    EXPECT_TRUE(has("       10.00          0"));
    // The offset command is written even though the shift comes out as zero.
    EXPECT_TRUE(has("X Modify offset(Diff)={0,      0}"));
}

}  // namespace
}  // namespace korvane

// Notes of the phase listing on the phase's model in each pattern.
#include "report/setup_phase_notes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "report/setup_phase_listing.h"
#include "setup_listing_capture.h"
#include "state/run_log.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

// Sets up one phase that contributes to one pattern, with the model chosen by jbt. Other fields
// are left as they are, so a test sets its Hel, Irf, Layer_Axis or domain data after this call,
// and creates its Listing before it.
void contributing_phase(int jbt) {
    Run_Flags.NPATT = 1;
    Run_Flags.Nph = 1;
    Phase_Records[0].Jbt = jbt;
    Phase_Records[0].Phase_Name = "test phase";
    Phase_Records[0].Pattern[0].Contribution = 1;
    Pattern_Records[0].Job = 0;
}

TEST(SetupPhaseNotes, OutputFileNoteByJvi) {
    struct Row {
        int jvi;
        std::string note;
    };
    // The sign counts as well as the size: 1 has a note while -1 has none. Values without a note
    // give an empty string.
    for (const Row& r : std::vector<Row>{{1, " => Schakal File (*.sch) is output for phase:"},
                                         {-12, " => Clusters of overlapped reflections is output for phase:"},
                                         {3, ""},
                                         {-1, ""}}) {
        // No Listing is needed, because the note is returned as a string and the test compares
        // that.
        Phase_Records[0].Jvi = r.jvi;
        EXPECT_EQ(Phase_Output_Note(1), r.note) << r.jvi;
    }
}

TEST(SetupPhaseNotes, LayerNoteBeforeTheModeNote) {
    Listing l;
    contributing_phase(-6);
    // Axis 2 is b, so the note speaks of y-coordinates. It has to come before the mode note in
    // both files.
    Phase_Records[0].Layer_Axis = 2;
    Write_Model_Notes(1);
    EXPECT_EQ(l.lines(Out_Unit),
              (Lines{" => Layered structure along b: y-coordinates in Angstroms trasformed to fractional ",
                     " => Structural & Magnetic model: Refinement in terms of amplitudes of structural/magnetic symmetry "
                     "modes"}));
    // The summary has the same notes in the same order, with the phase number added to the end of
    // each.
    EXPECT_EQ(l.lines(Sum_Unit),
              (Lines{" => Layered structure along b: y-coordinates in Angstroms trasformed to fractional for phase: 1",
                     " => Structural & Magnetic model: Refinement in terms of amplitudes of structural/magnetic symmetry "
                     "modes for phase: 1"}));
}

TEST(SetupPhaseNotes, ModulatedSphericalAndHelices) {
    {
        Listing l;
        contributing_phase(-15);
        Write_Model_Notes(1);
        EXPECT_EQ(l.lines(Out_Unit), (Lines{" => Modulated structure description",
                                            " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"}));
        // Two notes go to the output file but one of them alone reaches the summary.
        EXPECT_EQ(l.lines(Sum_Unit).size(), 1u);
    }
    {
        Listing l;
        contributing_phase(5);
        Phase_Records[0].Hel = 2;
        Write_Model_Notes(1);
        const Lines out = l.lines(Out_Unit);
        // Indices up to 6 are read below, so a shorter listing has to stop the test here. The text
        // on helices takes the first five lines, which puts the model note at index 5.
        ASSERT_GE(out.size(), 7u);
        EXPECT_EQ(out[0], " => Multi Helical structure described in real space");
        EXPECT_EQ(out[5], " => Magnetic model provided by user");
        EXPECT_EQ(out[6], " ==> Comments on Magnetic Refinement of phase:  1");
    }
}

TEST(SetupPhaseNotes, VariableScaleProfileMatchingNeedsIrf2) {
    {
        Listing l;
        contributing_phase(3);
        Phase_Records[0].Pattern[0].Irf = 2;
        Write_Profile_Matching_Notes(1, 1);
        EXPECT_EQ(l.lines(Out_Unit), (Lines{" => Profile Matching (variable scale)",
                                            " => Input data if irf=2: Integrated Intensities"}));
    }
    {
        Listing l;
        contributing_phase(-3);
        Phase_Records[0].Pattern[0].Irf = 0;
        // With Irf at 0 the variable-scale mode ends the run, which the test support turns into a
        // Stopped exception that can be caught here.
        EXPECT_THROW(Write_Profile_Matching_Notes(1, 1), setup_test::Stopped);
    }
    {
        // An integrated-intensity pattern never reaches the check.
        Listing l;
        contributing_phase(3);
        Phase_Records[0].Pattern[0].Irf = 0;
        Pattern_Records[0].Int = 1;
        // This goes through the whole header instead of calling the profile matching notes
        // directly, since the integrated-intensity pattern has to be passed over on that route.
        // Irf is 0, as in the case that throws.
        EXPECT_NO_THROW(Write_Phase_Header(1));
        const Lines out = l.lines(Out_Unit);
        EXPECT_EQ(std::count(out.begin(), out.end(), " => Profile Matching (variable scale)"), 0);
    }
}

TEST(SetupPhaseNotes, MagneticDomainFileHeader) {
    Listing l;
    contributing_phase(1);
    // The base name of the domain file comes from here: "domains" leads to domains_mdom.hkl.
    CODFIL[0] = "domains";
    // Set numbers start at 1, so this selects Magnetic_Domain_Sets[0].
    Phase_Records[0].Domain_Set_Number = 1;
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    // The sets are global; a fresh one removes rotations, flags and codes of an earlier test
    // before the fields are filled.
    d = Magnetic_Domain_Set{};
    d.Domain_Count = 2;
    // This flag brings the chirality line, the second population and code of a domain, and the Ch
    // columns at the end of the file.
    d.Two_Populations = true;
    d.Population[0] = {0.5f, 0.5f};
    d.Population[1] = {0.5f, 0.5f};
    d.Rotation[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    d.Rotation[1] = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
    Pattern_Records[0].Hkl = 10;
    Write_Phase_Header(1);
    // The unit is closed first so that the file is complete on disk when it is read by name.
    rt::close(Magnetic_Domain_Unit);
    const Lines file = odx_test::file_lines("domains_mdom.hkl");
    ASSERT_EQ(file.size(), 16u);
    EXPECT_EQ(file[2], "  => Chirality domains are included for this phase");
    EXPECT_EQ(file[3], "      Matrix of Magnetic Domain #: 1 -> Populations:       0.5000      0.5000  Codes:      0.0000      0.0000");
    // A domain takes a heading and three rows. Domain 1 fills indices 3 to 6 and the heading of
    // domain 2 is at 7, so index 8 is the first row of its matrix.
    EXPECT_EQ(file[8], "                      -1   0   0");
    EXPECT_EQ(file.back(), std::string(31, ' ') + "      D: 1      D: 2     Ch: 1     Ch: 2");
    const Lines sum = l.lines(Sum_Unit);
    EXPECT_EQ(sum[1], " => Magnetic Structure Refinement for phase: 1");
    EXPECT_EQ(sum[2], " => Magnetic Domains read for phase: 1");
}

// Rows of a domain matrix carry the domain's translation exactly when the
// domains were given with translations; a twin set alone adds none.
TEST(SetupPhaseNotes, DomainMatrixRowsCarryTranslationsOfTranslatedDomains) {
    struct Row {
        bool translated, twin;
        std::string first_row;
    };
    // The four rows cover the combinations of the two flags. Comparing {false, true} with {false,
    // false} shows that the twin flag by itself changes nothing.
    for (const Row& r : std::vector<Row>{{true, false, "                       1   0   0  0.5000"},
                                         {true, true, "                       1   0   0  0.5000"},
                                         {false, true, "                       1   0   0"},
                                         {false, false, "                       1   0   0"}}) {
        SCOPED_TRACE(std::to_string(r.translated) + std::to_string(r.twin));
        Listing l;
        contributing_phase(1);
        CODFIL[0] = "shifted";
        Phase_Records[0].Domain_Set_Number = 1;
        Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
        d = Magnetic_Domain_Set{};
        d.Domain_Count = 1;
        d.MAGDOMT = r.translated;
        d.Twin = r.twin;
        d.Population[0] = {1.0f, 0.0f};
        d.Rotation[0] = {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
        // The translation is set in each case, also when MAGDOMT is false, so its absence from the
        // rows follows from the flag and not from zero values.
        d.Translation[0] = {0.5, 0.0, 0.25};
        Pattern_Records[0].Hkl = 10;
        Write_Phase_Header(1);
        rt::close(Magnetic_Domain_Unit);
        const Lines file = odx_test::file_lines("shifted_mdom.hkl");
        ASSERT_GE(file.size(), 6u);
        // Without two populations there is no chirality line, so the matrix heading moves up to
        // index 2 and its wording is singular, with one population and one code.
        EXPECT_EQ(file[2], "      Matrix of Magnetic Domain #: 1 -> Population:       1.0000  Code:      0.0000");
        EXPECT_EQ(file[3], r.first_row);
        EXPECT_EQ(file[5], r.translated ? "                       0   0   1  0.2500" : "                       0   0   1");
    }
}

// The domain file is a read-write unit: what the set-up wrote can be read back from it.
TEST(SetupPhaseNotes, MagneticDomainFileIsOpenForReadingAndWriting) {
    Listing l;
    contributing_phase(1);
    CODFIL[0] = "readback";
    Phase_Records[0].Domain_Set_Number = 1;
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    d = Magnetic_Domain_Set{};
    d.Domain_Count = 1;
    d.Population[0] = {1.0f, 0.0f};
    d.Rotation[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Pattern_Records[0].Hkl = 10;
    Write_Phase_Header(1);
    // The unit is rewound while still open. Closing and reopening it would not show that the
    // set-up opened it for reading too.
    ASSERT_TRUE(rt::rewind(Magnetic_Domain_Unit).ok());
    std::string first;
    EXPECT_TRUE(rt::read_record(Magnetic_Domain_Unit, first).ok());
    EXPECT_EQ(first, " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase: 1");
    rt::close(Magnetic_Domain_Unit);
    std::remove("readback_mdom.hkl");
}

// A domain file that cannot be created ends the run with the run time's reason.
TEST(SetupPhaseNotes, UncreatableMagneticDomainFileStopsWithTheReason) {
    constexpr int log_unit = 34;
    Listing l({Out_Unit, Sum_Unit, log_unit});
    Output_Unit = log_unit;
    contributing_phase(1);
    CODFIL[0] = "blocked";
    Phase_Records[0].Domain_Set_Number = 1;
    Magnetic_Domain_Sets[0] = Magnetic_Domain_Set{};
    Magnetic_Domain_Sets[0].Domain_Count = 1;
    Pattern_Records[0].Hkl = 10;
    // Clears a file or folder left by an earlier run, since a leftover could keep the folder from
    // being created.
    std::filesystem::remove_all("blocked_mdom.hkl");
    std::filesystem::create_directory("blocked_mdom.hkl");  // a folder where the file should go
    EXPECT_THROW(Write_Phase_Header(1), setup_test::Stopped);
    // The unit and the folder are restored before the checks, because a failed ASSERT leaves the
    // test at once and would skip a later clean-up.
    Output_Unit = 6;
    std::filesystem::remove_all("blocked_mdom.hkl");
    const Lines log = l.lines(log_unit);
    ASSERT_FALSE(log.empty());
    // The reason in brackets depends on the platform, so its text is not compared. The size must
    // exceed the head by more than the closing bracket, which proves that the reason is not empty.
    const std::string head = " => Error opening file: blocked_mdom.hkl (";
    EXPECT_EQ(log.back().rfind(head, 0), 0u) << log.back();
    EXPECT_GT(log.back().size(), head.size() + 1) << log.back();
    EXPECT_EQ(log.back().back(), ')') << log.back();
}

}  // namespace
}  // namespace korvane

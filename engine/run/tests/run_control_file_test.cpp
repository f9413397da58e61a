#include "run/run_control_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/reflection_lists.h"
#include "engine_run_fixture.h"
#include "files/run_files.h"
#include "runtime/channels.h"
#include "run/run_setup.h"
#include "runtime/system.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "state/run_warnings.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

using run_test::contents;
using run_test::Stopped;

class RunControlFileTest : public run_test::Engine_Run_Test {
protected:
    static void copy_fixture(const std::string& fixture, const std::string& code) {
        fs::copy_file(fs::path(TEST_DATA_DIR) / fixture, code + ".pcr", fs::copy_options::overwrite_existing);
        CODFIL[0] = code;
        CODFIL[1] = code;
    }
    // The fluoroapatite example with the given control file, its X-ray data and dimensions.
    static void stage_fap(const std::string& pcr) {
        std::ofstream("fap.pcr") << pcr;
        fs::copy_file(run_test::examples / "FAP.XRA", "FAP.XRA", fs::copy_options::overwrite_existing);
        fs::copy_file(run_test::examples / "korvane.dim", "korvane.dim", fs::copy_options::overwrite_existing);
        CODFIL[0] = "fap";
        CODFIL[1] = "FAP";
        Data_Extension[0] = ".XRA";
    }
    std::string log() {
        rt::close(34);
        return contents("run.log");
    }
};

TEST_F(RunControlFileTest, OnePatternRunsWithoutThePatternSuffix) {
    copy_fixture("one_pattern.pcr", "single");
    Run_Control_File(0);
    EXPECT_EQ(Run_Flags.NPATT, 1);
    EXPECT_FALSE(Pattern_Suffix_On);
    EXPECT_FALSE(rt::is_open(7));
    EXPECT_FALSE(rt::is_open(8));
    const std::string listing = contents("single.out");
    EXPECT_NE(listing.find("\n => PCR file code: single\n"), std::string::npos);
    EXPECT_NE(listing.find("\n => Run finished at:     Date: "), std::string::npos);
    const std::string text = log();
    EXPECT_EQ(text.substr(0, 18), "  \n => START Date:");
    EXPECT_NE(text.find(" => Reading control file *.PCR ...\n"), std::string::npos);
    EXPECT_NE(text.find("\n  \n => END   Date:"), std::string::npos);
}

TEST_F(RunControlFileTest, AnExtinctionWarningIsRepeatedAtTheEndOfEveryRun) {
    copy_fixture("one_pattern.pcr", "single");
    Extinction_Warning = {true, " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     1.00    0.00    2.00"};
    Run_Control_File(0);
    Run_Control_File(0);
    Extinction_Warning = {};
    const std::string text = log();
    const std::string line = "\n =>  ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     1.00    0.00    2.00\n";
    const auto first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(line, first + 1), std::string::npos);
    EXPECT_LT(first, text.find("CPU Time:"));
}

TEST_F(RunControlFileTest, TwoPatternsSwitchThePatternSuffixOnAfterTheReading) {
    copy_fixture("two_patterns.pcr", "multi");
    for (const char* data : {"xray_a.dat", "neut_b.dat"}) fs::copy_file(fs::path(TEST_DATA_DIR) / data, data);
    Run_Control_File(0);
    EXPECT_EQ(Run_Flags.NPATT, 2);
    EXPECT_TRUE(Pattern_Suffix_On);
    EXPECT_EQ(CODFIL[1], "xray_a");
    EXPECT_EQ(CODFIL[2], "neut_b");
    // The listings of the run keep the plain code.
    EXPECT_TRUE(fs::exists("multi.out"));
    EXPECT_FALSE(fs::exists("multi_1.out"));
}

// With an NPATT line the control file gives every phase its contribution, also for a
// single pattern: the phase that does not take part (it keeps the pattern's profile
// function 5) leaves the calculation mode to the pseudo-Voigt phase that does.
TEST_F(RunControlFileTest, APhaseAbsentFromTheOnlyPatternDoesNotChooseItsCalculationMode) {
    copy_fixture("one_pattern_npatt_line.pcr", "lone");
    fs::copy_file(fs::path(TEST_DATA_DIR) / "flat.dat", "flat.dat");
    ASSERT_NO_THROW(Run_Control_File(0)) << log() << contents("lone.out");
    EXPECT_EQ(Run_Flags.NPATT, 1);
    EXPECT_EQ(Phase_Records[1].Pattern[0].Contribution, 0);
    EXPECT_EQ(Pattern_Modes[0].Calculation_Mode, 10);
    EXPECT_NE(contents("lone.out").find("\n => Calculation mode for patter#:   1  CM_PSEUDO_VOIGT"), std::string::npos);
}

// Every pattern asks for its reflection lists when the control file is read: a pattern
// excluded on the NPATT line gets the same list as when it is refined, with its messages.
TEST_F(RunControlFileTest, PatternsExcludedOnTheNpattLineStillGetTheirReflections) {
    for (const char* data : {"xray_a.dat", "neut_b.dat"}) fs::copy_file(fs::path(TEST_DATA_DIR) / data, data);
    int refined[2] = {0, 0};
    for (const char* flags : {"1   1", "1   0", "0   1"}) {
        SCOPED_TRACE(flags);
        copy_fixture("two_patterns.pcr", "multi");
        std::string pcr = contents("multi.pcr");
        pcr.replace(pcr.find("NPATT   2     1   1"), 19, std::string("NPATT   2     ") + flags);
        std::ofstream("multi.pcr") << pcr;
        NREFL[0][0] = NREFL[0][1] = 0;
        rt::close(34);
        fs::remove("run.log");
        ASSERT_TRUE(rt::open_write(34, "run.log").ok());
        Run_Control_File(0);
        if (refined[0] == 0) {
            refined[0] = NREFL[0][0];
            refined[1] = NREFL[0][1];
            ASSERT_GT(refined[0], 0);
            ASSERT_GT(refined[1], 0);
        }
        EXPECT_EQ(NREFL[0][0], refined[0]);
        EXPECT_EQ(NREFL[0][1], refined[1]);
        const std::string text = log();
        EXPECT_NE(text.find("reflections for pattern:       1"), std::string::npos) << text;
        EXPECT_NE(text.find("reflections for pattern:       2"), std::string::npos) << text;
    }
}

// The set-up keeps per pattern the Gaussian widths of both wavelengths (those given for
// lambda(2) only where the pattern has them) and the Lorentzian widths of a TCH phase, and
// the internal cell parameters of the phase as a symmetric work matrix.
TEST_F(RunControlFileTest, WidthsOfBothWavelengthsAndTheInternalCellMatrix) {
    for (const char* data : {"xray_a.dat", "neut_b.dat"}) fs::copy_file(fs::path(TEST_DATA_DIR) / data, data);
    copy_fixture("two_patterns.pcr", "multi");
    std::string pcr = contents("multi.pcr");
    pcr.replace(pcr.find("   0.010000  -0.005000   0.005000\n"), 33, "   0.012000  -0.006000   0.004000\n");
    std::ofstream("multi.pcr") << pcr;
    Setup_Patterns = {};
    Internal_Cell_Matrix = {};
    Internal_Cell_Matrix[1][0] = 7.0f;
    Run_Control_File(0);
    const Setup_Pattern_Record& a = Setup_Patterns[0];
    const Setup_Pattern_Record& b = Setup_Patterns[1];
    EXPECT_EQ(a.UVW, (std::array<float, 3>{0.010f, -0.005f, 0.005f}));
    EXPECT_EQ(a.UVW2, (std::array<float, 3>{0.012f, -0.006f, 0.004f}));
    EXPECT_EQ(a.X, 0.0f);
    EXPECT_EQ(a.Y, 0.020f);
    EXPECT_EQ(b.UVW, (std::array<float, 3>{0.300f, -0.400f, 0.200f}));
    EXPECT_EQ(b.UVW2, b.UVW);
    EXPECT_EQ(b.Y, 0.0f);  // a pseudo-Voigt phase leaves X and Y alone
    // Orthorhombic: the three products vanish; the lower triangle keeps what it held.
    for (int i = 0; i < 3; ++i) EXPECT_GT(Internal_Cell_Matrix[i][i], 0.0f);
    EXPECT_NEAR(Internal_Cell_Matrix[0][1], 0.0f, 1.0e-12f);
    EXPECT_NEAR(Internal_Cell_Matrix[1][2], 0.0f, 1.0e-12f);
    EXPECT_EQ(Internal_Cell_Matrix[1][0], 7.0f);
}

TEST_F(RunControlFileTest, ModeOneRunsTheNewFile) {
    copy_fixture("one_pattern.pcr", "again");
    fs::rename("again.pcr", "again.new");
    Run_Control_File(1);
    EXPECT_TRUE(fs::exists("again.out"));
    EXPECT_THROW(Run_Control_File(0), Stopped);
    EXPECT_NE(log().find(" => Error opening file: again.pcr Unit: 1\n"), std::string::npos);
}

TEST_F(RunControlFileTest, AReadingErrorStopsAfterTheMessageLines) {
    std::ofstream("broken.pcr") << "Title only\n";
    CODFIL[0] = "broken";
    EXPECT_THROW(Run_Control_File(0), Stopped);
    const std::string text = log();
    const auto at = text.find(" =>  Error reading the PCR file:\n");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 25), " =>  Program interrupted\n");
}

TEST_F(RunControlFileTest, ListingsThatCannotBeCreatedStopTheRun) {
    copy_fixture("one_pattern.pcr", "locked");
    fs::create_directories("locked.out");  // a folder where the listing should go
    EXPECT_THROW(Run_Control_File(0), Stopped);
    EXPECT_NE(log().find(" => Error opening file: locked.out Unit: 7"), std::string::npos);
}

// Control files run one after another in one process: a run that failed on a listing it
// could not create leaves the next run of the process whole.
TEST_F(RunControlFileTest, ARunAfterAFailedOneInTheSameProcessFinishesAndWritesItsFiles) {
    copy_fixture("one_pattern.pcr", "locked");
    fs::create_directories("locked.out");
    EXPECT_THROW(Run_Control_File(0), Stopped);
    EXPECT_FALSE(rt::first_write_error().empty());
    fs::remove("locked.out");
    copy_fixture("one_pattern.pcr", "locked");
    EXPECT_NO_THROW(Run_Control_File(0)) << log();
    rt::close_all();
    EXPECT_TRUE(fs::is_regular_file("locked.out"));
    EXPECT_TRUE(fs::is_regular_file("locked.sum"));
    EXPECT_TRUE(rt::first_write_error().empty()) << rt::first_write_error();
}


// The occupancy of the first Ca site of fluoroapatite (started low) refined for one
// cycle: at the end
// of the run the occupancy scale follows the refined occupancy (Ca1 on 4f of P 63/m,
// scale 12 Occ / 4), and the ATZ that the set-up calculated follows it into the
// weight fractions and the rewritten control file; an ATZ given in the control file
// stays as given.
TEST_F(RunControlFileTest, TheEndOfTheRunTakesTheOccupancyScaleAndATZFromTheRefinedAtoms) {
    struct Case {
        const char* atz_field;
        bool given;
    };
    for (const Case c : {Case{"          0.0", false}, Case{"       1000.0", true}}) {
        SCOPED_TRACE(c.atz_field);
        std::string pcr = contents(run_test::examples / "fap.pcr");
        auto replace = [&](const std::string& from, const std::string& to) {
            const std::size_t at = pcr.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            pcr.replace(at, from.size(), to);
        };
        replace("   34    !Number of refined parameters", "   35    !Number of refined parameters");
        replace("0.00     0.00   111.00   121.00      0.00", "0.00     0.00   111.00   121.00    351.00");
        replace("0.00100  0.50000   0.33333", "0.00100  0.50000   0.28000");
        replace("   0   0   0   0   0          0.0     0   7   0",
                std::string("   0   0   0   0   0") + c.atz_field + "     0   7   0");
        const std::size_t ncy = pcr.find("!NCY");
        ASSERT_NE(ncy, std::string::npos);
        pcr.replace(pcr.find('\n', ncy) + 1, 4, "  1 ");
        fs::remove("fap.pcr");
        stage_fap(pcr);
        ASSERT_NO_THROW(Run_Control_File(0)) << log();
        const float occ = Atom_Records[0].Atom_Parameter_Table[4];
        EXPECT_GT(std::fabs(occ - 0.28f), 1.0e-4f) << "the occupancy did not move";
        EXPECT_NEAR(Setup_Phases[0].Occupancy_Scale, 3.0f * occ, 1.0e-5f);
        const std::string out = contents("fap.out");
        const std::size_t at = out.find(" => The suggested value of ATZ is");
        if (c.given) {
            EXPECT_FLOAT_EQ(Phase_Records[0].ATZ, 1000.0f);
        } else {
            ASSERT_NE(at, std::string::npos);
            const float setup_atz = std::stof(out.substr(at + 33, 10));
            EXPECT_GT(std::fabs(Phase_Records[0].ATZ - setup_atz), 0.5f) << "the ATZ of the set-up was kept";
        }
        rt::close_all();
        rt::open_write(34, "run.log");
    }
}


// Parameter numbers that no refinement code reaches are holes in the normal matrix: the
// set-up lists every one of them, then stops the run.
TEST_F(RunControlFileTest, EveryHoleInTheNormalMatrixIsListedBeforeTheRunStops) {
    std::string pcr = contents(run_test::examples / "fap.pcr");
    auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    };
    // Parameters 35 and 36 are counted but carried by no code; 37 is.
    replace("   34    !Number of refined parameters", "   37    !Number of refined parameters");
    replace("0.00     0.00   111.00   121.00      0.00", "0.00     0.00   111.00   121.00    371.00");
    stage_fap(pcr);
    EXPECT_THROW(Run_Control_File(0), Stopped);
    rt::close_all();
    const std::string out = contents("fap.out");
    const std::string hole35 = " => Hole in the matrix!, element  35in the Normal matrix is missing\n";
    const std::string hole36 = " => Hole in the matrix!, element  36in the Normal matrix is missing\n";
    ASSERT_NE(out.find(hole35), std::string::npos) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    EXPECT_EQ(out.find(hole35) + hole35.size(), out.find(hole36));
    EXPECT_EQ(out.find("element  37"), std::string::npos);
    EXPECT_EQ(out.find("Zero counts"), std::string::npos) << "the set-up went on after the holes";
    const std::string run_log = contents("run.log");
    EXPECT_NE(run_log.find(" => Hole in the matrix!, missing element:"), std::string::npos) << run_log;
    EXPECT_NE(run_log.find(" Hole(s) in the Normal Matrix"), std::string::npos) << run_log;
    rt::open_write(34, "run.log");
}


// A point without counts has no variance: the set-up lists it and gives it one count
// with a variance of 1E6, and the run goes on. The fluoroapatite counts are read in the
// free format with a heading (Ins = 5), which keeps the variance of a count of 0 at 0.
TEST_F(RunControlFileTest, APointWithoutCountsIsRepairedAndListed) {
    std::string pcr = contents(run_test::examples / "fap.pcr");
    auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    };
    replace("   0   0   1   0   1   0   0   0   0   3  12", "   0   0   1   0   1   0   0   0   0   3   5");
    const std::size_t ncy = pcr.find("!NCY");
    ASSERT_NE(ncy, std::string::npos);
    pcr.replace(pcr.find('\n', ncy) + 1, 4, "  1 ");
    std::ofstream("fap.pcr") << pcr;
    std::istringstream xra(contents(run_test::examples / "FAP.XRA"));
    std::string line;
    std::getline(xra, line);
    std::getline(xra, line);
    std::vector<int> counts;
    for (int c = 0; counts.size() < 5753 && xra >> c;) counts.push_back(c);  // the 5753 steps of the bank
    ASSERT_EQ(counts.size(), 5753u);
    counts[2] = 0;
    {
        std::ofstream dat("FAP.dat");
        dat << "Fluoroapatite\nCu K-alpha\ncounts\n" << counts.size() << " 295 295 0 0 0\n15.0 0.02 130.04\n";
        for (std::size_t k = 0; k < counts.size(); ++k) dat << counts[k] << (k % 10 == 9 ? "\n" : " ");
        dat << "\n";
    }
    fs::copy_file(run_test::examples / "korvane.dim", "korvane.dim", fs::copy_options::overwrite_existing);
    CODFIL[0] = "fap";
    CODFIL[1] = "FAP";
    Data_Extension[0] = ".dat";
    ASSERT_NO_THROW(Run_Control_File(0)) << log();
    EXPECT_FLOAT_EQ(Y(2, 0), 1.0f);
    EXPECT_FLOAT_EQ(VAR(2, 0), 1.0e6f);
    rt::close_all();
    const std::string out = contents("fap.out");
    const std::string repaired =
        " => Zero counts at step no.      3 at 2theta/TOF/E(KeV):        15.0400  Intensity fixed to 1.0 and variance to 1E6\n";
    EXPECT_NE(out.find(repaired), std::string::npos);
    EXPECT_EQ(out.find("Zero counts at step no.      2 "), std::string::npos);
    rt::open_write(34, "run.log");
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Profile matching of a phase with atoms starts from the |F|^2 of those atoms, taken
// once the phase's scattering factors are set; from nothing every intensity would stay 0.
TEST_F(RunControlFileTest, ProfileMatchingWithAtomsStartsFromTheirStructureFactors) {
    std::string pcr = contents(run_test::examples / "fap.pcr");
    const std::string phase = "   7   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   7   0";
    const std::size_t at = pcr.find(phase);
    ASSERT_NE(at, std::string::npos);
    pcr.replace(at, phase.size(), "   7   0   0 0.0 0.0 1.0   2   0   0   0   0          0.0     0   7   0");
    // Automatic codes: the atoms' own codes are dropped in profile matching.
    const std::string flags = "   0   7   1   9   1   0   0   0   0   0   1   0   0   0   0   0   0   0   0";
    const std::size_t job = pcr.find(flags);
    ASSERT_NE(job, std::string::npos);
    pcr.replace(job + flags.size() - 1, 1, "1");
    const std::size_t ncy = pcr.find("!NCY");
    ASSERT_NE(ncy, std::string::npos);
    pcr.replace(pcr.find('\n', ncy) + 1, 4, "  1 ");
    stage_fap(pcr);
    ASSERT_NO_THROW(Run_Control_File(0)) << log();
    const int count = NREFL[0][0];
    ASSERT_GT(count, 10);
    int positive = 0;
    for (int r = 0; r < count; ++r) positive += FF(r, 0) > 0.0f ? 1 : 0;
    EXPECT_GT(positive, count / 2) << "of " << count << " reflections";
}

}  // namespace
}  // namespace korvane

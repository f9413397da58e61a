// The run set-up of the built korvcon program on the example patterns: the listing lines
// of propagation vectors and background files at their places, and the user limits of
// refined cell parameters in the rewritten control file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

// Index of the first line at or after `from` that starts with head (npos when none).
std::size_t find_line(const std::vector<std::string>& lines, const std::string& head, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(head, 0) == 0) return i;
    return std::string::npos;
}

class SetupListingTest : public Fixture {};

// One cycle of the magnetic LaMnO3 refinement: the k = 0 vector of the magnetic phase is
// listed after its profile parameters and before its reflections are generated; the
// nuclear phase, without vectors, lists none.
TEST_F(SetupListingTest, PropagationVectorsOfTheMagneticPhaseFollowItsProfileParameters) {
    copy("LaMnO3_50k.gsas");
    std::string s = example("lamno3.pcr");
    replace_once(s, " 30  0.10", "  1  0.10");
    write("lamno3.pcr", s);
    ASSERT_EQ(run({"lamno3", "LaMnO3_50k.gsas"}), 0) << screen_;
    const auto lines = lines_of(file("lamno3.out"));
    const std::size_t count = find_line(lines, " => Number of propagation vectors [K] =");
    ASSERT_NE(count, std::string::npos);
    EXPECT_EQ(lines[count], " => Number of propagation vectors [K] =   1");
    EXPECT_EQ(lines[count - 1], "");
    EXPECT_EQ(lines[count + 1], " => Vector [K]:   1  0.0000  0.0000  0.0000");
    EXPECT_EQ(lines[count + 2], "          Code:   1    0.00    0.00    0.00");
    EXPECT_EQ(find_line(lines, " => Number of propagation vectors", count + 1), std::string::npos);
    // In the block of the second phase, after its cell metrics and before its reflections.
    const std::size_t phase2 = find_line(lines, " =>-------> Data for PHASE: 2");
    ASSERT_NE(phase2, std::string::npos);
    EXPECT_LT(phase2, count);
    EXPECT_EQ(lines[count - 2].substr(0, 12), "    0.000000");
    EXPECT_EQ(find_line(lines, " => Laue symmetry", count), count + 4);
}

// The count of generated reflections is that of the group's reflections: the satellites
// of a non-zero propagation vector are not among them, so the magnetic phase of LaMnO3
// lists the same count with k = 0 as with k = (0, 0, 1/2).
TEST_F(SetupListingTest, GeneratedReflectionCountLeavesOutTheSatellites) {
    copy("LaMnO3_50k.gsas");
    auto generated = [&](const std::string& vector) {
        std::string s = example("lamno3.pcr");
        replace_once(s, " 30  0.10", "  1  0.10");
        replace_once(s, "    0.0000000    0.0000000    0.0000000          <--Propagation Vector",
                     "    0.0000000    0.0000000    " + vector + "          <--Propagation Vector");
        write("lamno3.pcr", s);
        EXPECT_EQ(run({"lamno3", "LaMnO3_50k.gsas"}), 0) << screen_;
        const auto lines = lines_of(file("lamno3.out"));
        const std::size_t phase2 = find_line(lines, " =>-------> Data for PHASE: 2");
        const std::size_t laue = find_line(lines, " => Laue symmetry", phase2 == std::string::npos ? 0 : phase2);
        const std::size_t at = find_line(lines, " => The number of reflections generated is: ", laue);
        EXPECT_NE(at, std::string::npos) << vector;
        return at == std::string::npos ? std::string() : lines[at];
    };
    const std::string plain = generated("0.0000000"), half = generated("0.5000000");
    ASSERT_EQ(plain.size(), 50u) << plain;
    const int count = std::stoi(plain.substr(44));
    EXPECT_GT(count, 0);
    EXPECT_EQ(half, plain);
}

// The Laue symbol of the generating group fills its five columns from the left.
TEST_F(SetupListingTest, LaueLineOfTheGeneratedReflectionsWritesTheSymbolInFiveColumns) {
    const struct {
        const char* code;
        const char* data;
        const char* line;
    } cases[] = {
        {"fap", "FAP.XRA", " => Laue symmetry 6/m   will be used to generate HKL for pattern#   1"},
        {"garnet", "garnet.raw", " => Laue symmetry m-3m  will be used to generate HKL for pattern#   1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        copy(c.data);
        write(std::string(c.code) + ".pcr", example(std::string(c.code) + ".pcr"));
        ASSERT_EQ(run({c.code, c.data}), 0) << screen_;
        const auto lines = lines_of(file(std::string(c.code) + ".out"));
        const std::size_t at = find_line(lines, " => Laue symmetry");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(lines[at], c.line);
        EXPECT_EQ(lines[at - 1], "");
    }
}

// Limits on the shared cell parameter a of both phases: the cycles refine it inside limits
// on the reciprocal metric, the control file written back keeps the limits in angstrom.
TEST_F(SetupListingTest, RewrittenControlFileKeepsTheUserLimitsOfACellParameter) {
    copy("LaMnO3_50k.gsas");
    std::string s = example("lamno3.pcr");
    replace_once(s, " 30  0.10", "  1  0.10");
    replace_once(s, "   1   7   2   0   2   0   0   0   0   0   1   0   0   0",
                 "   1   7   2   0   2   0   0   0   0   0   1   0   0   1");
    replace_once(s, "!  2Th1/TOF1", "!  Limits for selected parameters\n   21   5.7000   5.7600   0.0000   0  Cell_a\n!  2Th1/TOF1");
    write("lamno3.pcr", s);
    ASSERT_EQ(run({"lamno3", "LaMnO3_50k.gsas"}), 0) << screen_;
    EXPECT_NE(file("lamno3.out").find("  -> Modified internal limit for cell parameter no.:   21"), std::string::npos);
    const auto pcr = lines_of(file("lamno3.pcr"));
    const std::size_t head = find_line(pcr, "! Limits for selected parameters");
    ASSERT_NE(head, std::string::npos) << file("lamno3.pcr");
    EXPECT_EQ(pcr.at(head + 1).substr(0, 40), "  21      5.7000      5.7600      0.0000");
}

// A limit on the parameter the fluoroapatite cell shares between a, b and gamma: one
// modified-limit line for the one limit entry of the one pattern and phase.
TEST_F(SetupListingTest, LimitOnASharedHexagonalCellParameterIsListedOnce) {
    copy("FAP.XRA");
    std::string s = example("fap.pcr");
    replace_once(s, " 30  0.10", "  1  0.10");
    replace_once(s, "   0   7   1   9   1   0   0   0   0   0   1   0   0   0",
                 "   0   7   1   9   1   0   0   0   0   0   1   0   0   1");
    replace_once(s, "!  2Th1/TOF1", "!  Limits for selected parameters\n   33   9.3000   9.4500   0.0000   0  Cell_a\n!  2Th1/TOF1");
    write("fap.pcr", s);
    ASSERT_EQ(run({"fap", "FAP.XRA"}), 0) << screen_;
    const auto lines = lines_of(file("fap.out"));
    const std::string head = "  -> Modified internal limit for cell parameter no.:   33";
    const std::size_t first = find_line(lines, head);
    ASSERT_NE(first, std::string::npos) << file("fap.out");
    EXPECT_EQ(find_line(lines, head, first + 1), std::string::npos);
    EXPECT_EQ(find_line(lines, "  -> Modified internal limit", first + 1), std::string::npos);
}

// The table of refined parameters starts the cell parameter of the garnet at its length a
// in angstrom, the value the final table gives too, not at the metric term 1/a^2.
TEST_F(SetupListingTest, InitialParameterTableGivesTheDirectCellLength) {
    copy("garnet.raw");
    write("garnet.pcr", example("garnet.pcr"));
    ASSERT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
    const auto lines = lines_of(file("garnet.out"));
    const std::size_t head = find_line(lines, "      SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:");
    ASSERT_NE(head, std::string::npos);
    const std::size_t cell = find_line(lines, "      ->  Parameter number    5", head);
    ASSERT_NE(cell, std::string::npos);
    EXPECT_EQ(lines[cell], "      ->  Parameter number    5   -> Symbolic Name:      Cell_A_ph1_pat1     12.190000    ");
}

// A calculated garnet pattern whose background is read from its .bac file (Nba = 1): the
// calculated intensities stand on the background of the file, not on the polynomial.
TEST_F(SetupListingTest, BackgroundFromFileIsReadForTheCalculatedPattern) {
    std::string s = example("garnet.pcr");
    replace_once(s, "   1   7   1   0   0   0   0   0", "   3   7   1   1   0   0   0   0");
    replace_once(s, "     150.00      0.0    0.0    0.0    0.0   0.0\n      21.00     31.00  41.00   0.00   0.00  0.00",
                 "  1.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0");
    write("garnet.pcr", s);
    std::string bac = "flat background\n";
    for (int i = 0; i < 536; ++i) bac += "500.0 500.0 500.0 500.0 500.0\n";
    write("garnet.bac", bac);
    ASSERT_EQ(run({"garnet"}), 0) << screen_;
    EXPECT_EQ(screen_.find("Error"), std::string::npos) << screen_;
    const auto prf = lines_of(file("garnet.prf"));
    ASSERT_GT(prf.size(), 5u);
    std::stringstream first(prf[4]);
    double x = 0.0, yobs = 0.0, ycal = 0.0;
    first >> x >> yobs >> ycal;
    EXPECT_DOUBLE_EQ(x, 24.0);
    EXPECT_GE(ycal, 500.0);
    EXPECT_LT(ycal, 502.0);
}

// A Fourier-filtered background (Nba = -2, window 100) of the 2679 garnet points needs a
// transform of 8192 points: refused with MaxPOINT 8000 from the working folder's
// dimension file, accepted with the standard 70000.
TEST_F(SetupListingTest, FourierFilteredBackgroundMustFitInThePointArrays) {
    struct Case {
        bool small_arrays;
        bool stops;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SetUp();
        std::string s = example("garnet.pcr");
        replace_once(s, "   1   7   1   0   0   0   0   0", "   3   7   1  -2   0   0   0   0");
        replace_once(s, "     150.00      0.0    0.0    0.0    0.0   0.0\n      21.00     31.00  41.00   0.00   0.00  0.00",
                     "   100.0");
        write("garnet.pcr", s);
        std::string bac = "flat background\n";
        for (int i = 0; i < 536; ++i) bac += "500.0 500.0 500.0 500.0 500.0\n";
        write("garnet.bac", bac);
        if (c.small_arrays) {
            std::string dim = example("korvane.dim");
            replace_once(dim, "MaxPOINT = 70000", "MaxPOINT = 8000 ");
            write("korvane.dim", dim);
        }
        run({"garnet"});
        const bool stopped = screen_.find(" =>  Too many data points for Fourier filtering, NPTS=    2679\n") != std::string::npos;
        EXPECT_EQ(stopped, c.stops) << screen_;
        if (c.stops) {
            EXPECT_NE(screen_.find(" =>  Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)=    8192\n"
                                   " =>  M(2^k) should be less than    8000\n"),
                      std::string::npos)
                << screen_;
            EXPECT_NE(screen_.find("You should diminish your maximum 2Theta/TOF/En !"), std::string::npos);
            EXPECT_EQ(screen_.find("Normal end"), std::string::npos);
        } else {
            EXPECT_NE(screen_.find(" => Normal end, final calculations and writing..."), std::string::npos) << screen_;
        }
    }
}

}  // namespace

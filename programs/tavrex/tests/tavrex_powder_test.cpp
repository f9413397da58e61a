// Reflection lists with structure factors and the simulated powder pattern of the built
// calculator: positions and relative intensities against pymatgen's XRDCalculator, the
// layout of the XY and profile files, and the refusals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "reflections/reflection_records.h"
#include "runtime/channels.h"
#include "tavrex/powder/tavrex_powder.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string oracle = std::string(TEST_DATA_DIR) + "/oracle/";

struct peak {
    double two_theta;
    double intensity;
};

// Rows of the 2theta listing (k h k l mult 2theta s d |Fc| phase A B Lp |Fc|^2 I/Imax),
// reflections at one position summed as a powder peak.
std::vector<peak> listed_peaks(const std::vector<std::string>& log) {
    std::vector<peak> peaks;
    int head = find_prefix(log, "           H   K   L   Mult        2Theta");
    if (head < 0) return peaks;
    for (int i = head + 2; i < static_cast<int>(log.size()); ++i) {
        auto v = numbers_after(log[i], 0);
        if (v.size() != 15) break;
        if (!peaks.empty() && std::fabs(peaks.back().two_theta - v[5]) < 1e-4)
            peaks.back().intensity += v[14];
        else
            peaks.push_back({v[5], v[14]});
    }
    return peaks;
}

struct structure_case {
    const char* name;
    const char* keywords;
    double tmin, tmax;
};

const structure_case structures[] = {
    {"si", "CELL 5.4307\nSPGR F d -3 m\nATOM Si Si 0.125 0.125 0.125 0.5\n", 5, 60},
    {"nacl", "CELL 5.6402\nSPGR F m -3 m\nATOM Na Na 0 0 0 1.2\nATOM Cl Cl 0.5 0.5 0.5 1.0\n", 5, 60},
    {"rutile", "CELL 4.5937 4.5937 2.9587\nSPGR P 42/m n m\nATOM Ti Ti 0 0 0 0.4\nATOM O O 0.3048 0.3048 0 0.6\n", 8, 40},
};

TEST(PowderSimulation, StrongPeaksMatchPymatgen) {
    for (const auto& s : structures) {
        SCOPED_TRACE(s.name);
        auto r = run_keywords(std::string(s.keywords) + "WAVE X_MO\nGEN_HKL 2THETA_min=" + std::to_string(s.tmin) +
                              " 2THETA_max=" + std::to_string(s.tmax) + " OUT\n");
        auto peaks = listed_peaks(r.log);
        ASSERT_FALSE(peaks.empty());
        int compared = 0;
        for (const auto& row : odx_test::table_rows(oracle + "powder_" + s.name + ".txt", '|')) {
            double tth = std::stod(row[0]), inten = std::stod(row[1]);
            const peak* found = nullptr;
            for (const auto& p : peaks)
                if (std::fabs(p.two_theta - tth) < 0.005) found = &p;
            ASSERT_NE(found, nullptr) << "no peak at " << tth;
            if (inten < 5.0) continue;  // strong peaks only
            // Within 1% of the strongest peak: form-factor fits and the small anomalous terms
            // that pymatgen leaves out account for the rest.
            EXPECT_NEAR(found->intensity, inten, 1.0) << row[2];
            ++compared;
        }
        EXPECT_GE(compared, 4);
    }
}

// SHIFT_2TH corrects the 2theta of the generated list: every peak moves by the zero shift.
TEST(PowderSimulation, GeneratedTwoThetaTakesTheShiftOfShift2th) {
    const std::string keywords = std::string(structures[1].keywords) + "WAVE X_MO\n";
    const std::string range = "GEN_HKL 2THETA_min=5 2THETA_max=40 OUT\n";
    const auto plain = listed_peaks(run_keywords(keywords + range).log);
    const auto shifted = listed_peaks(run_keywords(keywords + "SHIFT_2TH 1.0\n" + range).log);
    ASSERT_FALSE(plain.empty());
    ASSERT_EQ(shifted.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_NEAR(shifted[i].two_theta, plain[i].two_theta + 1.0, 2e-4) << i;
}

TEST(PowderSimulation, PatternFilesHoldTheRangeAndTheIntegratedIntensity) {
    auto r = run_keywords(std::string(structures[0].keywords) +
                          "WAVE 1.5406\nGEN_HKL 2THETA_min=20. 2THETA_max=120. OUT PAT\n");
    EXPECT_GE(find_line(r.log, "   X-ray diffraction pattern has been created (tavrex_pat_x.xy and tavrex_pat_x.prf files)."),
              0);
    auto xy = odx_test::file_lines("tavrex_pat_x.xy");
    ASSERT_FALSE(xy.empty());
    EXPECT_EQ(xy[0], "!" + std::string(80, '-'));
    EXPECT_EQ(xy[1], "!      Simulation of X-ray diffraction pattern. XY file created by TAVREX");
    EXPECT_EQ(xy[5], "!   . Wavelength  (A)               =      1.54060");
    EXPECT_EQ(xy[8], "!   . 2theta_step (deg.)            =    0.010");
    std::vector<std::pair<double, double>> points;
    for (const auto& l : xy)
        if (!l.empty() && l[0] != '!') {
            auto v = numbers_after(l, 0);
            points.push_back({v[0], v[1]});
        }
    // 20 to 120 by 0.01: 10000 points, the last at 119.99.
    ASSERT_EQ(points.size(), 10000u);
    EXPECT_EQ(xy[xy.size() - 10000], "         20.00000         50.00000");
    EXPECT_NEAR(points.back().first, 119.99, 1e-6);
    // Unit-area peaks: the pattern above the background integrates to scale x sum of I.
    auto peaks = listed_peaks(r.log);
    double area = 0.0, strongest = 0.0, at = 0.0;
    for (const auto& p : points) {
        area += (p.second - 50.0) * 0.01;
        if (p.second > strongest) strongest = p.second, at = p.first;
    }
    double sum = 0.0;
    int head = find_prefix(r.log, "           H   K   L   Mult        2Theta");
    for (int i = head + 2; i < static_cast<int>(r.log.size()); ++i) {
        auto v = numbers_after(r.log[i], 0);
        if (v.size() != 15) break;
        sum += v[4] * v[12] * v[13];  // multiplicity x Lp x |Fc|^2
    }
    EXPECT_NEAR(area / (0.01 * sum), 1.0, 0.015);
    EXPECT_NEAR(at, 28.44, 0.02);  // Si 111

    auto prf = odx_test::file_lines("tavrex_pat_x.prf");
    ASSERT_GT(prf.size(), 10004u);
    EXPECT_EQ(prf[0], "Simulation of X-ray diffraction pattern. PRF file created by TAVREX");
    EXPECT_EQ(prf[1], "  1  10000     1.54060     1.54060     0.00000     0.00000     0.00000    0");
    EXPECT_EQ(prf[3], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
    EXPECT_EQ(prf[4], "     20.0000\t50.00000\t50.00000\t  0.0000\t 50.0000");
    EXPECT_EQ(prf[4 + 10000 - 1].substr(0, 12), "    119.9900");
    const std::string& reflection = prf[4 + 10000];
    EXPECT_EQ(reflection.substr(0, 12), "     28.4437");
    EXPECT_EQ(reflection.substr(reflection.size() - 19), "\t(  1  1  1)\t  0  1");
}

TEST(PowderSimulation, NeutronPatternAndSizeBroadening) {
    auto r = run_keywords(std::string("BEAM NEUTRONS 1.594\n") + structures[1].keywords +
                          "GEN_HKL 2THETA_min=10. 2THETA_max=100. OUT PAT SIZE=500\n");
    EXPECT_GE(find_line(r.log, "   Neutrons diffraction pattern has been created (tavrex_pat_n.xy and tavrex_pat_n.prf files)."),
              0);
    auto prf = odx_test::file_lines("tavrex_pat_n.prf");
    ASSERT_FALSE(prf.empty());
    EXPECT_EQ(prf[0], "Simulation of neutron diffraction pattern. PRF file created by TAVREX (particle size=500.00 A)");
    auto xy = odx_test::file_lines("tavrex_pat_n.xy");
    EXPECT_GE(find_line(xy, "!   . Particle size              =   500.00 A"), 0);
}

TEST(PowderSimulation, RangeKindsAndPlainList) {
    // A d range is converted with its limits exchanged: every listed d lies in it.
    auto r = run_keywords("CELL 5.4307\nSPGR F d -3 m\nGEN_HKL D_MIN=1 MAX=2 OUT\n");
    int count = find_prefix(r.log, "   Nb of reflections in the  1.00000 -  2.00000 d_hkl(A) range: ");
    ASSERT_GE(count, 0);
    int head = find_line(r.log, "   num    h   k   l     m           STL      Q(A-1)        d(A)");
    ASSERT_GE(head, 0);
    int rows = 0;
    for (int i = head + 2; i < static_cast<int>(r.log.size()); ++i) {
        auto v = numbers_after(r.log[i], 0);
        if (v.size() != 8) break;
        EXPECT_GE(v[7], 1.0 - 1e-5);
        EXPECT_LE(v[7], 2.0 + 1e-5);
        ++rows;
    }
    EXPECT_EQ(rows, std::stoi(r.log[count].substr(r.log[count].size() - 6)));
    // The count alone without OUT or a pattern argument.
    auto c = run_keywords("CELL 5.4307\nSPGR F d -3 m\nWAVE 1.5406\nGEN_HKL 2THETA_min=10 MAX=60\n");
    EXPECT_GE(find_prefix(c.log, "   Number of reflections in the   10.00 -   60.00 2Theta (deg.) range: "), 0);
    EXPECT_LT(find_prefix(c.log, "   num "), 0);
}

// A range whose shell holds no s (limits at or below zero, or crossed) counts no reflection
// and ends there; only a shell without an upper end is refused.
TEST(PowderSimulation, EmptyShellCountsNoReflection) {
    struct shell_case {
        const char* range;
        const char* line;
    };
    const shell_case cases[] = {
        {"STL_MIN=0 MAX=0", "   Number of reflections in the  0.00000 -  0.00000 SinTheta/lambda (A-1) range:      0"},
        {"D_MIN=-1 MAX=2", "   Nb of reflections in the -1.00000 -  2.00000 d_hkl(A) range:      0"},
        {"D_MIN=1 MAX=0", "   Nb of reflections in the  1.00000 -  0.00000 d_hkl(A) range:      0"},
        {"2TH_MIN=10 MAX=-50", "   Number of reflections in the   10.00 -  -50.00 2Theta (deg.) range:      0"},
        {"D_MIN=0 MAX=2", " The smallest d-spacing of the range has to be positive !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        auto r = run_keywords(std::string("CELL 5 5 5 90 90 90\nSPGR P m -3 m\nWAVE 1.5406\nGEN_HKL ") + c.range + " OUT\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_GE(find_line(r.log, c.line), 0);
        EXPECT_LT(find_line(r.log, " The range of the reflection list (STL, Q, D, 2TH or TH) is not known !"), 0);
        EXPECT_LT(find_prefix(r.log, "  h range: "), 0);
        EXPECT_LT(find_prefix(r.log, "   num "), 0);
    }
}

TEST(PowderSimulation, MissingDataAndBadArguments) {
    struct refusal_case {
        const char* keywords;
        const char* message;
        int status = 0;  // 1: a line that cannot be read fails the run
    };
    const refusal_case cases[] = {
        {"CELL 5\nGEN_HKL STL_MIN=0 MAX=0.5 OUT\n",
         " SPGR parameter (space group) is a mandatory parameter for this calculation !"},
        {"SPGR P 1\nGEN_HKL STL_MIN=0 MAX=0.5 OUT\n",
         " CELL parameters (in A) are mandatory parameters for this calculation !"},
        {"CELL 5\nSPGR P 1\nGEN_HKL 2TH_MIN=10 MAX=50 OUT\n",
         " WAVE parameter (wavelength in A) is a mandatory parameter for this calculation !"},
        {"CELL 5\nSPGR P 1\nWAVE 1.54\nGEN_HKL 2TH_MIN=10 MAX=50 PAT\n",
         "  !! No input atoms : diffraction pattern can not be calculated !!"},
        {"GEN_HKL 10 50\n", "  Warning:  arguments are mandatory for GEN_HKL keyword ..."},
        {"GEN_HKL STL_MIN=abc MAX=0.5\n", " >> Error reading file at line: GEN_HKL !", 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        auto r = run_keywords(c.keywords);
        EXPECT_EQ(r.status, c.status);
        EXPECT_GE(find_line(r.log, c.message), 0);
    }
    // PDP without "&" belongs to expert mode: nothing happens in user mode.
    std::remove("tavrex_pat_x.prf");
    auto p = run_keywords("CELL 5.4307\nSPGR F d -3 m\nATOM Si Si 0.125 0.125 0.125 0.5\nPDP\n");
    EXPECT_FALSE(rt::file_exists("tavrex_pat_x.prf"));
    auto e = run_keywords("CELL 5.4307\nSPGR F d -3 m\nATOM Si Si 0.125 0.125 0.125 0.5\n&PDP\n");
    EXPECT_TRUE(rt::file_exists("tavrex_pat_x.prf"));
}

}  // namespace

namespace {

TEST(StructureFactorsOfGivenReflections, AbsentCutAndHeadings) {
    auto r = run_keywords("CELL 4 4 4\nSPGR I m -3 m\nATOM Fe Fe 0 0 0 0.3\nSF_HKL 1 0 0\nSF_HKL 1.7 1 0\n");
    EXPECT_EQ(count_prefix(r.log, " Reflection (  1  0  0) is absent in the current space group !"), 2);
    // 1.7 is cut to 1; the first request is absent, so no heading is written.
    EXPECT_GE(find_line(r.log, "  > Structure factor calculation for :   1.70  1.00  0.00"), 0);
    EXPECT_LT(find_prefix(r.log, "           H   K   L   Mult"), 0);
    int row = find_prefix(r.log, "    2      1   1   0   12");
    ASSERT_GE(row, 0);
    auto v = numbers_after(r.log[row], 0);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_NEAR(v[6], 2.828427, 2e-5);  // d of 110 in a 4 A cubic cell
    EXPECT_NEAR(v[7] * v[7], v[11], 0.01 * v[11]);

    auto w = run_keywords("CELL 4 4 4\nSPGR I m -3 m\nATOM Fe Fe 0 0 0 0.3\nWAVE 1.5406\nSF_HKL 1 1 0\n");
    EXPECT_GE(find_line(w.log, "           H   K   L   Mult      2Theta     SinTh/Lda         dspc         |Fc|         "
                               "Phase          F-Real        F-Imag       |Fc|^2"),
              0);
    int first = find_prefix(w.log, "    1      1   1   0   12");
    ASSERT_GE(first, 0);
    EXPECT_NEAR(numbers_after(w.log[first], 0)[5], 31.607, 0.002);  // 2 asin(1.5406 / (2 x 2.8284))

    auto n = run_keywords("SF_HKL 1 1 0\n");
    EXPECT_GE(find_line(n.log, "   CELL parameters have to be known for structure factor calculation ..."), 0);
    auto a = run_keywords("CELL 4\nSPGR P 1\nSF_HKL 1 1 0\n");
    EXPECT_GE(find_line(a.log, "  !! No input atoms !!"), 0);
}

}  // namespace

namespace {

// A fragment that cannot be created (a folder holds its name) is said so and never
// announced as created.
TEST(PM2KFragment, FragmentThatCannotBeCreatedIsNotAnnounced) {
    std::remove("PM2K_hkl.inp");
    ASSERT_TRUE(std::filesystem::create_directory("PM2K_hkl.inp"));
    auto r = run_keywords("CELL 5.4307\nSPGR F d -3 m\nATOM Si Si 0.125 0.125 0.125 0.5\nWAVE X_CU\n"
                          "GEN_HKL 2THETA_min=20. 2THETA_max=60. PM2K OUT\n");
    std::filesystem::remove("PM2K_hkl.inp");
    EXPECT_GE(find_line(r.log, "  !! Unable to create the PM2K_hkl.inp file !!"), 0);
    EXPECT_EQ(find_prefix(r.log, " ... PM2K_hkl.inp file has been created"), -1);
}

TEST(PM2KFragment, HeadCellBlocksAndPeakLines) {
    auto r = run_keywords("CELL 5.4307\nSPGR F d -3 m\nATOM Si Si 0.125 0.125 0.125 0.5\nWAVE X_CU\n"
                          "GEN_HKL 2THETA_min=20. 2THETA_max=60. PM2K OUT\n");
    EXPECT_GE(find_line(r.log, " ... PM2K_hkl.inp file has been created : hkl reflections list has to be copied in the "
                               "PM2K input file."),
              0);
    auto f = odx_test::file_lines("PM2K_hkl.inp");
    ASSERT_GE(f.size(), 12u);
    EXPECT_EQ(f[0], "// Part of input file for PM2K ");
    EXPECT_EQ(f[3], "addWavelength(  0.15405999, 1)");
    EXPECT_EQ(f[6], "par aCub   0.54306996         /* unit cell parameters in nm */");
    EXPECT_EQ(f[7], "addPhase(aCub, aCub, aCub, 90, 90, 90, \"Fd-3m\")");
    EXPECT_EQ(f[10], "addPeak(   1,   1,   1, int_1      1000.00 min 0.)");

    // A plain list (no wavelength): no intensity is known.
    auto p = run_keywords("CELL 4 5 6\nSPGR P n m a\nGEN_HKL STL_MIN=0.0 MAX=0.4 PM2K OUT\n");
    auto q = odx_test::file_lines("PM2K_hkl.inp");
    EXPECT_GE(find_line(q, "addPhase(aOrtho, bOrtho, cOrtho, 90, 90, 90, \"Pnma\")"), 0);
    int rows = 0;
    for (const auto& l : q)
        if (l.rfind("addPeak(", 0) == 0) {
            ++rows;
            EXPECT_EQ(l.substr(l.size() - 13), "1000. min 0.)");
        }
    EXPECT_GT(rows, 9);
    EXPECT_GE(find_prefix(q, "addPeak("), 0);
    EXPECT_EQ(q[find_prefix(q, "addPeak(") + 9].find(" int_10  1000. min 0.)") != std::string::npos, true);

    // The cell block follows the crystal system; a trigonal group has none (no cell lines,
    // no phase), whatever its axes.
    struct system_case {
        const char* keywords;
        std::vector<std::string> block;
    } systems[] = {
        {"CELL 4.9 4.9 5.4 90 90 120\nSPGR P 31 2 1\n", {}},
        {"CELL 5.0 5.0 14.0 90 90 120\nSPGR R -3 m\n", {}},
        {"CELL 4.9 4.9 5.4 90 90 120\nSPGR P 63/m m c\n",
         {"par aHexa   0.49000001         /* unit cell parameters in nm */", "par cHexa   0.54000002",
          "addPhase(aHexa, aHexa, cHexa, 90, 90, 120, \"P63/mmc\")"}},
    };
    for (const auto& c : systems) {
        run_keywords(std::string(c.keywords) + "GEN_HKL STL_MIN=0.0 MAX=0.2 PM2K OUT\n");
        auto l = odx_test::file_lines("PM2K_hkl.inp");
        int head = find_line(l, "// define cell parameters");
        ASSERT_GE(head, 0) << c.keywords;
        std::vector<std::string> block;
        for (std::size_t i = head + 1; i < l.size() && !l[i].empty(); ++i) block.push_back(l[i]);
        EXPECT_EQ(block, c.block) << c.keywords;
        EXPECT_EQ(l[head + 1 + c.block.size() + 1], "// reflections list for PM2K") << c.keywords;
    }
    // Without OUT or a pattern only the count is written, and no fragment.
    std::remove("PM2K_hkl.inp");
    auto c = run_keywords("CELL 4 5 6\nSPGR P n m a\nGEN_HKL STL_MIN=0.0 MAX=0.25 PM2K\n");
    EXPECT_FALSE(rt::file_exists("PM2K_hkl.inp"));
}

}  // namespace

namespace {

TEST(PowderSimulation, ALaterRangeKindReplacesTheEarlierOne) {
    // A theta range after a Q range is a theta range (the Q kind would otherwise win).
    auto r = run_keywords("CELL 5.4307\nSPGR F d -3 m\nWAVE 1.5406\nGEN_HKL Q_MIN=0 MAX=3\nGEN_HKL TH_MIN=5 MAX=30\n");
    EXPECT_GE(find_prefix(r.log, "   Number of reflections in the    5.00 -   30.00 Theta (deg.) range: "), 0);
    auto p = run_keywords("CELL 5.4307\nSPGR F d -3 m\nATOM Si Si 0.125 0.125 0.125 0.5\nEXPERT\n"
                          "GEN_HKL STL_MIN=0 MAX=0.3\nPDP\n");
    EXPECT_GE(find_prefix(p.log, "   Number of reflections in the    0.00 -  120.00 2Theta (deg.) range: "), 0);
    EXPECT_TRUE(rt::file_exists("tavrex_pat_x.prf"));
}

}  // namespace

namespace {

TEST(PatternAndMatrixSettings, ReadFromTheSettingsFile) {
    write_file("tavrex.ini", odx_test::file_text(std::string(TEST_DATA_DIR) + "/structure_settings/tavrex.ini"));
    auto r = run_keywords("CELL 5 6 7\nUSER_MAT #1\nLIST_MATR\nCELL 5.4307\nSPGR F d -3 m\n"
                          "ATOM Si Si 0.125 0.125 0.125 0.5\nPDP\n");
    std::remove("tavrex.ini");
    // Two user matrices: 36 entries listed, the first user matrix the cyclic change of axes.
    EXPECT_EQ(count_prefix(r.log, "          > det = "), 36);
    EXPECT_GE(find_line(r.log, "  cyclic b c a"), 0);
    EXPECT_GE(find_line(r.log, std::string(10, ' ') + "   6.0000   7.0000   5.0000  90.0000  90.0000  90.0000"), 0);
    // The pattern range and step of the settings.
    EXPECT_GE(find_prefix(r.log, "   Number of reflections in the   10.00 -   50.00 2Theta (deg.) range: "), 0);
    auto xy = odx_test::file_lines("tavrex_pat_x.xy");
    EXPECT_GE(find_line(xy, "!   . 2theta_step (deg.)            =    0.020"), 0);
    EXPECT_GE(find_line(xy, "!                                         U =   0.0100"), 0);
    EXPECT_GE(find_line(xy, "!   . Scale factor                  =   0.10E+00"), 0);
}

}  // namespace

namespace {

TEST(PatternAndMatrixSettings, UserMatrixByNumberOrName) {
    write_file("tavrex.ini", odx_test::file_text(std::string(TEST_DATA_DIR) + "/structure_settings/tavrex.ini"));
    auto r = run_keywords("CELL 5 6 7\nUSER_MAT $twofold\nUSER_MAT #3\nUSER_MAT $nothing\nUSER_MAT 2\n");
    std::remove("tavrex.ini");
    // Names are compared whole: "twofold" is not "twofold about c".
    EXPECT_EQ(count_prefix(r.log, " ... Matrix not defined in the setting file !"), 2);
    EXPECT_GE(find_line(r.log, " ... Numor of user matrix has to be in the 1- 2 range..."), 0);
    EXPECT_EQ(count_prefix(r.log, "  #36: twofold about c"), 0);  // the description replaces the label
    EXPECT_EQ(count_prefix(r.log, "  twofold about c"), 1);
}

}  // namespace

namespace {

// The pattern files take the stem of the structure file the structure came from.
TEST(PowderSimulation, PatternFilesAreNamedAfterTheCifRead) {
    write_file("s2dipy.data.cif", odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif"));
    for (const char* f : {"s2dipy_pat_x.XY", "s2dipy_pat_x.PRF"}) std::remove(f);
    auto r = run_keywords("READ_CIF s2dipy.data.cif\nWAVE 1.5406\nGEN_HKL 2THETA_min=10. 2THETA_max=40. OUT PAT\n");
    EXPECT_GE(find_line(r.log, "   X-ray diffraction pattern has been created (s2dipy_pat_x.XY and s2dipy_pat_x.PRF files)."),
              0);
    EXPECT_TRUE(rt::file_exists("s2dipy_pat_x.XY"));
    EXPECT_TRUE(rt::file_exists("s2dipy_pat_x.PRF"));
}

}  // namespace

namespace {

// The calculator run with a limit on the size of every file it writes, as on a full disk:
// a write past the limit fails (EFBIG) instead of killing the program.
int run_with_file_size_limit(const std::vector<std::string>& args, long limit_bytes) {
    const pid_t pid = fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {static_cast<rlim_t>(limit_bytes), static_cast<rlim_t>(limit_bytes)};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        int in = ::open("/dev/null", O_RDONLY), out = ::open("screen.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        std::vector<char*> argv{const_cast<char*>(TAVREX_BINARY)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(TAVREX_BINARY, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PowderSimulation, APatternThatCannotBeWrittenReplacesNothingAndFails) {
    const std::string cif = odx_test::file_text(std::string(TEST_DATA_DIR) + "/LaMnO3.cif");
    // The pattern files pass 300 kB; the listing stays below the limit. They are named after
    // the input name in lower case.
    const long limit = 150 * 1024;
    for (bool old_files : {false, true}) {
        SCOPED_TRACE(old_files ? "old files present" : "no old files");
        write_file("LaMnO3.cif", cif);
        for (const char* f : {"lamno3_pat_x.XY", "lamno3_pat_x.PRF"}) {
            std::remove(f);
            if (old_files) write_file(f, std::string("old ") + f + "\n");
        }
        EXPECT_EQ(run_with_file_size_limit({"LaMnO3.cif", "PAT_X"}, limit), 1);
        const auto screen = odx_test::file_lines("screen.txt");
        std::string all;
        for (const auto& l : screen) all += l + "\n";
        EXPECT_EQ(all.find("diffraction pattern has been created"), std::string::npos);
        EXPECT_NE(all.find(" !! Problem of writing format in PRF file; decrease the scale factor value ?!"),
                  std::string::npos);
        EXPECT_NE(all.find("Write error on '"), std::string::npos);
        for (const char* f : {"lamno3_pat_x.XY", "lamno3_pat_x.PRF"}) {
            SCOPED_TRACE(f);
            if (old_files)
                EXPECT_EQ(odx_test::file_text(f), std::string("old ") + f + "\n");
            else
                EXPECT_FALSE(rt::file_exists(f));
        }
    }
    // Without the limit the same run makes both files whole.
    EXPECT_EQ(run_with_file_size_limit({"LaMnO3.cif", "PAT_X"}, 1L << 30), 0);
    const auto prf = odx_test::file_lines("lamno3_pat_x.PRF");
    ASSERT_GT(prf.size(), 4u);
    EXPECT_EQ(std::stoul(prf[1].substr(3, 7)) + 4 + std::stoul(prf[2].substr(0, 5)), prf.size());
}

}  // namespace

namespace {

// A pattern too strong for the profile columns: the message, then the program waits for the
// console before it stops, and the pattern files are not left behind.
TEST(PowderSimulation, YmaxOverflowWaitsForTheConsoleBeforeTheStop) {
    write_file("tavrex.ini", "[PATTERN SIMULATION (Pseudo-Voigt function)]\nx_pattern_scale        =  1.0E+09\n");
    write_file("run.cfl", "CELL 5.4307\nSPGR F d -3 m\nATOM Si Si 0.125 0.125 0.125 0.5\nWAVE 1.5406\n"
                          "GEN_HKL 2THETA_min=20. 2THETA_max=60. OUT PAT\n");
    int to_child[2];
    int from_child[2];
    ASSERT_EQ(::pipe(to_child), 0);
    ASSERT_EQ(::pipe(from_child), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        ::dup2(to_child[0], 0);
        ::dup2(from_child[1], 1);
        ::dup2(from_child[1], 2);
        ::close(to_child[1]);
        ::close(from_child[0]);
        ::execl(TAVREX_BINARY, TAVREX_BINARY, "run.cfl", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    // The screen is read until the box shows or the program ends.
    const std::string box = " !! Problem of writing format in PRF file; Ymax too high: try changing the scale factor value !!";
    std::string screen;
    char chunk[4096];
    while (screen.find(box) == std::string::npos) {
        const ssize_t n = ::read(from_child[0], chunk, sizeof chunk);
        if (n <= 0) break;
        screen.append(chunk, static_cast<std::size_t>(n));
    }
    ASSERT_NE(screen.find(box), std::string::npos) << screen;
    // Then the program must come to read its console (a read of descriptor 0) before it
    // stops: its system call is watched until it does so or ends.
    int status = 0;
    bool ended = false;
    bool reads_console = false;
    const std::string call = "/proc/" + std::to_string(pid) + "/syscall";
    while (!ended && !reads_console) {
        std::FILE* f = std::fopen(call.c_str(), "r");
        if (f != nullptr) {
            long number = -1;
            unsigned long descriptor = 1;
            if (std::fscanf(f, "%ld %lx", &number, &descriptor) == 2)
                reads_console = number == SYS_read && descriptor == 0;
            std::fclose(f);
        }
        if (reads_console) break;
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!ended && f == nullptr) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            GTEST_SKIP() << "this system shows no system call of a process";
        }
        if (!ended) ::sched_yield();
    }
    EXPECT_FALSE(ended) << "the program stopped without waiting for the console";
    if (!ended) {
        EXPECT_EQ(::write(to_child[1], "\n", 1), 1);
    }
    ::close(to_child[1]);
    while (::read(from_child[0], chunk, sizeof chunk) > 0) {
    }
    ::close(from_child[0]);
    if (!ended) ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(rt::file_exists("tavrex_pat_x.prf"));
    EXPECT_FALSE(rt::file_exists("tavrex_pat_x.xy"));
}

// Every request is computed, however fine its d or large the cell: a reflection of 0.265 A in a
// cell of 10000 A3 is listed under the heading it opens, 000 gets the heading and no line; only
// a shell too large for any list is refused, and no heading comes with it.
TEST(StructureFactorsOfGivenReflections, FineAndEmptyRequestsAreComputed) {
    struct Case {
        const char* keywords;
        bool heading;
        int lines;  // lines of the first request; -1: at least one
        const char* refused;
    };
    const Case cases[] = {
        {"CELL 20 25 20 90 90 90\nSPGR P 1\nATOM Fe Fe 0 0 0 0.3\nSF_HKL 44 55 44\n", true, -1, nullptr},
        {"CELL 20 25 20 90 90 90\nSPGR P 1\nATOM Fe Fe 0 0 0 0.3\nSF_HKL 0 0 0\n", true, 0, nullptr},
        {"CELL 200 200 200\nSPGR P 1\nATOM Fe Fe 0 0 0 0.3\nSF_HKL 100000 100000 100000\n", false, 0,
         " Reflection (*********) has too many neighbours to be listed !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keywords);
        auto r = run_keywords(c.keywords);
        EXPECT_EQ(find_prefix(r.log, "           H   K   L   Mult") >= 0, c.heading);
        EXPECT_EQ(count_prefix(r.log, " Reflection ("), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_GE(find_line(r.log, c.refused), 0);
        }
        const int n = count_prefix(r.log, "    1   ");
        if (c.lines < 0) {
            EXPECT_GT(n, 0);
            const int row = find_prefix(r.log, "    1   ");
            EXPECT_NEAR(numbers_after(r.log[row], 0)[6], 0.265, 0.001);  // d
        } else {
            EXPECT_EQ(n, c.lines);
        }
    }
}

}  // namespace

// The count of the lattice points of a shell, against every index triple of a box that holds
// the shell, for ordinary, oblique and one-long-axis cells; and the refusal of a list longer
// than GEN_HKL takes (one row of about 566000 reflections of a cell 580355 A long).
TEST(PowderSimulation, ReflectionsOfTheRangeAreCountedBeforeTheList) {
    struct Case {
        odx::Vec3 lengths, angles;
        float smin, smax;
    } cases[] = {
        {{5.43f, 5.43f, 5.43f}, {90, 90, 90}, 0.0f, 0.6f},
        {{15.85f, 5.50f, 23.12f}, {90, 96.92f, 90}, 0.1f, 0.45f},
        {{5.03f, 5.03f, 13.75f}, {90, 90, 120}, 0.05f, 0.7f},
        {{7.1f, 8.3f, 9.7f}, {71.2f, 103.5f, 117.9f}, 0.2f, 0.5f},
        {{0.71f, 0.5f, 900.0f}, {90, 90, 120}, 0.0f, 0.3f},
    };
    for (const Case& c : cases) {
        odx::Cell_Type cell;
        odx::Define_Cell(c.lengths, c.angles, cell);
        double n = 0;
        const int hmax[3] = {int(2 * c.smax * c.lengths[0]) + 1, int(2 * c.smax * c.lengths[1]) + 1,
                             int(2 * c.smax * c.lengths[2]) + 1};
        for (int h = -hmax[0]; h <= hmax[0]; ++h)
            for (int k = -hmax[1]; k <= hmax[1]; ++k)
                for (int l = -hmax[2]; l <= hmax[2]; ++l) {
                    const float s = odx::Sin_Theta_Over_Lambda(odx::Vec3i{h, k, l}, cell);
                    if (s <= c.smax && s >= c.smin) ++n;
                }
        EXPECT_NEAR(tavrex::lattice_points_in_shell(cell, c.smin, c.smax, 1e9), n, 2.0 + 1e-4 * n) << c.lengths[0];
    }
    // The cell of one very long axis: the volume estimate misses most of its reflections, the
    // count does not, and the whole list of the range is made.
    auto r = run_keywords("CELL .0355 580355 13.7471 90 90 120\nSPGR R -3 c\nWAVE X_CU\n"
                          "GEN_HKL 2THETA_min=20. 2THETA_max=60. OUT\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(find_line(r.log, " Too many reflections in the range (more than 20000000): reduce the range !"), -1);
    EXPECT_GT(r.log.size(), 150000u);
}

namespace {

// With ZENTREL set (given here with its final slash), the plotting program the name zentrel
// finds on the search path is started on the profile file; a path without it says that the
// start failed.
TEST(PowderSimulation, ProfileFileIsShownWithThePlottingProgram) {
    struct Case {
        bool with_program;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.with_program ? "zentrel in the folder" : "no zentrel in the folder");
        std::filesystem::remove_all("zentrel_folder");
        std::filesystem::remove("zentrel_calls.txt");
        std::filesystem::create_directory("zentrel_folder");
        const std::string folder = std::filesystem::absolute("zentrel_folder").string();
        if (c.with_program) {
            write_file("zentrel_folder/zentrel",
                       "#!/bin/sh\necho \"[$0]\" >> zentrel_calls.txt\nfor a in \"$@\"; do echo \"[$a]\" >> zentrel_calls.txt; done\n");
            std::filesystem::permissions("zentrel_folder/zentrel", std::filesystem::perms::owner_all);
        }
        write_file("zentrel_folder/tavrex.ini", "");
        const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
        setenv("ZENTREL", (folder + "/").c_str(), 1);
        setenv("PATH", folder.c_str(), 1);
        auto r = run_keywords("CELL 5.4307\nSPGR F d -3 m\nATOM Si Si 0.125 0.125 0.125 0.5\nWAVE 1.5406\n"
                              "GEN_HKL 2THETA_min=20. 2THETA_max=60. OUT PAT\n");
        setenv("PATH", old_path.c_str(), 1);
        unsetenv("ZENTREL");
        EXPECT_TRUE(rt::file_exists("tavrex_pat_x.prf"));
        const std::string refused = "  Unable to start the plotting program zentrel .";
        if (c.with_program) {
            EXPECT_EQ(odx_test::file_lines("zentrel_calls.txt"),
                      (std::vector<std::string>{"[" + folder + "/zentrel]", "[tavrex_pat_x.prf]"}));
            EXPECT_LT(find_prefix(r.log, "  Unable to start"), 0);
        } else {
            EXPECT_FALSE(rt::file_exists("zentrel_calls.txt"));
            const int at = find_line(r.log, refused);
            ASSERT_GE(at, 1);
            EXPECT_EQ(r.log[at - 1].find_first_not_of(' '), std::string::npos);  // after an empty line
        }
    }
}

}  // namespace

namespace {

// The Y column of the data lines of an XY file.
std::vector<double> xy_counts(const std::string& file) {
    std::vector<double> y;
    for (const auto& line : odx_test::file_lines(file)) {
        if (line.empty() || line[0] == '!') continue;
        auto v = numbers_after(line, 0);
        if (v.size() == 2) y.push_back(v[1]);
    }
    return y;
}

std::vector<double> nacl_pattern(const std::string& size_word) {
    std::remove("tavrex_pat_x.xy");
    run_keywords(std::string("WAVE 1.5406\n") + structures[1].keywords +
                 "GEN_HKL 2THETA_min=20. 2THETA_max=50. OUT PAT" + size_word + "\n");
    return xy_counts("tavrex_pat_x.xy");
}

double highest(const std::vector<double>& y) { return y.empty() ? 0.0 : *std::max_element(y.begin(), y.end()); }

// A negative particle size is taken as it is given and narrows the Lorentzian; a size of 0
// adds no broadening.
TEST(PowderSimulation, ParticleSizesOfZeroAndBelow) {
    const auto plain = nacl_pattern("");
    ASSERT_GT(plain.size(), 2990u);
    EXPECT_GT(highest(plain), 1000.0);
    EXPECT_EQ(nacl_pattern(" SIZE=0"), plain);
    EXPECT_LT(highest(nacl_pattern(" SIZE=1000")), highest(plain));
    const auto narrowed = nacl_pattern(" SIZE=-2000");
    ASSERT_EQ(narrowed.size(), plain.size());
    EXPECT_GT(highest(narrowed), 1.05 * highest(plain));
}

// Settings whose Caglioti sum is negative over the whole range leave every point at the
// background, with or without a particle size.
TEST(PowderSimulation, NegativeCagliotiSumGivesOnlyTheBackground) {
    write_file("tavrex.ini", "[PATTERN SIMULATION (Pseudo-Voigt function)]\n"
                             "x_profile_U            =    0.00000\n"
                             "x_profile_V            =    0.00000\n"
                             "x_profile_W            =   -0.01000\n");
    const auto plain = nacl_pattern("");
    const auto sized = nacl_pattern(" SIZE=1000");
    std::remove("tavrex.ini");
    for (const auto* y : {&plain, &sized}) {
        ASSERT_GT(y->size(), 2990u);
        for (double v : *y) ASSERT_EQ(v, 50.0);
    }
}

}  // namespace

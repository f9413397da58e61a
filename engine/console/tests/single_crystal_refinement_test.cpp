// Single-crystal refinement by the built korvcon program: di-2-pyridyl disulfide on its
// X-ray F^2 list, from a moved start, against the published model (positions and Uij
// with their esds, and the RF2 of the published model's own Fc^2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

struct Reference_Atom {
    std::vector<double> value, esd;  // x y z U11 U22 U33 U12 U13 U23
};

class SingleCrystalRefinementTest : public Fixture {
protected:
    int run(const std::string& code) { return Fixture::run({code}); }
};

TEST_F(SingleCrystalRefinementTest, DipyridylDisulfideRefinesToThePublishedModel) {
    fs::copy_file(root / "examples" / "korvcon" / "dipyridyl.pcr", dir_ / "dipyridyl.pcr");
    fs::copy_file(root / "engine" / "data" / "tests" / "data" / "S2dipyridyl_F2.int", dir_ / "dipyridyl.int");
    ASSERT_EQ(run("dipyridyl"), 0) << screen_;
    ASSERT_NE(screen_.find("Convergence reached"), std::string::npos) << screen_;
    // The phase takes its reflections from the intensity file: the run log names no
    // generation or reading of reflections for it.
    for (const char* text : {"Generating reflections for pattern", "Reading reflections for pattern", "Reading integrated"})
        EXPECT_EQ(screen_.find(text), std::string::npos) << text;

    std::map<std::string, Reference_Atom> reference;
    double published_rf2 = 0.0;
    for (const std::string& l : lines_of(contents(fs::path(TEST_DATA_DIR) / "dipyridyl_reference.txt"))) {
        if (l.empty() || l[0] == '#') continue;
        std::stringstream s(l);
        std::string label;
        s >> label;
        const auto v = numbers_of(l.substr(label.size()));
        if (label == "RF2") {
            published_rf2 = v.at(0);
            continue;
        }
        ASSERT_EQ(v.size(), 18u) << l;
        reference[label] = {{v.begin(), v.begin() + 9}, {v.begin() + 9, v.end()}};
    }
    ASSERT_EQ(reference.size(), 28u);
    std::size_t observed_reflections = 0;
    {
        const auto data = lines_of(contents(dir_ / "dipyridyl.int"));
        for (std::size_t i = 3; i < data.size(); ++i) {
            const auto v = numbers_of(data[i]);
            if (v.size() >= 5 && v[3] >= 2.0 * v[4]) ++observed_reflections;
        }
    }

    // Betas of the refined file back to Uij: U_ij = beta_ij / (2 pi^2 a*_i a*_j).
    const double a = 15.8489, b = 5.5008, c = 23.1175, beta = 96.916 * M_PI / 180.0;
    const double rs[3] = {1.0 / (a * std::sin(beta)), 1.0 / b, 1.0 / (c * std::sin(beta))};
    const int pair[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
    const auto lines = lines_of(contents(dir_ / "dipyridyl.pcr"));
    int checked = 0;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        std::stringstream s(lines[i]);
        std::string label, species;
        s >> label >> species;
        const auto found = reference.find(label);
        if (found == reference.end()) continue;
        const auto xyz = numbers_of(lines[i].substr(lines[i].find(species) + species.size()));
        const auto betas = numbers_of(lines[i + 2]);
        ASSERT_GE(xyz.size(), 3u);
        ASSERT_EQ(betas.size(), 6u) << lines[i + 2];
        const Reference_Atom& r = found->second;
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::fabs(xyz[k] - r.value[k]), 3.0 * r.esd[k]) << label << " coordinate " << k;
        for (int k = 0; k < 6; ++k) {
            const double u = betas[k] / (2.0 * M_PI * M_PI * rs[pair[k][0]] * rs[pair[k][1]]);
            EXPECT_LE(std::fabs(u - r.value[3 + k]), 3.0 * r.esd[3 + k]) << label << " U" << k;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 28);

    // RF2 of the end-of-run block against the published model's.
    double rf2 = -1.0;
    for (const std::string& l : lines_of(contents(dir_ / "dipyridyl.sum")))
        if (l.rfind(" =>    RF2 -factor : ", 0) == 0) rf2 = numbers_of(l.substr(21)).at(0);
    ASSERT_GT(rf2, 0.0);
    EXPECT_LE(rf2, 1.2 * published_rf2);
    // The badly fitted reflections have their file; the sorted list holds every
    // observed reflection (Fo^2 >= 2 sigma: 3959 of 4508) in increasing sin(theta)/lambda.
    EXPECT_TRUE(fs::exists(dir_ / "dipyridyl_bad_refl.hkl"));
    const auto prf = lines_of(contents(dir_ / "dipyridyl.prf"));
    ASSERT_GE(prf.size(), 2u);
    EXPECT_EQ(prf[0], "Di-2-pyridyl disulfide, Mo K-alpha single-crystal F^2");
    EXPECT_EQ(prf[1].substr(0, 30), " Sinthet/lamb       Gobs      ");
    double last = 0.0;
    for (std::size_t i = 2; i < prf.size(); ++i) {
        const auto v = numbers_of(prf[i]);
        ASSERT_EQ(v.size(), 9u) << prf[i];
        EXPECT_GE(v[0], last) << prf[i];
        EXPECT_GE(v[1], 2.0 * v[3]) << prf[i];
        last = v[0];
    }
    EXPECT_EQ(prf.size() - 2, observed_reflections);
}

}  // namespace

namespace {

// The R factors of every cycle of an integrated-intensity pattern come under its pattern
// line, on the listing and on the screen, as those of a powder pattern do.
TEST_F(SingleCrystalRefinementTest, CycleAgreementFactorsComeUnderThePatternLine) {
    std::string pcr = contents(root / "examples" / "korvcon" / "dipyridyl.pcr");
    const std::string cycles = "\n 30  0.01  1.00";
    const auto at = pcr.find(cycles);
    ASSERT_NE(at, std::string::npos);
    pcr.replace(at, cycles.size(), "\n  2  0.01  1.00");
    std::ofstream(dir_ / "dipyridyl.pcr") << pcr;
    fs::copy_file(root / "engine" / "data" / "tests" / "data" / "S2dipyridyl_F2.int", dir_ / "dipyridyl.int");
    ASSERT_EQ(run("dipyridyl"), 0) << screen_;
    auto check = [](const std::vector<std::string>& lines, const std::string& what) {
        int patterns = 0, phases = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto at = lines[i].find(" => ---------> Pattern#");
            if (at == std::string::npos || numbers_of(lines[i].substr(at + 23)) != std::vector<double>{1.0}) continue;
            ++patterns;
            // The phase's factors follow.
            for (std::size_t j = i + 1; j < lines.size() && j <= i + 2; ++j)
                if (lines[j].find(" => Phase:") != std::string::npos) {
                    ++phases;
                    break;
                }
        }
        EXPECT_EQ(patterns, 2) << what;
        EXPECT_EQ(phases, 2) << what;
    };
    check(lines_of(contents(dir_ / "dipyridyl.out")), "listing");
    check(lines_of(screen_), "screen");
}

// The crystal's pattern (Cry = 1, single-pattern layout) has no zero point, background or
// peak shifts: the cycle listings carry no global-parameter block for it, only its
// integrated-intensity agreement factors.
TEST_F(SingleCrystalRefinementTest, CycleListingsHaveNoPowderGlobalParameters) {
    std::string pcr = contents(root / "examples" / "korvcon" / "dipyridyl.pcr");
    const std::string cycles = "\n 30  0.01  1.00";
    const auto at = pcr.find(cycles);
    ASSERT_NE(at, std::string::npos);
    pcr.replace(at, cycles.size(), "\n  2  0.01  1.00");
    std::ofstream(dir_ / "dipyridyl.pcr") << pcr;
    fs::copy_file(root / "engine" / "data" / "tests" / "data" / "S2dipyridyl_F2.int", dir_ / "dipyridyl.int");
    ASSERT_EQ(run("dipyridyl"), 0) << screen_;
    for (const char* name : {"dipyridyl.out", "dipyridyl.sum"}) {
        const std::string text = contents(dir_ / name);
        for (const char* line : {"GLOBAL PARAMETERS FOR PATTERN", " => Zero-point:", "Background Polynomial Parameters",
                                 "-shift parameter :"})
            EXPECT_EQ(text.find(line), std::string::npos) << name << ": " << line;
        EXPECT_NE(text.find("R-Factors and Chi2 for Integrated Intensity Pattern #  1"), std::string::npos) << name;
        EXPECT_NE(text.find(" => Global user-weigthed Chi2 (Bragg contrib.):"), std::string::npos) << name;
    }
}

// A simulation run (Cry = 4): the primary garnet reflections to 40 degrees 2theta at the
// crystal's wavelength are calculated once, listed with the calculated value as the
// observation, and the calculated-intensity file is written in the reader's layout.
TEST_F(SingleCrystalRefinementTest, SimulationListsItsReflectionsAndWritesTheIntensityFile) {
    std::string pcr = contents(root / "engine" / "control_file" / "tests" / "data" / "sx_calculation.pcr");
    const std::string range = "      0.0000   0.000000     0.0000   0.000   0.000";
    const auto at = pcr.find(range);
    ASSERT_NE(at, std::string::npos);
    pcr.replace(at, range.size(), "      2.0000   0.000000    40.0000   0.000   0.000");
    std::ofstream(dir_ / "garnet.pcr") << pcr;
    ASSERT_EQ(run("garnet"), 0) << screen_;
    EXPECT_NE(screen_.find(" Simulation of single crystal intensities"), std::string::npos) << screen_;
    const auto out = lines_of(contents(dir_ / "garnet.out"));
    std::size_t head = 0;
    while (head < out.size() && out[head] != " => F2cal= scale*Corr*F2") ++head;
    ASSERT_LT(head, out.size());
    int rows = 0;
    std::vector<std::string> seen;
    for (std::size_t i = head + 2; i < out.size() && !out[i].empty(); ++i, ++rows) {
        const auto v = numbers_of(out[i]);
        ASSERT_GE(v.size(), 8u) << out[i];
        EXPECT_GE(v[6], 0.0) << out[i];
        EXPECT_EQ(v[5], v[6]) << out[i];  // simulated observation = calculated value
        const std::string hkl = out[i].substr(0, 12);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), hkl), 0) << "listed twice: " << out[i];
        seen.push_back(hkl);
    }
    // The unique reflections of I a -3 d to 1/d = 0.8143 A^-1, one row each
    // (tools/sx_reflection_count/count_unique_reflections.py).
    EXPECT_EQ(rows, 41);
    EXPECT_NE(contents(dir_ / "garnet.out").find(" => The number of primary reflections generated is:     41"),
              std::string::npos);
    // The rows whose field factor q = 1 - z^2/|UB h|^2 lies strictly between 0 and 1 are
    // written, q computed here from the diagonal UB matrix.
    std::size_t written = 0;
    for (const std::string& hkl : seen) {
        const auto v = numbers_of(hkl);
        const double q = 1.0 - v[2] * v[2] / (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (q > 1.0e-6 && q < 1.0 - 1.0e-6) ++written;
    }
    EXPECT_GT(written, 0u);
    const auto file = lines_of(contents(dir_ / "garnet.int"));
    ASSERT_EQ(file.size(), 8u + written);
    for (std::size_t i = 8; i < file.size(); ++i) {
        const auto v = numbers_of(file[i]);
        ASSERT_EQ(v.size(), 8u) << file[i];
        EXPECT_NEAR(v[7], 1.0 - v[2] * v[2] / (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0e-4) << file[i];
    }
    EXPECT_EQ(file[0], "Garnet structure factors for a single crystal, with a UB matrix");
    EXPECT_EQ(file[1], "(3i4,2f13.4,i3,4f8.4)");
    EXPECT_EQ(file[2], "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    EXPECT_EQ(file[3], "  0.8400       1       0   0.95000   0.05000    1");
    EXPECT_EQ(file[4], "   0.0844   0.0000   0.0000");
    EXPECT_EQ(file[7], "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
}

}  // namespace

// Anisotropic strain and size refined back by the built korvcon program: a pattern is
// calculated from a known model (the phase-contribution file of a run that refines
// nothing, with the background), given counting noise, and refined from a start away
// from the model; the refined coefficients must come back within their deviations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

// Counting noise of a fixed sequence (so that every run of the test sees the same data).
class Noise {
public:
    double gaussian() {
        const double u1 = (static_cast<double>(next() >> 11) + 1.0) / 9007199254740993.0;
        const double u2 = static_cast<double>(next() >> 11) / 9007199254740992.0;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    std::uint64_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return state_;
    }
    std::uint64_t state_ = 20261219ULL;
};

struct Refined {
    double value = 0.0, sigma = 0.0;
};

class MicrostructureRefinementTest : public Fixture {
protected:
    // A flat pattern on the grid, for the run that only calculates.
    void flat_data(const std::string& name, double x0, double dx, double x1) const {
        std::ostringstream d;
        d << x0 << " " << dx << " " << x1 << "\n";
        const int n = static_cast<int>((x1 - x0) / dx + 1.5);
        for (int i = 0; i < n; ++i) d << "100" << ((i + 1) % 10 == 0 ? "\n" : " ");
        write(name, d.str() + "\n");
    }
    // The calculated pattern of the model's contribution file with counting noise, as a
    // free-format data file (its header line is the grid of the contribution file).
    void noisy_data(const std::string& sub, const std::string& name) const {
        std::istringstream in(file(sub));
        std::string header;
        std::getline(in, header);
        std::istringstream h(header);
        double x0 = 0.0, dx = 0.0, x1 = 0.0;
        h >> x0 >> dx >> x1;
        std::ostringstream d;
        d << x0 << " " << dx << " " << x1 << "\n";
        Noise noise;
        int count = 0;
        for (double y; in >> y; ++count) {
            const double noisy = std::max(1.0, std::round(y + std::sqrt(std::max(y, 1.0)) * noise.gaussian()));
            d << noisy << ((count + 1) % 10 == 0 ? "\n" : " ");
        }
        EXPECT_EQ(count, static_cast<int>((x1 - x0) / dx + 1.5)) << "one value per point";
        write(name, d.str() + "\n");
    }
    // The refined values of the last listing: " ->  Parameter number    n : name value( +/- sigma )".
    std::map<int, Refined> refined(const std::string& listing) const {
        std::map<int, Refined> out;
        std::istringstream in(file(listing));
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find("->  Parameter number");
            const auto colon = line.find(':', at == std::string::npos ? 0 : at);
            const auto pm = line.find("( +/-");
            if (at == std::string::npos || colon == std::string::npos || pm == std::string::npos) continue;
            const int n = std::stoi(line.substr(at + 20, colon - at - 20));
            std::istringstream rest(line.substr(colon + 1, pm - colon - 1));
            std::string name;
            Refined r;
            rest >> name >> r.value;
            r.sigma = std::stod(line.substr(pm + 5));
            out[n] = r;
        }
        return out;
    }
};

struct Expected {
    int number;
    const char* what;
    double value;
};

// The codes of the refinement: scale, the two quartic strain terms of m3m, the two first
// cubic harmonics of the size and the flat background, weighted by the calculated counts.
// The start has broader peaks than the model: the points each reflection reaches are
// fixed in the first cycle, so narrower start peaks would cut the tails of the model.
struct Start {
    std::string job_line, weighted_job_line;  // the pattern's flags line, with Iwg 1
    std::string size, size_start;              // K00 K41 of the model and of the start
    std::string strain, strain_start;          // S_400 S_220 of the model and of the start
};

std::string refinement_start(std::string s, const Start& st) {
    replace_once(s, "    0    !Number", "    6    !Number");
    replace_once(s, st.job_line, st.weighted_job_line);
    replace_once(s, "  1  0.10  1.00", " 30  0.10  1.00");
    replace_once(s, "      50.00      0.0    0.0    0.0    0.0   0.0\n       0.00",
                 "      45.00      0.0    0.0    0.0    0.0   0.0\n      61.00");
    replace_once(s, "   2.0000     0.0000   0.00000   0.00000   0.00000   0.00000      14\n     0.0000",
                 "   1.9000     0.0000   0.00000   0.00000   0.00000   0.00000      14\n    11.0000");
    replace_once(s, st.size, st.size_start);
    replace_once(s, "       0.00       0.00       0.00", "      41.00      51.00       0.00");
    replace_once(s, st.strain + "\n          0.00          0.00", st.strain_start + "\n         21.00         31.00");
    return s;
}

void expect_refined(const std::map<int, Refined>& r, const std::vector<Expected>& expected) {
    for (const Expected& e : expected) {
        ASSERT_TRUE(r.count(e.number)) << e.what;
        const Refined& p = r.at(e.number);
        EXPECT_GT(p.sigma, 0.0) << e.what;
        EXPECT_LT(p.sigma, 0.3 * std::fabs(e.value)) << e.what << " is determined by the pattern";
        EXPECT_NEAR(p.value, e.value, 3.0 * p.sigma) << e.what;
    }
}

TEST_F(MicrostructureRefinementTest, AnisotropicStrainAndSizeComeBackFromASimulatedPattern) {
    const std::string model = fixture("caf2_microstructure.pcr");
    write("caf2.pcr", model);
    flat_data("flat.dat", 20.0, 0.05, 150.0);
    ASSERT_EQ(run({"caf2", "flat.dat"}), 0) << screen_;
    ASSERT_TRUE(fs::exists(dir_ / "caf21.sub")) << screen_;
    noisy_data("caf21.sub", "sim.dat");

    const Start st{"   1   7   1   0   0   0   0   0   0   0", "   1   7   1   0   0   0   0   0   1   0",
                   "   2.000000   0.500000   0.000000", "   2.600000   0.700000   0.000000",
                   "      0.400000      0.200000", "      0.550000      0.300000"};
    write("caf2.pcr", refinement_start(model, st));
    ASSERT_EQ(run({"caf2", "sim.dat"}), 0) << screen_;
    ASSERT_NE(screen_.find("Convergence reached"), std::string::npos) << screen_;
    expect_refined(refined("caf2.out"), {{1, "scale", 2.0}, {2, "S_400", 0.4}, {3, "S_220", 0.2},
                                         {4, "K00", 2.0}, {5, "K41", 0.5}, {6, "background", 50.0}});
}

// The same on an energy-dispersive pattern (keV, detector at 2theta = 10 degrees).
TEST_F(MicrostructureRefinementTest, EnergyDispersivePatternRefinesBackToItsModel) {
    const std::string model = fixture("caf2_energy.pcr");
    write("caf2.pcr", model);
    flat_data("flat.dat", 15.0, 0.02, 110.0);
    ASSERT_EQ(run({"caf2", "flat.dat"}), 0) << screen_;
    ASSERT_TRUE(fs::exists(dir_ / "caf21.sub")) << screen_;
    noisy_data("caf21.sub", "sim.dat");

    const Start st{"   0   7   1   0   0   0   0   0   0   0", "   0   7   1   0   0   0   0   0   1   0",
                   "   1.000000   0.300000   0.000000", "   1.300000   0.450000   0.000000",
                   "      0.300000      0.100000", "      0.400000      0.150000"};
    write("caf2.pcr", refinement_start(model, st));
    ASSERT_EQ(run({"caf2", "sim.dat"}), 0) << screen_;
    ASSERT_NE(screen_.find("Convergence reached"), std::string::npos) << screen_;
    expect_refined(refined("caf2.out"), {{1, "scale", 2.0}, {2, "S_400", 0.3}, {3, "S_220", 0.1},
                                         {4, "K00", 1.0}, {5, "K41", 0.3}, {6, "background", 50.0}});
}

// Contribution files of a phase: with the background (Ipr 3) and without it (Ipr 2), on a
// pattern of constant step (limits less the zero in the header, the values as nearest
// integers) and on the same points given one by one (abscissa less the zero, value).
TEST_F(MicrostructureRefinementTest, PhaseContributionFileHoldsThePhaseWithOrWithoutTheBackground) {
    std::string model = fixture("caf2_microstructure.pcr");
    replace_once(model, "  0.0000    0.0  0.00000    0.0  0.00000", "  0.1000    0.0  0.00000    0.0  0.00000");
    replace_once(model, "   1   7   1   0   0   0", "   1   7   1   0   1   0");  // one excluded region
    replace_once(model, "0.000   0.000\n!\n    0    !Number", "0.000   0.000\n!      Excluded regions (LowT  HighT)\n"
                                                            "      40.00       45.00\n!\n    0    !Number");
    flat_data("flat.dat", 20.0, 0.05, 150.0);
    const int npts = 2601;
    auto values = [](const std::string& text) {
        std::istringstream in(text.substr(text.find('\n') + 1));
        std::vector<double> v;
        for (double x; in >> x;) v.push_back(x);
        return v;
    };
    std::string bare = model;
    replace_once(bare, "\n   3   0   1   0   1", "\n   2   0   1   0   1");
    write("caf2.pcr", bare);
    ASSERT_EQ(run({"caf2", "flat.dat"}), 0) << screen_;
    const std::string without = file("caf21.sub");
    write("caf2.pcr", model);
    ASSERT_EQ(run({"caf2", "flat.dat"}), 0) << screen_;
    const std::string with = file("caf21.sub");

    // Header: Thmin - Zero, Step, Thmax - Zero, the phase number and name.
    const std::string header = without.substr(0, without.find('\n'));
    EXPECT_EQ(header, with.substr(0, with.find('\n')));
    std::istringstream h(header);
    double x0 = 0.0, dx = 0.0, x1 = 0.0;
    std::string bang, phase_word, no_word, name;
    int phase = 0;
    h >> x0 >> dx >> x1 >> bang >> phase_word >> no_word >> phase >> name;
    EXPECT_NEAR(x0, 19.9, 1e-5);
    EXPECT_NEAR(dx, 0.05, 1e-7);
    EXPECT_NEAR(x1, 149.9, 1e-4);
    EXPECT_EQ(bang + " " + phase_word + " " + no_word, "! Phase No:");
    EXPECT_EQ(phase, 1);
    EXPECT_EQ(name, "CaF2");
    const std::vector<double> a = values(without), b = values(with);
    ASSERT_EQ(a.size(), static_cast<std::size_t>(npts));
    ASSERT_EQ(b.size(), static_cast<std::size_t>(npts));
    double peaks = 0.0;
    for (int i = 0; i < npts; ++i) {
        const double x = 20.0 + 0.05 * i;
        EXPECT_EQ(a[i], std::round(a[i])) << "integers at " << x;
        EXPECT_EQ(b[i] - a[i], 50.0) << "the flat background at " << x;
        if (x >= 40.0 && x <= 45.0) {
            EXPECT_EQ(a[i], 0.0) << "excluded point " << x;
        }
        peaks = std::max(peaks, a[i]);
    }
    EXPECT_GT(peaks, 1000.0);

    // The same points one by one (x, y, sigma lines after six comment lines).
    std::ostringstream xy;
    for (int k = 0; k < 6; ++k) xy << "comment\n";
    for (int i = 0; i < npts; ++i) xy << 20.0 + 0.05 * i << " 100.0 10.0\n";
    write("points.xy", xy.str());
    std::string listed = bare;
    replace_once(listed, "   0   0   0   0   0   0   0\n!\n! lambda1", "  10   0   0   0   0   0   0\n!\n! lambda1");
    write("caf2.pcr", listed);
    ASSERT_EQ(run({"caf2", "points.xy"}), 0) << screen_;
    std::istringstream in(file("caf21.sub"));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.substr(line.find_first_not_of(' ')), "! Phase No:            1 CaF2");
    int i = 0;
    std::vector<double> range_ends;
    for (double x, v; in >> x >> v; ++i) {
        ASSERT_LT(i, npts);
        EXPECT_NEAR(x, 20.0 + 0.05 * i - 0.1, 1e-4);
        // The ends of the excluded region and of the reflections' ranges are found by
        // position on listed points and by step on a constant step: the two may differ by
        // a point there.
        if (x > 39.8 && x < 45.0) continue;
        if (std::fabs(v - a[static_cast<std::size_t>(i)]) > 0.5 + 1e-4 * v) range_ends.push_back(x);
    }
    EXPECT_EQ(i, npts);
    // Only a few points differ: each at the end of a reflection's range on one grid and
    // not on the other.
    EXPECT_LE(range_ends.size(), 12u) << testing::PrintToString(range_ends);
}

// The contribution file of a run that ends on its last cycle without convergence puts
// the peaks where the zero refined by that cycle puts them, not where they were when the
// cycle began.
TEST_F(MicrostructureRefinementTest, PhaseContributionFollowsTheZeroOfTheLastCycle) {
    const std::string model = fixture("caf2_microstructure.pcr");
    write("caf2.pcr", model);
    flat_data("flat.dat", 20.0, 0.05, 150.0);
    ASSERT_EQ(run({"caf2", "flat.dat"}), 0) << screen_;
    const std::string at_zero = file("caf21.sub");
    noisy_data("caf21.sub", "sim.dat");

    std::string start = model;
    replace_once(start, "    0    !Number", "    1    !Number");
    replace_once(start, "  0.0000    0.0  0.00000    0.0  0.00000", "  0.0600   11.0  0.00000    0.0  0.00000");
    write("caf2.pcr", start);
    ASSERT_EQ(run({"caf2", "sim.dat"}), 0) << screen_;
    const std::map<int, Refined> r = refined("caf2.out");
    ASSERT_TRUE(r.count(1)) << file("caf2.out");
    const double zero = r.at(1).value;
    ASSERT_GT(std::fabs(zero - 0.06), 0.02) << "the cycle moves the zero";
    const std::string after = file("caf21.sub");

    auto values = [](const std::string& text) {
        std::istringstream in(text.substr(text.find('\n') + 1));
        std::vector<double> v;
        for (double x; in >> x;) v.push_back(x);
        return v;
    };
    const std::vector<double> a = values(at_zero), b = values(after);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    std::size_t top = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] > a[top]) top = i;
    // Centroids above the flat background over 1 degree around the strongest peak.
    auto centroid = [&](const std::vector<double>& v) {
        double s = 0.0, sx = 0.0;
        for (std::size_t i = top - 10; i <= top + 10; ++i) {
            const double x = 20.0 + 0.05 * static_cast<double>(i);
            s += v[i] - 50.0;
            sx += (v[i] - 50.0) * x;
        }
        return sx / s;
    };
    EXPECT_NEAR(centroid(b) - centroid(a), zero, 0.005) << "zero " << zero;
}

// A negative squared Gaussian width is replaced, once per reflection and sweep recorded
// on the listing and once per pattern warned on the screen; the run goes on.
TEST_F(MicrostructureRefinementTest, NegativeGaussianWidthsAreRecordedPerReflection) {
    std::string model = fixture("caf2_microstructure.pcr");
    // W small: (U' tan - 0.04) tan + W < 0 for the low-angle reflections.
    replace_once(model, "   0.020000  -0.040000   0.030000", "   0.020000  -0.040000   0.002000");
    write("caf2.pcr", model);
    flat_data("flat.dat", 20.0, 0.05, 150.0);
    ASSERT_EQ(run({"caf2", "flat.dat"}), 0) << screen_;
    EXPECT_NE(screen_.find(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:"), std::string::npos) << screen_;
    std::istringstream out(file("caf2.out"));
    std::vector<double> angles;
    for (std::string line; std::getline(out, line);) {
        // A list-directed record: a blank, then the items.
        const std::string head = "  => Square of FWHM(G) < 0 at 2theta: ";
        if (line.rfind(head, 0) != 0) continue;
        EXPECT_NE(line.find(" for phase no.            1 "), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - 24), " -> Fixing to HG=1.0e-10") << line;
        std::istringstream at(line.substr(head.size()));
        double two_theta = 0.0;
        at >> two_theta;
        EXPECT_GT(two_theta, 20.0) << line;
        EXPECT_LT(two_theta, 127.0) << line;  // tan(theta) = 2: 4 U - 2 |V| + W > 0
        for (double a : angles) EXPECT_NE(a, two_theta) << "one record per reflection and sweep";
        angles.push_back(two_theta);
    }
    EXPECT_GE(angles.size(), 1u);
}

}  // namespace

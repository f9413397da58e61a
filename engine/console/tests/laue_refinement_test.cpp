// Laue refinement by the built korvcon program: ruby (R -3 c) observed over a white
// beam with a Chebyshev incident spectrum. The observations are simulated by the
// program itself from the true model (a first run lists every Ical), given noise from
// a fixed seed, some spots carrying two harmonics; a second run from a moved start
// recovers the coordinates, displacement parameters, scale and spectrum within 3 esd.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

// Value and esd of a "0.35231(  18)" field: the esd counts units of the last digit.
struct Estimate {
    double value = 0, esd = 0;
};
std::vector<Estimate> estimates_of(const std::string& line) {
    std::vector<Estimate> v;
    std::size_t at = 0;
    while ((at = line.find('(', at)) != std::string::npos) {
        std::size_t begin = line.find_last_of(' ', at);
        begin = begin == std::string::npos ? 0 : begin + 1;
        const std::string number = line.substr(begin, at - begin);
        const std::size_t close = line.find(')', at);
        const double esd = std::stod(line.substr(at + 1, close - at - 1));
        const std::size_t dot = number.find('.');
        const int decimals = dot == std::string::npos ? 0 : static_cast<int>(number.size() - dot - 1);
        v.push_back({std::stod(number), esd * std::pow(10.0, -decimals)});
        at = close;
    }
    return v;
}

// One observation of the simulated data set: h k l at lambda, seen at a detector angle.
struct Row {
    int h, k, l;
    double d, lambda, angle;
    bool partner;  // harmonic measured on the spot of the next row
};

// Ruby: a = 4.758, c = 12.991 (hexagonal axes); R centring -h + k + l = 3n.
double d_spacing(int h, int k, int l) {
    const double a = 4.758, c = 12.991;
    return 1.0 / std::sqrt(4.0 / 3.0 * (h * h + h * k + k * k) / (a * a) + l * l / (c * c));
}

std::vector<Row> observations(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Row> rows;
    for (int h = -7; h <= 7; ++h)
        for (int k = -7; k <= 7; ++k)
            for (int l = -20; l <= 20; ++l) {
                if (((-h + k + l) % 3 + 3) % 3 != 0 || (h == 0 && k == 0 && l == 0)) continue;
                const double d = d_spacing(h, k, l), s = 0.5 / d;
                if (s < 0.08 || s > 0.72 || u(rng) > 0.3) continue;
                const double top = std::min(3.2, 1.9 * d);
                if (top <= 0.8) continue;
                const double lambda = 0.8 + (top - 0.8) * u(rng);
                const double angle = 0.6 * u(rng);
                // Second harmonic on the same spot when it lies in the band.
                if (s < 0.36 && lambda / 2.0 >= 0.85 && u(rng) < 0.7)
                    rows.push_back({2 * h, 2 * k, 2 * l, d / 2.0, lambda / 2.0, angle, true});
                rows.push_back({h, k, l, d, lambda, angle, false});
            }
    return rows;
}

std::string data_line(const Row& r, double f2, double sigma) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(5);
    s << ' ' << r.h << ' ' << r.k << ' ' << r.l << ' ' << f2 << ' ' << sigma << " 0 " << r.d << " 0 "
      << r.angle << ' ' << r.lambda << " 0 0\n";
    return s.str();
}

class LaueRefinementTest : public Fixture {
  protected:
    int run(const std::string& code) { return Fixture::run({code}); }
    // Observations of ruby simulated by the program from the model control file, with
    // noise, then refined from the start control file; the summary lines of the fit.
    void simulate_and_refine(const std::string& model, const std::string& start,
                             std::vector<std::string>& sum) {
        std::mt19937 rng(20261219u);
        const std::vector<Row> rows = observations(rng);
        ASSERT_GT(rows.size(), 250u);

        // First run: the true model lists the calculated intensity of every row.
        {
            std::ofstream f(dir_ / "ruby.dat");
            f << "ruby, simulated\n";
            for (const Row& r : rows) f << data_line(r, 1.0, 1.0);
        }
        fs::copy_file(fs::path(TEST_DATA_DIR) / model, dir_ / "model.pcr",
                      fs::copy_options::overwrite_existing);
        ASSERT_EQ(run("model"), 0) << screen_;
        const auto out = lines_of(contents(dir_ / "model.out"));
        std::size_t at = 0;
        while (at < out.size() && out[at] != " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2") ++at;
        ASSERT_LT(at + 2 + rows.size(), out.size());
        EXPECT_EQ(
            out[at + 1],
            "   h   k   l ivk   cod      Iobs         Ical       Ical(mag)     Dif/sig  Flux.Ext.Abs.Eff   "
            " Sinthet/lamb"
            "     Lambda ");
        std::vector<double> ical(rows.size(), 0.0);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string& line = out[at + 2 + i];
            const auto v = numbers_of(line);
            ASSERT_GE(v.size(), 11u) << line;
            ASSERT_EQ(static_cast<int>(v[0]), rows[i].h) << line;
            ASSERT_EQ(static_cast<int>(v[2]), rows[i].l) << line;
            // Forbidden reflections (c-glide) are excluded with a zero code.
            if (line.find(" Excl") == std::string::npos && v[4] != 0.0) ical[i] = v[6];
        }

        // Noisy observations; a harmonic partner row carries -1 and its spot the sum.
        std::normal_distribution<double> unit(0.0, 1.0);
        std::size_t written = 0, partners = 0;
        {
            std::ofstream f(dir_ / "ruby.dat");
            f << "ruby, simulated with noise\n";
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].partner) continue;
                double I = ical[i];
                if (I <= 0.0) continue;
                const bool pair = i > 0 && rows[i - 1].partner && ical[i - 1] > 0.0;
                if (pair) {
                    I += ical[i - 1];
                    f << data_line(rows[i - 1], -1.0, 1.0);
                    ++partners;
                }
                const double sigma = std::sqrt(2.0 * I + 0.0004 * I * I + 1.0);
                f << data_line(rows[i], I + sigma * unit(rng), sigma);
                ++written;
            }
        }
        ASSERT_GT(written, 200u);
        ASSERT_GT(partners, 5u);

        // Second run from the moved start.
        fs::copy_file(fs::path(TEST_DATA_DIR) / start, dir_ / "ruby.pcr",
                      fs::copy_options::overwrite_existing);
        ASSERT_EQ(run("ruby"), 0) << screen_;
        ASSERT_NE(screen_.find("Convergence reached"), std::string::npos) << screen_;
        sum = lines_of(contents(dir_ / "ruby.sum"));
    }
};

TEST_F(LaueRefinementTest, SimulatedRubyRefinesBackToItsModel) {
    std::vector<std::string> sum;
    simulate_and_refine("ruby_laue_model.pcr", "ruby_laue.pcr", sum);
    if (HasFatalFailure()) return;
    auto line_starting = [&](const std::string& head) -> std::string {
        for (const std::string& l : sum)
            if (l.rfind(head, 0) == 0) return l;
        return {};
    };
    const auto al = estimates_of(line_starting(" Al "));
    const auto o = estimates_of(line_starting(" O  "));
    ASSERT_EQ(al.size(), 5u);
    ASSERT_EQ(o.size(), 5u);
    auto within = [](const Estimate& e, double truth, const char* what) {
        EXPECT_GT(e.esd, 0.0) << what;
        EXPECT_LE(std::fabs(e.value - truth), 3.0 * e.esd) << what << ": " << e.value << " +- " << e.esd;
    };
    within(al[2], 0.35216, "z(Al)");
    within(al[3], 0.25, "B(Al)");
    within(o[0], 0.30624, "x(O)");
    within(o[3], 0.30, "B(O)");
    std::size_t s = 0;
    while (s < sum.size() && sum[s].rfind(" => Scale factors", 0) != 0) ++s;
    ASSERT_LT(s + 1, sum.size());
    const auto scale = numbers_of(sum[s + 1]);
    ASSERT_EQ(scale.size(), 2u);
    within({scale[0], scale[1]}, 2.0, "scale");
    s = 0;
    while (s < sum.size() &&
           sum[s].find("Chebychev coefficients for modelling the incident spectrum") == std::string::npos)
        ++s;
    ASSERT_LT(s + 3, sum.size());
    const double truth[3] = {0.40, -0.25, 0.10};
    for (int j = 0; j < 3; ++j) {
        const auto c = numbers_of(sum[s + 1 + static_cast<std::size_t>(j)]);
        ASSERT_EQ(c.size(), 2u);
        within({c[0], c[1]}, truth[j], "flux coefficient");
    }
    // The intensity chi-square of noise drawn with the given sigmas.
    double chi2 = -1.0;
    for (const std::string& l : sum)
        if (l.rfind(" =>    Chi2(Intens): ", 0) == 0) chi2 = numbers_of(l.substr(21)).at(0);
    EXPECT_GT(chi2, 0.6);
    EXPECT_LT(chi2, 1.6);
}

// The same crystal under a refinable histogram spectrum (the first point fixed: the
// scale takes the overall level) with Shelx-like extinction refined as well.
TEST_F(LaueRefinementTest, HistogramSpectrumAndExtinctionRefineBackToTheirModel) {
    std::vector<std::string> sum;
    simulate_and_refine("ruby_laue_histogram_model.pcr", "ruby_laue_histogram.pcr", sum);
    if (HasFatalFailure()) return;
    auto within = [](const std::vector<double>& v, std::size_t at, double truth, const std::string& what) {
        ASSERT_GT(v.size(), at + 1) << what;
        EXPECT_GT(v[at + 1], 0.0) << what;
        EXPECT_LE(std::fabs(v[at] - truth), 3.0 * v[at + 1]) << what << ": " << v[at] << " +- " << v[at + 1];
    };
    auto after = [&](const std::string& head) {
        std::size_t s = 0;
        while (s < sum.size() && sum[s].find(head) == std::string::npos) ++s;
        return s;
    };
    std::size_t s = after(" => Scale factors");
    ASSERT_LT(s + 1, sum.size());
    within(numbers_of(sum[s + 1]), 0, 2.0, "scale");
    s = after(" => Extinction parameters");
    ASSERT_LT(s + 1, sum.size());
    within(numbers_of(sum[s + 1]), 0, 2.0, "Ext1");
    s = after("Histogram coefficients for interpolating the incident spectrum");
    const double flux[5] = {1.0, 1.8, 2.2, 1.6, 0.9};
    int checked = 0;
    for (std::size_t i = s + 1; i < sum.size() && checked < 5; ++i) {
        const auto v = numbers_of(sum[i]);
        if (v.size() != 3) continue;
        if (checked == 0)
            EXPECT_EQ(v[2], 0.0);  // fixed
        else
            within(v, 1, flux[checked], "flux " + std::to_string(checked + 1));
        ++checked;
    }
    EXPECT_EQ(checked, 5);
}

// Nickel (b = 1.03 fm, B = 0) on a primitive cubic cell of 4 A: F^2 = 1.0609 for every
// reflection, so each Ical = Lp Flux Eff F^2 follows by hand: Lp = 4 (d/lambda)^2, Flux
// interpolated in the histogram (0.8, 1.0) (2.0, 1.5) (4.0, 0.5), Eff = 1/cos(angle).
// 2 0 0 at 2 A is the harmonic partner of 1 0 0 at 4 A (6.3654 + 2.1218 against 10);
// 0 1 0 at 3 A, 60 degrees (Corr 7.1111 x 1.0 x 2) falls below 2 sigma; 0 0 1 at 5 A lies
// outside the band; 1 1 0 closes alone.
TEST_F(LaueRefinementTest, ListingOfFiveObservations) {
    // The same spectrum given in the control file and as a fixed table in its own file.
    // Prf 1 and Fou 1: the sorted reflection list and the density-map reflection file.
    std::string pcr = contents(fs::path(TEST_DATA_DIR) / "nickel_laue.pcr");
    const std::string flags = "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n";
    ASSERT_NE(pcr.find(flags), std::string::npos);
    pcr.replace(pcr.find(flags), flags.size(),
                "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   1   0   0\n");
    std::string fixed = pcr;
    const std::string points =
        "!    Wavelength         Flux             Code\n"
        "        0.80000         1.00000          0.00\n"
        "        2.00000         1.50000          0.00\n"
        "        4.00000         0.50000          0.00\n";
    ASSERT_NE(fixed.find(points), std::string::npos);
    fixed.replace(fixed.find(points), points.size(), "W_HISTOGRAM  spectrum.dat\n");
    const std::string model = "         1         3         0         0";
    ASSERT_NE(fixed.find(model), std::string::npos);
    fixed.replace(fixed.find(model), model.size(), "         1         2         0         0");
    std::ofstream(dir_ / "spectrum.dat")
        << "TITLE white beam\n! lambda flux\nXYDATA\n 0.8 1.0\n 2.0 1.5\n 4.0 0.5\n";
    for (const std::string& control : {pcr, fixed}) {
        SCOPED_TRACE(control == pcr ? "histogram" : "fixed spectrum");
        std::ofstream(dir_ / "nickel.pcr") << control;
        std::ofstream(dir_ / "nickel.dat") << "Nickel, spots of one crystal\n"
                                              "! h k l F2 sF2 c7 d c9 angle lambda c12 c13\n"
                                              " 2 0 0  -1.0 1.0 0 2.0 0 0.0 2.0 0 0\n"
                                              " 1 0 0  10.0 1.0 0 4.0 0 0.0 4.0 0 0\n"
                                              " 0 1 0   0.5 1.0 0 4.0 0 1.0471976 3.0 0 0\n"
                                              " 0 0 1  20.0 1.0 0 4.0 0 0.0 5.0 0 0\n"
                                              " 1 1 0  12.0 0.5 0 2.828427 0 0.0 2.0 0 0\n";
        ASSERT_EQ(run("nickel"), 0) << screen_;
        const std::string out = contents(dir_ / "nickel.out");
        const std::string listing =
            " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2\n"
            "   h   k   l ivk   cod      Iobs         Ical       Ical(mag)     Dif/sig  Flux.Ext.Abs.Eff    "
            "Sinthet/lamb     Lambda \n"
            "   2   0   0   0     1                    6.3654        0.0000                   6.00000        "
            "    0.25000       2.00000  \n"
            "   1   0   0   0     1      10.0000       2.1218        0.0000        1.5128     2.00000        "
            "    0.12500       4.00000\n"
            "   0   1   0   0     1       0.5000      15.0884        0.0000        0.0000    14.22223 Excl   "
            "    0.12500       3.00000\n"
            "   0   0   1   0     0      20.0000       0.0000        0.0000        0.0000     1.00000 Excl   "
            "    0.12500       5.00000\n"
            "   1   1   0   0     1      12.0000      12.7308        0.0000       -1.4616    12.00000        "
            "    0.17678       2.00000\n";
        EXPECT_NE(out.find(listing), std::string::npos) << out;
        EXPECT_NE(
            out.find(
                " -> Reflection: (   0   0   1) with intensity:       20.00(        1.00)  of set  1 is "
                "excluded\n"
                "    because it is outside then considered wavelength range. Observed Lambda = 5.00000\n"),
            std::string::npos);
        // Two observations: RF2 = 100 (1.5128 + 0.7308) / 22, RF2w = 100 sqrt(4.4248 / 676),
        // RF = 100 (0.2490 + 0.1039) / 6.6264, Chi2 = 4.4248 / 2.
        const std::string factors =
            "\n     -----------------------------------------------------\n"
            "     R-Factors and Chi2 for Integrated Intensity Pattern #  1\n"
            "     -----------------------------------------------------\n"
            " => Phase:  1\n"
            " =>    RF2 -factor :   10.2    \n"
            " =>    RF2w-factor :   8.09    \n"
            " =>    RF  -factor :   5.33    \n"
            " =>    Chi2(Intens):   2.21    \n";
        EXPECT_NE(out.find(factors), std::string::npos) << out;
        EXPECT_NE(contents(dir_ / "nickel.sum").find(factors), std::string::npos);
        // The largest deviation is 1.5128: both observations lie above 0.6 of it.
        EXPECT_EQ(contents(dir_ / "nickel_bad_refl.hkl"),
                  "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)\n"
                  "  ------------------------------------------------------------\n"
                  "  => PCR-file:nickel.pcr\n"
                  "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2\n"
                  "   h   k   l ivk   cod       Iobs          Ical       Dif/sig   \n"
                  "   1   0   0   0     1      10.0000       2.1218        1.5128\n"
                  "   1   1   0   0     1      12.0000      12.7308       -1.4616\n");
        // Every calculated observation by increasing wavelength (ties in file order).
        EXPECT_EQ(contents(dir_ / "correction_file.inf"),
                  "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction\n"
                  "   2   0   0     2.00000     1.50000     1.00000     1.00000     1.00000\n"
                  "   1   1   0     2.00000     1.50000     1.00000     1.00000     1.00000\n"
                  "   0   1   0     3.00000     1.00000     1.00000     2.00000     1.00000\n"
                  "   1   0   0     4.00000     0.50000     1.00000     1.00000     1.00000\n");
        // Observations that enter the sums, by sin(theta)/lambda.
        EXPECT_EQ(
            contents(dir_ / "nickel.prf"),
            "Nickel, five Laue observations with a histogram spectrum" + std::string(94, ' ') + "\n" +
            " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv        Additional "
            "information            \n"
            "     0.12500       10.00        8.49        1.00        1.51   1   0   0    0  \n"
            "     0.17678       12.00       12.73        0.50       -1.46   1   1   0    0  \n");
        // Each spot's Fo shared by its members: c = sqrt(Iobs / G), Fo = c Fc (Fc = 1.03),
        // sigma(Fo) = c sigma / (2 Iobs) / (scale Corr): 10 against 8.4872 gives c = 1.08548
        // and 0.0090, 0.0271 for the two harmonics; 0 1 0 (0.5 against 15.0884) is listed
        // though it is left out of the sums, 0 0 1 (code 0) is not.
        EXPECT_EQ(contents(dir_ / "nickel.fou"),
                  " Phase no.:   1 Ni on the origin of a primitiv\n"
                  "    2    0    0    1.0300    0.0000    1.1180    0.0090\n"
                  "    1    0    0    1.0300    0.0000    1.1180    0.0271\n"
                  "    0    1    0    1.0300    0.0000    0.1875    0.0128\n"
                  "    1    1    0    1.0300    0.0000    1.0000    0.0017\n");
    }
}

// The refined scale of the nickel spots: Ical is linear in it, so the cycles end at the
// weighted least-squares value s = sum w C Iobs / sum w C^2 over the groups that enter,
// C being a group's Ical at s = 1: 6.3654 + 2.1218 for the spot of 2 0 0 and 1 0 0
// (sigma 1), 12.7308 for 1 1 0 (sigma 0.5). The group of 0 2 0 and 0 1 0, closed below
// 2 sigma, is left out whole, as is 0 0 1 outside the band. The start lies below the
// answer: the cycles halve shifts whose sign differs from the previous one, and a first
// negative shift counts as such.
TEST_F(LaueRefinementTest, GroupedObservationsFixTheScale) {
    std::string pcr = contents(fs::path(TEST_DATA_DIR) / "nickel_laue.pcr");
    auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    };
    replace("  1  0.10  1.00", "  4  0.01  1.00");
    replace("    0    !Number of refined parameters", "    1    !Number of refined parameters");
    replace("   1.0000      0.0000      0.0000      0.0000      0.0000      0.0000     1\n      0.00",
            "   0.9000      0.0000      0.0000      0.0000      0.0000      0.0000     1\n     11.00");
    std::ofstream(dir_ / "nickel.pcr") << pcr;
    std::ofstream(dir_ / "nickel.dat") << "Nickel, spots of one crystal\n"
                                          " 2 0 0  -1.0 1.0 0 2.0 0 0.0 2.0 0 0\n"
                                          " 1 0 0  10.0 1.0 0 4.0 0 0.0 4.0 0 0\n"
                                          " 0 2 0  -1.0 1.0 0 2.0 0 0.0 1.5 0 0\n"
                                          " 0 1 0   0.5 1.0 0 4.0 0 1.0471976 3.0 0 0\n"
                                          " 0 0 1  20.0 1.0 0 4.0 0 0.0 5.0 0 0\n"
                                          " 1 1 0  12.0 0.5 0 2.828427 0 0.0 2.0 0 0\n";
    ASSERT_EQ(run("nickel"), 0) << screen_;
    const auto sum = lines_of(contents(dir_ / "nickel.sum"));
    std::size_t s = 0;
    while (s < sum.size() && sum[s].rfind(" => Scale factors", 0) != 0) ++s;
    ASSERT_LT(s + 1, sum.size());
    const auto scale = numbers_of(sum[s + 1]);
    ASSERT_EQ(scale.size(), 2u);
    const double c1 = 6.3654 + 2.1218, c2 = 12.7308;
    const double expected = (10.0 * c1 + 4.0 * 12.0 * c2) / (c1 * c1 + 4.0 * c2 * c2);
    EXPECT_NEAR(scale[0], expected, 2.0e-5);
    // Its esd from the two observations: sqrt(chi2 / sum w C^2), chi2 over N - P = 2, P
    // counting the refined parameters of the phase's atoms (none here).
    const double chi2 = (std::pow(10.0 - expected * c1, 2) + 4.0 * std::pow(12.0 - expected * c2, 2)) / 2.0;
    EXPECT_NEAR(scale[1], std::sqrt(chi2 / (c1 * c1 + 4.0 * c2 * c2)), 2.0e-4);
}

// With twin domains in the run every Laue observation is calculated from its own
// indices with the domain fraction and the general extinction correction, without the
// spectrum or the Lorentz factor: Ical = Scale1 x fraction of domain 1 x F^2 =
// 2 x 0.25 x 1.0609 for every row of code 1.
TEST_F(LaueRefinementTest, TwinDomainsTakeTheirFractionWithoutTheSpectrum) {
    std::string pcr = contents(fs::path(TEST_DATA_DIR) / "nickel_laue.pcr");
    auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    };
    replace("  1.0000  1.0000  2.0000  0.0000    0      0       0       0\n",
            "  1.0000  1.0000  2.0000  0.0000    0      0       0       2\n");
    replace("   1.0000      0.0000      0.0000      0.0000      0.0000      0.0000     1\n",
            "   2.0000      0.2500      0.0000      0.0000      0.0000      0.0000     2\n");
    std::ofstream(dir_ / "nickel.pcr") << pcr;
    std::ofstream(dir_ / "nickel.dat") << "Nickel, spots of one crystal\n"
                                          " 2 0 0  -1.0 1.0 0 2.0 0 0.0 2.0 0 0\n"
                                          " 1 0 0  10.0 1.0 0 4.0 0 0.0 4.0 0 0\n"
                                          " 1 1 0  12.0 0.5 0 2.828427 0 0.0 2.0 0 0\n";
    ASSERT_EQ(run("nickel"), 0) << screen_;
    const std::string out = contents(dir_ / "nickel.out");
    EXPECT_NE(
        out.find(
            "   2   0   0   0     1                    0.5304        0.0000                   1.00000     "
            "       0.25000       2.00000  \n"
            "   1   0   0   0     1      10.0000       0.5304        0.0000        8.9391     1.00000     "
            "       0.12500       4.00000\n"
            "   1   1   0   0     1      12.0000       0.5304        0.0000       22.9391     1.00000     "
            "       0.17678       2.00000\n"),
        std::string::npos)
        << out;
}

// A pattern without spectrum, absorption or efficiency model: no Lorentz factor, Corr
// is the extinction factor alone (1 here), and without a band every wavelength is
// accepted (0 0 1 at 5 A included).
TEST_F(LaueRefinementTest, WithoutModelsEveryWavelengthCountsAndCorrIsTheExtinction) {
    std::string pcr = contents(fs::path(TEST_DATA_DIR) / "nickel_laue.pcr");
    auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    };
    replace("         1         3         0         0", "         1         0         0         0");
    replace(
        "!    Wavelength         Flux             Code\n"
        "        0.80000         1.00000          0.00\n"
        "        2.00000         1.50000          0.00\n"
        "        4.00000         0.50000          0.00\n",
        "");
    std::ofstream(dir_ / "nickel.pcr") << pcr;
    std::ofstream(dir_ / "nickel.dat") << "Nickel, spots of one crystal\n"
                                          " 2 0 0  -1.0 1.0 0 2.0 0 0.0 2.0 0 0\n"
                                          " 1 0 0  10.0 1.0 0 4.0 0 0.0 4.0 0 0\n"
                                          " 0 0 1  20.0 1.0 0 4.0 0 0.0 5.0 0 0\n";
    ASSERT_EQ(run("nickel"), 0) << screen_;
    const std::string out = contents(dir_ / "nickel.out");
    EXPECT_EQ(out.find("is excluded"), std::string::npos) << out;
    EXPECT_NE(
        out.find(
            "   2   0   0   0     1                    1.0609        0.0000                   1.00000     "
            "       0.25000       2.00000  \n"
            "   1   0   0   0     1      10.0000       1.0609        0.0000        7.8782     1.00000     "
            "       0.12500       4.00000\n"
            "   0   0   1   0     1      20.0000       1.0609        0.0000       18.9391     1.00000     "
            "       0.12500       5.00000\n"),
        std::string::npos)
        << out;
}

}  // namespace

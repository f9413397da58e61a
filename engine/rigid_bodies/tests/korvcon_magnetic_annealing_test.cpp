// The built korvcon program anneals the moment of a body-centred antiferromagnet (two
// antiparallel Mn3+ moments per cell) from a random start against neutron integrated
// intensities computed here from the textbook formula, and stops a magnetic search whose
// atom-reflection table does not fit with its message.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/format.h"
#include "scattering/magnetic_form_table.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

constexpr double Deg = 0.017453292519943295;
constexpr double A = 4.0, C = 5.5;
// The true moment: modulus (Bohr magnetons) and its Cartesian angles (degrees).
constexpr double True_M = 3.8, True_Phi = 35.0, True_Theta = 62.0;

std::string contents(const fs::path& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::array<double, 3> moment(double m, double phi, double theta) {
    return {m * std::sin(theta * Deg) * std::cos(phi * Deg), m * std::sin(theta * Deg) * std::sin(phi * Deg),
            m * std::cos(theta * Deg)};
}

// |M_perp|^2 of the pair (0,0,0) up, (1/2,1/2,1/2) down: F_M = 2 p m for h+k+l odd,
// p = 0.2695 f(s) exp(-B s^2), times the scale of the control file.
double magnetic_intensity(int h, int k, int l, const std::array<float, 7>& j0, bool swapped = false) {
    const std::array<double, 3> q{h / A, k / A, l / C};
    const double q2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
    const double s2 = q2 / 4.0;
    const double f = j0[0] * std::exp(-j0[1] * s2) + j0[2] * std::exp(-j0[3] * s2) + j0[4] * std::exp(-j0[5] * s2) + j0[6];
    const double p = 0.26954200863838196 * f * std::exp(-0.3 * s2);
    std::array<double, 3> m = moment(True_M, True_Phi, True_Theta);
    if (swapped) std::swap(m[0], m[1]);   // the domain (y, x, z)
    const double mq = m[0] * q[0] + m[1] * q[1] + m[2] * q[2];
    const double perp2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2] - mq * mq / q2;
    return 1000.0 * 4.0 * p * p * perp2;
}

class Korvcon_Magnetic : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::current_path() / (std::string(info->test_suite_name()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        odx::Fill_Magnetic_Form_Table();
        for (const auto& row : odx::Magnetic_j0_Table)
            if (row.Symbol == "MMN3") j0_ = row.Coeff;
    }
    int run(const std::string& code) {
        const std::string command = "cd '" + dir_.string() + "' && KORVANE='" + dir_.string() + "' '" KORVCON_PATH "' '" +
                                    code + "' < /dev/null > screen.txt 2>&1";
        const int status = std::system(command.c_str());
        screen_ = contents(dir_ / "screen.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The magnetic reflections (h+k+l odd) up to sin(theta)/lambda 0.45, h >= 0.
    // With domains: population p1 of the moment itself, 1 - p1 of the domain (y, x, z).
    int write_intensities(const fs::path& file, double p1 = 1.0) {
        std::ofstream out(file);
        out << "Body-centred antiferromagnet, F^2 of the known moment\n(3i4,2f12.2,i4,3f8.2)\n";
        out << "1.5000  0  0  0.0  0.0  0  0  0\n";
        int n = 0;
        for (int h = 0; h <= 4; ++h)
            for (int k = -4; k <= 4; ++k)
                for (int l = -5; l <= 5; ++l) {
                    if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
                    if ((h + k + l) % 2 == 0) continue;
                    const double stl = 0.5 * std::sqrt(h * h / (A * A) + k * k / (A * A) + l * l / (C * C));
                    if (stl > 0.45) continue;
                    const double f2 = p1 * magnetic_intensity(h, k, l, j0_) +
                                      (1.0 - p1) * magnetic_intensity(h, k, l, j0_, true);
                    out << rt::format("(3i4,2f12.2,i4,3f8.2)", h, k, l, static_cast<float>(f2),
                                      static_cast<float>(0.02 * f2 + 0.5), 1, 0.0f, 0.0f, 0.0f)
                        << "\n";
                    ++n;
                }
        return n;
    }
    fs::path dir_;
    std::string screen_;
    std::array<float, 7> j0_{};
};

TEST_F(Korvcon_Magnetic, AnnealingFindsTheMomentFromARandomStart) {
    fs::copy_file(fs::path(TEST_DATA_DIR) / "afm_annealing.pcr", dir_ / "afm.pcr");
    const int nref = write_intensities(dir_ / "afm.int");
    ASSERT_GT(nref, 60);
    ASSERT_EQ(run("afm"), 0) << screen_;
    const std::string out = contents(dir_ / "afm.out");
    const auto start = out.find(" => Initial configuration cost: ");
    ASSERT_NE(start, std::string::npos) << screen_;
    EXPECT_GT(std::stof(out.substr(start + 33, 8)), 10.0f) << "a random start is far from the moment";
    const auto at = out.find(" Sol#: 1 <R-factor(F2)>: ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_LT(std::stof(out.substr(at + 25, 8)), 0.5f) << out.substr(at, 300);
    // Seed 7: the search stops on its mean step after 82 temperatures of 20 cycles over
    // 3 slots, 4920 moves.
    const auto moves = out.rfind("Num-RF-Evaluations: ");
    ASSERT_NE(moves, std::string::npos);
    EXPECT_EQ(std::stoi(out.substr(moves + 20, 10)), 4920) << out.substr(moves - 200, 300);

    // The values of solution 1: Rm, Rphi, Rtheta; the moment is found up to its sign.
    const auto values = out.find("\n", out.find("      1        2        3", at)) + 1;
    std::stringstream line(out.substr(values, 40));
    double m = 0, phi = 0, theta = 0;
    line >> m >> phi >> theta;
    EXPECT_NEAR(m, True_M, 0.02);
    const std::array<double, 3> found = moment(m, phi, theta), truth = moment(True_M, True_Phi, True_Theta);
    double dot = 0;
    for (int i = 0; i < 3; ++i) dot += found[static_cast<std::size_t>(i)] * truth[static_cast<std::size_t>(i)];
    EXPECT_GT(std::fabs(dot) / (m * True_M), std::cos(0.5 * Deg)) << m << " " << phi << " " << theta;

    // The crystallographic components of the moment, listed for a spherical phase.
    const auto listing = out.find(" => Crystallographic components of Fourier Coefficients of Magnetic Moments");
    ASSERT_NE(listing, std::string::npos);
    const auto row = out.find("Mn1", listing);
    ASSERT_NE(row, std::string::npos);
    std::stringstream comps(out.substr(row + 6, 70));
    std::array<double, 3> r{};
    comps >> r[0] >> r[1] >> r[2];
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fabs(r[static_cast<std::size_t>(i)]), std::fabs(truth[static_cast<std::size_t>(i)]), 0.03) << i;
    // The rewritten control file and the best configuration file hold the best moment.
    const std::string pcr = contents(dir_ / "afm.pcr");
    EXPECT_NE(pcr.find(rt::format("(F8.3)", static_cast<float>(m))), std::string::npos) << pcr;
    const std::string so1 = contents(dir_ / "afm.so1");
    const auto atom = so1.find("\nMn1 ");
    ASSERT_NE(atom, std::string::npos) << so1;
    EXPECT_NE(so1.substr(atom, 80).find(rt::format("(F8.3)", static_cast<float>(m))), std::string::npos) << so1.substr(atom, 80);
}

// Two magnetic domains, the second turned by (y, x, z): their populations are annealed
// with the moment, the last domain taking what the first leaves.
TEST_F(Korvcon_Magnetic, AnnealingFindsTheMomentAndTheDomainPopulations) {
    std::string pcr = contents(fs::path(TEST_DATA_DIR) / "afm_annealing.pcr");
    const auto edit = [&pcr](const std::string& from, const std::string& to) {
        const auto at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    };
    edit("MnX antiferromagnet\n", "MnX antiferromagnet\nCOMMANDS\nMAGDOM  u,v,w,-1 : 0.50  41.00\nMAGDOM  v,u,w,-1 : 0.50 -41.00\nEND\n");
    edit("   1   0   1   0   0   0   0   0   0   0   0   0   0   3   3", "   1   0   1   0   0   0   0   0   0   0   0   0   0   4   3");
    edit("    3    !Number of refined parameters", "    4    !Number of refined parameters");
    edit("    3   0.0000 180.0000   30.00000   1  Rtheta_Mn1\n",
         "    3   0.0000 180.0000   30.00000   1  Rtheta_Mn1\n    4   0.0000   1.0000    0.20000   0  Pop_D1\n");
    std::ofstream(dir_ / "afm.pcr") << pcr;
    write_intensities(dir_ / "afm.int", 0.7);
    ASSERT_EQ(run("afm"), 0) << screen_;
    const std::string out = contents(dir_ / "afm.out");
    const auto at = out.find(" Sol#: 1 <R-factor(F2)>: ");
    ASSERT_NE(at, std::string::npos) << screen_;
    EXPECT_LT(std::stof(out.substr(at + 25, 8)), 0.5f) << out.substr(at, 300);
    const auto values = out.find("\n", out.find("      1        2        3        4", at)) + 1;
    std::stringstream line(out.substr(values, 50));
    double m = 0, phi = 0, theta = 0, p1 = 0;
    line >> m >> phi >> theta >> p1;
    EXPECT_NEAR(m, True_M, 0.03);
    // The domain (y, x, z) swaps the azimuth about 45 degrees: the moment is found as
    // itself or turned by that domain with the populations exchanged, up to its sign.
    std::array<double, 3> found = moment(m, phi, theta);
    const std::array<double, 3> truth = moment(True_M, True_Phi, True_Theta);
    if (p1 < 0.5) {
        std::swap(found[0], found[1]);
        p1 = 1.0 - p1;
    }
    EXPECT_NEAR(p1, 0.7, 0.01);
    double dot = 0;
    for (int i = 0; i < 3; ++i) dot += found[static_cast<std::size_t>(i)] * truth[static_cast<std::size_t>(i)];
    EXPECT_GT(std::fabs(dot) / (m * True_M), std::cos(1.0 * Deg)) << m << " " << phi << " " << theta << " " << p1;
}

// In an oblique cell the listed components are those along the unit vectors of the cell
// axes: the Cartesian moment (a along x, b in the x-y plane) written as
// Ra a/|a| + Rb b/|b| + Rc c/|c|, here solved for from the axes themselves.
TEST_F(Korvcon_Magnetic, ListedComponentsInAnObliqueCellAreAlongTheCellAxes) {
    std::string pcr = contents(fs::path(TEST_DATA_DIR) / "afm_annealing.pcr");
    const std::string cell = "  4.000000   4.000000   5.500000  90.000000  90.000000  90.000000";
    const auto at_cell = pcr.find(cell);
    ASSERT_NE(at_cell, std::string::npos);
    pcr.replace(at_cell, cell.size(), "  4.000000   4.500000   5.500000  80.000000 104.000000 115.000000");
    std::ofstream(dir_ / "afm.pcr") << pcr;
    write_intensities(dir_ / "afm.int");
    ASSERT_EQ(run("afm"), 0) << screen_;
    const std::string out = contents(dir_ / "afm.out");
    const auto at = out.find(" Sol#: 1 <R-factor(F2)>: ");
    ASSERT_NE(at, std::string::npos) << screen_;
    const auto values = out.find("\n", out.find("      1        2        3", at)) + 1;
    std::stringstream line(out.substr(values, 40));
    double m = 0, phi = 0, theta = 0;
    line >> m >> phi >> theta;
    ASSERT_GT(m, 0.5);

    const double a = 4.0, b = 4.5, c = 5.5;
    const double ca = std::cos(80.0 * Deg), cb = std::cos(104.0 * Deg), cg = std::cos(115.0 * Deg),
                 sg = std::sin(115.0 * Deg);
    // a.b = a b cos(gamma), a.c = a c cos(beta), b.c = b c cos(alpha)
    const double cx = c * cb, cy = c * (ca - cb * cg) / sg, cz = std::sqrt(c * c - cx * cx - cy * cy);
    const std::array<double, 3> v = moment(m, phi, theta);
    const double fc = v[2] / cz;
    const double fb = (v[1] - fc * cy) / (b * sg);
    const double fa = (v[0] - fb * b * cg - fc * cx) / a;
    const std::array<double, 3> expected{a * fa, b * fb, c * fc};

    const auto listing = out.find(" => Crystallographic components of Fourier Coefficients of Magnetic Moments");
    ASSERT_NE(listing, std::string::npos);
    const auto row = out.find("Mn1", listing);
    ASSERT_NE(row, std::string::npos);
    std::stringstream comps(out.substr(row + 6, 70));
    std::array<double, 6> r{};
    for (double& x : r) comps >> x;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(r[i], expected[i], 0.01) << i << " " << m << " " << phi << " " << theta;
        EXPECT_EQ(r[i + 3], 0.0) << "no imaginary part";
    }
}

// With Ls2 = 6 every cycle appends a frame of the magnetic structure to the .snl file:
// the operators with the first, then both moments of the cell, antiparallel.
TEST_F(Korvcon_Magnetic, AnimationFileHoldsAFramePerCycle) {
    std::string pcr = contents(fs::path(TEST_DATA_DIR) / "afm_annealing.pcr");
    const std::string flags = "   0   0   1   0   1   0   0   0   0   1";
    ASSERT_NE(pcr.find(flags), std::string::npos);
    pcr.replace(pcr.find(flags), flags.size(), "   0   0   1   0   1   0   6   0   0   1");
    std::ofstream(dir_ / "afm.pcr") << pcr;
    write_intensities(dir_ / "afm.int");
    ASSERT_EQ(run("afm"), 0) << screen_;
    const std::string snl = contents(dir_ / "afm.snl");
    ASSERT_EQ(snl.rfind("   Korvane Simulated Annealing for: Body-centred antiferromagnet", 0), 0u) << snl.substr(0, 300);
    for (const char* head : {"\nNFRAMES 2000\n", "\nCELL    4.0000000   4.0000000   5.5000000  90.0000000  90.0000000  90.0000000\n",
                             "\nLATT I\n", "\nMagnetic Structure \nVECK   0\n", "\nMULT   2  2\n"})
        EXPECT_NE(snl.find(head), std::string::npos) << head << snl.substr(0, 300);
    // 4920 moves over 3 slots: 1640 cycles, one frame each.
    std::size_t frames = 0;
    for (std::size_t at = snl.find("\n     2\n"); at != std::string::npos; at = snl.find("\n     2\n", at + 1)) ++frames;
    EXPECT_EQ(frames, 1640u);
    // The last frame: the moment at the origin and its reversed image at the centre.
    const auto last = snl.rfind("\n     2\n");
    std::stringstream f(snl.substr(last + 8));
    std::string word, label;
    std::array<double, 3> x1{}, x2{}, m1{}, m2{};
    double skip = 0;
    f >> word >> label >> x1[0] >> x1[1] >> x1[2] >> word >> word >> m1[0] >> m1[1] >> m1[2] >> skip >> skip >> skip >> skip;
    f >> word >> label >> x2[0] >> x2[1] >> x2[2] >> word >> word >> m2[0] >> m2[1] >> m2[2];
    EXPECT_EQ(label, "Mn1");
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(x1[static_cast<std::size_t>(i)], 0.0, 1e-6);
        EXPECT_NEAR(x2[static_cast<std::size_t>(i)], 0.5, 1e-6);
        EXPECT_NEAR(m2[static_cast<std::size_t>(i)], -m1[static_cast<std::size_t>(i)], 1e-5);
    }
    EXPECT_NEAR(std::sqrt(m1[0] * m1[0] + m1[1] * m1[1] + m1[2] * m1[2]), True_M, 0.05);
}

TEST_F(Korvcon_Magnetic, TableThatDoesNotFitStopsTheSearchWithItsMessage) {
    // A second moment in the cell: the table needs two points per reflection, more than
    // the pattern's points, which themselves exceed the reflections.
    std::string pcr = contents(fs::path(TEST_DATA_DIR) / "afm_annealing.pcr");
    const std::string nat = "   1   0   0 0.0 0.0 1.0  -1", mn1 = "Mn1  MMN3";
    ASSERT_NE(pcr.find(nat), std::string::npos);
    pcr.replace(pcr.find(nat), nat.size(), "   2   0   0 0.0 0.0 1.0  -1");
    const auto first = pcr.find(mn1), end = pcr.find("!-------> Scale factors");
    std::string second = pcr.substr(first, end - first);
    second.replace(0, mn1.size(), "Mn2  MMN3");
    for (const char* c : {"11.00", "21.00", "31.00"}) second.replace(second.find(c), 5, " 0.00");
    pcr.insert(end, second);
    std::ofstream(dir_ / "afm.pcr") << pcr;
    const int nref = write_intensities(dir_ / "afm.int");
    std::ofstream(dir_ / "korvane.dim") << "MaxPOINT = " << 2 * nref - 1 << " ! points\nMaxREFLX = " << nref
                                        << " ! reflections\nMaxPARAM = 100 ! parameters\nMaxOVERL = 100 ! overlap\n";
    run("afm");
    EXPECT_NE(screen_.find("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =" ), std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find(std::to_string(2 * nref)), std::string::npos);
    EXPECT_NE(screen_.find("To overcome this problem increase MaxPOINT above NATM x NREF in korvane.dim"),
              std::string::npos);
    EXPECT_EQ(screen_.find("Normal end"), std::string::npos);
}

}  // namespace
}  // namespace korvane

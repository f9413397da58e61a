// Apparent size and strain along all directions for an isotropic phase, the cap of the
// sizes, a pattern kind without strain, and the diagram grid of a sphere.
#include "report/size_strain_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "final_run_fixture.h"
#include "profiles/profile_slots.h"

namespace korvane {
namespace {

using final_test::Final_Run;

struct Size_Run : Final_Run {
    Size_Run() {
        odx::Define_Cell({5.4f, 5.4f, 5.4f}, {90.0f, 90.0f, 90.0f}, Phase_Records[0].Cell);
        auto& s = Phase_Pattern_Parameters[0][0].Value;
        s[slot::GauSiz - 1] = 0.01f;
        s[slot::Y - 1] = 0.02f;
        s[slot::U - 1] = 0.005f;
        s[slot::X - 1] = 0.01f;
    }
};

std::vector<float> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<float> v;
    for (float x; in >> x;) v.push_back(x);
    return v;
}

constexpr std::size_t Header_Lines = 26;
constexpr std::size_t Directions = 91 * 361;

TEST(SizeFile, IsotropicSizeIsTheSameAlongEveryDirection) {
    Size_Run run;
    Write_Size_File(1, 1, 15000.0f);
    const auto lines = odx_test::file_lines("t_size_1.siz");
    ASSERT_EQ(lines.size(), Header_Lines + Directions);
    EXPECT_EQ(lines[0], "  FILE containing size/correlation length (Angstroms) along any direction in space");
    EXPECT_EQ(lines[6], "        Isotropic   Gaussian size parameter:   0.010000   +/-  0.000000");
    EXPECT_EQ(lines[9], "             P( 1)  :     0.000000   +/-    0.000000                        ");
    EXPECT_EQ(lines[25], " " + std::string(92, '-'));
    // The Scherrer size of the TCH breadth of HG = sqrt(IG), HL = Y at 1/d = 1.
    for (std::size_t k : {Header_Lines, Header_Lines + 1000, lines.size() - 1}) {
        const auto v = numbers(lines[k]);
        ASSERT_EQ(v.size(), 10u);
        EXPECT_NEAR(v[2], 692.35f, 0.5f) << k;
        EXPECT_FLOAT_EQ(v[3], 0.0f);  // no refined parameters: no deviation
    }
    const auto last = numbers(lines.back());
    EXPECT_FLOAT_EQ(last[0], 90.0f);
    EXPECT_FLOAT_EQ(last[1], 360.0f);
    EXPECT_TRUE(std::filesystem::exists("t_size_1.bin"));
    EXPECT_TRUE(std::filesystem::exists("t_size_1.vts"));
    EXPECT_TRUE(std::filesystem::exists("t_size_1.ggrid"));
    EXPECT_GT(std::filesystem::file_size("t_size_1.bin"), 61u * 61u * 61u * 4u);
}

// The header gives the cell held for the pattern, whatever the phase's own cell is.
TEST(SizeFile, HeaderGivesTheCellRefinedForThePattern) {
    struct Case {
        std::array<float, 6> cell;
        const char* line;
    };
    for (const Case c : {Case{{5.4123f, 5.4123f, 5.3987f, 90.0f, 90.0f, 90.0f},
                              "    5.4123    5.4123    5.3987   90.0000   90.0000   90.0000"},
                         Case{{}, "    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000"}}) {
        Size_Run run;
        Phase_Records[0].Pattern[0].Phase_Pattern_Cell = c.cell;
        Write_Size_File(1, 1, 15000.0f);
        Write_Strain_File(1, 1);
        for (const char* name : {"t_size_1.siz", "t_strain_1.str"}) {
            const auto lines = odx_test::file_lines(name);
            ASSERT_GT(lines.size(), 4u) << name;
            EXPECT_EQ(lines[3], " => Unit cell parameters: ") << name;
            EXPECT_EQ(lines[4], c.line) << name;
        }
    }
}

TEST(SizeFile, SizesAboveTheCapAreTheCap) {
    Size_Run run;
    Write_Size_File(1, 1, 100.0f);
    const auto lines = odx_test::file_lines("t_size_1.siz");
    ASSERT_EQ(lines.size(), Header_Lines + Directions);
    const auto v = numbers(lines[Header_Lines + 5]);
    EXPECT_FLOAT_EQ(v[2], 100.0f);
    EXPECT_FLOAT_EQ(v[3], 100.0f);
}

TEST(StrainFile, NoStrainOnAnEnergyPattern) {
    Size_Run run;
    Pattern_Records[0].Uni = 2;
    Write_Strain_File(1, 1);
    const auto lines = odx_test::file_lines("t_strain_1.str");
    ASSERT_GT(lines.size(), 40u);
    EXPECT_EQ(lines[0], "  FILE containing strain along any direction in space");
    const auto v = numbers(lines.back());
    EXPECT_FLOAT_EQ(v[2], 0.0f);
}

TEST(StrainFile, IsotropicStrainOfATwoThetaPattern) {
    Size_Run run;
    Write_Strain_File(1, 1);
    const auto lines = odx_test::file_lines("t_strain_1.str");
    // 15 strain parameters instead of 9 size ones, and the mixing line.
    ASSERT_EQ(lines.size(), Header_Lines + 7 + Directions);
    // HG = sqrt(U), HL = X: strain = 1250 pi/180 H / A(eta).
    const auto v = numbers(lines.back());
    EXPECT_NEAR(v[2], 3.7406f, 0.003f);
}

// The anisotropic strain of the phase's own model: a spherical-harmonics strain (Str 4,
// m3m) with only its constant term is the same along every direction and adds to the
// isotropic strain.
TEST(StrainFile, SphericalHarmonicsStrainBroadensEveryDirection) {
    Size_Run run;
    Phase_Records[0].Str = 4;
    Phase_Records[0].Strain_Model = 14;
    Phase_Pattern_Parameters[0][0].Value[17] = 5.0f;  // slot 18: the first harmonic coefficient
    Write_Strain_File(1, 1);
    const auto lines = odx_test::file_lines("t_strain_1.str");
    ASSERT_EQ(lines.size(), Header_Lines + 7 + Directions);
    const float first = numbers(lines[Header_Lines + 7])[2], last = numbers(lines.back())[2];
    EXPECT_GT(first, 3.7406f + 0.1f);
    EXPECT_NEAR(last, first, 1.0e-3f * first);
}

TEST(DiagramGrid, SphereOfTheNormalisedRadius) {
    std::vector<float> dir(Directions, 1.0f / 1.05f);
    const auto g = Diagram_Grid(dir);
    ASSERT_EQ(g.size(), 61u * 61u * 61u);
    auto at = [&](int i, int j, int k) { return g[static_cast<std::size_t>(i + 61 * (j + 61 * k))]; };
    EXPECT_FLOAT_EQ(at(30, 30, 30), 20.0f);  // the origin
    EXPECT_FLOAT_EQ(at(58, 30, 30), 20.0f);  // x = 0.933
    EXPECT_FLOAT_EQ(at(59, 30, 30), 0.0f);   // x = 0.967
    EXPECT_FLOAT_EQ(at(30, 30, 2), 20.0f);   // z = -0.933: the lower half mirrors the upper
    EXPECT_FLOAT_EQ(at(30, 30, 1), 0.0f);
    EXPECT_FLOAT_EQ(at(0, 0, 0), 0.0f);
    std::vector<float> zero(Directions, 0.0f);
    const auto g0 = Diagram_Grid(zero);
    EXPECT_EQ(std::count(g0.begin(), g0.end(), 20.0f), 1);
}

}  // namespace
}  // namespace korvane

// Values of the maps that densmap writes: the synthesis kinds, scale and F000, and a
// maximum-entropy map placed over the cell and completed by symmetry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "densmap_support.h"
#include "runtime/format.h"

using namespace densmap_test;

namespace {

Binary_Map run_and_read(const std::string& code, const std::string& input) {
    write_file(code + ".inp", input);
    EXPECT_EQ(run_densmap({code}), 0) << read_file(code + ".fout");
    Byte_Reader in{read_file(code + ".bin")};
    Binary_Map b = read_binary_map(in);
    EXPECT_FALSE(in.overrun);
    EXPECT_EQ(in.pos, in.bytes.size());
    return b;
}

const std::string Head = "CELL 5.0 5.0 5.0 90 90 90\nSPGR P -1\nGRID 8 8 8\nFILE BIN\n";

}  // namespace

TEST(DensmapMaps, SingleCosineWaveWithScaleAndF000) {
    // One reflection (1 0 0), F = 10, phase 0: in P -1 the pair (1 0 0)/(-1 0 0) is
    // one stored coefficient that stands for both, so rho(x) = Scale (F000/V + 20/V cos(2 pi x)).
    write_file("w.fou", "  1   0   0   10.0   10.0    0.0   0.0\n  2   0   0    0.0    0.0    0.0\n");
    const float v = 125.0f;
    struct Case {
        std::string f000_line;
        float f000, scale;
    } cases[] = {{"", 0.0f, 1.0f}, {"F000 50\n", 50.0f, 1.0f}, {"F000 50 2\n", 50.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f000_line);
        Binary_Map b = run_and_read("w", Head + "FOUR FOBS\nFILE FOU w.fou\n" + c.f000_line);
        ASSERT_EQ(b.nx, 8);
        for (int i = 1; i <= 8; ++i) {
            const float want = c.scale * (c.f000 / v + 20.0f / v * std::cos(6.2831853f * static_cast<float>(i - 1) / 8.0f));
            EXPECT_NEAR(b.at(i, 3, 5), want, 1e-5f) << i;
        }
    }
}

TEST(DensmapMaps, KindsOfSynthesisChooseTheirCoefficients) {
    // h k l Fobs Fcal phase A B: Fo = 10, Fc = 4, A = -6 (B = 0).
    write_file("k.fou", "  1   0   0   10.0    4.0    0.0   -6.0   0.0\n  0   1   0    0.0    0.0    0.0  0.0 0.0\n");
    const float v = 125.0f;
    struct Case {
        std::string four;
        float amplitude;  // coefficient of (1 0 0); the map holds it with its mate: 2 amplitude cos(2 pi x)
    } cases[] = {
        {"FOUR FOBS", 10.0f}, {"FOUR FCAL", 4.0f}, {"FOUR DIFF", 6.0f},
        {"FOUR PATT FOSQ", 100.0f}, {"FOUR PATT FCSQ", 16.0f}, {"FOUR AABB", -6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.four);
        Binary_Map b = run_and_read("k", Head + c.four + "\nFORM h k l fo fc ph a b\nFILE FOU k.fou\n");
        EXPECT_NEAR(b.at(1, 1, 1), 2.0f * c.amplitude / v, 1e-4f);
        EXPECT_NEAR(b.at(5, 1, 1), -2.0f * c.amplitude / v, 1e-4f);
    }
}

TEST(DensmapMaps, SigmaCutAndUpperLimitLeaveReflectionsOut) {
    // (1 0 0) has Fobs 2 and sigma 1: out with a cut of 3; (2 0 0) at s = 0.2 is out
    // beyond smax 0.15.
    write_file("s.fou", "  1   0   0    2.0    2.0    0.0    1.0\n  2   0   0    5.0    5.0    0.0    0.1\n"
                        "  0   1   0    3.0    3.0    0.0    0.1\n");
    struct Case {
        std::string refl;
        int used;
    } cases[] = {{"", 3}, {"REFL SIGM 3\n", 2}, {"REFL SMAX 0.15\n", 2}, {"REFL SIGM 3\nREFL SMAX 0.15\n", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refl);
        run_and_read("s", Head + "FOUR FOBS\nFORM h k l fo fc ph si\nFILE FOU s.fou\n" + c.refl);
        EXPECT_NE(read_file("s.fout").find("Reflections used: " + rt::format("(I8)", c.used)), std::string::npos);
    }
}

TEST(DensmapMaps, MaximumEntropyQuarterCellIsCompletedByTheInversion) {
    // A 4 x 4 x 4 file over a and b from 0 to 0.5: the map is 8 x 8 x 4.
    std::string mem = "MEM test\n   4   4   4\n" + rt::format("(2F6.3,2X,3F6.3)", 0.0f, 0.5f, 1.0f, 0.0f, 0.0f) + "\n" +
                      rt::format("(2F6.3,2X,3F6.3)", 0.0f, 0.5f, 0.0f, 1.0f, 0.0f) + "\n" +
                      rt::format("(2F6.3,2X,3F6.3)", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f) + "\ncomment\n";
    std::vector<float> values;
    for (int n = 1; n <= 64; ++n) values.push_back(static_cast<float>(n));
    mem += rt::format("(8F10.3)", values) + "\n";
    write_file("q.mem", mem);
    Binary_Map b = run_and_read("q", Head + "FOUR FOBS MEM q.mem\n");
    ASSERT_EQ(b.nx, 8);
    ASSERT_EQ(b.ny, 8);
    ASSERT_EQ(b.nz, 4);
    EXPECT_FLOAT_EQ(b.steps[0], 0.125f);
    EXPECT_FLOAT_EQ(b.limits[1], 1.0f);
    // Copied points: value n at file point (i, j, k), n = i + 4 (j-1) + 16 (k-1).
    EXPECT_EQ(b.at(1, 1, 1), 1.0f);
    EXPECT_EQ(b.at(2, 3, 4), 2.0f + 8.0f + 48.0f);
    // (0.125, 0.125, 0.25) and its image (0.875, 0.875, 0.75).
    EXPECT_EQ(b.at(8, 8, 4), b.at(2, 2, 2));
    // The quarter with high x and low y is reached by no image.
    EXPECT_EQ(b.at(6, 2, 2), 0.0f);
}

TEST(DensmapMaps, MaximumEntropyAxisAlongBGivesItsLimitsToB) {
    // File axis 1 along b with 2 points, axis 2 along a with 4: the map is 4 x 2 x 2.
    std::string mem = "MEM test\n   2   4   2\n" + rt::format("(2F6.3,2X,3F6.3)", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f) + "\n" +
                      rt::format("(2F6.3,2X,3F6.3)", 0.0f, 1.0f, 1.0f, 0.0f, 0.0f) + "\n" +
                      rt::format("(2F6.3,2X,3F6.3)", 0.0f, 1.0f, 0.0f, 0.0f, 1.0f) + "\ncomment\n";
    std::vector<float> values;
    for (int n = 1; n <= 16; ++n) values.push_back(static_cast<float>(n));
    write_file("p.mem", mem + rt::format("(8F10.3)", values) + "\n");
    Binary_Map b = run_and_read("p", Head + "FOUR FOBS MEM p.mem\n");
    ASSERT_EQ(b.nx, 4);
    ASSERT_EQ(b.ny, 2);
    ASSERT_EQ(b.nz, 2);
    // Map point (i, j, k) holds file point (j, i, k): n = j + 2 (i-1) + 8 (k-1).
    EXPECT_EQ(b.at(3, 2, 1), 2.0f + 4.0f);
    EXPECT_EQ(b.at(1, 2, 2), 2.0f + 8.0f);
}

// The Patterson of quartz (P 31 2 1) and sucrose (P 1 21 1) from one |F| per Laue set:
// numpy's direct sum of the same |F|^2 over the whole sphere (tools/densmap/patterson_oracle.py).
// Its coefficients carry no translation phase, so the map has the Laue symmetry: the
// origin peak holds every |F|^2 and the map is centrosymmetric whatever the group.
TEST(DensmapMaps, PattersonHasTheLaueSymmetryAndNoTranslationPhases) {
    struct Case {
        std::string code, cell, group;
    } cases[] = {
        {"quartz", "CELL 4.914 4.914 5.406 90 90 120\n", "SPGR P 31 2 1\n"},
        {"sucrose", "CELL 7.783 8.7364 10.9002 90 102.984 90\n", "SPGR P 1 21 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        write_file(c.code + ".fou", read_file(std::string(TEST_DATA_DIR) + "/patterson_" + c.code + ".fou"));
        Binary_Map b = run_and_read(c.code, c.cell + c.group + "GRID 16 16 16\nFOUR PATT FOSQ\nFILE FOU " + c.code +
                                                ".fou\nFILE BIN\n");
        ASSERT_EQ(b.nx, 16);
        ASSERT_EQ(b.ny, 16);
        ASSERT_EQ(b.nz, 16);
        int checked = 0;
        float origin = 0.0f;
        for (const std::string& line : read_lines(std::string(TEST_DATA_DIR) + "/patterson_" + c.code + "_map.txt")) {
            if (line.empty() || line[0] == '#') continue;
            int i = 0, j = 0, k = 0;
            float want = 0.0f;
            ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %f", &i, &j, &k, &want), 4) << line;
            if (i == 1 && j == 1 && k == 1) origin = want;
            EXPECT_NEAR(b.at(i, j, k), want, 2e-4f * std::fabs(want) + 0.05f) << i << " " << j << " " << k;
            ++checked;
        }
        EXPECT_EQ(checked, 512);
        EXPECT_NEAR(b.at(1, 1, 1), origin, 1e-4f * origin);
        // P(u) = P(-u) on every point of the grid.
        auto mirror = [](int i) { return i == 1 ? 1 : 18 - i; };
        for (int i = 1; i <= 16; ++i)
            for (int j = 1; j <= 16; ++j)
                for (int k = 1; k <= 16; ++k)
                    EXPECT_NEAR(b.at(i, j, k), b.at(mirror(i), mirror(j), mirror(k)), 1e-3f + 1e-5f * origin)
                        << i << " " << j << " " << k;
    }
}

// Cell metrics and Niggli cells against tables generated once by independent
// crystallographic code (tools/cell_oracle/generate_tables.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "cell/niggli_reduction.h"

using namespace odx;

namespace {
// Blank lines and lines starting with '#' are skipped; any other line becomes one row holding the
// numbers read up to the first token that is not a number. A file that cannot be opened gives no
// rows, so the size assertions in the tests stop them instead of letting them pass on nothing.
std::vector<std::vector<double>> read_table(const std::string& name) {
    std::ifstream f(std::string(TEST_DATA_DIR) + "/" + name);
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(f, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        std::vector<double> r;
        for (double x; is >> x;) r.push_back(x);
        rows.push_back(r);
    }
    return rows;
}
}  // namespace

TEST(CellOracle, MetricsAgreeWithGemmi) {
    const auto rows = read_table("cell_metrics.txt");
    ASSERT_EQ(rows.size(), 50u);
    for (const auto& r : rows) {
        // Columns: 0-5 cell lengths and angles, 6 volume, 7-9 reciprocal lengths, 10-12 reciprocal
        // angles, 13-18 GD, 19-24 GR, 25-33 Cr_Orth_cel row by row.
        ASSERT_EQ(r.size(), 6u + 1 + 6 + 6 + 6 + 9);
        const Vec3 l = {float(r[0]), float(r[1]), float(r[2])}, a = {float(r[3]), float(r[4]), float(r[5])};
        Cell_Type c;
        // The matrix in columns 25-33 is compared entry by entry, so the frame must be fixed; the
        // default frame gives a different Cr_Orth_cel for the same cell.
        Define_Cell(l, a, c, 'A');
        ASSERT_FALSE(Cell_Error_Flag);
        const double rel = 2e-5;
        EXPECT_NEAR(c.volume, r[6], rel * r[6]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(c.rlengths[k], r[7 + k], rel * r[7 + k]);
            EXPECT_NEAR(c.rangles[k], r[10 + k], 2e-3);
        }
        const int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
        // Off-diagonal terms can be zero, so the tolerance is scaled by the sum of squared edges
        // and not by the expected term: edges 3, 4, 5 give 50 and a tolerance of 5e-4.
        const double gscale = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
        const double rscale = r[7] * r[7] + r[8] * r[8] + r[9] * r[9];
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(c.GD[ij[k][0]][ij[k][1]], r[13 + k], 1e-5 * gscale);
            EXPECT_NEAR(c.GD[ij[k][1]][ij[k][0]], r[13 + k], 1e-5 * gscale);
            EXPECT_NEAR(c.GR[ij[k][0]][ij[k][1]], r[19 + k], 1e-5 * rscale);
        }
        const double lmax = std::max({r[0], r[1], r[2]});
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(c.Cr_Orth_cel[i][j], r[25 + 3 * i + j], 2e-5 * lmax);
    }
}

TEST(CellOracle, NiggliCellsAgreeWithSpglib) {
    const auto rows = read_table("niggli_cells.txt");
    ASSERT_GE(rows.size(), 140u);
    int checked = 0;
    for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 12u);
        Cell_Params p = {float(r[0]), float(r[1]), float(r[2]), float(r[3]), float(r[4]), float(r[5])};
        Cell_Type reduced;
        // p is both input and output: after the call it holds the reduced parameters, which must
        // agree with the table just as the full record in reduced does.
        Reduce_Params_Niggli(p, nullptr, &reduced);
        ASSERT_FALSE(Cell_Error_Flag) << Cell_Error_Message;
        const double lmax = std::max({r[6], r[7], r[8]});
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p[k], r[6 + k], 2e-4 * lmax) << "row " << checked << " length " << k;
            EXPECT_NEAR(p[3 + k], r[9 + k], 0.02) << "row " << checked << " angle " << k;
            EXPECT_NEAR(reduced.lengths[k], r[6 + k], 2e-4 * lmax);
        }
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(rows.size()));
}

TEST(CellOracle, VolumeSigmaAgreesWithNumericalPropagation) {
    const auto rows = read_table("volume_sigma.txt");
    ASSERT_EQ(rows.size(), 50u);
    for (const auto& r : rows) {
        // Columns: 0-5 cell, 6-8 length sigmas, 9-11 angle sigmas, 12 volume, 13 its sigma.
        ASSERT_EQ(r.size(), 14u);
        const Vec3 l = {float(r[0]), float(r[1]), float(r[2])}, a = {float(r[3]), float(r[4]), float(r[5])};
        const Vec3 ls = {float(r[6]), float(r[7]), float(r[8])}, as = {float(r[9]), float(r[10]), float(r[11])};
        float v = 0, s = 0;
        Cell_Volume_With_Sigma(l, a, ls, as, v, s);
        EXPECT_NEAR(v, r[12], 2e-5 * r[12]);
        EXPECT_NEAR(s, r[13], 1e-3 * r[13]);
        Cell_Type c;
        // Both sigma triplets are passed because the record stores sigmas only as a pair, and
        // Volume_Sigma_From_Cell has nothing else to work from.
        Define_Cell(l, a, c, std::nullopt, ls, as);
        EXPECT_NEAR(Volume_Sigma_From_Cell(c), r[13], 1e-3 * r[13]);
    }
}

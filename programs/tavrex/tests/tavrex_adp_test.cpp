// Displacement-parameter conversions of the built calculator against cctbx's adptbx.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/format.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string oracle = std::string(TEST_DATA_DIR) + "/oracle/";

// The lines of the analysis from the column header of the six terms on.
std::vector<std::string> terms_block(const std::vector<std::string>& log) {
    int head = find_line(log, "                        11        22        33        12        13        23");
    // An analysis that stopped before its terms gives an empty block, which the callers catch by
    // checking the size; otherwise the block is the header and up to seven lines after it.
    if (head < 0) return {};
    return std::vector<std::string>(log.begin() + head, log.begin() + std::min<int>(head + 8, log.size()));
}

TEST(AnisotropicADP, ConversionsMatchCctbx) {
    // The columns are the cell, the six U terms, the expected beta terms, Ueq and the three
    // principal values.
    for (const auto& row : odx_test::table_rows(oracle + "adps.txt", '|')) {
        SCOPED_TRACE(row[0]);
        auto r = run_keywords("CELL " + row[0] + "\nTHERM U_ij " + row[1] + "\n");
        auto beta_line = find_prefix(r.log, "   >> Beta_ij:     ");
        ASSERT_GE(beta_line, 0);
        auto beta = numbers_after(r.log[beta_line], 19);
        auto want = odx_test::words(row[2]);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(beta[i], std::stod(want[i]), 2e-5);
        // Skipping the 19 characters of the label also keeps the 2 of (A2) from being read as a
        // number.
        auto ueq = numbers_after(r.log[find_prefix(r.log, "   >> Ueq  (A2):   ")], 19);
        EXPECT_NEAR(ueq[0], std::stod(row[3]), 2e-5);
        auto beq = numbers_after(r.log[find_prefix(r.log, "   >> Beq  (A2):   ")], 19);
        // Beq is 8 pi squared times Ueq, and 78.95684 is that factor.
        EXPECT_NEAR(beq[0], 78.95684 * std::stod(row[3]), 2e-4);
        int msd = find_line(r.log, "     Principal mean square atomic displacements U");
        ASSERT_GE(msd, 0);
        auto ev = numbers_after(r.log[msd + 1], 0);
        auto want_ev = odx_test::words(row[4]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(ev[i], std::stod(want_ev[i]), 2e-5);
    }
}

TEST(AnisotropicADP, OneTensorInItsThreeFormsAndTheShelxOrder) {
    const std::string cell = "CELL 5.1 6.2 7.3 90 101.5 90\n";
    auto u = run_keywords(cell + "THERM U_ij 0.012 0.018 0.025 0.002 0.004 -0.003\n");
    // The same tensor as B, which is 8 pi squared times U: 78.95684 x 0.012 = 0.947482.
    auto b = run_keywords(cell + "THERM B_ij 0.947482 1.421223 1.973921 0.157914 0.315827 -0.236871\n");
    // Beta also contains the reciprocal cell edges, so these numbers hold for this cell only: the
    // 22 term is 2 pi squared x 0.018 / 6.2 squared = 0.009243.
    auto beta = run_keywords(cell + "THERM beta 0.009484 0.009243 0.009644 0.001274 0.002209 -0.001335\n");
    // The SHELX order is 11 22 33 23 13 12, so the 23 term -0.003 comes fourth and the 12 term
    // 0.002 last.
    auto shelx = run_keywords(cell + "THERM_SHELX U_ij 0.012 0.018 0.025 -0.003 0.004 0.002\n");
    auto ref = terms_block(u.log);
    ASSERT_EQ(ref.size(), 8u);
    EXPECT_EQ(terms_block(shelx.log), ref);
    // A plain THERM after the SHELX form reads its terms in the usual order again.
    auto after = run_keywords(cell + "THERM_SHELX U_ij 0.012 0.018 0.025 -0.003 0.004 0.002\n" +
                              "THERM U_ij 0.012 0.018 0.025 0.002 0.004 -0.003\n");
    // The search starts at the echo of the second command, since from the top of the log the block
    // of the first would be found.
    int second = find_line(after.log, "    >> Input command: THERM U_IJ 0.012 0.018 0.025 0.002 0.004 -0.003");
    ASSERT_GE(second, 0);
    EXPECT_EQ(terms_block(std::vector<std::string>(after.log.begin() + second, after.log.end())), ref);
    // Rounding of the typed B and beta values shows in the last digits only.
    for (const auto* other : {&b, &beta}) {
        auto block = terms_block(other->log);
        ASSERT_EQ(block.size(), 8u);
        for (int i = 2; i < 7; ++i) {
            auto x = numbers_after(block[i], 19), y = numbers_after(ref[i], 19);
            // Equal lengths are required before the loop, which indexes y by the size of x.
            ASSERT_EQ(x.size(), y.size());
            for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], y[k], 2e-4) << block[i];
        }
    }
}

TEST(AnisotropicADP, NonPositiveDefiniteTensorStopsAfterTheEigenvalues) {
    // A negative diagonal term rules out positive definiteness in whatever cell, so the other
    // terms can stay simple.
    auto r = run_keywords("CELL 5 6 7\nTHERM U_ij 0.01 0.01 -0.02 0 0 0\n");
    int m = find_line(r.log, "   -> Matrix U non-positive definite!");
    ASSERT_GE(m, 0);
    EXPECT_EQ(count_prefix(r.log, "     U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)"), 1);
    // The eigenvalues are listed but no conversion follows them; a prefix that is not found gives
    // -1.
    EXPECT_LT(find_prefix(r.log, "   >> Beta_ij:"), 0);
}

TEST(IsotropicADP, BAndUBothWays) {
    auto r = run_keywords("THERM Biso 0.52 0.76 0.35\nTHERM Uiso 0.01\n");
    int head = find_line(r.log, "         Biso         Uiso");
    ASSERT_GE(head, 0);
    // B divided by 8 pi squared: 0.52 / 78.957 = 0.0066. The other way, 0.01 x 78.957 gives the
    // 0.7896 checked below.
    EXPECT_EQ(r.log[head + 1], "       0.5200       0.0066");
    EXPECT_EQ(r.log[head + 2], "       0.7600       0.0096");
    EXPECT_EQ(r.log[head + 3], "       0.3500       0.0044");
    int u = find_line(r.log, "         Uiso         Biso");
    ASSERT_GE(u, 0);
    EXPECT_EQ(r.log[u + 1], "       0.0100       0.7896");
}

TEST(IsotropicADP, RefusalsAndDiagonalisation) {
    auto n = run_keywords("THERM U_ij 0.01 0.01 0.01 0 0 0\n");
    EXPECT_GE(find_line(n.log, "  Cell parameters have to be known for anisotropic ADP calculations"), 0);
    // With a cell given, the refusal for missing cell parameters is passed and the count of terms
    // is what stops the command.
    auto s = run_keywords("CELL 5\nTHERM U_ij 0.01 0.01\n");
    EXPECT_GE(find_line(s.log, "  Warning: 6 arguments are mandatory for THERM keyword ..."), 0);
    // A word that names no kind is no refusal: the conversion is listed without rows.
    auto k = run_keywords("THERM Q 1\n");
    EXPECT_LT(find_prefix(k.log, " Warning:"), 0);
    int none = find_line(k.log, "   >> ISOTROPIC THERMAL PARAMETERS CONVERSION:");
    ASSERT_GE(none, 0);
    // Not even the column header is written, as neither direction of the conversion was chosen.
    EXPECT_EQ(find_prefix(k.log, "         Biso"), -1);
    // The kind alone: at least two arguments are needed.
    for (const char* kind : {"THERM\n", "THERM BISO\n", "ADP U_IJ\n"}) {
        auto w = run_keywords(std::string("CELL 5\n") + kind);
        // ADP is answered with the same message, under the name THERM.
        EXPECT_GE(find_line(w.log, "  Warning: at least 2 arguments are mandatory for THERM keyword ..."), 0) << kind;
        EXPECT_LT(find_prefix(w.log, "   >> "), 0) << kind;
    }
    // Kinds are known by their first characters.
    auto p = run_keywords("THERM BISO_A 0.52\nTHERM UISOX 0.01\n");
    int b = find_line(p.log, "         Biso         Uiso");
    ASSERT_GE(b, 0);
    // Same row as for the plain BISO, so the extra characters change nothing.
    EXPECT_EQ(p.log[b + 1], "       0.5200       0.0066");
    EXPECT_GE(find_line(p.log, "         Uiso         Biso"), 0);
    auto d = run_keywords("DIAG 1 0 0 0 1 0 0 0 1\n");
    int head = find_line(d.log, "      Eigen Value        ----      Eigen vector");
    ASSERT_GE(head, 0);
    // The unit matrix has the eigenvalue 1 three times, which leaves its eigenvectors free, so
    // only the eigenvalue column is compared.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(d.log[head + i].substr(0, 15), "        1.00000");
}

}  // namespace

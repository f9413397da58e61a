// Items that CHEM and MU both calculate, in the CIF output: F(000), given as unknown by the
// density block before the absorption calculation, and mu, calculated by CHEM and again by MU;
// the later value takes the line of the first (a CIF names each tag once).
#include <gtest/gtest.h>

#include <string>

#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace {

using tavrex_test::count_prefix;
using tavrex_test::find_line;
using tavrex_test::find_prefix;
using tavrex_test::run_keywords;

TEST(CifF000, CalculatedValueTakesTheLineOfTheDensityBlock) {
    auto r = run_keywords("ACTA\nTITL Rutile\nCELL 4.594 4.594 2.959 90 90 90\nSPGR P 42/m n m\nWAVE 0.71073\n"
                          "ATOM Ti1 Ti4+ 0 0 0\nATOM O1 O2- 0.3053 0.3053 0\nCHEM Ti2 O4\nZUNIT 1\nMU\n");
    ASSERT_EQ(r.status, 0);
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(count_prefix(cif, "_exptl_crystal_F_000"), 1);
    const int at = find_line(cif, "_exptl_crystal_F_000                              76.0");
    ASSERT_GE(at, 0);
    EXPECT_EQ(cif[at - 1].substr(0, 29), "_exptl_crystal_density_method");  // in the density block
    EXPECT_EQ(count_prefix(cif, "_exptl_absorpt_coefficient_mu"), 1);
    EXPECT_GE(find_line(cif, "_exptl_absorpt_coefficient_mu                           6.165"), 0);
    int boxes = 0;
    for (const auto& l : cif)
        if (l.find("ABSORPTION CORRECTION") != std::string::npos) ++boxes;
    EXPECT_EQ(boxes, 1);
}

TEST(CifF000, WithoutTheDensityBlockTheValueIsAdded) {
    // No chemical content: no density block, F(000) of no atom written on a line of its own.
    auto r = run_keywords("ACTA\nTITL Rutile\nCELL 4.594 4.594 2.959 90 90 90\nSPGR P 42/m n m\nWAVE 0.71073\n"
                          "ATOM Ti1 Ti4+ 0 0 0\nATOM O1 O2- 0.3053 0.3053 0\nMU\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(count_prefix(cif, "_exptl_crystal_F_000"), 1);
    EXPECT_GE(find_line(cif, "_exptl_crystal_F_000                               0.0"), 0);
    EXPECT_LT(find_prefix(cif, "_exptl_crystal_density_method"), 0);
}

}  // namespace

// Diffraction point-group symmetry found from the intensities or checked.
#include <gtest/gtest.h>

#include "engine_test_support.h"

namespace stackfold {
namespace {

TEST(DiffractionSymmetry, AtomsOnTheSixFoldAxisGiveSixOverMmm) {
    ASSERT_TRUE(test::load_model("mixed_layer.stkd"));
    bool ok = false;
    EXPECT_EQ(GET_SYM(ok), 10);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Engine_Model.symmetry_text, "6/MMM       ");
    EXPECT_TRUE(Engine_Model.mirror_ac);
    EXPECT_TRUE(Engine_Model.mirror_bc);
    // The same model given as 6/MMM is reported as fitting; repeated calls agree.
    Engine_Model.symmetry_code = 10;
    CHK_SYM(ok);
    EXPECT_TRUE(ok);
    const double first = Engine_Model.max_symmetry_deviation;
    CHK_SYM(ok);
    EXPECT_EQ(Engine_Model.max_symmetry_deviation, first);
}

// A seed of -1 restarts the generator at the first draw and is then set to 1: two tests
// from -1 draw the same points and record the same deviation, while a test that goes on
// from the seed of an earlier one draws new points.
TEST(DiffractionSymmetry, ANegativeSeedRestartsTheDraws) {
    ASSERT_TRUE(test::load_model("mixed_layer.stkd"));
    bool ok = false;
    auto deviation_from = [&](int& seed) {
        Engine_Model.max_symmetry_deviation = 0.0;
        EXPECT_FALSE(TST_ROT(4, seed, ok));  // a hexagonal layer has no four-fold axis
        EXPECT_TRUE(ok);
        return Engine_Model.max_symmetry_deviation;
    };
    int seed = -1;
    const double first = deviation_from(seed);
    EXPECT_EQ(seed, 1);
    EXPECT_GT(first, 0.0);
    (void)Ran3();  // another draw between the tests does not matter after a restart
    int again = -1;
    EXPECT_EQ(deviation_from(again), first);
    EXPECT_NE(deviation_from(seed), first);
}

TEST(DiffractionSymmetry, SharpReflectionsLeaveTheSampledPointsBelowTheThreshold) {
    // Between the reflections of a crystal without faults the intensities are below the
    // threshold, and below it every element counts as present.
    ASSERT_TRUE(test::load_model("faultless.stkd"));
    bool ok = false;
    EXPECT_EQ(GET_SYM(ok), 4);
    EXPECT_TRUE(ok);
}

TEST(DiffractionSymmetry, ObliqueCellTestsNoMirror) {
    ASSERT_TRUE(test::load_model("mixed_layer.stkd"));
    Engine_Model.cell_gamma = 100.0 * Engine_Model.deg2rad;
    Calc_Reciprocal_Constants();
    Engine_Model.mirror_ac = false;
    Engine_Model.mirror_bc = true;
    bool ok = false;
    // Atoms on the c axis: the two-fold holds.
    EXPECT_EQ(GET_SYM(ok), 2);
    EXPECT_FALSE(Engine_Model.mirror_ac);
    EXPECT_TRUE(Engine_Model.mirror_bc);
}

TEST(DiffractionSymmetry, BeforeThePreparationNothingIsSampled) {
    ASSERT_TRUE(test::load_model("mixed_layer.stkd"));
    Engine_Model.trials_per_element = 0;
    bool ok = false;
    EXPECT_EQ(GET_SYM(ok), 1);
    Engine_Model.symmetry_code = 10;
    CHK_SYM(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Engine_Model.max_symmetry_deviation, 0.0);
}

TEST(DiffractionSymmetry, HexagonalGroupInASquareCellIsReevaluated) {
    ASSERT_TRUE(test::load_model("mixed_layer.stkd"));
    Engine_Model.cell_gamma = Engine_Model.pi / 2.0;
    Calc_Reciprocal_Constants();
    Engine_Model.symmetry_code = 10;
    Engine_Model.symmetry_text = "6/MMM";
    bool ok = false;
    CHK_SYM(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Engine_Model.symmetry_code, 8);
    EXPECT_EQ(Engine_Model.symmetry_text, "4/MMM       ");
}

}  // namespace
}  // namespace stackfold

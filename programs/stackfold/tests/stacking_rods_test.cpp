// Intensities along the rods of statistical stackings: the random two-layer stacking
// against the Hendricks-Teller closed form, and the existence probabilities.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine_test_support.h"

namespace stackfold {
namespace {

TEST(RandomStacking, RodIntensitiesFollowTheHendricksTellerExpression) {
    ASSERT_TRUE(test::load_model("random_two_layers.stkd"));
    // The input holds the probabilities in single precision.
    EXPECT_NEAR(Engine_Model.existence_prob[0], 0.7, 1e-7);
    EXPECT_NEAR(Engine_Model.existence_prob[1], 0.3, 1e-7);
    std::ifstream in(test::data_file("hendricks_teller_expected.txt"));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        int h = 0, k = 0;
        double l = 0.0, expected = 0.0;
        s >> h >> k >> l >> expected;
        bool ok = true;
        const double I = PNTINT(h, k, l, ok);
        ASSERT_TRUE(ok);
        EXPECT_NEAR(I, expected, 2.0e-6 * std::abs(expected)) << h << " " << k << " " << l;
        ++n;
    }
    EXPECT_EQ(n, 200);
}

TEST(RandomStacking, ExistenceProbabilitiesOfAMarkovStacking) {
    ASSERT_TRUE(test::load_model("random_two_layers.stkd"));
    Engine_Model.alpha[0] = {0.7, 0.3};
    Engine_Model.alpha[1] = {0.6, 0.4};
    ASSERT_TRUE(GET_G());
    EXPECT_NEAR(Engine_Model.existence_prob[0], 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(Engine_Model.existence_prob[1], 1.0 / 3.0, 1e-12);
}

TEST(FiniteStack, ThreeLayersWeighTheNeighboursByTheirShareOfPairs) {
    // S = F + (2/3) M F + (1/3) M^2 F for L = 3, checked through the intensity of one type.
    ASSERT_TRUE(test::load_model("random_two_layers.stkd"));
    Engine_Model_Type& m = Engine_Model;
    m.n_layers = 1;
    m.alpha[0][0] = 1.0;
    m.infinite = false;
    m.l_cnt = 3.0f;
    ASSERT_TRUE(GET_G());
    EXPECT_EQ(m.existence_prob[0], 1.0);
    bool ok = true;
    OPTIMZ("random_two_layers.stkd", ok);
    ASSERT_TRUE(ok);
    for (double l : {0.1, 0.37, 0.5, 1.0}) {
        Prepare_Rod(1, 0);
        Calc_HK_Pair_Factors(1, 0);
        const double I = PNTINT(1, 0, l, ok);
        ASSERT_TRUE(ok);
        // Three identical layers: |sum of 3 phases|^2 / 3 with the factor 0.999 per pair.
        const std::complex<double> p = 0.999 * std::polar(1.0, 2.0 * M_PI * l);
        const double bC = 0.6646;
        const double expected = bC * bC * (3.0 + 2.0 * (2.0 * (p).real() + (p * p).real())) / 3.0;
        EXPECT_NEAR(I, expected, 1e-9 * expected) << l;
    }
}

}  // namespace
}  // namespace stackfold

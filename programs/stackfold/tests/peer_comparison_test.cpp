// An independent peer: the intensity along 00l of a random two-component mixed-layer
// crystal of ten layers, against PyXRD's for the same crystal (expectations generated
// by tools/stackfold_oracle/pyxrd_mixed_layer.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine_test_support.h"

namespace stackfold {
namespace {

TEST(PeerComparison, MixedLayerBandsAgreeWithPyxrd) {
    ASSERT_TRUE(test::load_model("mixed_layer.stkd"));
    std::ifstream in(test::data_file("pyxrd_mixed_layer_expected.txt"));
    std::vector<double> ls, peer, ours;
    std::string line;
    std::array<cplx, max_layer_types> f{};
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        double l = 0.0, I = 0.0;
        s >> l >> I;
        Prepare_Rod(0, 0);
        Calc_HK_Pair_Factors(0, 0);
        Layer_Form_Factors(std::span<cplx>(f.data(), 2), q2_of(0, 0, l), l);
        bool ok = true;
        ours.push_back(INTENS(std::span<const cplx>(f.data(), 2), 0, 0, l, ok));
        ASSERT_TRUE(ok);
        ls.push_back(l);
        peer.push_back(I);
    }
    ASSERT_EQ(ls.size(), 396u);
    // The two differ by a constant scale: PyXRD's absolute scale is the mean layer
    // thickness in nm over the crystal's mass, 1.096 for these layers.
    double num = 0.0, den = 0.0;
    for (std::size_t i = 0; i < ls.size(); ++i) {
        num += ours[i] * peer[i];
        den += ours[i] * ours[i];
    }
    const double scale = num / den;
    double worst = 0.0, peak = 0.0;
    for (double p : peer) peak = std::max(peak, p);
    for (std::size_t i = 0; i < ls.size(); ++i) {
        worst = std::max(worst, std::abs(scale * ours[i] - peer[i]) / peak);
    }
    std::printf("scale %.6g, largest difference %.3g of the highest intensity\n", scale, worst);
    EXPECT_NEAR(scale, 1.096, 0.01);
    // Measured: 0.38 per cent of the highest intensity (the engine damps every transition
    // by its factor 0.999, PyXRD does not).
    EXPECT_LT(worst, 0.006);
    // The maxima of the bands (away from the origin) at the same l.
    int maxima = 0;
    for (std::size_t i = 5; i + 1 < ls.size(); ++i) {
        const bool peer_max = peer[i] > peer[i - 1] && peer[i] > peer[i + 1];
        const bool our_max = ours[i] > ours[i - 1] && ours[i] > ours[i + 1];
        if (peer_max) ++maxima;
        EXPECT_EQ(peer_max, our_max) << "l = " << ls[i];
    }
    EXPECT_GE(maxima, 3);
}

}  // namespace
}  // namespace stackfold

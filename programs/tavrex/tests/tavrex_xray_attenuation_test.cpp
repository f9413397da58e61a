// X-ray attenuation of the elements as the element listing shows it: every element up to
// californium is tabulated, the later ones are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrex_run.h"

using namespace tavrex_test;

namespace {

TEST(XrayAttenuation, TabulatedUpToCaliforniumUnknownBeyond) {
    auto r = run_keywords("MENDEL Np\nMENDEL Cf\nMENDEL Es\n");
    struct Case { const char* element; const char* mu_rho_cu; const char* sigma_mo; };
    // Np and Cf: the Cu K-alpha mass coefficient and the Mo K-alpha cross section.
    const Case cases[] = {{"NP", "        . for Cu Ka:      321.000 cm2/g", "        . for Mo Ka:      18500.000 barns"},
                          {"CF", "        . for Cu Ka:      367.000 cm2/g", "        . for Mo Ka:      22600.000 barns"},
                          {"ES", "        . for Cu Ka:     unknown", "        . for Mo Ka:     unknown"}};
    for (const auto& c : cases) {
        int at = find_line(r.log, std::string("    >> Input command: MENDEL ") + c.element);
        ASSERT_GE(at, 0) << c.element;
        int mass = find_line(r.log, "      - Mass Attenuation Coefficient:", at);
        int total = find_line(r.log, "      - Total interaction cross sections:", at);
        ASSERT_GE(mass, 0) << c.element;
        ASSERT_GT(total, mass) << c.element;
        EXPECT_EQ(r.log[mass + 3], c.mu_rho_cu) << c.element;
        EXPECT_EQ(r.log[total + 2], c.sigma_mo) << c.element;
    }
}

}  // namespace

// A pattern whose instrumental widths and asymmetry come from a list of the resolution
// file (Res = 8): the list's S_L and D_L columns reach the reflections' profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class ResolutionListRunTest : public Fixture {
protected:
    // Rwp and Chi2 of one cycle of garnet with a list of the given asymmetry pair.
    std::vector<double> one_cycle(const std::string& name, const std::string& sl, const std::string& dl) {
        dir_ = fresh_folder(name);
        copy("garnet.raw");
        std::string pcr = example("garnet.pcr");
        replace_once(pcr, "   1   7   1   0   0   0   0   0   0   0   1   0   0",
                     "   1   7   1   0   0   0   0   0   0   0   1   8   0");
        replace_once(pcr, "   0   0   0   0   0   0\n!\n!Ipr", "   0   0   0   0   0   0\ngarnet8.irf\n!\n!Ipr");
        replace_once(pcr, "\n 20  0.10", "\n  1  0.10");
        write("garnet.pcr", pcr);
        write("garnet8.irf", "D1A list with asymmetry\n! 2theta sigma gamma S_L D_L\n3\n"
                             "10.0 0.05 0.02 " + sl + " " + dl + "\n"
                             "90.0 0.06 0.03 " + sl + " " + dl + "\n"
                             "170.0 0.08 0.05 " + sl + " " + dl + "\n");
        EXPECT_EQ(run({"garnet", "garnet.raw"}), 0) << screen_;
        for (const std::string& l : lines_of(file("garnet.sum")))
            if (l.rfind(" => Rp:", 0) == 0) {
                const auto v = numbers_of(l.substr(7));
                if (v.size() >= 4) return {v[1], v[3]};
            }
        ADD_FAILURE() << "no R-factor line in " << name;
        return {0.0, 0.0};
    }
};

TEST_F(ResolutionListRunTest, TheListsAsymmetryChangesTheFit) {
    const auto none = one_cycle("no_asymmetry", "0.0", "0.0");
    const auto some = one_cycle("asymmetry", "0.05", "0.05");
    const auto other_dl = one_cycle("other_dl", "0.05", "0.02");
    ASSERT_EQ(none.size(), 2u);
    // The same widths with an asymmetric profile: another fit, by more than rounding.
    EXPECT_GT(std::fabs(some[1] - none[1]), 1.0) << none[1] << " " << some[1];
    EXPECT_GT(std::fabs(some[0] - none[0]), 0.1) << none[0] << " " << some[0];
    // D_L is a column of its own.
    EXPECT_NE(other_dl[1], some[1]);
}

}  // namespace

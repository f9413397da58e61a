// Profile functions of an energy-dispersive pattern, run by the built korvcon program:
// the shapes the path forms give the phase its peaks; the others stop the run at the
// set-up with a message naming the code and the phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class EnergyDispersiveRunTest : public Fixture {
protected:
    // caf2_energy.pcr with profile function npr (first line and phase line), calculated
    // on a flat pattern; the largest Bragg value of its contribution file (-1 if none).
    int run_with_profile(int npr) {
        std::string model = fixture("caf2_energy.pcr");
        const std::string code = "   " + std::to_string(npr);
        replace_once(model, "\n   0   7   1   0   0   0", "\n   0" + code + "   1   0   0   0");
        replace_once(model, "     0   7   1\n", "     0" + code + "   1\n");
        write("caf2.pcr", model);
        std::ostringstream d;
        d << "15.0 0.02 110.0\n";
        for (int i = 0; i < 4751; ++i) d << "100" << ((i + 1) % 10 == 0 ? "\n" : " ");
        write("flat.dat", d.str() + "\n");
        return run({"caf2", "flat.dat"});
    }
    double highest_peak() const {
        if (!exists("caf21.sub")) return -1.0;
        std::istringstream in(file("caf21.sub"));
        std::string header;
        std::getline(in, header);
        double top = 0.0;
        for (double v; in >> v;) top = std::max(top, v - 50.0);  // less the flat background
        return top;
    }
};

TEST_F(EnergyDispersiveRunTest, EveryShapeOfThePathGivesThePhaseItsPeaks) {
    for (int npr : {0, 1, 2, 3, 5, 7}) {
        ASSERT_EQ(run_with_profile(npr), 0) << npr << "\n" << screen_;
        EXPECT_GT(highest_peak(), 100.0) << "profile " << npr;
    }
}

TEST_F(EnergyDispersiveRunTest, AShapeThePathCannotFormStopsTheSetUp) {
    // Code 8 reads its shape file at the set-up; the energy path has no table to draw from it.
    write("caf2.shp", "shape\n3 1 1.0\n-1.0 0.0 0.0\n0.0 1.0 0.0\n1.0 0.0 0.0\n");
    for (int npr : {4, 6, 8, 9, 12, 13}) {
        EXPECT_NE(run_with_profile(npr), 0) << npr;
        EXPECT_NE(screen_.find(" => Profile function Npr = " + std::to_string(npr) +
                               " of phase 1 is not available for energy dispersive data"),
                  std::string::npos)
            << screen_;
        EXPECT_FALSE(exists("caf21.sub")) << npr;
    }
}

}  // namespace

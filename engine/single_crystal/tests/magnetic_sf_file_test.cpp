#include "single_crystal/magnetic_sf_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cycles/cycle_state.h"
#include "data/reflection_lists.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"

using namespace korvane;

namespace {

namespace fs = std::filesystem;

template <class T>
bool fresh(Dyn_Array<T>& a, int width, int e1, int e2 = -1, int e3 = -1) {
    Release_Array(a, width);
    return Allocate_Array(a, width, e1, e2, e3);
}

std::string contents(const fs::path& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Phase 2 of pattern 1 without propagation vectors; phase 1 owns row 1.
struct MagneticReflectionList : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(fresh(IREFS, 4, 8, 1));
        ASSERT_TRUE(fresh(IHKL, 4, 8, 1));
        ASSERT_TRUE(fresh(FF, 4, 8, 1));
        ASSERT_TRUE(fresh(BSFA, 4, 8, 1));
        ASSERT_TRUE(fresh(MLT, 4, 8, 1));
        ASSERT_TRUE(fresh(REFS, 4, 8, Profile_Values_Per_Reflection, 1));
        ASSERT_TRUE(fresh(Mhv, 8, 3, 8));
        Run_Flags.NPATT = 1;
        Run_Flags.Nph = 2;
        CODFIL[0] = "mag";
        Control_File_Code = "mag";
        Pattern_Records[0] = Pattern_Record{};
        Pattern_Records[0].Thmin = 5.0f;
        Pattern_Records[0].Thmax = 100.0f;
        Pattern_Records[0].Nex = 1;
        Pattern_Records[0].Excluded_Low[0] = 50.0f;
        Pattern_Records[0].Excluded_High[0] = 60.0f;
        Phase_Records[1] = Phase_Record{};
        Phase_Records[1].Phase_Name = "AF phase";
        Phase_Records[1].Cell.lengths = {4.0f, 4.0f, 4.0f};
        Phase_Records[1].Cell.GR = {{{1.0f / 16, 0, 0}, {0, 1.0f / 16, 0}, {0, 0, 1.0f / 16}}};
        row(1, 1, 1, 0, 0, 20.0f, 9.0f, 10.0f, 4.0f);  // the other phase
        fs::remove("mag2.hkl");
        fs::remove("mag_ph2.mstf");
    }
    static void row(int r, int phase, int h, int k, int l, float pos, float f2, float obs, float d,
                    int mult = 2) {
        const int t = r - 1;
        IREFS(t, 0) = Pack_Reflection_Code(h, k, l, 0, phase);
        FF(t, 0) = f2;
        BSFA(t, 0) = obs;
        MLT(t, 0) = mult;
        REFS(t, 1, 0) = pos;
        REFS(t, 3, 0) = d;
    }
};

TEST_F(MagneticReflectionList, CoincidentReflectionsMergeByTheirIntensities) {
    // 1 0 0 and 0 1 0 at one position with F^2 within 0.1 % merge (the line takes the
    // indices of the last of the run, twice its multiplicity and the summed F^2); 0 0 1
    // beside them (clearly weaker) stays apart and, by decreasing F^2, follows them.
    row(2, 2, 0, 0, 1, 22.0f, 4.0f, 4.5f, 4.0f);
    row(3, 2, 1, 0, 0, 22.0005f, 100.0f, 90.0f, 4.0f);
    row(4, 2, 0, 1, 0, 22.0f, 100.05f, 91.0f, 4.0f);
    row(5, 2, 1, 1, 0, 40.0f, 0.0005f, 1.0f, 2.8284f);  // below 0.001: not listed
    row(6, 2, 1, 1, 1, 55.0f, 30.0f, 20.0f, 2.3094f);   // in the excluded region
    row(7, 2, 2, 0, 0, 100.0f, 5.0f, 6.0f, 2.0f);       // at Thmax
    Write_Magnetic_SF_File(1, 7, 2);
    EXPECT_FALSE(fs::exists("mag_ph2.mstf"));  // not asked for
    // RF2 over 1 0 0 + 0 1 0 and 0 0 1: (|181 - 200.05| + |4.5 - 4|) / 185.5.
    EXPECT_EQ(contents("mag2.hkl"),
              "! Phase No:   2 AF phase                      \n"
              "       4       0    0.00 RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} =  10.54\n"
              "   h   k   k  Mult       F2(obs)      F2(calc)     d-spacing\n"
              "   1   0   0    4       181.000       200.050     4.00000                    \n"
              "   0   0   1    2         4.500         4.000     4.00000                    \n"
              "   1   1   1    2        20.000        30.000     2.30940   Excluded from RF2\n"
              "   2   0   0    2         6.000         5.000     2.00000   Excluded from RF2\n");
}

TEST_F(MagneticReflectionList, EmptySelectionGivesTheHeadersAlone) {
    row(2, 2, 1, 0, 0, 22.0f, 0.0f, 1.0f, 4.0f);
    Write_Magnetic_SF_File(1, 2, 2);
    EXPECT_EQ(contents("mag2.hkl"),
              "! Phase No:   2 AF phase                      \n"
              "       0       0    0.00 RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} =   0.00\n"
              "   h   k   k  Mult       F2(obs)      F2(calc)     d-spacing\n");
}

TEST_F(MagneticReflectionList, InteractionVectorIsThePartPerpendicularToTheScatteringVector) {
    // A moment along x on a cubic cell of 4 A: M = (2, 0, 0) at 1 1 0 (d = 2.8284); the
    // perpendicular part is M - e (e.M) with e = (1, 1, 0)/sqrt 2: (1, -1, 0).
    Phase_Records[1].SAVE_MAG_STRF = true;
    row(2, 2, 1, 1, 0, 30.0f, 2.0f, 2.0f, 2.8284271f);
    Mhv(0, 1) = std::bit_cast<double>(std::complex<float>(2.0f, 0.5f));
    Write_Magnetic_SF_File(1, 2, 2);
    const std::string mstf = contents("mag_ph2.mstf");
    const std::string line =
        "   1   1   0   0     1.0000   1.0000   0.0000     2.00000     0.00000     0.00000     0.50000     "
        "0.00000     0.00000"
        "       1.00000    -1.00000     0.00000     0.25000    -0.25000     0.00000       2.82843\n";
    EXPECT_NE(mstf.find(line), std::string::npos) << mstf;
    // The other phase's row is not listed.
    EXPECT_EQ(mstf.find("\n   1   0   0"), std::string::npos);
    // Only pattern 1 writes the file.
    fs::remove("mag_ph2.mstf");
    Run_Flags.NPATT = 2;
    Pattern_Records[1] = Pattern_Records[0];
    CODFIL[2] = "mag";
    Write_Magnetic_SF_File(2, 0, 2);
    EXPECT_FALSE(fs::exists("mag_ph2.mstf"));
}

}  // namespace

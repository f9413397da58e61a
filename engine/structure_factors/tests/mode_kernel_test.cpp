/*
 * Checks the nuclear structure-factor kernel that moves atoms by mode amplitudes against the plain
 * nuclear kernel and against central differences of its own value. The fixture writes a two-atom
 * phase into the global run state, and run() then clears DERIV, evaluates one reflection and
 * returns its value, with the derivative of parameter n left in DERIV[n - 1]. Displaced positions
 * are kept behind Mode_Positions_Done, so after a first run a changed amplitude takes effect only
 * once that flag is back at zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/record_names.h"
#include "structure_factors/species_table.h"

namespace korvane {
namespace {

// Sets size, rank and storage by hand because the kernels index these arrays directly. n has to
// cover the highest index written: 8 for DERIV, to match Refined_Parameter_Count.
template <class T>
void allocate(Dyn_Array<T>& a, int n) {
    a.allocated = true;
    a.rank = 1;
    a.n1 = n;
    a.data.assign(n, T{});
}

// A phase of type 6 with two neutron atoms, operators 1 and 2 (2-fold along b).
class Mode_Phase : public ::testing::Test {
protected:
    void SetUp() override {
        Reset_Species_Tables();
        Reset_Atom_Records();
        Reset_Phase_Records();
        Reset_Parameter_Numbers();
        Run_Flags.Refined_Parameter_Count = 8;
        Run_Flags.Cry = 0;
        Mode_Positions_Done.fill(0);
        allocate(ASFA, 1);
        allocate(BSFA, 1);
        allocate(FHASEN, 1);
        allocate(DERIV, 8);
        Phase_Record& ph = Phase_Records[0];
        ph.Nat = 2;
        ph.Jbt = 6;
        ph.Nsym = 2;
        ph.Cen = 1;
        ph.Operator_Table[0].Rotation_Index = 1;
        ph.Operator_Table[1].Rotation_Index = 3;   // -x, y, -z
        // With the rotation -x, y, -z this takes (0.11, 0.23, 0.37) to (-0.11, 0.73, -0.37).
        ph.Operator_Table[1].Translation = {0.0f, 0.5f, 0.0f};
        auto& t = Chemical_Species_Tables[0];
        t.Species[0].Dfp = 0.58f;
        t.Species[1].Dfp = -0.37f;
        const char* labels[2] = {"O1", "Mn1"};
        const odx::Vec3 ref[2] = {{0.11f, 0.23f, 0.37f}, {0.52f, 0.14f, 0.68f}};
        for (int i = 0; i < 2; ++i) {
            Atom_Records[i].Atom = labels[i];
            auto& v = Atom_Records[i].Atom_Parameter_Table;
            v[0] = ref[i][0];
            v[1] = ref[i][1];
            v[2] = ref[i][2];
            v[3] = 0.5f;
            v[4] = 1.0f;
            // Species numbers count from 1, so atom i points at Species[i], where its scattering
            // length was put above.
            Atom_Species_Index[0][i][0] = i + 1;
        }
        // Amplitude 1 moves O1 twice (two records) and Mn1; amplitude 2 moves Mn1.
        Polarisation_Vectors = {{{1, "O1", "GM1", 0.5f, {1.0f, 0.0f, 0.5f}},
                                 {1, "O1", "GM1", 0.25f, {0.0f, 1.0f, 0.0f}},
                                 {1, "Mn1", "GM1", 1.0f, {0.0f, 0.0f, 1.0f}},
                                 {2, "Mn1", "GM2", 0.7f, {1.0f, 1.0f, 0.0f}},
                                 {2, "X9", "GM2", 0.7f, {1.0f, 1.0f, 0.0f}}}};
        amplitude(1) = 0.0f;
        amplitude(2) = 0.0f;
        Phase_Pattern_Numbers[0][0][Last_Fixed_Slot] = 1;       // amplitude 1 -> parameter 1
        Phase_Pattern_Numbers[0][0][Last_Fixed_Slot + 1] = 2;   // amplitude 2 -> parameter 2
        Phase_Pattern_Parameters[0][0].Code[Last_Fixed_Slot] = 1.0f;
        Phase_Pattern_Parameters[0][0].Code[Last_Fixed_Slot + 1] = -0.5f;
    }
    // m counts from 1: amplitude 1 is in Last_Fixed_Slot itself and amplitude 2 in the slot after
    // it. The reference lets a test change the run state in place.
    static float& amplitude(int m) { return Phase_Pattern_Parameters[0][0].Value[Last_Fixed_Slot + m - 1]; }
    static float run(bool modes) {
        // Cleared here so that what a test reads from DERIV comes from the latest run alone.
        std::fill(DERIV.data.begin(), DERIV.data.end(), 0.0f);
        float value = 0.0f;
        const odx::Vec3 hkl{1, 2, 3};
        if (modes) Nuclear_SF_Jbt6_Deriv(1, 1, 1, 2, 2, 0, 1, hkl, 0.1f, value);
        else Nuclear_SF_Deriv(1, 1, 1, 2, 2, 0, 1, hkl, 0.1f, value);
        return value;
    }
};

TEST_F(Mode_Phase, ZeroAmplitudesGiveTheReferenceStructure) {
    // Exact equality is meant: with zero amplitudes the positions are the reference ones to the
    // last bit, and both kernels have to round alike.
    EXPECT_EQ(run(true), run(false));
}

// The fields under their table names: the cell factor squared multiplies the value.
TEST_F(Mode_Phase, CellFactorSquareMultipliesTheValue) {
    EXPECT_EQ(Atom_Parameters(2, 1), 0.52f);
    const float v1 = run(false);
    // The accessor counts phases from 1 and refers to the field of Phase_Records[0], as the next
    // check shows.
    Phase_Scale_Square(1) = 4;
    EXPECT_EQ(Phase_Records[0].Symmetry_Factor_Squared, 4);
    EXPECT_FLOAT_EQ(run(false), 4.0f * v1);
    Atom_Parameter_Number(1, 4) = 3;   // Biso of O1 refined
    Atom_Parameter_Code(1, 4) = 2.0f;
    run(false);
    const float plus = DERIV[2];
    EXPECT_NE(plus, 0.0f);
    Atom_Parameter_Code(1, 4) = -2.0f;   // only the sign of the code counts
    run(false);
    EXPECT_EQ(DERIV[2], -plus);
}

TEST_F(Mode_Phase, AmplitudeDerivativesAgreeWithCentralDifferences) {
    amplitude(1) = 0.02f;
    amplitude(2) = -0.03f;
    run(true);
    // A copy is needed, since the runs for the differences below clear DERIV and fill it again.
    const std::vector<float> d(DERIV.data.begin(), DERIV.data.end());
    for (int m = 1; m <= 2; ++m) {
        const float a0 = amplitude(m), step = 1e-3f;
        amplitude(m) = a0 + step;
        // Without this the run would reuse the positions of the undisplaced amplitude, and the
        // difference would come out as zero.
        Mode_Positions_Done[0] = 0;
        const float plus = run(true);
        amplitude(m) = a0 - step;
        Mode_Positions_Done[0] = 0;
        const float minus = run(true);
        amplitude(m) = a0;
        // Amplitude 2 has the code -0.5, and its derivative is expected times -1, not times -0.5.
        const double sign = m == 2 ? -1.0 : 1.0;   // only the sign of the multiplier counts
        const double fd = sign * (static_cast<double>(plus) - minus) / (2.0 * step);
        EXPECT_NEAR(d[m - 1], fd, 3e-3 * std::abs(fd) + 1e-3) << "amplitude " << m;
    }
}

TEST_F(Mode_Phase, OwnCoordinateNumberTakesTheWholeDerivative) {
    amplitude(1) = 0.02f;
    run(true);
    const float with_z = DERIV[0];
    // The third mode record moves Mn1 along z with amplitude 1. Once z has number 3, that share
    // goes to DERIV[2] and leaves DERIV[0].
    Atom_Numbers[1][2] = 3;   // z of Mn1 refined by itself
    Atom_Records[1].Atom_Code_Table[2] = 1.0f;
    Mode_Positions_Done[0] = 0;
    run(true);
    EXPECT_NE(DERIV[2], 0.0f);
    EXPECT_NE(DERIV[0], with_z);   // amplitude 1 no longer gets Mn1's z
}

TEST_F(Mode_Phase, PositionsKeptUntilTheFlagIsCleared) {
    const float v0 = run(true);
    amplitude(1) = 0.05f;
    // The flag is still set from the first run, so the new amplitude must not show yet.
    EXPECT_EQ(run(true), v0);
    Mode_Positions_Done[0] = 0;
    EXPECT_NE(run(true), v0);
}

}  // namespace
}  // namespace korvane

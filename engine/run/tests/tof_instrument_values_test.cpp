// The time-of-flight values a phase's peaks are calculated with in the cycles: each
// instrumental value is the control file's plus the resolution file's (kappa of the
// moderator profile included), and the conversion constants are the effective ones.
#include <gtest/gtest.h>

#include <string>

#include "run/cycle_work.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

// Both tests work on pattern 1 and phase 1 of the global records, which other tests in the same
// program can share. SetUp fills them and TearDown puts default records back, so that no value set
// here reaches another test; Run_Flags keeps its counts of 1.
struct Tof_Instrument_Values : ::testing::Test {
    void SetUp() override { reset(); }
    void TearDown() override {
        Pattern_Records[0] = Pattern_Record{};
        Phase_Records[0] = Phase_Record{};
        Resolution_Records[0] = Resolution_Record{};
        Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
    }
    // Static and separate from SetUp, because the first test needs a fresh state for each row of
    // its table and not only once.
    static void reset() {
        Run_Flags.NPATT = 1;
        Run_Flags.Nph = 1;
        Pattern_Record& p = Pattern_Records[0];
        p = Pattern_Record{};
        p.Uni = 1;
        p.Res = 5;
        p.Global_Parameters[1] = 1000.0f;
        p.Total_Dtt1 = 1000.0f;
        Phase_Records[0] = Phase_Record{};
        Phase_Records[0].Pattern[0].Npr = 13;
        Resolution_Records[0] = Resolution_Record{};
        Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
        // Each slot holds a value of its own, slot 59 for instance 0.59, so that the numbers taken
        // from the slots can be told apart and are not hidden by zeros.
        for (int s = 0; s < 100; ++s) Phase_Pattern_Parameters[0][0].Value[static_cast<std::size_t>(s)] = 0.01f * s;
    }
};

// Sets one resolution field at a time and compares the inputs with those of the same state without
// it, which checks the sum without repeating how the base value is formed.
TEST_F(Tof_Instrument_Values, ResolutionFileValuesAddToTheControlFileValues) {
    struct Case {
        const char* name;
        float Resolution_Record::*field;
        Tof_Par value;
    };
    const Case cases[] = {
        {"Sig2_i", &Resolution_Record::Sig2_i, Tof_Par::Sig2},
        {"Sig1_i", &Resolution_Record::Sig1_i, Tof_Par::Sig1},
        {"Sig0_i", &Resolution_Record::Sig0_i, Tof_Par::Sig0},
        {"Gamma2_i", &Resolution_Record::Gamma2_i, Tof_Par::Gam2},
        {"Gamma1_i", &Resolution_Record::Gamma1_i, Tof_Par::Gam1},
        {"Gamma0_i", &Resolution_Record::Gamma0_i, Tof_Par::Gam0},
        {"Alpha0_i", &Resolution_Record::Alpha0_i, Tof_Par::Alph0},
        {"Beta0_i", &Resolution_Record::Beta0_i, Tof_Par::Beta0},
        {"Alpha1_i", &Resolution_Record::Alpha1_i, Tof_Par::Alph1},
        {"Beta1_i (kappa)", &Resolution_Record::Beta1_i, Tof_Par::Beta1},
        {"Alpha0t_i", &Resolution_Record::Alpha0t_i, Tof_Par::Alph0t},
        {"Beta1t_i", &Resolution_Record::Beta1t_i, Tof_Par::Beta1t},
        {"Zero_i", &Resolution_Record::Zero_i, Tof_Par::Zero},
        {"Zerot_i", &Resolution_Record::Zerot_i, Tof_Par::Zerot},
        {"xcross_i", &Resolution_Record::xcross_i, Tof_Par::Xcross},
        {"wcross_i", &Resolution_Record::wcross_i, Tof_Par::Wcross},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the 0.75 of the previous row would still be in the record and would enter
        // the base too.
        reset();
        const Tof_Inputs base = cycle_detail::tof_inputs(1, 1);
        Resolution_Records[0].*c.field = 0.75f;
        const Tof_Inputs with = cycle_detail::tof_inputs(1, 1);
        for (int t = 0; t < N_Tof_Par; ++t) {
            // Every index is compared, not only the expected one: for Sig2_i the Sig2 entry has to
            // be the base plus 0.75 and the others the bare base, so a field that also leaks into
            // a second value fails.
            const float want = base.Value[static_cast<std::size_t>(t)] + (t == static_cast<int>(c.value) ? 0.75f : 0.0f);
            EXPECT_FLOAT_EQ(with.Value[static_cast<std::size_t>(t)], want) << t;
        }
    }
}

TEST_F(Tof_Instrument_Values, ConversionConstantsAreTheEffectiveOnesAndTheThermalValuesAreTaken) {
    Pattern_Record& p = Pattern_Records[0];
    // Differs from the 1000 that reset leaves in Global_Parameters[1], so taking that constant in
    // place of the total would fail the check below.
    p.Total_Dtt1 = 1500.0f;  // the resolution file adds 500
    p.Total_Dtt2 = -2.0f;
    p.Total_Dtt1t = 1400.0f;
    p.Total_Dtt2t = 3.0f;
    p.Global_Parameters[3] = 4.5f;   // Zerot
    p.Global_Parameters[6] = 0.25f;  // x-cross
    p.Global_Parameters[7] = 6.0f;   // Width
    auto& v = Phase_Pattern_Parameters[0][0].Value;
    // The indices count from 0, and the four values differ so that two swapped slots would show.
    v[59] = 0.1f, v[60] = 0.2f, v[61] = 0.3f, v[62] = 0.4f;  // alph0t beta0t alph1t beta1t
    const Tof_Inputs in = cycle_detail::tof_inputs(1, 1);
    auto at = [&](Tof_Par t) { return in.Value[static_cast<std::size_t>(t)]; };
    EXPECT_FLOAT_EQ(at(Tof_Par::Dtt1), 1500.0f);
    EXPECT_FLOAT_EQ(at(Tof_Par::Dtt2), -2.0f);
    EXPECT_FLOAT_EQ(at(Tof_Par::Dtt1t), 1400.0f);
    EXPECT_FLOAT_EQ(at(Tof_Par::Dtt2t), 3.0f);
    EXPECT_FLOAT_EQ(at(Tof_Par::Zerot), 4.5f);
    EXPECT_FLOAT_EQ(at(Tof_Par::Xcross), 0.25f);
    EXPECT_FLOAT_EQ(at(Tof_Par::Wcross), 6.0f);
    EXPECT_FLOAT_EQ(at(Tof_Par::Alph0t), 0.1f);
    EXPECT_FLOAT_EQ(at(Tof_Par::Beta0t), 0.2f);
    EXPECT_FLOAT_EQ(at(Tof_Par::Alph1t), 0.3f);
    EXPECT_FLOAT_EQ(at(Tof_Par::Beta1t), 0.4f);
}

}  // namespace
}  // namespace korvane

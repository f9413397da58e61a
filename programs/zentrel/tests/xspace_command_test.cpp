/*
 * Exercises Convert_XSpace, which moves all loaded patterns from the current x-space to another,
 * and Change_Wavelength_Dialog. Both work on global state: the pattern and profile stores, their
 * count, the current x-space and the mixed-variable mark. The fixture rebuilds that state before
 * each test and replaces the constants grid with a callback that records the dialog number and
 * fills in missing values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

namespace {

using namespace zentrel;

struct Convert_Command : ::testing::Test {
    std::vector<int> dialogs;
    float typed = 0.0f;
    bool ok = true;
    void SetUp() override {
        nperfiles = 2;
        // Slots are used from 1, so index 0 stays untouched and nperfiles is also the last used
        // index.
        for (int k = 1; k <= 2; ++k) {
            odx::Diffraction_Pattern& p = Store_Pattern[std::size_t(k)];
            p = odx::Diffraction_Pattern{};
            p.scattering_variable = "2theta";
            p.npts = 2;
            p.x = {20.0f, 40.0f};
            p.y = {1.0f, 2.0f};
            p.wavelengths[0] = 1.5406f;
            Store_Profile[std::size_t(k)] = Prf_Profile{};
            Store_Profile[std::size_t(k)].file_name = k == 1 ? "one.dat" : "two.dat";
        }
        Mixed_Scat_Var = false;
        Set_XSpace("2theta");
        Constants_Grid_Dialog = [this](int dialog, std::vector<Constants_Row>& rows) {
            dialogs.push_back(dialog);
            // Overwrites just the rows without a positive value; with the default typed of 0 they
            // stay invalid even though the dialog reports OK.
            for (auto& r : rows)
                if (r.v1 <= 0.0f) r.v1 = typed;
            return ok;
        };
    }
    void TearDown() override {
        // The callback captures this, so it has to go before the fixture object is destroyed;
        // TearDown also runs after a failed ASSERT.
        Constants_Grid_Dialog = nullptr;
        nperfiles = 0;
    }
};

TEST_F(Convert_Command, RoundTripThroughQSpaceComesBackToTwoTheta) {
    int flag = -1;
    std::string message;
    Convert_XSpace("q-space", flag, message);
    ASSERT_EQ(flag, 0) << message;
    EXPECT_EQ(Present_XSpace, "q-space");
    const float q = D_To_Q_Value(TwoTheta_To_D_Value(20.0f, 1.5406f));
    EXPECT_EQ(Store_Pattern[2].x[0], q);  // reversed twice: ascending in Q
    EXPECT_TRUE(dialogs.empty());
    Convert_XSpace("2theta", flag, message);
    ASSERT_EQ(flag, 0) << message;
    // A tolerance is needed here, since going to Q and back through float trigonometry need not
    // return exactly 20.
    EXPECT_NEAR(Store_Pattern[1].x[0], 20.0f, 1e-3f);
    EXPECT_NEAR(Store_Pattern[1].x[1], 40.0f, 1e-3f);
    EXPECT_EQ(X_Axis_Title, "2theta (deg)");
}

TEST_F(Convert_Command, RefusalsLeaveEverythingAsItWas) {
    struct Case {
        const char* present;
        const char* target;
        bool mixed;
        const char* message;
    };
    const Case cases[] = {
        {"2theta", "2theta", false, "Same xspace..."},
        {"2theta", "TOF", false, "Fault in Zentrel: Impossible to convert 2theta -> TOF"},
        {"d-space", "TOF", true,
         "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin."},
        {"mono", "s-space", false, "Conversion not posible"},
        {"Energy", "q-space", false, "Zentrel in unknown xspace  : Energy"},
        {"Energy", "TOF", false, "Zentrel in unknown xspace : Energy              "},
        {"2theta", "Q", false, "Unknown Xspace target"},
    };
    // SetUp doesn't run between rows, so a refusal that altered the stored x values would also
    // spoil the rows after it. Present_XSpace is assigned directly, leaving the patterns in
    // 2theta, which is why x[0] must still read 20 whatever the row claims.
    for (const Case& c : cases) {
        Present_XSpace = c.present;
        Mixed_Scat_Var = c.mixed;
        int flag = 0;
        std::string message;
        Convert_XSpace(c.target, flag, message);
        EXPECT_EQ(flag, -1) << c.target;
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(Present_XSpace, c.present);
        EXPECT_EQ(Store_Pattern[1].x[0], 20.0f);
    }
}

TEST_F(Convert_Command, MissingWavelengthsAreAskedForOnce) {
    Store_Pattern[2].wavelengths[0] = 0.0f;
    typed = 0.0f;
    int flag = 0;
    std::string message;
    Convert_XSpace("d-space", flag, message);
    EXPECT_EQ(flag, -1);
    // Names two.dat alone, as the first pattern still has its 1.5406.
    EXPECT_EQ(message, "Invalid value of wavelength found in:\rtwo.dat\r");
    EXPECT_EQ(Present_XSpace, "2theta");
    typed = 1.2f;
    Convert_XSpace("d-space", flag, message);
    EXPECT_EQ(flag, 0) << message;
    // With 1.2 typed in, 20 degrees becomes about 3.46 and 40 degrees about 1.75, so the reversal
    // puts the former at index 1.
    EXPECT_EQ(Store_Pattern[2].x[1], TwoTheta_To_D_Value(20.0f, 1.2f));
    ok = false;
    Change_Wavelength_Dialog(flag);
    EXPECT_EQ(flag, -1);
    // One grid per call, not per pattern: the refused conversion, the successful retry, then the
    // cancelled direct request.
    EXPECT_EQ(dialogs, (std::vector<int>{129, 129, 129}));
}

}  // namespace

/*
 * Drives Check_Profile_XSpace, which decides whether a newly read pattern may join the x-space now
 * on display, and converts its x values in place when the two can be reconciled. The outcome comes
 * back through a flag (0 accepted, -1 refused) and a message. The display's x-space and axis
 * titles are globals that outlive a test, so every test sets Present_XSpace before calling. Where
 * a wavelength is missing, the check calls a replaceable dialog hook, which the last test fills
 * with a lambda.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zentrel/xspace.h"

namespace {

using namespace zentrel;

// Two points at 20 and 40 are enough to show both the converted values and whether their order was
// reversed. Passing 0 for w1 makes a pattern with no usable wavelength.
odx::Diffraction_Pattern pattern_in(const char* variable, float w1 = 1.5406f) {
    odx::Diffraction_Pattern p;
    p.scattering_variable = variable;
    p.npts = 2;
    p.x = {20.0f, 40.0f};
    p.y = {1.0f, 2.0f};
    p.wavelengths[0] = w1;
    p.wavelengths[1] = 0.0f;
    return p;
}

struct Check_Case {
    const char* present;
    const char* variable;
    int flag;
    const char* message;
};

// Messages are compared character by character, so the \r separators, trailing blanks and uneven
// capitals are part of the expected result. Variable names are case-sensitive: "2theta" joins a
// 2theta display, while "2Theta" is refused as unknown. Equal names don't guarantee acceptance
// either: d-space on d-space and mono on mono both give -1.
TEST(CheckProfileXSpace, DecisionTable) {
    const std::string cr(1, char(13));
    const Check_Case cases[] = {
        {"----", "2theta", 0, "noerror"},
        {"----", "d-space", -1, "Unknown scattering variable: d-space"},
        {"2theta", "2theta", 0, "noerror"},
        {"2theta", "TOF", -1, "Present space: 2theta, file in TOF,\rIt is not possible to merge different scattering variables "},
        {"2theta", "Energy", -1, "Present Space: 2theta, file type: General Abcisa,\rIt is not possible to merge different x-spaces"},
        {"2theta", "2Theta", -1, "Unknown scattering variable: 2Theta"},
        {"TOF", "2theta", -1, "Present space: TOF, file in 2theta,\rIt is not possible to merge different scattering variables"},
        {"mono", "mono", -1,
         "Present space: Integrated Intensity, file type Integrated Intensity,\r"
         "only one profile of type Integrated Intensity can be plotted at same time"},
        {"q-space", "mono", -1,
         "Present Space: q-space, file type Integrated Intensity ,\r"
         "only one profile of type Integrated Intensity is allowed at same time"},
        {"d-space", "d-space", -1, "Unknown scattering variable: d-space"},
        {"d-space", "Time", -1, "Present Space: d-spacing, file type: General Abcisa,\rIt is not possible to merge different x-spaces"},
        {"Time", "Time", 0, "noerror"},
        {"Time", "2theta", -1, "Present space: Time, file in 2Theta,\rIt is not possible to merge different x-spaces"},
        {"Energy", "Time", -1, "Present Space: Energy, file type General Abcisa \rIt is not possible to merge different x-spaces"},
        {"r.l.u.", "Time", -1, "It is not possible to merge different x-spaces"},
        {"Nowhere", "2theta", -1, "Zentrel in unknown X-space "},
    };
    for (const Check_Case& c : cases) {
        // Set again for every row, because an accepted pattern can change it: starting from
        // "----", the display takes over the pattern's variable.
        Present_XSpace = c.present;
        odx::Diffraction_Pattern p = pattern_in(c.variable);
        Prf_Profile pr;
        // 9 is neither expected result, so a path that forgot to write the flag would fail here.
        int flag = 9;
        std::string message;
        Check_Profile_XSpace(p, pr, flag, message);
        EXPECT_EQ(flag, c.flag) << c.present << " / " << c.variable;
        EXPECT_EQ(message, c.message) << c.present << " / " << c.variable;
    }
}

TEST(CheckProfileXSpace, FirstGeneralPatternBringsItsTitles) {
    Present_XSpace = "----";
    odx::Diffraction_Pattern p = pattern_in("Energy");
    p.x_legend = "E (keV)";
    Prf_Profile pr;
    int flag = -1;
    std::string message;
    Check_Profile_XSpace(p, pr, flag, message);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(Present_XSpace, "Energy");
    EXPECT_EQ(X_Axis_Title, "E (keV)");
    EXPECT_EQ(Y_Axis_Title, "F(Energy).");
}

TEST(CheckProfileXSpace, TwoThetaPatternJoiningQSpaceIsConverted) {
    Present_XSpace = "q-space";
    odx::Diffraction_Pattern p = pattern_in("2theta");
    Prf_Profile pr;
    int flag = -1;
    std::string message;
    Check_Profile_XSpace(p, pr, flag, message);
    EXPECT_EQ(flag, 0);
    // Exact equality holds because the expectation runs the same two float helpers in the same
    // order. Q rises with angle, so the point from 20 degrees stays first.
    EXPECT_EQ(p.x[0], D_To_Q_Value(TwoTheta_To_D_Value(20.0f, 1.5406f)));
    EXPECT_EQ(p.scattering_variable, "2theta");  // the pattern keeps its own variable
    EXPECT_EQ(Present_XSpace, "q-space");
}

TEST(CheckProfileXSpace, MissingWavelengthIsAskedFor) {
    Present_XSpace = "d-space";
    std::vector<int> dialogs;
    float typed = 1.54f;
    bool ok = true;
    // The lambda holds references to locals, so changing typed or ok below alters the next answer
    // without installing a new hook.
    Conversion_Constants_Dialog = [&](int dialog, std::string_view, float& v1, float&) {
        dialogs.push_back(dialog);
        v1 = typed;
        return ok;
    };
    Prf_Profile pr;
    pr.file_name = "x.dat";
    int flag = -1;
    std::string message;
    odx::Diffraction_Pattern p = pattern_in("2theta", 0.0f);
    Check_Profile_XSpace(p, pr, flag, message);
    EXPECT_EQ(flag, 0);
    // d falls as the angle grows, so the points are reversed to stay ascending: 40 degrees gives
    // about 2.25 and now precedes 20 degrees at about 4.43.
    EXPECT_EQ(p.x[0], TwoTheta_To_D_Value(40.0f, 1.54f));
    typed = 0.0f;
    // Needs a fresh pattern, since the accepted call above already rewrote x in place.
    p = pattern_in("2theta", 0.0f);
    Check_Profile_XSpace(p, pr, flag, message);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(message, "lambda<=0 - Value incorrect for x.dat\rOperation cancelled.");
    ok = false;
    p = pattern_in("TOF", 0.0f);
    Check_Profile_XSpace(p, pr, flag, message);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(message, "Load profile cancelled");
    // One dialog per call: 124 for the two 2theta patterns, 134 for the TOF one.
    EXPECT_EQ(dialogs, (std::vector<int>{124, 124, 134}));
    // Must be cleared before returning, or the global hook would keep references to dead locals.
    Conversion_Constants_Dialog = nullptr;
}

}  // namespace

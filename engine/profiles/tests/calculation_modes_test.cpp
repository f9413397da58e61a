/*
 * Checks how a pattern gets its calculation mode from the profile and type codes of its phases,
 * and which routines a mode then leads to. The table cases build one pattern of identical phases
 * and also compare the lines reported for it, the next test carries a phase's class over from one
 * pattern to the following one, and the last maps modes to routine pairs.
 */
#include "profiles/calculation_modes.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

using PP = Mode_Phase_Pattern_Inputs;

TEST(CalculationModes, RuleCases) {
    struct Case {
        const char* name;
        bool opt;
        int nph;
        int npr;
        int jbt;
        int jtyp;
        int mode;
    } cases[] = {
        {"no optimisation", false, 1, 7, 0, 0, 0},
        {"one TCH phase", true, 1, 7, 1, 0, 10},
        {"one neutron pseudo-Voigt phase: class 1, other slots 0", true, 1, 5, 0, 1, 0},
        {"16 x-ray TCH phases of class 5", true, 16, 7, 0, 0, 15},
        {"16 neutron pseudo-Voigt phases of class 1", true, 16, 5, 0, 1, 1},
        {"16 x-ray pseudo-Voigt phases", true, 16, 5, 2, 2, 5},
        {"16 magnetic phases", true, 16, 5, 1, 1, 0},
    };
    for (const auto& c : cases) {
        // The number of phases matters as well as their codes: one phase with npr 5 and jtyp 1
        // expects mode 0, while 16 of them expect mode 1.
        std::vector<Mode_Phase_Inputs> phases(c.nph, Mode_Phase_Inputs{c.jbt, 0, 0, 0});
        std::vector<std::vector<PP>> pp(1, std::vector<PP>(c.nph, PP{true, c.npr, c.jtyp}));
        std::vector<std::string> lines;
        const auto m = Assign_Calculation_Modes(c.opt, phases, pp, {0}, &lines);
        EXPECT_EQ(m[0], c.mode) << c.name;
        if (!c.opt) {
            // One line only: the empty line closes the list of modes.
            EXPECT_EQ(lines, std::vector<std::string>{" => No optimization for routine tasks"}) << c.name;
        } else {
            ASSERT_EQ(lines.size(), 3u) << c.name;
            EXPECT_EQ(lines.front(), " => Optimizations for routine tasks applied:");
            EXPECT_EQ(lines[1], std::string(" => Calculation mode for patter#:   1  ") + Calc_Mode_Names[c.mode])
                << c.name;
            EXPECT_EQ(lines[2], " ") << c.name;
        }
    }
}

TEST(CalculationModes, NonContributingPhaseKeepsItsEarlierClass) {
    // Pattern 1: all 16 phases class 5. Pattern 2: phase 3 does not contribute there,
    // the others turn neutron (class 1): phase 3 keeps class 5, so no fast mode.
    std::vector<Mode_Phase_Inputs> phases(16);
    std::vector<std::vector<PP>> pp(2, std::vector<PP>(16, PP{true, 5, 0}));
    // All 16 phases get the new Jtyp, phase 3 included, before that phase is switched off. If its
    // Jtyp counted while Contributes is false, the pattern would be uniformly class 1 and its mode
    // 1 instead of 0.
    for (auto& p : pp[1]) p.Jtyp = 1;
    pp[1][2].Contributes = false;
    const auto m = Assign_Calculation_Modes(true, phases, pp, {0, 0});
    EXPECT_EQ(m[0], 5);
    EXPECT_EQ(m[1], 0);
}

TEST(CalculationModes, RoutinePairs) {
    EXPECT_EQ(Routines_For_Mode(1), Routine_Pair::Fast);
    EXPECT_EQ(Routines_For_Mode(5), Routine_Pair::Fast);
    EXPECT_EQ(Routines_For_Mode(0), Routine_Pair::General);
    EXPECT_EQ(Routines_For_Mode(8), Routine_Pair::General);
    EXPECT_EQ(Routines_For_Mode(10), Routine_Pair::Pseudo_Voigt);
    EXPECT_EQ(Routines_For_Mode(15), Routine_Pair::Pseudo_Voigt);
}

}  // namespace
}  // namespace korvane

// X-ray anode codes to wavelengths, and the space-group reset of the start-again step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spacegroups/set_spacegroup.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/structure/tavrex_readers.h"

using namespace tavrex;

// Drives set_Xray_anode and reset_space_group through the global beam_state and space_group_state
// and compares the members they leave behind. Both globals outlive a test, so the anode tests
// assign a fresh beam_state_type before each code, and the space-group tests first put in a known
// group or symbol. An accepted code sets one table flag, the wavelength and two switches together;
// a refused one clears the flags and switches alone.
TEST(XrayAnode, CodesSelectOneAnode) {
    struct Case {
        std::string code;
        int anode;  // place in Ag Mo Cu Ni Co Fe Cr
        float wavelength;
    };
    // The underscore is optional and trailing blanks do not count: "X_NI" and "XNI" give the same
    // anode, and "X_AG  " is still silver.
    const std::vector<Case> cases = {{"X_MO", 1, 0.70932f}, {"XCU", 2, 1.5406f}, {"XNI", 3, 1.65794f},
                                     {"X_NI", 3, 1.65794f}, {"X_AG  ", 0, 0.55942f}, {"XCR", 6, 2.28975f}};
    for (const auto& c : cases) {
        beam_state = beam_state_type{};
        // Entry 5 is Fe, which no case selects, so a flag left over from before would show in the
        // loop below.
        beam_state.anode_table[5].selected = true;  // an earlier choice is replaced
        set_Xray_anode(c.code);
        EXPECT_TRUE(beam_state.anode_selected) << c.code;
        EXPECT_TRUE(beam_state.keyword_WAVE) << c.code;
        EXPECT_FLOAT_EQ(beam_state.wavelength, c.wavelength) << c.code;
        for (int i = 0; i < 7; ++i) EXPECT_EQ(beam_state.anode_table[i].selected, i == c.anode) << c.code << i;
    }
}

TEST(XrayAnode, OtherTextsClearEveryFlagAndKeepTheWavelength) {
    // Each text misses an accepted code in one way: leading blank, no X, wrong separator, extra
    // letters, lower case, nothing at all.
    for (const std::string code : {" X_MO", "MO", "X-MO", "X_MOLY", "x_mo", ""}) {
        beam_state = beam_state_type{};
        set_Xray_anode("X_CU");
        // 0.8 differs from the copper value just set, so a kept wavelength can be told from one
        // taken again from the table.
        beam_state.wavelength = 0.8f;
        set_Xray_anode(code);
        EXPECT_FALSE(beam_state.anode_selected) << code;
        EXPECT_FALSE(beam_state.keyword_WAVE) << code;
        EXPECT_FLOAT_EQ(beam_state.wavelength, 0.8f) << code;
        for (const auto& a : beam_state.anode_table) EXPECT_FALSE(a.selected) << code << a.symbol;
    }
}

TEST(XrayAnode, TableAndStartValues) {
    const beam_state_type b{};
    EXPECT_EQ(b.wavelength, 0.0f);
    EXPECT_FALSE(b.keyword_WAVE);
    EXPECT_EQ(b.anode_table[1].symbol, "Mo");
    EXPECT_FLOAT_EQ(b.anode_table[1].K_alpha2, 0.71361f);
    EXPECT_FLOAT_EQ(b.anode_table[2].K_beta, 1.3922f);
    EXPECT_FLOAT_EQ(b.anode_table[6].K_beta, 2.08491f);
    for (const auto& a : b.anode_table) {
        EXPECT_FALSE(a.selected);
        EXPECT_TRUE(a.anode_listed);
    }
}

TEST(SpaceGroupReset, EmptiesNumberSymbolAndTexts) {
    odx::Set_SpaceGroup("P n m a", space_group_state.space_group);
    const auto operators = space_group_state.space_group.SymOp.size();
    // Without a group really set here, the zeros and blanks expected after the reset would prove
    // nothing.
    ASSERT_EQ(space_group_state.space_group.NumSpg, 62);
    reset_space_group();
    const auto& g = space_group_state.space_group;
    EXPECT_EQ(g.NumSpg, 0);
    EXPECT_EQ(g.Multip, 0);
    // The texts are blank-filled to a fixed width, not empty strings.
    EXPECT_EQ(g.SPG_Symb, std::string(20, ' '));
    EXPECT_EQ(g.CrystalSys, std::string(12, ' '));
    EXPECT_EQ(g.Laue, std::string(5, ' '));
    EXPECT_EQ(g.Bravais, std::string(51, ' '));
    EXPECT_EQ(g.Centre, std::string(80, ' '));
    EXPECT_EQ(g.SymOp.size(), operators);  // the operators stay
    EXPECT_EQ(g.SPG_lat, "P");
}

// No group given: the symbol is the start value "ZZZ", again after the start values are set.
TEST(SpaceGroupReset, SymbolStartsAsZZZ) {
    space_group_state.space_group_symbol = "P n m a";
    space_group_state = space_group_state_type{};
    EXPECT_EQ(space_group_state.space_group_symbol, "ZZZ");
}

// The code-word arithmetic of the pages: packing, splitting, state texts and the lists
// of refinable parameters, on a small model set up by hand.
#include <gtest/gtest.h>

#include "pardit/pardit_state.h"
#include "pardit/shell/shell.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace {

using namespace korvane;

class CodeWords : public ::testing::Test {
protected:
    void SetUp() override {
        Run_Flags.NPATT = 1;
        Run_Flags.Nph = 1;
        Phase_Records[0].Nat = 1;
        Phase_Records[0].Propagation_Vectors.clear();
        Atom_Records[0].Atom_Code_Table.fill(0.0f);
        Pattern_Records[0].Global_Codes.fill(0.0f);
        Phase_Pattern_Parameters[0][0].Code.fill(0.0f);
    }
};

TEST_F(CodeWords, PackingAndSplittingFollowTheSignOfTheMultiplier) {
    struct Case {
        int n;
        float m, code;
    };
    for (const Case& c : {Case{3, -1.0f, -31.0f}, Case{3, 0.5f, 30.5f}, Case{0, 1.0f, 1.0f}, Case{2, 0.0f, 20.0f}})
        EXPECT_FLOAT_EQ(pardit::Make_Code_Word(c.n, c.m), c.code) << c.n << " " << c.m;
    struct Split {
        float code;
        int n;
        float m;
    };
    for (const Split& s : {Split{-31.0f, 3, -1.0f}, Split{30.5f, 3, 0.5f}, Split{1.0f, 0, 1.0f}, Split{0.0f, 0, 0.0f}}) {
        int n = -9;
        float m = -9.0f;
        pardit::Split_Code_Word(s.code, n, m);
        EXPECT_EQ(n, s.n) << s.code;
        EXPECT_FLOAT_EQ(m, s.m) << s.code;
    }
}

TEST_F(CodeWords, StateTextsCountTheCodesThatShareANumber) {
    EXPECT_EQ(pardit::Code_State_Text(0.0005f), "fixed");
    EXPECT_EQ(pardit::Code_State_Text(0.001f), "fixed");
    EXPECT_EQ(pardit::Code_State_Text(-0.9995f), "refin");
    EXPECT_EQ(pardit::Code_State_Text(5.0f), "refin");
    EXPECT_EQ(pardit::Count_Shared_Code_Uses(1.0f), -1);
    EXPECT_EQ(pardit::Count_Shared_Code_Uses(0.0f), -1);
    Atom_Records[0].Atom_Code_Table[0] = 21.0f;
    EXPECT_EQ(pardit::Code_State_Text(21.0f), "refin");
    EXPECT_EQ(pardit::Count_Shared_Code_Uses(21.0f), 0);
    // The same number in a profile slot of the pattern: shared.
    Phase_Pattern_Parameters[0][0].Code[4] = 20.5f;
    EXPECT_EQ(pardit::Code_State_Text(21.0f), "refco");
    EXPECT_EQ(pardit::Count_Shared_Code_Uses(21.0f), 1);
    // Atoms beyond the phase's count are not looked at.
    Phase_Pattern_Parameters[0][0].Code[4] = 0.0f;
    Atom_Records[1].Atom_Code_Table[0] = 21.0f;
    EXPECT_EQ(pardit::Code_State_Text(21.0f), "refin");
    Atom_Records[1].Atom_Code_Table[0] = 0.0f;
}

TEST_F(CodeWords, RefinableParametersAreListedByKindInTheOrderOfTheData) {
    Pattern_Records[0].Global_Codes[0] = 11.0f;   // zero shift
    Pattern_Records[0].Global_Codes[13] = 0.7f;   // number 0: not refinable
    Pattern_Records[0].Global_Codes[14] = 10.2f;  // number 1
    pardit::Count_Refinable_Parameters("glb");
    EXPECT_EQ(pardit::Refinable_Global_Count, 2);
    ASSERT_EQ(pardit::Refinable_Global_Names.size(), 2u);
    for (const std::string& n : pardit::Refinable_Global_Names) EXPECT_EQ(n.size(), 20u);
    const auto before = pardit::Refinable_Global_Names;
    pardit::Count_Refinable_Parameters("GL");
    EXPECT_EQ(pardit::Refinable_Global_Names, before);
    // One letter selects nothing; no pattern counts 0 and keeps the list.
    pardit::Refinable_Global_Count = 7;
    pardit::Count_Refinable_Parameters("g");
    EXPECT_EQ(pardit::Refinable_Global_Count, 7);
    Run_Flags.NPATT = 0;
    pardit::Count_Refinable_Parameters("glb");
    EXPECT_EQ(pardit::Refinable_Global_Count, 0);
    EXPECT_EQ(pardit::Refinable_Global_Names, before);
    Run_Flags.NPATT = 1;
    Atom_Records[0].Atom_Code_Table[0] = 31.0f;
    Atom_Records[0].Atom_Code_Table[1] = 41.0f;
    pardit::Count_Refinable_Parameters("xl");
    EXPECT_EQ(pardit::Refinable_Atom_Count, 2);
    pardit::Release_Parameter_Name_Lists();
    EXPECT_TRUE(pardit::Refinable_Global_Names.empty());
    EXPECT_TRUE(pardit::Refinable_Atom_Names.empty());
}

// The status bar's date and clock: every field right-aligned in two characters, a blank
// in place of a leading zero; the year in four digits.
TEST(StatusBarClock, FieldsAreRightAlignedWithLeadingBlanks) {
    struct Case {
        int day, month, year, hour, minute, second;
        const char* date;
        const char* clock;
    };
    for (const Case& c : {Case{30, 12, 2026, 21, 4, 49, "30/12/2026", "21: 4:49"}, Case{9, 3, 2005, 9, 0, 5, " 9/ 3/2005", " 9: 0: 5"},
                          Case{1, 1, 2027, 0, 0, 0, " 1/ 1/2027", " 0: 0: 0"}, Case{31, 10, 1999, 23, 59, 59, "31/10/1999", "23:59:59"}}) {
        rt::DateTime t;
        t.day = c.day, t.month = c.month, t.year = c.year, t.hour = c.hour, t.minute = c.minute, t.second = c.second;
        EXPECT_EQ(pardit::Date_Text(t), c.date);
        EXPECT_EQ(pardit::Clock_Text(t), c.clock);
    }
}

}  // namespace

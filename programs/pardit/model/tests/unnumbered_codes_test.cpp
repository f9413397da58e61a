// A refine box ticked on a page leaves code 1.0 (refined, no number yet); the save must
// give it a parameter number of its own, or the written file shows the value fixed.
#include <gtest/gtest.h>

#include <cmath>

#include "pardit/model/code_words.h"
#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "state/atom_records.h"

namespace pardit::testing {
namespace {

using namespace korvane;

int number_of(float c) { return static_cast<int>(std::fabs(c) / 10.0f); }

// How many code words of the model (atoms and phase-and-pattern slots of every phase,
// global slots of every pattern) carry parameter n.
int users_of(int n) {
    int users = 0;
    int atoms = 0;
    for (int ph = 0; ph < Run_Flags.Nph; ++ph) atoms += Phase_Records[static_cast<std::size_t>(ph)].Nat;
    for (int i = 0; i < atoms; ++i)
        for (float c : Atom_Records[static_cast<std::size_t>(i)].Atom_Code_Table) users += number_of(c) == n;
    for (int ph = 0; ph < Run_Flags.Nph; ++ph)
        for (int p = 0; p < Run_Flags.NPATT; ++p)
            for (float c : Phase_Pattern_Parameters[static_cast<std::size_t>(ph)][static_cast<std::size_t>(p)].Code)
                users += number_of(c) == n;
    for (int p = 0; p < Run_Flags.NPATT; ++p)
        for (float c : Pattern_Records[static_cast<std::size_t>(p)].Global_Codes) users += number_of(c) == n;
    return users;
}

struct Tick {
    const char* what;
    bool aut;
    float* (*slot)();  // the code word of the box
    float multiplier;  // what the page left there
};

float* occupancy_of_last_atom() {
    return &Atom_Records[static_cast<std::size_t>(Phase_Records[0].Nat - 1)].Atom_Code_Table[4];
}
float* occupancy_of_first_atom() { return &Atom_Records[0].Atom_Code_Table[4]; }
float* shape_of_phase() { return &Phase_Pattern_Parameters[0][0].Code[1]; }
float* lambda_of_pattern() { return &Pattern_Records[0].Global_Codes[Global_Lambda - 1]; }

TEST(UnnumberedCodes, ATickedBoxIsSavedWithANumberOfItsOwn) {
    const Tick ticks[] = {
        {"occupancy of Y, Aut 0", false, occupancy_of_first_atom, 1.0f},
        {"occupancy of O6, Aut 0", false, occupancy_of_last_atom, 1.0f},
        {"Shape1 of the phase, Aut 0", false, shape_of_phase, 1.0f},
        {"lambda of the pattern, Aut 0", false, lambda_of_pattern, 1.0f},
        {"occupancy of Y, Aut 1", true, occupancy_of_first_atom, 1.0f},
        {"occupancy of O6 with multiplier -0.5, Aut 1", true, occupancy_of_last_atom, -0.5f},
        {"lambda of the pattern, Aut 1", true, lambda_of_pattern, 1.0f},
    };
    const fs::path base = test_folder();
    int k = 0;
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.what);
        const fs::path dir = base / std::to_string(k++);
        fs::create_directories(dir);
        copy_folder_files(source_root / "examples/korvcon", dir);
        In_Folder in(dir);
        ASSERT_TRUE(Load_Control_File("garnet")) << Error_Text();
        Set_Data_File("garnet.raw");
        if (t.aut) {
            // As the general page sets it; the file written with it then read back.
            Run_Flags.Aut = true;
            ASSERT_TRUE(Save_Control_File()) << Error_Text();
            ASSERT_TRUE(Load_Control_File("garnet")) << Error_Text();
            ASSERT_TRUE(Run_Flags.Aut);
        }
        const int count = Run_Flags.Refined_Parameter_Count;
        ASSERT_GT(count, 0);
        ASSERT_EQ(*t.slot(), 0.0f) << "the box must start unticked";
        *t.slot() = t.multiplier;
        ASSERT_TRUE(Save_Control_File()) << Error_Text();

        ASSERT_TRUE(Load_Control_File("garnet")) << Error_Text();
        const float c = *t.slot();
        const int n = number_of(c);
        EXPECT_GE(n, 1) << "code word " << c;
        EXPECT_NEAR(c - std::copysign(10.0f * static_cast<float>(n), c), t.multiplier, 1e-4f);
        EXPECT_EQ(users_of(n), 1) << "parameter " << n << " is the ticked value's own";
        EXPECT_EQ(Run_Flags.Refined_Parameter_Count, count + 1);
        if (!t.aut) {
            EXPECT_EQ(n, count + 1);
        }
    }
}

// The numbering itself: only words of no number and a multiplier are numbered, in turn.
TEST(UnnumberedCodes, OnlyWordsWithoutANumberAreNumbered) {
    Init_Pcr_Data();
    Run_Flags.Nph = 1;
    Run_Flags.NPATT = 1;
    Phase_Records[0].Nat = 2;
    Phase_Records[0].Jbt = 0;
    Atom_Records[0].Atom_Code_Table.fill(0.0f);
    Atom_Records[1].Atom_Code_Table.fill(0.0f);
    Phase_Pattern_Parameters[0][0].Code.fill(0.0f);
    Pattern_Records[0].Global_Codes.fill(0.0f);
    auto& a = Atom_Records[0].Atom_Code_Table;
    auto& b = Atom_Records[1].Atom_Code_Table;
    a[0] = 1.0f;      // numbered: 51
    a[1] = 21.0f;     // kept
    a[2] = 0.0005f;   // below the mark: kept
    b[0] = -0.5f;     // numbered: -60.5
    b[3] = -31.0f;    // kept
    Run_Flags.Refined_Parameter_Count = 4;
    Maximum_Lcode = 4;
    EXPECT_EQ(Number_Unnumbered_Codes(), 2);
    EXPECT_FLOAT_EQ(a[0], 51.0f);
    EXPECT_FLOAT_EQ(a[1], 21.0f);
    EXPECT_FLOAT_EQ(a[2], 0.0005f);
    EXPECT_FLOAT_EQ(b[0], -60.5f);
    EXPECT_FLOAT_EQ(b[3], -31.0f);
    EXPECT_EQ(Maximum_Lcode, 6);
    EXPECT_EQ(Run_Flags.Refined_Parameter_Count, 6);
    // A profile-matching phase's atoms hold no refinable values.
    Phase_Records[0].Jbt = 2;
    a[0] = 1.0f;
    EXPECT_EQ(Number_Unnumbered_Codes(), 0);
    EXPECT_FLOAT_EQ(a[0], 1.0f);
    Init_Pcr_Data();
}

}  // namespace
}  // namespace pardit::testing

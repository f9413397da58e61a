// Soft distance, angle and moment restraints of a phase and the atoms they name.
#include "control_file/read_soft_restraints.h"

#include "phase_reading_fixture.h"

namespace korvane::testing {
namespace {

// Puts the atoms of two phases in one table, so phase 2 starts at atom 3. O1 and Si1 occur in both
// phases, so a search not confined to the phase asked for would return a different index. Tests
// set the counts Dis, Ang and Mom, open a text, read one phase and check the status and records.
class Soft_Restraints_Test : public Phase_Reading_Test {
protected:
    void SetUp() override {
        Phase_Reading_Test::SetUp();
        // Phase 1 owns atoms 1-2, phase 2 atoms 3-5.
        Phase(1).Nat = 2;
        Phase(2).Nat = 3;
        const char* labels[] = {"O1", "Si1", "Si1", "O1", "o2"};
        for (int n = 1; n <= 5; ++n) Atom(n).Atom = labels[n - 1];
    }
};

TEST_F(Soft_Restraints_Test, LabelsAreResolvedWithinThePhase) {
    Phase(2).Dis = 2;
    Phase(2).Ang = 1;
    Phase(2).Mom = 1;
    // The counts above, 2, 1 and 1, match the data lines under the three headings. Lines that
    // begin with an exclamation mark are passed over and not counted.
    Open_Text("! Soft distance constraints:\n"
              "Si1    O1      1  0.0 0.0 0.0  1.610  0.0\n"
              "Si1    O2     -3  0.5 0.0 0.0  1.620  0.01\n"
              "! Soft angle constraints:\n"
              "O1   Si1  o2      2   4  0.0 0.0 0.0  0.0 0.5 0.0  109.47  0.0\n"
              "! Soft moment constraints:\n"
              "Fe1    4.5  0.0\n"
              "next\n");
    Read_Soft_Restraints(2);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(2);
    ASSERT_EQ(p.Distance_Restraints.size(), 2u);
    const Distance_Restraint& d = p.Distance_Restraints[0];
    EXPECT_EQ(d.Atom_1, 3);   // not atom 2 of phase 1
    EXPECT_EQ(d.Atom_2, 4);
    // A sigma of 0.0 in the text is raised to a small positive bound, while the 0.01 of the second
    // restraint is kept. Angles have their own bound, 1.0e-4.
    EXPECT_FLOAT_EQ(d.Sigma, 1.0e-5f);
    const Distance_Restraint& d2 = p.Distance_Restraints[1];
    EXPECT_EQ(d2.Symmetry_Code, -3);
    EXPECT_FLOAT_EQ(d2.Translation[0], 0.5f);
    // An unmatched label leaves index 0 and is no error: the status checked above is still 0.
    EXPECT_EQ(d2.Atom_2, 0);   // labels compare with their case: O2 is not o2
    EXPECT_FLOAT_EQ(d2.Sigma, 0.01f);
    const Angle_Restraint& a = p.Angle_Restraints[0];
    EXPECT_EQ(a.Atom_1, 4);
    EXPECT_EQ(a.Atom_2, 3);
    EXPECT_EQ(a.Atom_3, 5);
    EXPECT_EQ(a.Symmetry_Code, (std::array<int, 2>{2, 4}));
    EXPECT_FLOAT_EQ(a.Translation[1][1], 0.5f);
    EXPECT_FLOAT_EQ(a.Angle, 109.47f);
    EXPECT_FLOAT_EQ(a.Sigma, 1.0e-4f);
    EXPECT_EQ(p.Moment_Restraints[0].Label, "Fe1");
    EXPECT_FLOAT_EQ(p.Moment_Restraints[0].Sigma, 0.0f);   // no lower bound
    // Only the counted lines are consumed, so the record after them is left for the next reader.
    EXPECT_EQ(Next_Record(), "next");
}

// Labels of the atom table are six characters wide, in every kind of restraint; a
// seventh character runs into the next field.
TEST_F(Soft_Restraints_Test, LabelsOfSixCharactersAreReadInEveryKind) {
    Atom(3).Atom = "Si1_ab";
    Atom(4).Atom = "O1_abc";
    Phase(2).Dis = 1;
    Phase(2).Ang = 1;
    Phase(2).Mom = 1;
    Open_Text("Si1_ab O1_abc   1  0.00000  0.00000  0.00000    1.61000   0.00500\n"
              "O1_abc Si1_ab O1_abc   1   4 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 109.47 0.10\n"
              "Mn1_ab   3.900 0.10000\n");
    Read_Soft_Restraints(2);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(2);
    EXPECT_EQ(p.Distance_Restraints[0].Atom_1, 3);
    EXPECT_EQ(p.Distance_Restraints[0].Atom_2, 4);
    const Angle_Restraint& a = p.Angle_Restraints[0];
    EXPECT_EQ(a.Label_1, "O1_abc");
    EXPECT_EQ(a.Atom_1, 4);
    EXPECT_EQ(a.Atom_2, 3);
    EXPECT_EQ(a.Atom_3, 4);
    EXPECT_EQ(a.Symmetry_Code, (std::array<int, 2>{1, 4}));
    EXPECT_FLOAT_EQ(a.Angle, 109.47f);
    EXPECT_EQ(p.Moment_Restraints[0].Label, "Mn1_ab");
    EXPECT_FLOAT_EQ(p.Moment_Restraints[0].Moment, 3.9f);

    // Setting up again gives the atoms their short labels back before phase 1 is read.
    SetUp();
    Phase(1).Ang = 1;
    Open_Text("O1_abcd Si1 O1 1 4 0 0 0 0 0 0 109.47 0.1\n");
    Read_Soft_Restraints(1);
    EXPECT_EQ(odx::FindFMT_Status, 10);   // separator missing after six characters
}

// Phase 2 now has Si1 at atoms 3 and 5. Xx matches nothing, so the pair is never complete and atom
// 5 overwrites the earlier match at 3.
TEST_F(Soft_Restraints_Test, ALaterAtomOfTheSameLabelReplacesWhileTheRestraintIsIncomplete) {
    Atom(5).Atom = "Si1";
    Phase(2).Dis = 1;
    Open_Text("Si1 Xx 1 0 0 0 2.0 0.1\n");
    Read_Soft_Restraints(2);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_EQ(Phase(2).Distance_Restraints[0].Atom_1, 5);
}

TEST_F(Soft_Restraints_Test, ReadingStopsAtABadLine) {
    Phase(1).Dis = 2;
    // The x stands in the symmetry code of the second line. The first restraint, already stored,
    // survives the failure.
    Open_Text("O1 Si1 1 0 0 0 1.6 0.01\nO1 Si1 x 0 0 0 1.6 0.01\n");
    Read_Soft_Restraints(1);
    EXPECT_EQ(odx::FindFMT_Status, 7);   // invalid character in a numeric field
    EXPECT_FLOAT_EQ(Phase(1).Distance_Restraints[0].Distance, 1.6f);

    SetUp();
    Phase(1).Ang = 1;
    // One angle is expected but the text holds no record, which gives the negative end-of-text
    // status.
    Open_Text("");
    Read_Soft_Restraints(1);
    EXPECT_EQ(odx::FindFMT_Status, -1);
}

TEST_F(Soft_Restraints_Test, CountsBeyondTheLimitAreRefused) {
    // One more than the limit of 500.
    Phase(1).Mom = 501;
    Open_Text("Fe1 4.5 0.1\n");
    Read_Soft_Restraints(1);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(0), " Too many soft constraints in phase   1! Max.num. of slack constraints per phase:  500");
}

}  // namespace
}  // namespace korvane::testing

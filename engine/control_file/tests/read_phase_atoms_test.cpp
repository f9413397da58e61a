// Atom lines of a phase in every layout, the species records, symmetry modes, the
// cell transformation and the CONN notes.
#include "control_file/read_control_file.h"
#include "control_file/read_phase_atoms.h"

#include <cmath>

#include "phase_reading_fixture.h"

namespace korvane::testing {
namespace {

using Phase_Atoms_Test = Phase_Reading_Test;

// Counts lines, not occurrences: each line that contains the text adds 1, however often the text
// stands in it. The tests can therefore assert that a warning was logged once and not repeated.
int count_log(const std::vector<std::string>& lines, const std::string& what) {
    int n = 0;
    for (const auto& l : lines) n += l.find(what) != std::string::npos;
    return n;
}

// The N_t field decides what follows an atom's codes line. Fe1 has N_t 2 and takes one pair of
// lines with six betas and their codes; O1 has N_t 4 and takes two pairs of seven coefficients and
// codes. The tables count from 0, so column n of the file layout is index n-1.
TEST_F(Phase_Atoms_Test, NuclearAtomsWithBetasAndFormFactors) {
    Phase(1).Jbt = 0;
    Open_Text("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
              "Fe1    FE     0.12500  0.25000  1.20010  0.50000   0.50000   0   0   2    0  # conn FE+3 o-2 2.2\n"
              "                 11.00    21.00     0.00    31.00      0.00\n"
              "  0.00100  0.00200  0.60000  0.00000  0.00000  0.00000\n"
              "    41.00    51.00     0.00     0.00     0.00     0.00\n"
              "O1     O      1.2      0.0      0.0     -1.01    -0.01     0   0   4    0\n"
              "     0.00     0.00     0.00     0.00      0.00\n"
              "  1 2 3 4 5 6 7\n"
              "  0 0 0 0 0 0 61\n"
              "  8 9 10 11 12 13 14\n"
              "  0 0 0 0 0 0 0\n"
              "next\n");
    Read_Phase_Atoms(1, 2);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Atom_Record& fe = Atom(1);
    EXPECT_EQ(fe.Atom, "Fe1");
    EXPECT_EQ(fe.Typ, "FE");
    EXPECT_FLOAT_EQ(fe.Atom_Parameter_Table[2], 1.2001f);
    EXPECT_FLOAT_EQ(fe.Atom_Code_Table[1], 21.0f);
    EXPECT_FLOAT_EQ(fe.Atom_Parameter_Table[14], 0.6f);   // beta33
    EXPECT_FLOAT_EQ(fe.Atom_Code_Table[13], 51.0f);       // code of beta22
    EXPECT_EQ(fe.N_t, 2);
    // The text after the # is kept but normalised: FE+3 and o-2 lose their charges, take the usual
    // upper and lower case and are padded with blanks, while the keyword and the distance stay as
    // written.
    EXPECT_EQ(fe.Atom_Comment, "# conn Fe   O   2.2");
    const Atom_Record& o = Atom(2);
    EXPECT_FLOAT_EQ(o.Atom_Parameter_Table[18], 1.0f);    // column 19
    EXPECT_FLOAT_EQ(o.Atom_Parameter_Table[31], 14.0f);   // column 32
    EXPECT_FLOAT_EQ(o.Atom_Code_Table[24], 61.0f);        // column 25
    // Getting "next" here proves that the reader took exactly the lines belonging to the two
    // atoms. One line too many or too few would shift all that follows in the control file.
    EXPECT_EQ(Next_Record(), "next");
    // The cell transformation is the identity without Jdi = 2.
    EXPECT_EQ(Cell_Transformation[0].M, (odx::Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));

    const auto log = Log_Lines();
    // The inputs sit just past the limits: z 1.20010 against 1.2, beta33 0.6 against 0.5, Biso
    // -1.01 and occupation -0.01. O1 has x at 1.2 itself, which shows that the coordinate limit is
    // inclusive.
    EXPECT_EQ(count_log(log, "Fractional coordidate of atom Fe1    exceeds 1.2!"), 1);
    EXPECT_EQ(count_log(log, "Fractional coordidate of atom O1     exceeds 1.2!"), 0);   // 1.2 is allowed
    EXPECT_EQ(count_log(log, "Some anisotropic Beta of atom Fe1    exceeds 0.5!"), 1);
    EXPECT_EQ(count_log(log, "Isotropic temperature factor of atom O1     is strongly negative !"), 1);
    EXPECT_EQ(count_log(log, "Occupation factor of atom O1     is negative !"), 1);
}

TEST_F(Phase_Atoms_Test, CoordinateWarningsAreSkippedInLayeredPhases) {
    // z is 3.5, far beyond the 1.2 limit, so the missing warning below can only come from
    // Layer_Axis being set.
    Phase(1).Layer_Axis = 3;
    Open_Text("C1 C 0.0 0.0 3.5 0.5 1.0 0 0 0 0\n0 0 0 0 0\n");
    Read_Phase_Atoms(1, 1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_EQ(count_log(Log_Lines(), "exceeds 1.2!"), 0);
}

// The frame on the SASH line is replaced by the identity when its values add up to less than 1.
// Three times 0.3 gives 0.9, so m11 becomes 1; three times 0.4 gives 1.2, so the 0.4 read is kept.
// The second object has an all-zero frame and so also ends with a diagonal of 1.
TEST_F(Phase_Atoms_Test, SashOrientationAndNumbering) {
    struct Case {
        float diagonal;
        float m11;
    } cases[] = {{0.3f, 1.0f}, {0.4f, 0.4f}};
    for (const Case& c : cases) {
        // Both rounds expect SASH_Count to end at 2 and the objects to be numbered from 1, so the
        // fixture has to be set up again before each round.
        SetUp();
        const std::string d = std::to_string(c.diagonal);
        const std::string atom = "Cu1 SASH 0 0 0 0.5 1.0 0 0 4 0\n0 0 0 0 0\n1 2 3 4 5 6 7\n0 0 0 0 0 0 0\n"
                                 "1 2 3 4 5 6 7\n0 0 0 0 0 0 0\n";
        Open_Text(atom + "ylmp 2 " + d + " 0 0 0 " + d + " 0 0 0 " + d + "\n 1 2 3 4 5 6\n" + atom + "KLJ 2 0 0 0 0 0 0 0 0 0\n 7 8 9 10\n");
        Read_Phase_Atoms(1, 2);
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        // Both atom lines give 0 in the Spc field; the reader puts the running number of the SASH
        // object there, which links the atom to its entry in SASH_Records.
        EXPECT_EQ(Atom(1).Spc, 1);
        EXPECT_EQ(Atom(2).Spc, 2);
        EXPECT_EQ(SASH_Count, 2);
        EXPECT_FLOAT_EQ(SASH_Records[0].Orientation[0][0], c.m11);
        // A ylmp term has three indexes, so the second of 1 2 3 4 5 6 is 4, 5, 6. A klj term has
        // two, so the second of 7 8 9 10 is 9, 10 and its third place stays 0.
        EXPECT_EQ(SASH_Records[0].Term_Indexes[1], (std::array<int, 3>{4, 5, 6}));
        // The word was written as KLJ: it is recognised in either case and stored in lower case.
        EXPECT_EQ(SASH_Records[1].Type_Word, "klj");
        EXPECT_EQ(SASH_Records[1].Term_Indexes[1], (std::array<int, 3>{9, 10, 0}));
        EXPECT_EQ(SASH_Records[1].Orientation[2][2], 1.0f);
    }
}

TEST_F(Phase_Atoms_Test, TheEditorsSashObjects) {
    // Editor_Reading_Rules is a global switch. The destructor turns it off on every way out,
    // including the early return of a failing ASSERT; otherwise the tests that run later would
    // read by the editor's rules.
    struct Rules {
        Rules() { Editor_Reading_Rules = true; }
        ~Rules() { Editor_Reading_Rules = false; }
    } rules;
    const std::string atom = "Cu1 SASH 0 0 0 0.5 1.0 0 0 4 0\n0 0 0 0 0\n1 2 3 4 5 6 7\n0 0 0 0 0 0 0\n"
                             "1 2 3 4 5 6 7\n0 0 0 0 0 0 0\n";
    // A frame below 1.0 in sum gets a diagonal of 1 and keeps its other values; a count
    // of 0 or less still takes the term line and sets no term.
    Open_Text(atom + "ylmp -1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1\n 1 2 3\nnext\n");
    Read_Phase_Atoms(1, 1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const SASH_Record& s = SASH_Records[0];
    // Nine values of 0.1 add up to 0.9, which is below 1. Only the diagonal is raised to 1 here;
    // the six others keep their 0.1, so the result is not the identity.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(s.Orientation[i][j], i == j ? 1.0f : 0.1f) << i << j;
    EXPECT_EQ(s.Term_Indexes[0], (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(Next_Record(), "next");
    // The model holds 50 objects of each kind.
    SetUp();
    // The table is made to look full without reading 50 objects, so the next one would be the
    // 51st. This has to come after SetUp, which starts the count afresh.
    SASH_Count = 50;
    Open_Text(atom + "ylmp 1 0 0 0 0 0 0 0 0 0\n 1 2 3\n");
    Read_Phase_Atoms(1, 1);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(0), " Too many SASH species! Maximum number:  50");
}

// The term count: one of 0 or less still reads the line of 36 indexes and sets no term;
// more terms than the record holds are refused.
TEST_F(Phase_Atoms_Test, SashTermCounts) {
    const std::string atom = "Cu1 SASH 0 0 0 0.5 1.0 0 0 4 0\n0 0 0 0 0\n1 2 3 4 5 6 7\n0 0 0 0 0 0 0\n"
                             "1 2 3 4 5 6 7\n0 0 0 0 0 0 0\n";
    // The record holds 12 terms of three indexes, which is the 36 of the line. 12 is therefore the
    // last count accepted and 13 the first refused.
    struct Case {
        int count, status;
        std::array<int, 3> first;
    } cases[] = {{-2, 0, {0, 0, 0}}, {0, 0, {0, 0, 0}}, {1, 0, {1, 2, 3}}, {12, 0, {1, 2, 3}}, {13, 100, {0, 0, 0}}};
    for (const Case& c : cases) {
        SetUp();
        Open_Text(atom + "ylmp " + std::to_string(c.count) + " 0 0 0 0 0 0 0 0 0\n" +
                  " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36\n"
                  "next\n");
        Read_Phase_Atoms(1, 1);
        ASSERT_EQ(odx::FindFMT_Status, c.status) << "count " << c.count << ": " << Message(0);
        if (c.status != 0) {
            EXPECT_EQ(Message(0), " Too many terms in a SASH species! Maximum number: 12");
            continue;
        }
        const SASH_Record& s = SASH_Records[0];
        // The count is stored as the file gives it, so -2 stays -2, and code that loops over the
        // terms must cope with a value below 1.
        EXPECT_EQ(s.Term_Count, c.count);
        EXPECT_EQ(s.Term_Indexes[0], c.first) << "count " << c.count;
        // Only a count of 12 reaches the last term, 34 35 36. With a smaller count the surplus
        // indexes on the line are ignored and the entry stays zero.
        EXPECT_EQ(s.Term_Indexes[11], (c.count == 12 ? std::array<int, 3>{34, 35, 36} : std::array<int, 3>{}));
        EXPECT_EQ(Next_Record(), "next") << "count " << c.count;
    }
}

TEST_F(Phase_Atoms_Test, SashTypeWordMustBeKnown) {
    Open_Text("Cu1 SASH 0 0 0 0.5 1.0 0 0 4 0\n0 0 0 0 0\n1 2 3 4 5 6 7\n0 0 0 0 0 0 0\n1 2 3 4 5 6 7\n0 0 0 0 0 0 0\n"
              "abcd 1 1 0 0 0 1 0 0 0 1\n");
    Read_Phase_Atoms(1, 1);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(0), " Error in the type of SASH! allowed types: ylmp or klj !");
}

// With Jbt 2 the codes line is still taken from the file, but its codes 11 to 51 are all replaced
// by 0, so no atom parameter can be refined. The values themselves, such as z 0.3, are kept.
TEST_F(Phase_Atoms_Test, ProfileMatchingPhaseRefinesNoAtom) {
    Phase(1).Jbt = 2;
    Open_Text("Si Si 0.1 0.2 0.3 0.5 1.0 0 0 0 0\n11 21 31 41 51\n");
    Read_Phase_Atoms(1, 1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    for (float c : Atom(1).Atom_Code_Table) EXPECT_EQ(c, 0.0f);
    EXPECT_FLOAT_EQ(Atom(1).Atom_Parameter_Table[2], 0.3f);
}

TEST_F(Phase_Atoms_Test, CellTransformationIsReadWithoutAtoms) {
    // Each of the three lines holds one row of the matrix followed by that row's origin shift, so
    // 2 0 0 0.5 gives M[0][0] = 2 and a shift of 0.5. The result goes to index 1, the entry of
    // phase 2, even though the phase has no atoms.
    Phase(2).Jdi = -2;
    Phase(1).Nat = 3;
    Open_Text("! Multiple Cell Transformation (origin in old cell)\n"
              " 2 0 0 0.5\n 0 1 0 0.0\n 0 0 1 0.25\n");
    Read_Phase_Atoms(2, 0);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_FLOAT_EQ(Cell_Transformation[1].M[0][0], 2.0f);
    EXPECT_FLOAT_EQ(Cell_Transformation[1].Origin_Shift[0], 0.5f);
    EXPECT_FLOAT_EQ(Cell_Transformation[1].Origin_Shift[2], 0.25f);
}

TEST_F(Phase_Atoms_Test, AtomsBeyondTheTableAreRefused) {
    // Atoms of all phases share one table of 830. The first phase fills it, so a single atom in
    // phase 2 makes 831. The total is tested before any line is read, which is why the atom line
    // is still the next record.
    Phase(1).Nat = 830;
    Open_Text("Si Si 0.1 0.2 0.3 0.5 1.0 0 0 0 0\n11 21 31 41 51\n");
    Read_Phase_Atoms(2, 1);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(0), " Too many atoms! Number of atoms up to this phase:  831  Maximum:  830");
    EXPECT_EQ(Next_Record().substr(0, 2), "Si");   // nothing read
}

// Values and codes alternate over the four lines. The first line ends in the moment components of
// columns 6 to 8; the third holds columns 9 to 11, then 13 to 15, and last column 12. That is why
// 0.25, at the end of the line, is looked up at index 11.
const std::string Four_Line_Atom =
    "Mn1 MMN3 1 0 0.0 0.0 0.0 0.5 1.0 14.5 -14.5 1.0\n"
    "0 0 0 0 0 11 21 0\n"
    "0.0 0.0 14.1 0.8 0.0 0.0 0.25\n"
    "0 0 0 0 0 0 31\n";

TEST_F(Phase_Atoms_Test, FourLineMagneticAtomsCheckMomentsOnlyForCartesianType) {
    // The limit applies to the absolute value of each component: 14.5, -14.5 and 14.1 pass 14 and
    // 1.0 does not, which makes three warnings for Jbt 1. Jbt 5 reads the same lines into the same
    // columns but gives no moment warning.
    struct Case {
        int jbt;
        int warnings;
    } cases[] = {{1, 3}, {5, 0}};
    for (const Case& c : cases) {
        SetUp();
        Phase(1).Jbt = c.jbt;
        Open_Text(Four_Line_Atom);
        Read_Phase_Atoms(1, 1);
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        const Atom_Record& a = Atom(1);
        EXPECT_EQ(a.N_t, 1);
        EXPECT_FLOAT_EQ(a.Atom_Parameter_Table[10], 14.1f);   // column 11
        EXPECT_FLOAT_EQ(a.Atom_Parameter_Table[12], 0.8f);    // column 13
        EXPECT_FLOAT_EQ(a.Atom_Parameter_Table[11], 0.25f);   // column 12, MagPh
        EXPECT_FLOAT_EQ(a.Atom_Code_Table[11], 31.0f);
        EXPECT_FLOAT_EQ(a.Atom_Code_Table[6], 21.0f);
        EXPECT_EQ(count_log(Log_Lines(), "Some magnetic moment component of atom Mn1    exceeds 14 muB!"), c.warnings);
        // The beta check looks at column 13 whatever it holds.
        EXPECT_EQ(count_log(Log_Lines(), "Some anisotropic Beta of atom Mn1"), 1);
        // Without propagation vectors the atom names vector 0 and flags vector 1.
        EXPECT_EQ(a.Vek[0], 0);
        EXPECT_EQ(Magnetic_K_Flags[0][1], 1);
    }
}

// Vek is taken as read: one beyond the phase's vectors flags its entry, a negative one
// (the -k of a pair) flags none, and an atom without moment flags nothing.
TEST_F(Phase_Atoms_Test, PropagationVectorOfTheAtomIsTakenAsReadAndFlaggedOnlyWithAMoment) {
    struct Case {
        const char* mag_vek;
        int vek;
        int flagged;  // the entry that becomes 1 (0 none)
    };
    // The first number of each pair is the moment flag and the second the vector. Nvk is 1, so "1
    // 2" names a vector beyond the phase's own and still flags entry 2, while "1 0" names no
    // vector and flags entry 1.
    const Case cases[] = {{"1 2", 2, 2}, {"0 2", 2, 0}, {"0 -3", -3, 0}, {"1 -1", -1, 0}, {"1 0", 0, 1}};
    for (const Case& c : cases) {
        // SetUp is not called in this loop, so the flags have to be cleared by hand; an entry set
        // by an earlier case would otherwise be counted in the next one.
        for (auto& f : Magnetic_K_Flags[0]) f = 0;
        Phase(1).Jbt = 1;
        Phase(1).Nvk = 1;
        Open_Text(std::string("Mn1 MMN3 ") + c.mag_vek + " 0.0 0.0 0.0 0.5 1.0 1 1 1\n0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0\n0 0 0 0 0 0 0\n");
        Read_Phase_Atoms(1, 1);
        EXPECT_EQ(odx::FindFMT_Status, 0) << c.mag_vek;
        EXPECT_EQ(Atom(1).Vek[0], c.vek) << c.mag_vek;
        // Ends as the number of the flagged entry, as 0 when none was found, and as -1 when a
        // second one turns up, so a stray extra flag fails the comparison too.
        int set = 0;
        for (int v = 0; v <= Max_K_Flags; ++v)
            if (Magnetic_K_Flags[0][std::size_t(v)]) set = set ? -1 : v;
        EXPECT_EQ(set, c.flagged) << c.mag_vek;
    }
}

TEST_F(Phase_Atoms_Test, MultipolarAtomWithMomentBetasAndFrameOfAtoms) {
    Phase(1).Jbt = 10;
    Phase(1).Nvk = 1;
    std::string text = "Fe1 MFE3 1 1 0.0 0.0 0.0 0.5 1.0 3 0\n0 0 0 0 0\n"
                       "1 2 3 0 0 0 0\n11 0 0 0 0 0 0\n"
                       "0.01 0.02 0.03 0 0 0\n0 0 0 0 0 0 0\n"
                       "Fe2 MULT 0 0 0.5 0.5 0.5 0.5 1.0 4 0\n0 0 0 0 0\n";
    // Five pairs of seven coefficients fill 35 columns, 19 to 53, so the last value, 7, stands at
    // index 52. After them come the line of radial exponents and, because the first atom line
    // field of this layout calls for it here, the line naming the frame atoms.
    for (int k = 0; k < 5; ++k) text += "1 2 3 4 5 6 7\n0 0 0 0 0 0 0\n";
    text += " 4 4 4 4 4 4\n 2 1 Fe1 O1 O2 O3\nnext\n";
    Open_Text(text);
    Read_Phase_Atoms(1, 2);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_FLOAT_EQ(Atom(1).Atom_Parameter_Table[6], 2.0f);
    EXPECT_FLOAT_EQ(Atom(1).Atom_Code_Table[5], 11.0f);
    EXPECT_FLOAT_EQ(Atom(1).Atom_Parameter_Table[14], 0.03f);
    EXPECT_EQ(Atom(2).Spc, 1);
    EXPECT_FLOAT_EQ(Atom(2).Atom_Parameter_Table[52], 7.0f);   // column 53, fifth pair
    const Multipole_Record& m = Multipole_Records[0];
    EXPECT_TRUE(m.Frame_Flag);
    EXPECT_EQ(m.Frame_Text, "2 1 Fe1 O1 O2 O3");
    EXPECT_EQ(m.Rotation_Axis, (odx::Vec3{0, 0, 1}));
    EXPECT_EQ(m.Radial_Exponents[5], 4);
    EXPECT_EQ(Multipole_Count, 1);
    // The count adds up as follows: Fe1 takes 6 lines (atom, codes, moment pair, beta pair), Fe2
    // takes 12 (atom, codes, five pairs), and the exponents and the frame take one each, 20 in
    // all.
    EXPECT_EQ(odx::FindFMT_Line_Counter, 20);
    EXPECT_EQ(Next_Record(), "next");
}

// The betas of a multipolar-phase atom are tested after their codes line: a codes line
// that fails to read ends the atom before any beta warning.
TEST_F(Phase_Atoms_Test, MultipolarBetasAreTestedAfterTheirCodesLine) {
    Phase(1).Jbt = 10;
    Open_Text("Co1 MCO2 0 0 0.0 0.0 0.0 0.5 1.0 2 0\n0 0 0 0 0\n"
              "0.9 0.01 0.01 0 0 0\nnot a codes line\n");
    Read_Phase_Atoms(1, 1);
    EXPECT_NE(odx::FindFMT_Status, 0);
    EXPECT_EQ(count_log(Log_Lines(), "Some anisotropic Beta of atom Co1    exceeds 0.5!"), 0);
    // The same atom is read again with a readable codes line. That its 0.9 now gives one warning
    // shows that the zero count above is due to the failed line and not to the value.
    SetUp();
    Phase(1).Jbt = 10;
    Open_Text("Co1 MCO2 0 0 0.0 0.0 0.0 0.5 1.0 2 0\n0 0 0 0 0\n"
              "0.9 0.01 0.01 0 0 0\n0 0 0 0 0 0 0\n");
    Read_Phase_Atoms(1, 1);
    EXPECT_EQ(odx::FindFMT_Status, 0);
    EXPECT_EQ(count_log(Log_Lines(), "Some anisotropic Beta of atom Co1    exceeds 0.5!"), 1);
}

TEST_F(Phase_Atoms_Test, MultiKAtomsTakeFourCharacterLabelsAndMomentBlocks) {
    Phase(1).Jbt = 15;
    Phase(1).Nvk = 2;
    Open_Text("Fe1a MFE3 1 1 0.0 0.0 0.0 0.5 1.0 1 1\n0 0 0 0 0\n1 0 0 0 0 0 0\n0 0 0 0 0 0 0\n"
              "0 2 0 0 0 0 0.5 1 2\n0 51 0 0 0 0 0\n");
    Read_Phase_Atoms(1, 1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Atom_Record& a = Atom(1);
    // The lines after the atom's own moment pair form one moment block: seven values for columns
    // 19 to 25, then the block's moment flag and vector. In Mag and Vek index 0 belongs to the
    // atom itself and index 1 to the first block.
    EXPECT_EQ(a.Nki, 1);
    EXPECT_FLOAT_EQ(a.Atom_Parameter_Table[19], 2.0f);   // column 20: Ry of block 1
    EXPECT_FLOAT_EQ(a.Atom_Code_Table[19], 51.0f);
    EXPECT_FLOAT_EQ(a.Atom_Parameter_Table[24], 0.5f);   // column 25: MagPh of block 1
    EXPECT_EQ(a.Mag[1], 1);
    EXPECT_EQ(a.Vek[1], 2);
    // Entry 0 is set along with the entry of the vector the block names, here 2.
    EXPECT_EQ(Dependent_K_Flags[0][0], 1);
    EXPECT_EQ(Dependent_K_Flags[0][2], 1);

    SetUp();
    Phase(1).Jbt = 15;
    // Fe1a above fills the four characters of the label field; Fe1a2 has five, so the line no
    // longer fits the layout and the reading stops with status 10.
    Open_Text("Fe1a2 MFE3 1 1 0.0 0.0 0.0 0.5 1.0 1 0\n");
    Read_Phase_Atoms(1, 1);
    EXPECT_EQ(odx::FindFMT_Status, 10);   // the label overruns its field
}

// A negative count of moment blocks reads no term line; a block on a vector beyond the
// phase's flags its entry; one outside the table of vectors is refused.
TEST_F(Phase_Atoms_Test, MomentBlocksOfACountOf0OrLessAndTheirVectors) {
    struct Case {
        const char* nki_and_terms;
        int status;
        int flagged;  // entry of the dependent-vector table set besides entry 0 (0 none)
    };
    const Case cases[] = {{"-2\n0 0 0 0 0\n1 0 0 0 0 0 0\n0 0 0 0 0 0 0\n", 0, 0},
                          {"1\n0 0 0 0 0\n1 0 0 0 0 0 0\n0 0 0 0 0 0 0\n0 2 0 0 0 0 0.5 1 7\n0 51 0 0 0 0 0\n", 0, 7},
                          {"1\n0 0 0 0 0\n1 0 0 0 0 0 0\n0 0 0 0 0 0 0\n0 2 0 0 0 0 0.5 1 -1\n0 51 0 0 0 0 0\n", 100, 0}};
    for (const Case& c : cases) {
        // As there is no SetUp between the cases, the table is cleared here; otherwise entry 7 of
        // the second case could be taken for a result of a later one.
        for (auto& f : Dependent_K_Flags[0]) f = 0;
        Phase(1).Jbt = 15;
        Phase(1).Nvk = 2;
        Open_Text(std::string("Fe1a MFE3 1 1 0.0 0.0 0.0 0.5 1.0 1 ") + c.nki_and_terms);
        Read_Phase_Atoms(1, 1);
        EXPECT_EQ(odx::FindFMT_Status, c.status) << c.nki_and_terms << Message(0);
        if (c.status != 0) continue;
        // Entry 0 is set even for the count of -2, where no block is read, so the scan below
        // starts at 1 and looks only for vectors named by blocks.
        EXPECT_EQ(Dependent_K_Flags[0][0], 1);
        int set = 0;
        for (int v = 1; v <= Max_K_Flags; ++v)
            if (Dependent_K_Flags[0][std::size_t(v)]) set = v;
        EXPECT_EQ(set, c.flagged) << c.nki_and_terms;
    }
}

// A label decides an atom's role in a rigid-body phase. Without a nonzero digit (O, Ow, C0) the
// atom is free; with the number exactly 1 (C1, Fe1) it opens a group; any other, such as C2, C10
// or Fe1a, is a member of the group before it.
TEST_F(Phase_Atoms_Test, RigidBodyLabelRoles) {
    struct Case {
        std::string label;
        bool free;
        bool first;
    } cases[] = {{"O", true, false},   {"Ow", true, false},   {"O0", true, false}, {"C1", false, true},
                 {"Fe1", false, true}, {"C2", false, false}, {"C10", false, false}, {"Fe12", false, false},
                 {"C0", true, false},  {"C12", false, false}, {"Fe1a", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(No_Nonzero_Digit(c.label), c.free) << c.label;
        EXPECT_EQ(Label_Number_Is_One(c.label), c.first) << c.label;
    }
}

// KIND -21 asks for the internal coordinates to be converted from kind 2, cylindrical, to kind 1,
// Cartesian. For rho 2, phi 90 and z 0.5 this gives x = 2 cos 90 = 0, y = 2 sin 90 = 2 and z
// unchanged. The member C2 is converted in the same way although its own lines carry no KIND.
TEST_F(Phase_Atoms_Test, RigidGroupConvertsItsInternalCoordinates) {
    Phase(1).Jbt = 4;
    Open_Text("C1 C 0.1 0.2 0.3 0.5 1.0 0 10 20 0\n0 0 0 0 0 0 0 0\n"
              "2 90 0.5 0.5 0.5 0.5 0 0 1 -21\n0 0 0 0 0 0 0\n"
              "C2 C 0 0 0 0.5 1.0 0 0 0 0\n0 0 0 0 0 99 99 99\n1 0 2 9 9 9 9 9\n31 0 0 0 0 0 0\n"
              "Ow O 0.5 0.5 0.5 1.0 1.0 1.6 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n");
    Read_Phase_Atoms(1, 3);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const auto& first = Atom(1).Atom_Parameter_Table;
    EXPECT_NEAR(first[8], 0.0f, 1e-5f);
    EXPECT_NEAR(first[9], 2.0f, 1e-5f);
    EXPECT_NEAR(first[10], 0.5f, 1e-6f);
    EXPECT_EQ(Atom(1).Mag[0], 1);   // KIND after the conversion
    EXPECT_EQ(Atom(1).Vek[0], 1);
    // A member takes the group's kind, five codes and three internal coordinates.
    const Atom_Record& c2 = Atom(2);
    EXPECT_EQ(c2.Mag[0], 1);
    // The 99s on C2's codes line and the 9s on its coordinate line are fillers. They must not
    // reach the tables, as members take only five codes and three coordinates from these lines.
    EXPECT_FLOAT_EQ(c2.Atom_Code_Table[5], 0.0f);
    EXPECT_NEAR(c2.Atom_Parameter_Table[8], 1.0f, 1e-6f);   // rho 1, phi 0 -> x 1
    EXPECT_NEAR(c2.Atom_Parameter_Table[10], 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(c2.Atom_Parameter_Table[11], 0.0f);     // column 12 not read for members
    EXPECT_FLOAT_EQ(c2.Atom_Code_Table[8], 31.0f);
    // A free atom with P6 = 1.6 has N_t 2 and reads its betas.
    EXPECT_EQ(Atom(3).N_t, 2);
    EXPECT_EQ(Atom(3).Mag[0], 0);
}

// DEG -1 marks the angles as radians and becomes 1 once they are stored in degrees. KIND -10 turns
// Cartesian coordinates into spherical ones, so (0, 0, 1) becomes r 1 and theta 0. The tolerance
// of 1e-3 allows for std::to_string writing only six decimals.
TEST_F(Phase_Atoms_Test, RigidGroupAnglesInRadiansAreStoredInDegrees) {
    Phase(1).Jbt = 4;
    const float pi = 3.14159265f;
    Open_Text("C1 C 0.1 0.2 0.3 0.5 1.0 0 " + std::to_string(pi / 2) + " " + std::to_string(pi) + " 0\n0 0 0 0 0 0 0 0\n"
              "0 0 1 0.5 0.5 0.5 " + std::to_string(pi / 4) + " 0 -1 -10\n0 0 0 0 0 0 0\n");
    Read_Phase_Atoms(1, 1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const auto& p = Atom(1).Atom_Parameter_Table;
    EXPECT_NEAR(p[6], 90.0f, 1e-3f);
    EXPECT_NEAR(p[7], 180.0f, 1e-3f);
    EXPECT_NEAR(p[14], 45.0f, 1e-3f);
    EXPECT_NEAR(p[8], 1.0f, 1e-6f);   // r of (0, 0, 1)
    EXPECT_NEAR(p[9], 0.0f, 1e-4f);   // theta
    EXPECT_EQ(Atom(1).Vek[0], 1);     // DEG made positive
    EXPECT_EQ(Atom(1).Mag[0], 0);     // spherical
}

// Angles in radians become the nearest real to their exact value in degrees: a product
// in single precision is one unit of the last place off for these three.
TEST_F(Phase_Atoms_Test, RadiansTurnIntoTheNearestDegrees) {
    Phase(1).Jbt = 4;
    Open_Text("C1 C 0.1 0.2 0.3 0.5 1.0 0 0.001 0.005 0\n0 0 0 0 0 0 0 0\n"
              "0 0 1 0.5 0.5 0.5 0.008 0 -1 5\n0 0 0 0 0 0 0\n");
    Read_Phase_Atoms(1, 1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const auto& p = Atom(1).Atom_Parameter_Table;
    // Multiplies in double precision and rounds to float once. The checks use EXPECT_EQ because
    // EXPECT_FLOAT_EQ accepts differences of up to four units in the last place and would let the
    // single-precision product pass.
    const auto degrees = [](float radians) { return static_cast<float>(static_cast<double>(radians) * 57.29577951308232); };
    EXPECT_EQ(p[6], degrees(0.001f));
    EXPECT_EQ(p[7], degrees(0.005f));
    EXPECT_EQ(p[14], degrees(0.008f));
    EXPECT_EQ(p[9], 0.0f);   // KIND 5: the internal coordinates stay as read
    EXPECT_EQ(p[10], 1.0f);
    EXPECT_EQ(Atom(1).Mag[0], 5);
}

// C2 is a member by its label, but no atom numbered 1 has opened a group whose kind it could take,
// so the phase is refused.
TEST_F(Phase_Atoms_Test, MemberBeforeAnyGroupIsRefused) {
    Phase(1).Jbt = 4;
    Open_Text("C2 C 0 0 0 0.5 1.0 0 0 0 0\n");
    Read_Phase_Atoms(1, 1);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(0), " Rigid-body atom C2 comes before the first atom of its group");
}

// Builds the mode part of a phase: one polarisation vector, the given A_MODES line, an optional
// extra line and na amplitudes. Amplitude 3, for example, reads "A3 0.3 31". max_line is inserted
// as it is and has to bring its own line end.
std::string mode_phase(const std::string& flags_line, int na, const std::string& max_line = "") {
    std::string s = "V_MODES 1\n 1 Ti1 GM4- 0.0 0.0 1.0 1.0\n" + flags_line + "\n" + max_line;
    for (int j = 1; j <= na; ++j) s += "A" + std::to_string(j) + " 0." + std::to_string(j) + " " + std::to_string(10 * j + 1) + "\n";
    return s;
}

// A single flag equal to the count switches all amplitudes on (1), and its negative switches all
// off (0). Otherwise the first number says how many selections follow: in "5 3 2 -4 5" the three
// are 2, -4 and 5, so 2 and 5 get 1, 4 gets 0, and the unnamed 1 and 3 get -1.
TEST_F(Phase_Atoms_Test, AmplitudeFlagsDecoding) {
    struct Case {
        std::string line;
        int na;
        std::vector<int> flags;
    } cases[] = {
        {"A_MODES 5 5", 5, {1, 1, 1, 1, 1}},
        {"A_MODES 5 -5", 5, {0, 0, 0, 0, 0}},
        {"A_MODES 5 3 2 -4 5", 5, {-1, 1, -1, 0, 1}},
        {"A_MODES 4", 4, {-1, -1, -1, -1}},
        {"A_MODES 3", 3, {0, 0, 0}},
        {"A_MODES 2 2 1", 2, {2, 1}},
        // A selection past the count still marks its entry of the list, and no other.
        {"A_MODES 3 4 1 9 -2 0", 3, {1, 0, -1}},
    };
    for (const Case& c : cases) {
        SetUp();
        Phase(1).Jbt = 6;
        Open_Text(mode_phase(c.line, c.na));
        Read_Phase_Atoms(1, 0);
        ASSERT_EQ(odx::FindFMT_Status, 0) << c.line << Message(0);
        const Phase_Record& p = Phase(1);
        for (int j = 0; j < c.na; ++j) EXPECT_EQ(p.Amplitude_Flags[static_cast<std::size_t>(j)], c.flags[static_cast<std::size_t>(j)]) << c.line;
        if (c.line == "A_MODES 3 4 1 9 -2 0") {
            EXPECT_EQ(p.Amplitude_Flags[8], 1);
        }
        EXPECT_EQ(p.Furth, c.na);
        // Slots 1 to 97 are fixed and amplitude j uses slot 97 + j. Parameter_Labels counts from
        // 0, so index 97 is slot 98, the same slot whose code is checked below.
        EXPECT_EQ(p.Last_Labelled_Slot, 97 + c.na);
        EXPECT_EQ(p.Parameter_Labels[97], "A1");
        EXPECT_FLOAT_EQ(Value(Slots(1), 97 + c.na), 0.1f * static_cast<float>(c.na));
        EXPECT_FLOAT_EQ(Code(Slots(1), 98), 11.0f);
        EXPECT_FALSE(p.Max_Amplitude_Given);
        EXPECT_TRUE(Symmetry_Modes_Present);
    }
}

// The keyword is accepted in either case. When no number can be read after it, as with "none", the
// limit becomes 2.0 but still counts as given.
TEST_F(Phase_Atoms_Test, MaximumAmplitudeLine) {
    struct Case {
        std::string line;
        float limit;
    } cases[] = {{"MAX_AMPLITUDE 1.5\n", 1.5f}, {"max_amplitude none\n", 2.0f}};
    for (const Case& c : cases) {
        SetUp();
        Phase(1).Jbt = 6;
        Open_Text(mode_phase("A_MODES 1 1", 1, c.line));
        Read_Phase_Atoms(1, 0);
        ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
        EXPECT_TRUE(Phase(1).Max_Amplitude_Given);
        EXPECT_FLOAT_EQ(Phase(1).Max_Amplitude, c.limit);
        // The five lines are V_MODES, its vector, A_MODES, the maximum line and one amplitude. The
        // optional line is thus taken once and the amplitude after it is not lost.
        EXPECT_EQ(odx::FindFMT_Line_Counter, 5);
    }
}

TEST_F(Phase_Atoms_Test, ModeErrors) {
    struct Case {
        std::string text;
        int phase;
        int status;
        std::string last_message;
    } cases[] = {
        {"V_MODES 0\n", 1, 100, " Number of vector modes equal to ZERO !"},
        {"V_MODES 2\n 1 Ti1 GM4- 0.0 0.0 1.0 1.0\n", 1, -1,
         " Is the number of given polarisation vectors correct? Reading pol.vec. #     2"},
        {"V_MODES 1\n 1 Ti1 GM4- 0 0 1 1\nA_MODES 2 2\nA1 0.1 11\n", 1, -1,
         " Is the number of given amplitudes correct? Reading amplitude #     2"},
        {"V_MODES 2\n", 2, 100,
         " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n)"},
    };
    for (const Case& c : cases) {
        SetUp();
        Run_Flags.Nph = 2;
        // Phase 1 is given one vector mode and the table one column per phase to match. The last
        // case then asks for two modes in phase 2, more than phase 1 has, and is refused. Status
        // -1 in the other cases means that the text ended before the promised line.
        Phase(1).N_vector_modes = 1;
        Polarisation_Vectors.assign(2, std::vector<Mode_Vector>(1));
        Phase(c.phase).Jbt = 6;
        Open_Text(c.text);
        Read_Phase_Atoms(c.phase, 0);
        EXPECT_EQ(odx::FindFMT_Status, c.status) << c.text;
        EXPECT_EQ(Message(odx::FindFMT_Message_Lines.nlines - 1), c.last_message) << c.text;
    }
}

// The editor's two appended lines end their text in a blank before the number.
TEST_F(Phase_Atoms_Test, TheEditorsModeMessagesHaveABlankBeforeTheNumber) {
    struct Rules {
        Rules() { Editor_Reading_Rules = true; }
        ~Rules() { Editor_Reading_Rules = false; }
    } rules;
    struct Case {
        std::string text;
        std::string last_message;
    } cases[] = {
        {"V_MODES 2\n 1 Ti1 GM4- 0.0 0.0 1.0 1.0\n",
         " Is the number of given polarisation vectors correct? Reading pol.vec. #      2"},
        {"V_MODES 1\n 1 Ti1 GM4- 0 0 1 1\nA_MODES 2 2\nA1 0.1 11\n",
         " Is the number of given amplitudes correct? Reading amplitude #      2"},
    };
    for (const Case& c : cases) {
        SetUp();
        Phase(1).Jbt = 6;
        Open_Text(c.text);
        Read_Phase_Atoms(1, 0);
        EXPECT_EQ(odx::FindFMT_Status, -1) << c.text;
        EXPECT_GE(odx::FindFMT_Message_Lines.nlines, 2) << c.text;
        EXPECT_EQ(Message(odx::FindFMT_Message_Lines.nlines - 1), c.last_message) << c.text;
    }
}

// Magnetic amplitudes go on in the slots where the nuclear ones end: A1 is in slot 98, M1 in 99
// and M2 in 100. The maximum line belongs to the list it stands in, so after MA_MODES it sets the
// magnetic limit and leaves the nuclear one not given.
TEST_F(Phase_Atoms_Test, MagneticModesFollowTheNuclearAmplitudes) {
    Phase(1).Jbt = -6;
    Open_Text("V_MODES 1\n 1 Ti1 GM4- 0 0 1 1\nM_MODES 1\n 1 Mn1 mGM1 1 0 0 1\nA_MODES 1 1\nA1 0.1 11\n"
              "MA_MODES 2\nmax_amplitude 3.0\nM1 0.5 21\nM2 0.0 31\n");
    Read_Phase_Atoms(1, 0);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(1);
    EXPECT_EQ(p.Furth, 3);
    EXPECT_EQ(p.Last_Labelled_Slot, 100);
    EXPECT_EQ(p.Parameter_Labels[99], "M2");
    EXPECT_FLOAT_EQ(Value(Slots(1), 99), 0.5f);
    EXPECT_TRUE(p.Magnetic_Amplitudes_Refined);
    EXPECT_FLOAT_EQ(p.Max_Magnetic_Amplitude, 3.0f);
    EXPECT_FALSE(p.Max_Amplitude_Given);
    EXPECT_EQ(Magnetic_Polarisation_Vectors[0][0].Atm, "Mn1");
}

// Negative magnetic counts read nothing and leave the structural amplitudes labelled.
TEST_F(Phase_Atoms_Test, NegativeMagneticCountsReadNothing) {
    Phase(1).Jbt = -6;
    Open_Text("V_MODES 1\n 1 Ti1 GM4- 0 0 1 1\nM_MODES -1\nA_MODES 2 2\nA1 0.1 11\nA2 0.2 21\n"
              "MA_MODES -2\nnext line\n");
    Read_Phase_Atoms(1, 0);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(1);
    EXPECT_EQ(p.N_magnetic_vector_modes, 0);
    EXPECT_EQ(p.Furth, 2);
    EXPECT_EQ(p.Last_Labelled_Slot, 99);
    EXPECT_EQ(p.Parameter_Labels[98], "A2");
    EXPECT_FALSE(p.Magnetic_Amplitudes_Refined);
}

TEST_F(Phase_Atoms_Test, NegativeAmplitudeCountReadsNoFlagsAndNoAmplitudes) {
    Phase(1).Jbt = 6;
    Open_Text(mode_phase("A_MODES -2 5 5", 0, "A1 0.1 11\n"));
    Read_Phase_Atoms(1, 0);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    const Phase_Record& p = Phase(1);
    EXPECT_EQ(p.Furth, -2);
    // The negative count goes into the arithmetic unchanged, 97 - 2 = 95. The amplitude line in
    // the text is left unread, so slot 98 keeps its 0.
    EXPECT_EQ(p.Last_Labelled_Slot, 95);
    EXPECT_EQ(p.Amplitude_Flags[0], -3);  // nothing written: the "no flags" mark
    EXPECT_EQ(p.Amplitude_Flags[1], 0);
    EXPECT_FALSE(p.Max_Amplitude_Given);
    EXPECT_FLOAT_EQ(Value(Slots(1), 98), 0.0f);

    // With magnetic amplitudes after them, their slots would fall on the fixed ones.
    SetUp();
    // With -2 nuclear amplitudes the first magnetic one would get slot 97 - 2 + 1 = 96, which is a
    // fixed slot. The check on slot 96 confirms that the refusal comes before anything is written
    // there.
    Phase(1).Jbt = -6;
    Open_Text("V_MODES 1\n 1 Ti1 GM4- 0 0 1 1\nM_MODES 1\n 1 Mn1 mGM1 1 0 0 1\nA_MODES -2\n"
              "MA_MODES 1\nM1 0.5 21\n");
    Read_Phase_Atoms(1, 0);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    EXPECT_EQ(Message(0), " Negative number of amplitudes before the magnetic amplitudes:    -2");
    EXPECT_FLOAT_EQ(Value(Slots(1), 96), 0.0f);
}

// The flags are cleared before their line is read: a reading that fails there keeps
// nothing of the previous one.
TEST_F(Phase_Atoms_Test, AFailedFlagsLineLeavesNoEarlierFlags) {
    Phase(1).Jbt = 6;
    Open_Text(mode_phase("A_MODES 3 3", 3));
    Read_Phase_Atoms(1, 0);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    ASSERT_EQ(Phase(1).Amplitude_Flags[2], 1);
    // SetUp is left out on purpose: the flags of the first reading have to be in place for this
    // failing one to show that it clears them.
    Open_Text(mode_phase("A_MODES three", 0));
    Read_Phase_Atoms(1, 0);
    EXPECT_NE(odx::FindFMT_Status, 0);
    for (int f : Phase(1).Amplitude_Flags) ASSERT_EQ(f, 0);
}

// The amplitudes fill the phase's slots after the 97 fixed ones: 1703 of them fit, and
// the 1704th is refused once its line has been read. Counts above the 830 flags read
// their amplitudes; the flags are decoded for the first 830.
TEST_F(Phase_Atoms_Test, AmplitudesBeyondTheSlotsAreRefusedAfterTheLastFitsLine) {
    // A phase has 1800 slots, and 97 + 1703 = 1800 fills them exactly. 831 is the first count
    // above the 830 flags, so it shows that the flag table does not limit the number of
    // amplitudes.
    struct Case {
        int na;
        int flag;  // the single flag written: NA (all 1) or -NA (all 0)
    } cases[] = {{831, 831}, {1703, -1703}};
    for (const Case& c : cases) {
        SetUp();
        Phase(1).Jbt = 6;
        Open_Text(mode_phase("A_MODES " + std::to_string(c.na) + " " + std::to_string(c.flag), c.na) + "next\n");
        Read_Phase_Atoms(1, 0);
        ASSERT_EQ(odx::FindFMT_Status, 0) << c.na << Message(0);
        EXPECT_EQ(Phase(1).Furth, c.na);
        EXPECT_EQ(Phase(1).Last_Labelled_Slot, 97 + c.na);
        const auto last = static_cast<std::size_t>(97 + c.na - 1);
        EXPECT_EQ(Phase(1).Parameter_Labels[last], "A" + std::to_string(c.na));
        EXPECT_FLOAT_EQ(Code(Slots(1), 97 + c.na), static_cast<float>(10 * c.na + 1));
        for (int f : Phase(1).Amplitude_Flags) ASSERT_EQ(f, c.flag > 0 ? 1 : 0) << c.na;
        EXPECT_EQ(Next_Record(), "next");
    }

    SetUp();
    Phase(1).Jbt = 6;
    Open_Text(mode_phase("A_MODES 1704", 1704) + "next\n");
    Read_Phase_Atoms(1, 0);
    EXPECT_EQ(odx::FindFMT_Status, 100);
    ASSERT_EQ(odx::FindFMT_Message_Lines.nlines, 1);
    EXPECT_EQ(Message(0), " Too many amplitudes ! Maximum number:  1703");
    EXPECT_EQ(Next_Record(), "next");   // the 1704th amplitude line was read
}

// P6 is rounded to the nearest whole number, halves away from zero, to give N_t: -4.5 becomes -5,
// just as 1.6 becomes 2 in the rigid group test. Here two pairs of seven coefficients follow the
// codes line with no beta lines between them, so the last value, 14, is in column 32.
TEST_F(Phase_Atoms_Test, FreeRigidBodyAtomWithNegativeHalfP6ReadsCoefficientsOnly) {
    Phase(1).Jbt = -4;
    Open_Text("Ow O 0.5 0.5 0.5 1.0 1.0 -4.5 0 0 0\n0 0 0 0 0 0\n1 2 3 4 5 6 7\n0 0 0 0 0 0 0\n"
              "8 9 10 11 12 13 14\n0 0 0 0 0 0 0\nnext\n");
    Read_Phase_Atoms(1, 1);
    ASSERT_EQ(odx::FindFMT_Status, 0) << Message(0);
    EXPECT_EQ(Atom(1).N_t, -5);
    EXPECT_FLOAT_EQ(Atom(1).Atom_Parameter_Table[31], 14.0f);
    EXPECT_EQ(Next_Record(), "next");
}

}  // namespace
}  // namespace korvane::testing

/*
 * Exercises the set-up of rigid-body groups, from atom labels to placed atoms, and the Z-matrix
 * placement of molecules. The Groups tests fill the global atom table through add_atom and par,
 * run Rigid_Body_Constraints through stops(), then read back the table, Rigid_Body_Groups and the
 * texts of the run log and run.out. The Molecules tests reach the placement through Rigid_Body_SF
 * instead. Because this state is global, a test that sets up a second model first resets the
 * groups and then sets Orientation_File_Done again, while a test that follows one model into its
 * next cycle raises ICYCLE.
 */
#include "rigid_bodies/rigid_body_groups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "rigid_bodies/rigid_body_molecules.h"
#include "rigid_bodies/rigid_body_structure_factors.h"
#include "rigid_body_fixture.h"

namespace korvane {
namespace {

using testing_rb::Rigid_Phase;
using testing_rb::Stopped;

// The prefix keeps at most two characters and the number is read from the digits behind the
// letters: "ABC3" gives "AB" and 3, "OXY" gives "OX" and 0. Trailing blanks do not count, and a
// label without digits has number 0, just as "C0" has.
TEST(Split_Atom_Label, PrefixAndNumber) {
    struct Case {
        const char* label;
        const char* prefix;
        int number;
    };
    for (const Case& c : {Case{"C12", "C", 12}, Case{"CA12", "CA", 12}, Case{"Fe10", "Fe", 10}, Case{"C", "C", 0},
                          Case{"OXY", "OX", 0}, Case{"C0", "C", 0}, Case{"O1", "O", 1}, Case{"ABC3", "AB", 3},
                          Case{"N2   ", "N", 2}}) {
        std::string p;
        // Starts at -1, a value no case expects, so a label without digits passes only if the call
        // really writes 0.
        int n = -1;
        Split_Atom_Label(c.label, p, n);
        EXPECT_EQ(p, c.prefix) << c.label;
        EXPECT_EQ(n, c.number) << c.label;
    }
}

TEST(Atomic_Mass_Of_Symbol, TableLookUp) {
    struct Case {
        const char* symbol;
        int not_found;
        float mass;
    };
    for (const Case& c : {Case{"O ", 0, 16.00f}, Case{"fe", 0, 55.85f}, Case{"O2", 1, -1.0f}, Case{"LR", 0, 260.0f},
                          Case{"H ", 0, 1.00f}, Case{"XX", 1, -1.0f}}) {
        std::string s = c.symbol;
        // An unknown symbol is expected to read -1 afterwards, which is also the starting value;
        // the flag nf is what tells a missing element from a found one. The look-up ignores case
        // ("fe", "LR") and trailing blanks, but "O2" is not an element.
        float m = -1.0f;
        int nf = -1;
        Atomic_Mass_Of_Symbol(s, m, nf);
        EXPECT_EQ(nf, c.not_found) << c.symbol;
        EXPECT_FLOAT_EQ(m, c.mass) << c.symbol;
    }
}

// P 1 with right angles and edges of 6, 7 and 8 A: a Cartesian shift becomes a fractional one by
// dividing by its own edge. In par(k, c) both numbers count from 1. Columns 1-3 hold the position;
// in the first atom of a group, column 6 is the option, 7, 8 and 15 are the angles and 12-14 the
// centre. Columns 9-11 hold the internal coordinates of an atom.
class Groups : public Rigid_Phase {
protected:
    void SetUp() override {
        Rigid_Phase::SetUp();
        set_phase("P 1", {6.0f, 7.0f, 8.0f}, {90.0f, 90.0f, 90.0f});
    }
    // Runs the set-up; returns whether the run was stopped.
    static bool stops() {
        try {
            // Nat is read at the moment of the call, so a test can fill more atoms than it wants
            // and choose by Nat how many take part. An exception other than Stopped is not caught
            // and fails the test.
            Rigid_Body_Constraints(1, 1, Phase_Records[0].Nat, 0);
        } catch (const Stopped&) {
            return true;
        }
        return false;
    }
};

TEST_F(Groups, BadGroupsStopTheRunWithTheirMessages) {
    struct Case {
        const char* what;
        // A plain function pointer: the lambdas capture nothing and change the model only through
        // functions that need no fixture object.
        void (*make)();
        const char* message;
    };
    const Case cases[] = {
        {"unknown option", [] {
             add_atom(1, "C1", "C");
             par(1, 6) = 7.0f;
         }, " abs(P6) must be equal to: 1, 2, 3, 4 OR 5"},
        {"label of another group", [] {
             add_atom(1, "C1", "C");
             // Number 2 continues the group that C1 opened instead of opening one, so the
             // different prefix is an error. With "N1" the atom would start a group of its own, as
             // in the satellite cases.
             add_atom(2, "N2", "N");
         }, "  Atoms in a group must have the same label"},
        {"satellite without reference", [] {
             add_atom(1, "C1", "C");
             add_atom(2, "N1", "N");
             par(2, 6) = 2.01f;
             par(2, 16) = 9.0f;   // atom 9 is not in the phase
         }, " Satellite group without ref. group"},
        {"satellite before its main group", [] {
             add_atom(1, "C1", "C");
             add_atom(2, "N1", "N");
             par(2, 6) = 2.02f;
             // Atom 2 is the satellite's own first atom, so no earlier group holds the reference.
             par(2, 16) = 2.0f;
         }, "Put Main Group before its satellites"},
        {"mass of an unknown element", [] {
             add_atom(1, "C1", "Xq");
             par(1, 6) = 1.01f;
         }, " Problem with IPG=1 option"},
        {"mass of an unknown element in a molecule", [] {
             add_atom(1, "C1", "Xq");
             par(1, 6) = 4.01f;
         }, " Problem with IPG=1 option"},
        {"free atom with a bad kind of anisotropic terms", [] {
             // A label without a number makes a free atom. P7 then tells the kind of its
             // anisotropic terms, and 2 is not accepted.
             add_atom(1, "OW", "O");
             par(1, 7) = 2.0f;
             par(1, 13) = 0.01f;
         }, "Parameter xl(iat,15) is 1 (Uij)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_files();
        Reset_Atom_Records();
        Reset_Rigid_Bodies();
        // Must follow the reset. With the flag false the set-up would go on to open an orientation
        // file, which is what UncreatableOrientationFileStopsTheRun relies on.
        Orientation_File_Done = true;
        Phase_Records[0].Nat = 0;
        c.make();
        EXPECT_TRUE(stops());
        EXPECT_NE(log_text().find(c.message), std::string::npos) << log_text();
    }
}

TEST_F(Groups, NinetyGroupsFitAndTheNextStops) {
    // Number 1 opens a new group every time, even after an equal label, so ninety atoms "C1" are
    // ninety groups of one atom. Atom 91 is already in the table but stays out of the first run
    // because Nat is 90.
    for (int k = 1; k <= 91; ++k) add_atom(k, k <= 90 ? "C1" : "N1", "C");
    Phase_Records[0].Nat = 90;
    EXPECT_FALSE(stops());
    // The first run has filled the group table; the second must start from an empty one and from
    // an empty log, or the message could not be tied to the 91st group.
    Reset_Rigid_Bodies();
    Orientation_File_Done = true;
    fresh_files();
    Phase_Records[0].Nat = 91;
    EXPECT_TRUE(stops());
    EXPECT_NE(log_text().find("  Number of groups greater than maximum:  90"), std::string::npos);
}

// An orientation file that cannot be created ends the run, naming the file.
TEST_F(Groups, UncreatableOrientationFileStopsTheRun) {
    add_atom(1, "C1", "C");
    CODFIL[0] = "blocked";
    // Clears what an interrupted earlier run may have left, since create_directory needs the name
    // to be free of a plain file.
    std::filesystem::remove_all("blocked1.ort");
    std::filesystem::create_directory("blocked1.ort");   // a folder where the file should go
    Orientation_File_Done = false;
    EXPECT_TRUE(stops());
    std::filesystem::remove_all("blocked1.ort");
    // CODFIL is global: left filled, it would give later tests this name for their orientation
    // file.
    CODFIL[0].clear();
    const std::string log = log_text();
    EXPECT_NE(log.find(" => Error opening file: blocked1.ort ("), std::string::npos) << log;
    EXPECT_EQ(Orientation_Unit, 0);
}

TEST_F(Groups, TlsSlotsBeyondTheTableStop) {
    // 81 TLS groups fit in slots 98..1798; the 82nd does not.
    for (int k = 1; k <= 82; ++k) {
        add_atom(k, "C1", "C");
        par(k, 6) = 5.0f;
    }
    Phase_Records[0].Nat = 81;
    EXPECT_FALSE(stops());
    // Each group takes 21 slots, so the group at index 80 starts at 98 + 80 * 21 = 1778 and ends
    // at 1798. The next would need slots 1799 to 1819.
    EXPECT_EQ(Rigid_Body_Groups[80].TLS_Slot, 1778);
    Reset_Rigid_Bodies();
    Orientation_File_Done = true;
    fresh_files();
    Phase_Records[0].Nat = 82;
    EXPECT_TRUE(stops());
    EXPECT_NE(log_text().find("Dimension out of range with TLS option"), std::string::npos);
}

TEST_F(Groups, ZeroOptionBecomesOneAndSearchRunsDropTheListingSign) {
    add_atom(1, "C1", "C");
    add_atom(2, "N1", "N");
    par(2, 6) = -1.0f;
    // With Cry at 3 the minus sign of P6, which otherwise asks for a listing, is removed from the
    // table itself: -1 becomes 1 and no "Standard option" text is logged.
    Run_Flags.Cry = 3;
    EXPECT_FALSE(stops());
    EXPECT_FLOAT_EQ(par(1, 6), 1.0f);
    EXPECT_FLOAT_EQ(par(2, 6), 1.0f);
    EXPECT_EQ(Rigid_Body_Groups[1].Option, 1);
    EXPECT_EQ(log_text().find("Standard option"), std::string::npos);
}

TEST_F(Groups, SatelliteFollowsTheBondFromItsReferenceAtoms) {
    add_atom(1, "C1", "C");
    add_atom(2, "C2", "C");
    par(1, 12) = 0.5f;
    par(1, 13) = 0.5f;
    par(1, 14) = 0.5f;
    par(2, 9) = 1.5f;    // C2 1.5 A along the local z axis
    add_atom(3, "N1", "N");
    add_atom(4, "N2", "N");
    par(3, 6) = -2.01f;
    par(3, 16) = 2.01f;  // attached at atom 2, axis from atom 1 through atom 2
    par(4, 9) = 1.2f;
    EXPECT_FALSE(stops());
    const Rigid_Body_Group& s = Rigid_Body_Groups[1];
    // P16 packs two atom numbers: the nearest integer is the first and a hundred times the signed
    // rest is the second. Here 2.01 gives 2 and 0.01 * 100 = 1.
    EXPECT_EQ(s.Ref_Atom, 2);
    EXPECT_EQ(s.Ref_Atom2, 1);
    // The satellite's z axis continues the bond 1 -> 2 (along +z here): N2 lies 1.2 A further.
    EXPECT_NEAR(par(4, 3), 0.5f + (1.5f + 1.2f) / 8.0f, 1e-5f);
    EXPECT_NE(log_text().find(" ==> Satellite group N  Nr  2  -> reference atoms : (C2    ,C1    ) of group Nr  1"),
              std::string::npos)
        << log_text();
}

TEST_F(Groups, ListedSatelliteReportsEachVanishingDistance) {
    // C1 and C2 1.5 A apart on z; the satellite's axis runs from C1 through C2.
    // N1 sits on C2 (d1 = 0); N2, 1.5 A back along the axis, sits on C1 (d3 = 0).
    add_atom(1, "C1", "C");
    add_atom(2, "C2", "C");
    par(2, 9) = 1.5f;
    add_atom(3, "N1", "N");
    add_atom(4, "N2", "N");
    par(1, 6) = -1.01f;
    par(3, 6) = -2.01f;
    par(3, 16) = 2.01f;
    par(4, 9) = -1.5f;
    EXPECT_FALSE(stops());
    const std::string log = log_text();
    const std::string listing = file_text("run.out");
    struct Case {
        const char* line;
        bool given;
    };
    // N1 is 1.5 A from C1 and N2 is 1.5 A from C2, so those distances, like C2-C1, do not vanish.
    // The false entries make sure that only real zeros are reported.
    for (const Case& c : {Case{" **** The distance (N1)-(C2) is zero ****", true},
                          Case{" **** The distance (N2)-(C1) is zero ****", true},
                          Case{" **** The distance (N2)-(C2) is zero ****", false},
                          Case{" **** The distance (C2)-(C1) is zero ****", false},
                          Case{" *** PB of distance in the main chain ***", false}}) {
        EXPECT_EQ(log.find(c.line) != std::string::npos, c.given) << c.line << "\n" << log;
        EXPECT_EQ(listing.find(c.line) != std::string::npos, c.given) << c.line;
    }
}

TEST_F(Groups, SatelliteWhoseSecondReferenceNamesNoAtomTakesTheMainAxis) {
    // P16 = 2.97 reads as atom 3 with a second reference of -3: no atom.
    add_atom(1, "C1", "C");
    add_atom(2, "C2", "C");
    add_atom(3, "C3", "C");
    par(1, 7) = 0.4f;
    par(1, 8) = 0.3f;
    par(3, 9) = 1.5f;
    add_atom(4, "N1", "N");
    par(4, 6) = -2.01f;
    par(4, 16) = 2.97f;
    EXPECT_FALSE(stops());
    const Rigid_Body_Group& s = Rigid_Body_Groups[1];
    // Rounding goes to the nearest integer, not down: 2.97 gives 3, and the rest of -0.03 gives
    // -3.
    EXPECT_EQ(s.Ref_Atom, 3);
    EXPECT_EQ(s.Ref_Atom2, -3);
    // Without a second atom there is no bond to follow, so the angles come from P7 and P8 of the
    // main group's first atom, and the log names the first reference atom twice.
    EXPECT_FLOAT_EQ(s.Theta, 0.4f);
    EXPECT_FLOAT_EQ(s.Phi, 0.3f);
    EXPECT_NE(log_text().find(" ==> Satellite group N  Nr  2  -> reference atoms : (C3    ,C3    ) of group Nr  1"),
              std::string::npos)
        << log_text();
}

TEST_F(Groups, TlsListingNamesTheGroupByItsTwoCharacterLabel) {
    add_atom(1, "C1", "C");
    add_atom(2, "C2", "C");
    par(1, 6) = -5.0f;
    par(2, 9) = 1.4f;
    // The first three slots of a TLS group are the diagonal terms of T; unequal values give the
    // tensor three different principal values.
    slot(98) = 0.01f;
    slot(99) = 0.02f;
    slot(100) = 0.03f;
    EXPECT_FALSE(stops());
    const std::string out = file_text("run.out");
    EXPECT_NE(out.find(" => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 1(C )"), std::string::npos) << out;
    EXPECT_NE(out.find(" => Diagonalization of L-tensor(degrees**2) of RBG no.  1(C )"), std::string::npos) << out;
}

TEST_F(Groups, ThreePointGroupBecomesAStandardGroup) {
    add_atom(1, "C1", "C");
    add_atom(2, "C2", "C");
    add_atom(3, "C3", "C");
    const float pos[3][3] = {{0.3f, 0.2f, 0.1f}, {0.45f, 0.25f, 0.12f}, {0.32f, 0.41f, 0.18f}};
    for (int k = 1; k <= 3; ++k)
        for (int c = 0; c < 3; ++c) par(k, 1 + c) = pos[k - 1][c];
    par(1, 6) = -3.0f;
    par(1, 9) = 0.6f;   // second point
    par(1, 10) = 0.1f;
    par(1, 11) = 0.3f;
    par(1, 12) = 0.2f;  // third point, the centre
    par(1, 13) = 0.3f;
    par(1, 14) = 0.05f;
    EXPECT_FALSE(stops());
    // The set-up rewrites the option in the table: 3 becomes 1 and the minus sign that asks for
    // the listing stays. Later cycles therefore read the generated spherical coordinates and not
    // the three points.
    EXPECT_FLOAT_EQ(par(1, 6), -1.0f);
    // Positions are rebuilt from the generated spherical coordinates.
    for (int k = 1; k <= 3; ++k)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(par(k, 1 + c), pos[k - 1][c], 2e-5f) << k << " " << c;
    // The next cycle as an option-1 group puts the atoms in the same places.
    ++ICYCLE;
    // ICYCLE has moved on, so the group is built again, now through option 1. Equal positions show
    // that the generated angles, centre and internal coordinates describe the same placement.
    EXPECT_FALSE(stops());
    for (int k = 1; k <= 3; ++k)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(par(k, 1 + c), pos[k - 1][c], 2e-5f) << k << " " << c;
    EXPECT_NE(log_text().find(" ==> Generating spherical coordinates"), std::string::npos);
}

TEST_F(Groups, FreeAtomUijBecomeBetasOnce) {
    add_atom(1, "OW", "O");
    par(1, 7) = 1.0f;
    par(1, 13) = 0.01f;
    par(1, 14) = 0.02f;
    par(1, 15) = 0.03f;
    EXPECT_FALSE(stops());
    // Orthorhombic: beta_ii = 2 pi^2 U_ii / a_i^2.
    const float k = 2.0f * 3.14159265f * 3.14159265f;
    // With a = 6 A and U11 = 0.01 the factor 2 pi^2 / 36 gives a beta of about 0.00548.
    EXPECT_NEAR(par(1, 13), k * 0.01f / 36.0f, 1e-7f);
    EXPECT_NEAR(par(1, 14), k * 0.02f / 49.0f, 1e-7f);
    EXPECT_NEAR(par(1, 15), k * 0.03f / 64.0f, 1e-7f);
    // P7 at 0 marks the terms as converted. If it stayed at 1, the next cycle would scale the
    // betas by 2 pi^2 / a^2 once more.
    EXPECT_FLOAT_EQ(par(1, 7), 0.0f);
    const float b = par(1, 13);
    ++ICYCLE;
    EXPECT_FALSE(stops());
    EXPECT_FLOAT_EQ(par(1, 13), b);
}

TEST_F(Groups, FreeAtomAskingForItsLineListsItsSixCharacterLabel) {
    add_atom(1, "OW", "O", 1.25f);
    par(1, 1) = 0.61f;
    par(1, 2) = 0.05f;
    par(1, 3) = 0.37f;
    par(1, 6) = -1.0f;
    EXPECT_FALSE(stops());
    // The label is padded to six characters before the coordinates, so "OW" is followed by four
    // blanks of its own field.
    const std::string line = " OW     0.610 0.050 0.370  Biso: 1.250";
    EXPECT_NE(log_text().find(line), std::string::npos) << log_text();
    EXPECT_NE(file_text("run.out").find(line + "\n"), std::string::npos) << file_text("run.out");
}

TEST_F(Groups, ConversionListingReachesTheRunLogWhenP7WasGiven) {
    // P7 = 0.3 rounds to 0: nothing is converted, but P7 was given, so the run log
    // repeats the listing's two lines; P7 = 0 keeps them in the listing alone.
    for (const float p7 : {0.3f, 0.0f}) {
        SCOPED_TRACE(p7);
        fresh_files();
        Reset_Atom_Records();
        Reset_Rigid_Bodies();
        Orientation_File_Done = true;
        Phase_Records[0].Nat = 0;
        add_atom(1, "OW", "O");
        par(1, 7) = p7;
        par(1, 8) = -1.0f;
        par(1, 13) = 0.01f;
        EXPECT_FALSE(stops());
        // A conversion would have turned 0.01 into about 0.0055, so the unchanged value proves
        // that P7 = 0.3 counted as 0.
        EXPECT_FLOAT_EQ(par(1, 13), 0.01f);
        EXPECT_NE(file_text("run.out").find("==> Converting Uij factors into Betaij factors"), std::string::npos);
        EXPECT_EQ(log_text().find("Converting Uij factors") != std::string::npos, p7 != 0.0f) << log_text();
    }
}

TEST_F(Groups, CentreOfMassOfAnIpgGroup) {
    add_atom(1, "C1", "C");
    // The label only places the atom in group C; the mass follows the type, here oxygen.
    add_atom(2, "C2", "O");
    par(1, 6) = 1.01f;
    par(2, 9) = 2.0f;   // O 2 A up the z axis, C at the centre
    EXPECT_FALSE(stops());
    const Rigid_Body_Group& g = Rigid_Body_Groups[0];
    EXPECT_NEAR(g.Mass, 28.01f, 1e-4f);
    // Carbon at z = 0 adds nothing to the moment, so the centre lies at 2 * 16.00 / (12.01 +
    // 16.00), about 1.142 A up the axis. It is a Cartesian length, not a fraction of the cell
    // edge.
    EXPECT_NEAR(g.Centre_Of_Mass[2], 2.0f * 16.0f / 28.01f, 1e-5f);
}

class Molecules : public Rigid_Phase {};

TEST_F(Molecules, ZmatrixGroupIsPlacedWithItsDistancesAnglesAndTorsion) {
    set_phase("P 1", {10.0f, 11.0f, 12.0f}, {90.0f, 90.0f, 90.0f});
    const float deg = 3.14159265f / 180.0f;
    add_atom(1, "M1", "C");
    add_atom(2, "M2", "C");
    add_atom(3, "M3", "C");
    add_atom(4, "M4", "O");
    par(1, 6) = 4.0f;
    par(1, 7) = 0.3f;
    par(1, 8) = 0.8f;
    par(1, 15) = 0.2f;
    par(1, 12) = 0.4f;
    par(1, 13) = 0.5f;
    par(1, 14) = 0.6f;
    // distance, bond angle, torsion (angles in radians in the table), then N1 N2 N3.
    const float z[4][6] = {{0, 0, 0, 0, 0, 0}, {1.5f, 0, 0, 1, 0, 0}, {1.4f, 110.0f, 0, 2, 1, 0}, {1.3f, 120.0f, 60.0f, 3, 2, 1}};
    for (int k = 2; k <= 4; ++k) {
        par(k, 9) = z[k - 1][0];
        par(k, 10) = z[k - 1][1] * deg;
        par(k, 11) = z[k - 1][2] * deg;
        // Column 6 is the option only in the first atom of the group; in the later atoms columns 6
        // to 8 hold the partners N1, N2 and N3. The loop therefore starts at atom 2, or it would
        // overwrite the option 4.
        par(k, 6) = z[k - 1][3];
        par(k, 7) = z[k - 1][4];
        par(k, 8) = z[k - 1][5];
    }
    species(false);
    float v = 0.0f;
    // Called for its side effect: it sets up the molecule and writes the positions into columns 1
    // to 3, which the checks below read. The value v is not used.
    Rigid_Body_SF(1, 1, 1, 1, 4, 0, 1, {1.0f, 1.0f, 1.0f}, 0.05f, v);
    const auto cart = [&](int k) {
        return odx::Vec3{par(k, 1) * 10.0f, par(k, 2) * 11.0f, par(k, 3) * 12.0f};
    };
    const auto dist = [&](int a, int b) {
        const auto p = cart(a), q = cart(b);
        return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
    };
    EXPECT_NEAR(par(1, 1), 0.4f, 1e-6f);
    EXPECT_NEAR(dist(1, 2), 1.5f, 1e-4f);
    EXPECT_NEAR(dist(2, 3), 1.4f, 1e-4f);
    EXPECT_NEAR(dist(3, 4), 1.3f, 1e-4f);
    odx::Vec3 zint{};
    // The partners go in the order of atom 4's connectivity, 3, 2, 1; another order would measure
    // another angle and torsion.
    Cartesian_Atom_To_Zmatrix(zint, cart(4), cart(3), cart(2), cart(1));
    EXPECT_NEAR(zint[0], 1.3f, 1e-4f);
    EXPECT_NEAR(zint[1], 120.0f, 1e-2f);
    // Only the size of the torsion is compared here; PlacingAndMeasuringInvertEachOther covers its
    // sign.
    EXPECT_NEAR(std::fabs(zint[2]), 60.0f, 1e-2f);
    EXPECT_EQ(Molecule_Count[0], 1);
    EXPECT_EQ(Molecule_List[0].Atom_Count, 4);
    // The first cycle lists the molecule as read, in Cartesian and in fractional form.
    const std::string out = file_text("run.out");
    EXPECT_NE(out.find("\n\n =>  MOLECULE of name :  RGB_M\n"
                       "            Type of Molecular description: Z-MATRIX\n"
                       "                          Number of atoms:   4\n"
                       "         Fractional coordinates of centre:     0.40000    0.50000    0.60000\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("            Type of Molecular description: CARTESIAN COORDINATES"), std::string::npos);
    EXPECT_NE(out.find("            Type of Molecular description: FRACTIONAL COORDINATES"), std::string::npos);
    EXPECT_NE(out.find("                            Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ \n"
                       "                            M1      C        0.00000     0.00000     0.00000   0   0   0     0.50000     1.00000\n"
                       "                            M2      C        1.50000     0.00000     0.00000   1   0   0     0.50000     1.00000\n"),
              std::string::npos)
        << out;
}

TEST_F(Molecules, TwoAtomZmatrixGroupIsPlacedToo) {
    // Atom 1 sits at the centre, atom 2 at its distance along the molecule's x axis.
    set_phase("P 1", {10.0f, 11.0f, 12.0f}, {90.0f, 90.0f, 90.0f});
    add_atom(1, "M1", "C");
    add_atom(2, "M2", "O");
    par(1, 6) = 4.0f;
    par(1, 12) = 0.4f;
    par(1, 13) = 0.5f;
    par(1, 14) = 0.6f;
    par(2, 9) = 1.5f;
    // The partner N1 is atom 1. Two atoms have neither a bond angle nor a torsion, so columns 10
    // and 11 are not given.
    par(2, 6) = 1.0f;
    species(false);
    float v = 0.0f;
    Rigid_Body_SF(1, 1, 1, 1, 2, 0, 1, {1.0f, 1.0f, 1.0f}, 0.05f, v);
    EXPECT_NEAR(par(1, 1), 0.4f, 1e-6f);
    EXPECT_NEAR(par(1, 2), 0.5f, 1e-6f);
    EXPECT_NEAR(par(1, 3), 0.6f, 1e-6f);
    EXPECT_NEAR(par(2, 1), 0.4f + 0.15f, 1e-5f);  // no rotation: x along a (10 A)
    EXPECT_NEAR(par(2, 2), 0.5f, 1e-5f);
    EXPECT_NEAR(par(2, 3), 0.6f, 1e-5f);
}

TEST(Zmatrix_Atom, PlacingAndMeasuringInvertEachOther) {
    // The three points must not lie on one line, since the torsion needs the plane they span. That
    // plane is z = 0, so the sign of z tells the side on which an atom is placed.
    const odx::Vec3 p1{0.0f, 0.0f, 0.0f}, p2{1.5f, 0.0f, 0.0f}, p3{2.0f, 1.4f, 0.0f};
    for (const float t : {60.0f, -60.0f, 175.0f, -120.0f, 0.0f}) {
        odx::Vec3 pos{}, z{};
        Zmatrix_Atom_To_Cartesian({1.3f, 109.5f, t}, pos, p1, p2, p3);
        Cartesian_Atom_To_Zmatrix(z, pos, p1, p2, p3);
        EXPECT_NEAR(z[0], 1.3f, 1e-5f);
        EXPECT_NEAR(z[1], 109.5f, 1e-3f);
        EXPECT_NEAR(z[2], t, 2e-2f) << t;
    }
    // +60 and -60 on opposite sides of the plane of the three points.
    odx::Vec3 a{}, b{};
    Zmatrix_Atom_To_Cartesian({1.3f, 109.5f, 60.0f}, a, p1, p2, p3);
    Zmatrix_Atom_To_Cartesian({1.3f, 109.5f, -60.0f}, b, p1, p2, p3);
    // The product is negative only if the two atoms have z of opposite sign; a placement that lost
    // the sign of the torsion would give a positive one.
    EXPECT_LT(a[2] * b[2], 0.0f);
}

}  // namespace
}  // namespace korvane

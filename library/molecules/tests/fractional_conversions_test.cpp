/*
 * Checks the conversions to and from fractional coordinates against values that can be worked out
 * by hand. The helpers build a molecule centred in a cubic cell, where a Cartesian offset d
 * appears as 0.5 + d/10; the tests alter it, convert it, and compare coordinates, kind letter and
 * error state. That error state is shared by the tests, so many cases reset it first, and some set
 * it beforehand to see how a conversion treats an old error.
 */
#include <gtest/gtest.h>

#include "cell/cell_type.h"
#include "molecules/cartesian_to_fractional.h"
#include "molecules/fractional_conversions.h"

namespace odx {
namespace {

const Mat3 identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Edges of 10 and right angles make the conversion a division by 10: an offset of (1, 2, 3) from
// the centre becomes (0.1, 0.2, 0.3).
Cell_Type cubic10() {
    Cell_Type cell;
    Define_Cell({10, 10, 10}, {90, 90, 90}, cell);
    return cell;
}

// Builds a molecule that has its crystal placement and orientation matrix set, so a test needs to
// take away or change only what it is about. The letter is stored as given, valid or not. The
// centre is the middle of the cell.
Molecule_Type placed(const char* letter, std::initializer_list<Vec3> atoms) {
    Molecule_Type m;
    New_Molecule(m, static_cast<int>(atoms.size()));
    m.Molecule_Name = "probe";
    m.Coordinates_Type = letter;
    m.In_Crystal = true;
    m.Matrix_Defined = true;
    m.Orientation_Matrix = identity;
    m.Centre = {0.5f, 0.5f, 0.5f};
    int i = 0;
    for (const auto& a : atoms) {
        m.Atom_Label[i] = "A" + std::to_string(i + 1);
        m.Atom_Coor[i++] = a;
    }
    return m;
}

void expect_near3(const Vec3& got, const Vec3& want, float tol = 1.0e-4f) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << "component " << k;
}

TEST(CartesianToFractional, OrientationFromAnglesWhenNotDefined) {
    struct Case {
        const char* kind;
        Vec3 angles, atom, frac;
    };
    // The angle of 90 turns x into y in the P rows and z into y in the E rows; an atom on the
    // rotation axis stays put. So (1, 0, 0) under P becomes (0, 1, 0), and 0.5 + 1/10 gives 0.6 in
    // y.
    const Case cases[] = {
        {"P", {90, 0, 0}, {1, 0, 0}, {0.5f, 0.6f, 0.5f}}, {"P", {90, 0, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.6f}},
        {"E", {0, 90, 0}, {0, 0, 1}, {0.5f, 0.6f, 0.5f}}, {"E", {0, 90, 0}, {1, 0, 0}, {0.6f, 0.5f, 0.5f}},
        {"P", {0, 0, 0}, {1, 2, 3}, {0.6f, 0.7f, 0.8f}},  {"E", {0, 0, 0}, {1, 2, 3}, {0.6f, 0.7f, 0.8f}},
    };
    const Cell_Type cell = cubic10();
    for (const auto& c : cases) {
        Reset_Molecule_Error();
        Molecule_Type m = placed("C", {c.atom});
        m.Matrix_Defined = false;
        // Were this zero matrix used in place of the angles, the atom would land on the centre.
        m.Orientation_Matrix = Mat3{};
        m.TypeAngles = c.kind;
        m.Orientation = c.angles;
        Cartesian_to_Fractional(m, cell);
        EXPECT_FALSE(Molecule_Error_Flag);
        EXPECT_EQ(m.Coordinates_Type, "F");
        EXPECT_TRUE(m.Matrix_Defined);
        expect_near3(m.Atom_Coor[0], c.frac);
        EXPECT_EQ(m.Orientation, c.angles);
        if (c.angles == Vec3{0, 0, 0})
            for (int i = 0; i < 3; ++i) expect_near3(m.Orientation_Matrix[i], identity[i], 1e-6f);
    }
}

TEST(CartesianToFractional, DefinedMatrixIsUsedAndAngleIgnored) {
    Molecule_Type m = placed("C", {{1, 0, 0}, {0, 0, 0}});
    m.Orientation_Matrix = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};  // 90 degrees about z
    // These angles disagree with the matrix; if they were used, the first atom would miss its
    // expected place.
    m.Orientation = {33, 44, 55};
    m.TypeAngles = "E";
    Cartesian_to_Fractional(m, cubic10());
    expect_near3(m.Atom_Coor[0], {0.5f, 0.6f, 0.5f});
    EXPECT_EQ(m.Atom_Coor[1], m.Centre);  // the frame origin lands on the centre
    EXPECT_EQ(m.Orientation_Matrix[0][1], -1.0f);
}

TEST(CartesianToFractional, OutputKeepsTheInputsMatrixState) {
    Molecule_Type m = placed("C", {{1, 2, 3}});
    m.Matrix_Defined = false;
    m.TypeAngles = "P";
    // A mark to follow: the output must hold the 1.0 rebuilt from the angles, while the input
    // keeps the 7.0 and its undefined state.
    m.Orientation_Matrix[1][1] = 7.0f;
    Molecule_Type out;
    Cartesian_to_Fractional(m, cubic10(), out);
    EXPECT_EQ(out.Coordinates_Type, "F");
    EXPECT_TRUE(out.Matrix_Defined);
    EXPECT_EQ(out.Orientation_Matrix[1][1], 1.0f);
    EXPECT_EQ(out.Molecule_Name, "probe");
    EXPECT_EQ(m.Coordinates_Type, "C");
    EXPECT_FALSE(m.Matrix_Defined);
    EXPECT_EQ(m.Orientation_Matrix[1][1], 7.0f);
    EXPECT_EQ(m.Atom_Coor[0], (Vec3{1, 2, 3}));
}

TEST(CartesianToFractional, ChecksInOrder) {
    struct Case {
        const char* letter;
        int n;
        bool in_crystal;
        const char* message;
    };
    // The third row breaks two conditions, no atoms and no crystal, and expects the message on
    // atoms, which fixes the order of the checks. The letter is compared with its case, so c is
    // refused.
    const Case cases[] = {
        {"c", 1, true, "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates"},
        {"F", 1, true, "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates"},
        {"C", 0, false, "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"},
        {"C", 1, false, "Error in Cartesian_to_Fractional: the input molecule haven't crystal information"},
    };
    for (const auto& c : cases) {
        Reset_Molecule_Error();
        Molecule_Type m = c.n > 0 ? placed(c.letter, {{1, 2, 3}}) : Molecule_Type{};
        m.Coordinates_Type = c.letter;
        m.In_Crystal = c.in_crystal;
        // Starts with one atom, so a count of 0 afterwards shows that the output was emptied
        // although the conversion failed.
        Molecule_Type out = placed("C", {{0, 0, 0}});
        Cartesian_to_Fractional(m, cubic10(), out);
        EXPECT_TRUE(Molecule_Error_Flag);
        EXPECT_EQ(Molecule_Error_Message, c.message);
        EXPECT_EQ(out.N_Atoms, 0);
        EXPECT_EQ(m.Coordinates_Type, c.letter);
        if (c.n > 0) {
            EXPECT_EQ(m.Atom_Coor[0], (Vec3{1, 2, 3}));
        }
    }
    Reset_Molecule_Error();
    // an unset cell is not refused: every atom lands on the centre
    Molecule_Type m = placed("C", {{1, 2, 3}});
    Cartesian_to_Fractional(m, Cell_Type{});
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(m.Atom_Coor[0], m.Centre);
}

// A chain of four atoms whose coordinates are distance, bond angle and torsion. The references are
// 1-based: atom 4 is 1.5 from atom 3, at 120 degrees to atom 2, with its torsion taken to atom 1.
// Atom 3 names only atom 2 and leaves its second reference at 0.
Molecule_Type zmatrix(float torsion) {
    Molecule_Type m = placed("Z", {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 120, 0}, {1.5f, 120, torsion}});
    m.Atom_Conn[2] = {2, 0, 0};
    m.Atom_Conn[3] = {3, 2, 1};
    return m;
}

TEST(ToFractional, WorkedExamples) {
    const Cell_Type cell = cubic10();
    Reset_Molecule_Error();
    Molecule_Type s = placed("S", {{1, 90, 0}, {2, 90, 90}, {2, 180, 0}, {1, 90, 180}, {0, 0, 0}});
    Spherical_to_Fractional(s, cell);
    EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    EXPECT_EQ(s.Coordinates_Type, "F");
    // Worked by hand: (2, 180, 0) points along -z, so z is 0.5 - 2/10 = 0.3; a distance of 0 stays
    // on the centre.
    const Vec3 want_s[] = {{0.6f, 0.5f, 0.5f}, {0.5f, 0.7f, 0.5f}, {0.5f, 0.5f, 0.3f}, {0.4f, 0.5f, 0.5f},
                           {0.5f, 0.5f, 0.5f}};
    for (int i = 0; i < 5; ++i) expect_near3(s.Atom_Coor[i], want_s[i]);

    // The sign of the torsion only mirrors atom 4 through the xy plane: z is -1.125 for 60 and
    // +1.125 for -60, thus 0.3875 or 0.6125.
    for (float t : {60.0f, -60.0f}) {
        Molecule_Type z = zmatrix(t);
        Zmatrix_to_Fractional(z, cell);
        EXPECT_FALSE(Molecule_Error_Flag);
        EXPECT_EQ(z.Coordinates_Type, "F");
        expect_near3(z.Atom_Coor[0], {0.5f, 0.5f, 0.5f});
        expect_near3(z.Atom_Coor[1], {0.65f, 0.5f, 0.5f});
        // From atom 2 at x = 1.5 the bond continues 0.75 in x and 1.299 in y, which gives 2.25 and
        // 1.299 before the division by 10.
        expect_near3(z.Atom_Coor[2], {0.725f, 0.6299f, 0.5f});
        expect_near3(z.Atom_Coor[3], {0.70625f, 0.72733f, t > 0 ? 0.3875f : 0.6125f});
        // The second reference of atom 3, given as 0, has been filled in with atom 1.
        EXPECT_EQ(z.Atom_Conn[2], (Vec3i{2, 1, 0}));
    }
    // a skipped atom's Z-matrix values go through as Cartesian coordinates
    Molecule_Type z = zmatrix(60.0f);
    // A missing third reference makes the conversion skip atom 4, so (1.5, 120, 60) is divided by
    // 10 and shifted by 0.5 to (0.65, 12.5, 6.5).
    z.Atom_Conn[3][2] = 0;
    Zmatrix_to_Fractional(z, cell);
    expect_near3(z.Atom_Coor[3], {0.65f, 12.5f, 6.5f});
}

TEST(ToFractional, WithoutCrystalInformation) {
    const Cell_Type cell = cubic10();
    // Z-matrix: the Cartesian working copy is stored, the error tells the failure
    Reset_Molecule_Error();
    Molecule_Type z = zmatrix(60.0f);
    z.In_Crystal = false;
    Zmatrix_to_Fractional(z, cell);
    EXPECT_EQ(Molecule_Error_Message, "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
    EXPECT_EQ(z.Coordinates_Type, "C");
    expect_near3(z.Atom_Coor[3], {2.0625f, 2.2733f, -1.125f});
    Reset_Molecule_Error();
    Molecule_Type z2 = zmatrix(60.0f);
    z2.In_Crystal = false;
    Molecule_Type out;
    Zmatrix_to_Fractional(z2, cell, out);
    EXPECT_TRUE(Molecule_Error_Flag);
    EXPECT_EQ(z2.Coordinates_Type, "Z");
    EXPECT_EQ(out.Coordinates_Type, "C");
    EXPECT_EQ(out.N_Atoms, 4);

    // spherical: nothing is stored
    Reset_Molecule_Error();
    Molecule_Type s = placed("S", {{1, 90, 0}});
    s.In_Crystal = false;
    Molecule_Type sout;
    Spherical_to_Fractional(s, cell, sout);
    // Step (II) is named because the change to Cartesian worked and the crystal placement did not.
    EXPECT_EQ(Molecule_Error_Message, "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");
    EXPECT_EQ(s.Coordinates_Type, "S");
    EXPECT_EQ(sout.N_Atoms, 0);
    Reset_Molecule_Error();
}

TEST(ToFractional, EarlierFlagAndFrameChecks) {
    const Cell_Type cell = cubic10();
    // Spherical_to_Fractional takes an error left from before as a failure of its first step and
    // stores nothing.
    detail::set_molecule_error("earlier");
    Molecule_Type s = placed("S", {{1, 90, 0}});
    Spherical_to_Fractional(s, cell);
    EXPECT_EQ(Molecule_Error_Message, "Error in Spherical_to_Fractional: Intermediate procedure fail (I)!");
    EXPECT_EQ(s.Coordinates_Type, "S");
    // Zmatrix_to_Fractional, in contrast, finishes its work and leaves the old message standing,
    // so a set flag after it does not prove that this call failed.
    detail::set_molecule_error("earlier");
    Molecule_Type z = zmatrix(60.0f);
    Zmatrix_to_Fractional(z, cell);
    EXPECT_EQ(z.Coordinates_Type, "F");
    EXPECT_EQ(Molecule_Error_Message, "earlier");

    struct Case {
        const char* letter;
        int n;
        bool spherical;
        const char* message;
    };
    // An empty molecule with the letter C gets the message on the letter, so the kind is checked
    // before the atom count.
    const Case cases[] = {
        {"z", 4, false, "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates"},
        {"C", 0, false, "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates"},
        {"Z", 0, false, "Error in Zmatrix_to_Fractional: No atoms found"},
        {"s", 1, true, "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates"},
        {"S", 0, true, "Error in Spherical_to_Fractional: No atoms are defined"},
    };
    for (const auto& c : cases) {
        Reset_Molecule_Error();
        // A nonzero n yields the four-atom chain, also in the spherical row with n = 1; the letter
        // is refused before the coordinates matter.
        Molecule_Type m = c.n > 0 ? zmatrix(60.0f) : Molecule_Type{};
        m.Coordinates_Type = c.letter;
        const Molecule_Type before = m;
        Molecule_Type out = zmatrix(1.0f);
        if (c.spherical)
            Spherical_to_Fractional(m, cell, out);
        else
            Zmatrix_to_Fractional(m, cell, out);
        EXPECT_EQ(Molecule_Error_Message, c.message);
        EXPECT_EQ(out.N_Atoms, 0);
        EXPECT_TRUE(out.Atom_Coor.empty());
        EXPECT_EQ(m.Atom_Coor, before.Atom_Coor);
    }
    // success with an output: the input keeps its description
    Reset_Molecule_Error();
    Molecule_Type in = zmatrix(60.0f);
    Molecule_Type out;
    Zmatrix_to_Fractional(in, cell, out);
    EXPECT_EQ(in.Coordinates_Type, "Z");
    EXPECT_EQ(out.Coordinates_Type, "F");
    EXPECT_EQ(out.Atom_Label[3], "A4");
}

TEST(FromFractional, ToSphericalWorkedExample) {
    const Cell_Type cell = cubic10();
    Reset_Molecule_Error();
    // The second atom lies 0.2 from the centre in y, which is 2 in Cartesian units: distance 2,
    // Theta 90, Phi 90.
    Molecule_Type f = placed("F", {{0.6f, 0.5f, 0.5f}, {0.5f, 0.7f, 0.5f}, {0.5f, 0.5f, 0.3f}, {0.5f, 0.5f, 0.5f}});
    Molecule_Type out;
    Fractional_to_Spherical(f, cell, out);
    EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    EXPECT_EQ(out.Coordinates_Type, "S");
    EXPECT_EQ(f.Coordinates_Type, "F");
    const Vec3 want[] = {{1, 90, 0}, {2, 90, 90}, {2, 180, 0}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) expect_near3(out.Atom_Coor[i], want[i], 2e-4f);

    // the orientation matrix is built from the angles when not defined
    Molecule_Type g = placed("F", {{0.6f, 0.5f, 0.5f}});
    g.Matrix_Defined = false;
    g.Orientation_Matrix = Mat3{};
    g.TypeAngles = "P";
    Fractional_to_Spherical(g, cell);
    EXPECT_EQ(g.Coordinates_Type, "S");
    EXPECT_TRUE(g.Matrix_Defined);
    EXPECT_EQ(g.Orientation_Matrix[0][0], 1.0f);
}

TEST(FromFractional, FlagsAndMessages) {
    const Cell_Type cell = cubic10();
    detail::set_molecule_error("earlier");
    Molecule_Type f = placed("F", {{0.6f, 0.5f, 0.5f}});
    Fractional_to_Spherical(f, cell);
    EXPECT_EQ(Molecule_Error_Message, "Error in Fractional_to_Spherical: Intermediate procedure fail (I)!");
    EXPECT_EQ(f.Coordinates_Type, "F");

    // without crystal information the first step clears the state on its way
    detail::set_molecule_error("earlier");
    Molecule_Type free = placed("F", {{0.1f, 0.1f, 0.1f}, {0.2f, 0.1f, 0.1f}, {0.1f, 0.2f, 0.1f}});
    free.In_Crystal = false;
    Fractional_to_Spherical(free, cell);
    EXPECT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    EXPECT_EQ(Molecule_Error_Message, "");
    EXPECT_EQ(free.Coordinates_Type, "S");

    Reset_Molecule_Error();
    // Two atoms pass the step to Cartesian but are refused by the step to the Z-matrix. The
    // coordinates are compared exactly, since the failed work must not touch the input.
    Molecule_Type two = placed("F", {{0.6f, 0.5f, 0.5f}, {0.5f, 0.6f, 0.5f}});
    Fractional_to_Zmatrix(two, cell);
    EXPECT_EQ(Molecule_Error_Message, "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!");
    EXPECT_EQ(two.Coordinates_Type, "F");
    EXPECT_EQ(two.Atom_Coor[1], (Vec3{0.5f, 0.6f, 0.5f}));

    struct Case {
        const char* letter;
        int n;
        bool zmat;
        const char* message;
    };
    const Case cases[] = {
        {"f", 1, false, "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates"},
        {"C", 0, false, "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates"},
        {"F", 0, false, "Error in Fractional_to_Spherical: No atoms are defined"},
        {"f", 1, true, "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates"},
        {"F", 0, true, "Error in Fractional_to_Zmatrix: No atoms are defined"},
    };
    for (const auto& c : cases) {
        Reset_Molecule_Error();
        Molecule_Type m = c.n > 0 ? placed("F", {{0.6f, 0.5f, 0.5f}}) : Molecule_Type{};
        m.Coordinates_Type = c.letter;
        Molecule_Type out = placed("F", {{0, 0, 0}});
        if (c.zmat)
            Fractional_to_Zmatrix(m, cell, out);
        else
            Fractional_to_Spherical(m, cell, out);
        EXPECT_TRUE(Molecule_Error_Flag);
        EXPECT_EQ(Molecule_Error_Message, c.message);
        EXPECT_EQ(out.N_Atoms, 0);
        EXPECT_EQ(m.Coordinates_Type, c.letter);
    }
    Reset_Molecule_Error();
}

TEST(FromFractional, ToZmatrixRoundTrip) {
    const Cell_Type cell = cubic10();
    Reset_Molecule_Error();
    // a bent chain placed at the identity orientation: its Z-matrix read back
    Molecule_Type z = zmatrix(60.0f);
    // Names the partner of atom 2, which zmatrix leaves at 0.
    z.Atom_Conn[1] = {1, 0, 0};
    Molecule_Type f;
    Zmatrix_to_Fractional(z, cell, f);
    ASSERT_FALSE(Molecule_Error_Flag);
    Molecule_Type back;
    Fractional_to_Zmatrix(f, cell, back);
    ASSERT_FALSE(Molecule_Error_Flag) << Molecule_Error_Message;
    EXPECT_EQ(back.Coordinates_Type, "Z");
    EXPECT_TRUE(back.Connectivity_Defined);
    EXPECT_EQ(f.Coordinates_Type, "F");
    // distances of atoms 2 to 4 to their first partner stay 1.5
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(back.Atom_Coor[i][0], 1.5f, 1e-4f) << i;
    // A looser tolerance in degrees, as the angle is recovered from single-precision coordinates
    // after several conversions.
    EXPECT_NEAR(back.Atom_Coor[2][1], 120.0f, 1e-2f);
}

}  // namespace
}  // namespace odx

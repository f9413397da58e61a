/*
 * Checks the conversions from Z-matrix to Cartesian, from Cartesian to spherical, and from
 * Z-matrix to spherical on small molecules with results worked out by hand. worked_example
 * supplies a four-atom chain whose torsion and third bond can be varied, and cartesian builds
 * plain position lists. The conversions report failure through the shared Molecule_Error_Flag and
 * Molecule_Error_Message, which a later success does not clear. Tests that look at this state
 * therefore reset it first, and those that provoke an error reset it again at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "molecules/spherical_conversions.h"
#include "molecules/zmatrix_to_cartesian.h"

namespace odx {
namespace {

// Atom 2 at 1.5; atom 3 bonded to atom n1_3 at 1.5, angle 120; atom 4 bonded to 3,
// angle to 2, torsion to 1.
Molecule_Type worked_example(float torsion, int n1_3 = 2) {
    Molecule_Type m;
    New_Molecule(m, 4);
    m.Molecule_Name = "chain";
    m.Coordinates_Type = "Z";
    m.Atom_Label = {"C1", "C2", "C3", "C4"};
    m.Atom_Coor[0] = {7.0f, 8.0f, 9.0f};  // atom 1 ends at the origin whatever it holds
    // Atoms 1 and 2 carry entries that the conversion has to overwrite: this connectivity must
    // become {0, 0, 0}, and the 33 and 44 of atom 2 must become zeros.
    m.Atom_Conn[0] = {3, 2, 1};
    m.Atom_Coor[1] = {1.5f, 33.0f, 44.0f};
    m.Atom_Conn[1] = {0, 0, 0};
    m.Atom_Coor[2] = {1.5f, 120.0f, 55.0f};
    m.Atom_Conn[2] = {n1_3, 0, 0};
    m.Atom_Coor[3] = {1.5f, 120.0f, torsion};
    m.Atom_Conn[3] = {3, 2, 1};
    m.Atom_Biso = {1, 2, 3, 4};
    return m;
}

void expect_near3(const Vec3& got, const Vec3& want, float tol = 1.0e-4f) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << "component " << k;
}

TEST(ZmatrixToCartesian, WorkedExampleTorsions) {
    struct Case {
        float t;
        Vec3 atom4;
    };
    // At torsion 60 the offset out of the plane is 1.5 * sin 120 * sin 60 = 1.125. The plane
    // normal of this chain points along -z, so a positive torsion gives a negative z and a
    // negative torsion the mirror image. The side follows the sign of the torsion value itself,
    // which is why 270 lands where 90 does and not where -90 does.
    const Case cases[] = {
        {60.0f, {2.0625f, 2.2733f, -1.125f}},  {-60.0f, {2.0625f, 2.2733f, 1.125f}},
        {0.0f, {1.5f, 2.5981f, 0.0f}},         {180.0f, {3.75f, 1.2990f, 0.0f}},
        {90.0f, {2.625f, 1.9486f, -1.2990f}},  {270.0f, {2.625f, 1.9486f, -1.2990f}},  // not periodic
        {-90.0f, {2.625f, 1.9486f, 1.2990f}},
    };
    for (const auto& c : cases) {
        // The flag survives from one conversion to the next, so without this reset the
        // EXPECT_FALSE below could fail on an error left by something else.
        Reset_Molecule_Error();
        Molecule_Type m = worked_example(c.t);
        Zmatrix_to_Cartesian(m);
        EXPECT_FALSE(Molecule_Error_Flag);
        EXPECT_EQ(m.Coordinates_Type, "C");
        expect_near3(m.Atom_Coor[0], {0, 0, 0});
        expect_near3(m.Atom_Coor[1], {1.5f, 0, 0});
        expect_near3(m.Atom_Coor[2], {2.25f, 1.2990f, 0});
        SCOPED_TRACE(c.t);
        expect_near3(m.Atom_Coor[3], c.atom4);
        EXPECT_EQ(m.Atom_Conn[0], (Vec3i{0, 0, 0}));
        // The first three atoms get a standard connectivity whatever the input held; that of atom
        // 4 is kept as given.
        EXPECT_EQ(m.Atom_Conn[1], (Vec3i{1, 0, 0}));
        EXPECT_EQ(m.Atom_Conn[2], (Vec3i{2, 1, 0}));
        EXPECT_EQ(m.Atom_Conn[3], (Vec3i{3, 2, 1}));
        EXPECT_EQ(m.Atom_Biso[3], 4.0f);
        EXPECT_EQ(m.Molecule_Name, "chain");
    }
}

TEST(ZmatrixToCartesian, AtomThreeBondedToAtomOneOrOther) {
    Molecule_Type m = worked_example(60.0f, 1);
    Zmatrix_to_Cartesian(m);
    // Bonded to atom 1 at the origin, atom 3 lies at 1.5 * cos 120 = -0.75 and 1.5 * sin 120 =
    // 1.2990.
    expect_near3(m.Atom_Coor[2], {-0.75f, 1.2990f, 0});
    EXPECT_EQ(m.Atom_Conn[2], (Vec3i{1, 2, 0}));
    // Any first reference other than 1 counts as a bond to atom 2, even a missing one (0) or the
    // atom itself (3), and the connectivity is rewritten to say so.
    for (int n1 : {0, 3}) {
        Molecule_Type z = worked_example(60.0f, n1);
        Zmatrix_to_Cartesian(z);
        expect_near3(z.Atom_Coor[2], {2.25f, 1.2990f, 0});
        EXPECT_EQ(z.Atom_Conn[2], (Vec3i{2, 1, 0}));
    }
    // the sine of a negative bond angle puts atom 3 below the x axis
    Molecule_Type neg = worked_example(60.0f);
    neg.Atom_Coor[2][1] = -120.0f;
    Zmatrix_to_Cartesian(neg);
    EXPECT_NEAR(neg.Atom_Coor[2][1], -1.2990f, 1e-4f);
}

TEST(ZmatrixToCartesian, NegativeBondAngleFromAtomFourOnActsLikePositive) {
    Molecule_Type a = worked_example(60.0f);
    Molecule_Type b = worked_example(60.0f);
    // From atom 4 on the sine is the positive root of 1 - cos², and the cosine is the same for 120
    // and -120, so the sign of the angle is lost. Atom 3 uses the sine directly and keeps it.
    b.Atom_Coor[3][1] = -120.0f;
    Zmatrix_to_Cartesian(a);
    Zmatrix_to_Cartesian(b);
    expect_near3(b.Atom_Coor[3], a.Atom_Coor[3], 1e-6f);
}

TEST(ZmatrixToCartesian, MissingOrOutsideReferenceKeepsTheZmatrixValues) {
    // The cases are a zero third reference, a zero first one, one above the atom count and a
    // negative one. The atom is skipped rather than reported, so the comparison can be exact:
    // distance, angle and torsion remain although the molecule is now marked "C".
    for (const Vec3i conn : {Vec3i{3, 2, 0}, Vec3i{0, 2, 1}, Vec3i{3, 9, 1}, Vec3i{3, -1, 1}}) {
        Molecule_Type m = worked_example(60.0f);
        m.Atom_Conn[3] = conn;
        Zmatrix_to_Cartesian(m);
        EXPECT_EQ(m.Coordinates_Type, "C");
        EXPECT_EQ(m.Atom_Coor[3], (Vec3{1.5f, 120.0f, 60.0f}));
        EXPECT_EQ(m.Atom_Conn[3], conn);
    }
}

TEST(ZmatrixToCartesian, OneAndTwoAtomMoleculesPlaceWhatExists) {
    Molecule_Type one;
    New_Molecule(one, 1);
    one.Coordinates_Type = "Z";
    one.Atom_Coor[0] = {1, 2, 3};
    Zmatrix_to_Cartesian(one);
    EXPECT_EQ(one.Atom_Coor[0], Vec3{});
    Molecule_Type two;
    New_Molecule(two, 2);
    two.Coordinates_Type = "Z";
    // Only the distance of atom 2 has a meaning, so 1.1 stays as x and the 2 and 3 are replaced by
    // zeros.
    two.Atom_Coor[1] = {1.1f, 2, 3};
    Zmatrix_to_Cartesian(two);
    EXPECT_EQ(two.Atom_Coor[1], (Vec3{1.1f, 0, 0}));
    EXPECT_EQ(two.Atom_Conn[1], (Vec3i{1, 0, 0}));
}

TEST(ZmatrixToCartesian, OutputMoleculeLeavesInputUnchanged) {
    Molecule_Type in = worked_example(60.0f);
    // The conversion takes its input by non-const reference, so a copy made beforehand is needed
    // to show that nothing was written to it.
    const Molecule_Type before = in;
    Molecule_Type out;
    Reset_Molecule_Error();
    Zmatrix_to_Cartesian(in, out);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(in.Coordinates_Type, "Z");
    EXPECT_EQ(in.Atom_Coor[3], before.Atom_Coor[3]);
    EXPECT_EQ(in.Atom_Conn[0], before.Atom_Conn[0]);
    EXPECT_EQ(out.N_Atoms, 4);
    EXPECT_EQ(out.Coordinates_Type, "C");
    EXPECT_EQ(out.Atom_Label[2], "C3");
    expect_near3(out.Atom_Coor[3], {2.0625f, 2.2733f, -1.125f});
}

TEST(ConversionFrame, KindAndCountChecks) {
    struct Case {
        const char* letter;
        int n;
        const char* message;
    };
    // The kind is compared case-sensitively, so "z" is refused like "C". The third row fails both
    // checks and fixes their order: the message about the kind wins over the one about the atom
    // count.
    const Case cases[] = {
        {"C", 4, "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix"},
        {"z", 4, "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix"},
        {"C", 0, "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix"},  // kind first
        {"Z", 0, "Error in Zmatrix_to_Cartesian: Not atoms are defined"},
    };
    for (const auto& c : cases) {
        Reset_Molecule_Error();
        Molecule_Type m = c.n > 0 ? worked_example(60.0f) : Molecule_Type{};
        m.Coordinates_Type = c.letter;
        const Molecule_Type before = m;
        // Starts with four atoms, so the zero count expected below shows that a refused conversion
        // empties the output instead of leaving old contents in it.
        Molecule_Type out = worked_example(10.0f);
        Zmatrix_to_Cartesian(m, out);
        EXPECT_TRUE(Molecule_Error_Flag);
        EXPECT_EQ(Molecule_Error_Message, c.message);
        EXPECT_EQ(out.N_Atoms, 0);
        EXPECT_TRUE(out.Atom_Coor.empty());
        EXPECT_EQ(out.Molecule_Name, std::string(80, '\0'));  // the type's default value
        EXPECT_EQ(m.Coordinates_Type, before.Coordinates_Type);
        EXPECT_EQ(m.Atom_Coor, before.Atom_Coor);
    }
    Reset_Molecule_Error();
}

TEST(ConversionFrame, ErrorStateIsNeverClearedBySuccess) {
    // A conversion that works leaves both the flag and the message of an earlier failure alone, so
    // a caller who wants to judge a single call has to reset the state before it.
    detail::set_molecule_error("earlier failure");
    Molecule_Type m = worked_example(60.0f);
    Zmatrix_to_Cartesian(m);
    EXPECT_EQ(m.Coordinates_Type, "C");
    EXPECT_TRUE(Molecule_Error_Flag);
    EXPECT_EQ(Molecule_Error_Message, "earlier failure");
    Reset_Molecule_Error();
}

Molecule_Type cartesian(std::initializer_list<Vec3> atoms) {
    Molecule_Type m;
    New_Molecule(m, static_cast<int>(atoms.size()));
    m.Coordinates_Type = "C";
    int i = 0;
    for (const auto& a : atoms) m.Atom_Coor[i++] = a;
    return m;
}

TEST(CartesianToSpherical, PositionsAroundTheFrameOrigin) {
    struct Case {
        Vec3 c, s;
    };
    // Results are distance, angle from +z and angle in the xy plane from +x, in degrees. For (1,
    // 1, 1) this gives √3, acos(1/√3) = 54.7356 and 45. The last angle is signed, so -y gives -90
    // and not 270. On the z axis and at the origin it has no direction to measure and is 0; the
    // last row expects the same for x and y of 0.000001, where the plain arc tangent would give
    // 45.
    const Case cases[] = {
        {{1, 0, 0}, {1, 90, 0}},
        {{0, 1, 0}, {1, 90, 90}},
        {{-1, 0, 0}, {1, 90, 180}},
        {{0, -1, 0}, {1, 90, -90}},
        {{3, 4, 0}, {5, 90, 53.1301f}},
        {{1, 1, 1}, {1.7320508f, 54.7356f, 45}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 0, 2}, {2, 0, 0}},
        {{0, 0, -2}, {2, 180, 0}},
        {{0.000001f, 0.000001f, 1}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        Molecule_Type m = cartesian({c.c});
        Cartesian_to_Spherical(m);
        EXPECT_EQ(m.Coordinates_Type, "S");
        SCOPED_TRACE(c.c[0]);
        expect_near3(m.Atom_Coor[0], c.s);
    }
}

TEST(CartesianToSpherical, RefusalsAndOutput) {
    for (const char* letter : {"c", "S"}) {
        Reset_Molecule_Error();
        Molecule_Type m = cartesian({{1, 0, 0}});
        m.Coordinates_Type = letter;
        // Filled beforehand so that the zero atom count below can only come from the refusal.
        Molecule_Type out = cartesian({{1, 2, 3}});
        Cartesian_to_Spherical(m, out);
        EXPECT_EQ(Molecule_Error_Message,
                  "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates");
        EXPECT_EQ(out.N_Atoms, 0);
        EXPECT_EQ(m.Atom_Coor[0], (Vec3{1, 0, 0}));
    }
    Reset_Molecule_Error();
    Molecule_Type none;
    none.Coordinates_Type = "C";
    Cartesian_to_Spherical(none);
    EXPECT_EQ(Molecule_Error_Message, "Error in Cartesian_to_Spherical: No atoms are defined");

    Reset_Molecule_Error();
    Molecule_Type m = cartesian({{0, 1, 0}});
    m.Molecule_Name = "probe";
    Molecule_Type out;
    // Uses the pointer form of the output argument; the refusals above use the reference form.
    Cartesian_to_Spherical(m, &out);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(m.Coordinates_Type, "C");
    EXPECT_EQ(m.Atom_Coor[0], (Vec3{0, 1, 0}));
    EXPECT_EQ(out.Coordinates_Type, "S");
    EXPECT_EQ(out.Molecule_Name, "probe");
    expect_near3(out.Atom_Coor[0], {1, 90, 90});
}

TEST(ZmatrixToSpherical, WorkedExample) {
    for (float t : {60.0f, -60.0f}) {
        Reset_Molecule_Error();
        Molecule_Type m = worked_example(t);
        Zmatrix_to_Spherical(m);
        EXPECT_FALSE(Molecule_Error_Flag);
        EXPECT_EQ(m.Coordinates_Type, "S");
        expect_near3(m.Atom_Coor[0], {0, 0, 0}, 1e-3f);
        expect_near3(m.Atom_Coor[1], {1.5f, 90, 0}, 1e-3f);
        expect_near3(m.Atom_Coor[2], {2.598f, 90, 30}, 1e-3f);
        // Atom 4 is at (2.0625, 2.2733, -1.125) for torsion 60, so its distance is 3.269 and its
        // angle from +z is acos(-1.125 / 3.269) = 110.128. Torsion -60 flips z only, which turns
        // that angle into 180 - 110.128 = 69.872 and leaves 47.784 as it was.
        expect_near3(m.Atom_Coor[3], {3.269f, t > 0 ? 110.128f : 69.872f, 47.784f}, 1e-3f);
        EXPECT_EQ(m.Atom_Conn[2], (Vec3i{2, 1, 0}));
    }
    Molecule_Type m = worked_example(60.0f, 1);
    m.Atom_Coor[2] = {1.2f, 75.0f, 0.0f};
    Zmatrix_to_Spherical(m);
    // An atom bonded to atom 1 is measured from the origin already, so its distance and bond angle
    // come back unchanged as radius and in-plane angle, with 90 for lying in the xy plane.
    expect_near3(m.Atom_Coor[2], {1.2f, 90, 75}, 1e-4f);
}

TEST(ZmatrixToSpherical, EarlierFlagStopsAfterFirstStepAndZeroAtomsFail) {
    // The two-step conversion judges its first step by the shared flag, so an error set before the
    // call is taken for a failure of that step and its message is replaced. Callers have to reset
    // the state first.
    detail::set_molecule_error("earlier");
    Molecule_Type m = worked_example(60.0f);
    Molecule_Type out;
    Zmatrix_to_Spherical(m, out);
    EXPECT_EQ(Molecule_Error_Message, "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!");
    EXPECT_EQ(out.N_Atoms, 0);
    EXPECT_EQ(m.Coordinates_Type, "Z");

    // Cartesian_to_Spherical is not stopped by an earlier flag
    Molecule_Type c = cartesian({{1, 0, 0}});
    Cartesian_to_Spherical(c);
    EXPECT_EQ(c.Coordinates_Type, "S");
    EXPECT_TRUE(Molecule_Error_Flag);

    Reset_Molecule_Error();
    Molecule_Type none;
    none.Coordinates_Type = "Z";
    Zmatrix_to_Spherical(none, out);
    EXPECT_TRUE(Molecule_Error_Flag);
    EXPECT_EQ(out.N_Atoms, 0);
    Reset_Molecule_Error();
}

}  // namespace
}  // namespace odx

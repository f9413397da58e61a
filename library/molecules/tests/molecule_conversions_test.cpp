// Spherical and fractional to Cartesian, Cartesian and spherical to Z-matrix, checked
// on small fixtures and on an ethanol molecule whose reference values come from
// tools/molecules_oracle/ethanol_tables.py (double precision).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cell/cell_type.h"
#include "geometry3d/math3d.h"
#include "molecules/cartesian_orientation.h"
#include "molecules/cartesian_to_zmatrix.h"
#include "molecules/fractional_to_cartesian.h"
#include "molecules/molecule_orientation.h"
#include "molecules/spherical_to_cartesian.h"
#include "molecules/spherical_to_zmatrix.h"
#include "molecules/zmatrix_to_cartesian.h"
#include "ethanol_table.h"
#include "molecule_test_helpers.h"

namespace odx {
namespace {

using molecule_test::expect_vec_near;
using molecule_test::make_molecule;

// Cr_Orth_cel takes fractional coordinates to orthonormal ones and Orth_Cr_cel takes them back.
// Both come from the same table as the reference coordinates; other cell fields stay at their
// defaults.
Cell_Type oracle_cell() {
    Cell_Type cell;
    cell.Cr_Orth_cel = ethanol::cr_orth;
    cell.Orth_Cr_cel = ethanol::orth_cr;
    return cell;
}

// The pointer must lead to at least n_atoms triples, since that many are read whatever the kind
// says. The molecule is outside a crystal and has no connectivity defined, so a conversion to a
// Z-matrix must find the reference atoms itself unless a test supplies them.
Molecule_Type ethanol_molecule(const std::array<float, 3>* coords, const char* kind) {
    std::vector<Vec3> c(coords, coords + ethanol::n_atoms);
    std::vector<std::string> sp(ethanol::species, ethanol::species + ethanol::n_atoms);
    Molecule_Type m = make_molecule(c, kind, sp);
    for (int i = 0; i < ethanol::n_atoms; ++i) m.Atom_Label[i] = ethanol::labels[i];
    return m;
}

// Ethanol with the reference atoms of the oracle table.
Molecule_Type ethanol_with_references(const std::array<float, 3>* coords, const char* kind) {
    Molecule_Type m = ethanol_molecule(coords, kind);
    // The numbers count from 1, as in Atom_Conn, with 0 for a reference that an early atom does
    // not have.
    for (int i = 0; i < ethanol::n_atoms; ++i)
        m.Atom_Conn[i] = {ethanol::zmatrix[i].n1, ethanol::zmatrix[i].n2, ethanol::zmatrix[i].n3};
    // With this flag set Cartesian_to_Zmatrix takes the references as given: no search and no
    // renumbering. Only then can row i of the result be compared with row i of the table.
    m.Connectivity_Defined = true;
    return m;
}

// The distance and the angles have separate tolerances because they have different units, and
// angles in degrees lose more digits. The ASSERT leaves only this helper, so the calling test goes
// on after a wrong coordinate type.
void expect_oracle_zmatrix(const Molecule_Type& z, float dtol, float atol) {
    ASSERT_EQ(z.Coordinates_Type, "Z");
    for (int i = 0; i < ethanol::n_atoms; ++i) {
        SCOPED_TRACE(ethanol::labels[i]);
        const auto& row = ethanol::zmatrix[i];
        EXPECT_EQ(z.Atom_Conn[i], (Vec3i{row.n1, row.n2, row.n3}));
        EXPECT_NEAR(z.Atom_Coor[i][0], row.d, dtol);
        EXPECT_NEAR(z.Atom_Coor[i][1], row.angle, atol);
        // Torsions wrap around: 179.999 and -179.999 are 0.002 degrees apart, but a plain
        // subtraction would give 359.998. The difference is therefore taken as one between angles.
        EXPECT_NEAR(molecule_test::angle_difference(z.Atom_Coor[i][2], row.torsion), 0.0f, atol);
    }
}

class ConversionTest : public testing::Test {
protected:
    // Needed before every test because several conversions behave differently when an older error
    // is still set, and some tests leave one behind on purpose.
    void SetUp() override { Reset_Molecule_Error(); }
};

// ---- Spherical to Cartesian ----

TEST_F(ConversionTest, SphericalPointsOnTheAxes) {
    // The spherical triple is distance, angle from the z axis and angle around it from the x axis,
    // in degrees; c is the expected Cartesian point.
    struct Case {
        Vec3 s, c;
    };
    // The cases include values outside the usual ranges, which are accepted and not refused. At
    // distance 0 both angles are without effect, and on the z axis the last one is. For (1, 270,
    // 0), x = 1 * sin 270 * cos 0 = -1, the same point as a distance of -1 at 90 degrees.
    const Case cases[] = {{{0, 37, 251}, {0, 0, 0}},      {{2, 0, 123}, {0, 0, 2}},  {{2, 90, 0}, {2, 0, 0}},
                          {{2, 90, 90}, {0, 2, 0}},       {{2, 180, 45}, {0, 0, -2}}, {{-1, 90, 0}, {-1, 0, 0}},
                          {{1, 270, 0}, {-1, 0, 0}}};
    for (const auto& c : cases) {
        Molecule_Type m = make_molecule({c.s}, "S");
        Spherical_to_Cartesian(m);
        EXPECT_FALSE(Molecule_Error_Flag);
        EXPECT_EQ(m.Coordinates_Type, "C");
        expect_vec_near(m.Atom_Coor[0], c.c, 1e-6f);
    }
}

TEST_F(ConversionTest, SphericalEthanolMatchesTheOracle) {
    Molecule_Type m = ethanol_molecule(ethanol::spherical, "S");
    Spherical_to_Cartesian(m);
    for (int i = 0; i < ethanol::n_atoms; ++i) expect_vec_near(m.Atom_Coor[i], ethanol::cartesian[i], 2e-6f);
}

TEST_F(ConversionTest, SphericalRefusalsAndOutputMolecule) {
    for (const char* kind : {"s", "C", "F", "Z", ""}) {
        Reset_Molecule_Error();
        Molecule_Type m = make_molecule({{1, 2, 3}}, kind);
        // The output starts with an atom in it, so the check for emptiness below shows that a
        // refusal clears the output and does not merely leave it alone.
        Molecule_Type out = make_molecule({{1, 1, 1}}, "S");
        const Molecule_Type before = m;
        Spherical_to_Cartesian(m, out);
        // The letter must match exactly: a lower-case "s" is refused like any other description.
        EXPECT_EQ(Molecule_Error_Message,
                  "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates");
        EXPECT_TRUE(molecule_test::same_record(m, before));
        EXPECT_TRUE(molecule_test::is_empty(out));
    }
    Reset_Molecule_Error();
    Molecule_Type none;
    none.Coordinates_Type = "S";
    Spherical_to_Cartesian(none);
    EXPECT_EQ(Molecule_Error_Message, "Error in Spherical_to_Cartesian: No atoms are defined");

    Reset_Molecule_Error();
    Molecule_Type m = ethanol_molecule(ethanol::spherical, "S");
    m.In_Crystal = true;
    m.Centre = {0.1f, 0.2f, 0.3f};
    // Connectivity and refinement codes play no part in the conversion. They are set here so that
    // a copy which loses them shows up in the record comparison.
    m.Atom_Conn[4] = {1, 2, 3};
    m.Atom_Coor_Codes[2] = {11, 21, 31};
    const Molecule_Type before = m;
    Molecule_Type out;
    Spherical_to_Cartesian(m, out);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_TRUE(molecule_test::same_record(m, before));
    EXPECT_EQ(out.Coordinates_Type, "C");
    Molecule_Type expected = before;
    expected.Coordinates_Type = "C";
    // Taking the coordinates from the result itself removes them from the comparison. What remains
    // is the rule that only the description and the coordinates change; the coordinate values are
    // checked against the table in the test before.
    expected.Atom_Coor = out.Atom_Coor;
    EXPECT_TRUE(molecule_test::same_record(out, expected));
    // A second call must not treat x, y, z as distance and angles, and the changed description
    // letter is what prevents it.
    Spherical_to_Cartesian(out);
    EXPECT_TRUE(Molecule_Error_Flag);  // already Cartesian

    // An earlier error survives a successful call.
    detail::set_molecule_error("earlier");
    Molecule_Type again = ethanol_molecule(ethanol::spherical, "S");
    Spherical_to_Cartesian(again);
    // The flag does not block the conversion, so a set flag after the call doesn't mean that this
    // call failed. Callers who want to know must reset the error first.
    EXPECT_EQ(again.Coordinates_Type, "C");
    EXPECT_EQ(Molecule_Error_Message, "earlier");
}

// ---- Fractional to Cartesian ----

TEST_F(ConversionTest, FractionalInCrystalMatchesTheOracle) {
    const Cell_Type cell = oracle_cell();
    Molecule_Type m = ethanol_molecule(ethanol::fractional, "F");
    m.In_Crystal = true;
    m.TypeAngles = "E";
    m.Centre = ethanol::centre;
    m.Orientation = ethanol::euler;
    Molecule_Type out;
    Fractional_to_Cartesian(m, cell, out);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(m.Coordinates_Type, "F");
    // The matrix is computed from the angles for the output only; the source must not even be
    // marked as having one.
    EXPECT_FALSE(m.Matrix_Defined);
    EXPECT_TRUE(out.Matrix_Defined);
    Mat3 expected{};
    Orientation_Matrix_From_Angles("E", ethanol::euler[0], ethanol::euler[1], ethanol::euler[2], expected);
    // Exact equality holds because the conversion is expected to call the same function with the
    // same three angles.
    EXPECT_EQ(out.Orientation_Matrix, expected);
    EXPECT_EQ(out.Centre, ethanol::centre);
    EXPECT_EQ(out.Orientation, ethanol::euler);
    EXPECT_TRUE(out.In_Crystal);
    // The table satisfies position = cell matrix * centre + orientation matrix * x, and the
    // conversion has to solve this for x. The tolerance is wider than for spherical input because
    // rounding in a fractional coordinate is multiplied by the cell edge, 7.2 along the first
    // axis.
    for (int i = 0; i < ethanol::n_atoms; ++i) expect_vec_near(out.Atom_Coor[i], ethanol::cartesian[i], 2e-5f);
}

TEST_F(ConversionTest, FractionalInCrystalUsesAStoredMatrix) {
    const Cell_Type cell = oracle_cell();
    Molecule_Type m = make_molecule({{0.31f, 0.27f, 0.62f}, {0.41f, 0.27f, 0.62f}}, "F");
    m.In_Crystal = true;
    m.Centre = {0.31f, 0.27f, 0.62f};
    m.Orientation = {50, 60, 70};  // not the matrix below
    m.Matrix_Defined = true;
    // The identity makes the expected result easy to work out and differs clearly from a matrix
    // built from 50, 60, 70. If the angles were used despite Matrix_Defined, atom 2 would leave
    // the x axis.
    m.Orientation_Matrix = {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
    detail::set_molecule_error("earlier");
    Fractional_to_Cartesian(m, cell);
    EXPECT_EQ(Molecule_Error_Message, "earlier");  // kept on this way
    // The first atom lies at the centre, so its difference from it is zero. The second is 0.1 away
    // along the first axis, and 0.1 * 7.2 = 0.72.
    expect_vec_near(m.Atom_Coor[0], {0, 0, 0}, 1e-7f);
    expect_vec_near(m.Atom_Coor[1], {0.72f, 0, 0}, 1e-6f);  // C (0.1, 0, 0)
    EXPECT_EQ(m.Orientation_Matrix[0], (Vec3{1, 0, 0}));
}

TEST_F(ConversionTest, FractionalWithoutCrystalGoesToTheFrameOfTheFirstAtoms) {
    const Cell_Type cell = oracle_cell();
    Molecule_Type m = ethanol_molecule(ethanol::fractional, "F");
    // Outside a crystal the centre and the angles are neither used nor changed. Values that would
    // shift and turn the molecule make an accidental use visible.
    m.Centre = {0.5f, 0.5f, 0.5f};
    m.Orientation = {1, 2, 3};
    detail::set_molecule_error("earlier");
    Fractional_to_Cartesian(m, cell);
    EXPECT_FALSE(Molecule_Error_Flag);  // cleared on this way
    EXPECT_EQ(m.Coordinates_Type, "C");
    EXPECT_EQ(m.Centre, (Vec3{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(m.Orientation, (Vec3{1, 2, 3}));
    EXPECT_EQ(m.Atom_Coor[0], (Vec3{0, 0, 0}));
    // The standard frame: atom 1 at the origin, atom 2 on the x axis, atom 3 in the xy plane with
    // positive y. Only atom 1 must be exactly zero; the others come out of a rotation and need a
    // tolerance.
    EXPECT_NEAR(m.Atom_Coor[1][1], 0.0f, 1e-6f);
    EXPECT_NEAR(m.Atom_Coor[1][2], 0.0f, 1e-6f);
    EXPECT_NEAR(m.Atom_Coor[2][2], 0.0f, 1e-6f);
    EXPECT_GT(m.Atom_Coor[2][1], 0.0f);
    for (int i = 0; i < ethanol::n_atoms; ++i)
        for (int j = 0; j < ethanol::n_atoms; ++j)
            EXPECT_NEAR(molecule_test::distance(m.Atom_Coor[i], m.Atom_Coor[j]),
                        molecule_test::distance(ethanol::cartesian[i], ethanol::cartesian[j]), 2e-5f);
}

TEST_F(ConversionTest, FractionalRefusals) {
    const Cell_Type cell = oracle_cell();
    for (const char* kind : {"f", "C", "S", "Z", ""}) {
        Reset_Molecule_Error();
        // These molecules have no atoms either, yet the message is about the description. The
        // letter is thus checked before the atom count, and the "No atoms" message appears only
        // for a correct "F".
        Molecule_Type m;
        m.Coordinates_Type = kind;
        Molecule_Type out = make_molecule({{1, 1, 1}}, "F");
        Fractional_to_Cartesian(m, cell, out);
        EXPECT_EQ(Molecule_Error_Message,
                  "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates");
        EXPECT_TRUE(molecule_test::is_empty(out));
    }
    Reset_Molecule_Error();
    Molecule_Type none;
    none.Coordinates_Type = "F";
    Fractional_to_Cartesian(none, cell);
    EXPECT_EQ(Molecule_Error_Message, "Error in Fractional_to_Cartesian: No atoms are defined");
}

// ---- Cartesian to Z-matrix ----

TEST_F(ConversionTest, EthanolZmatrixMatchesTheOracle) {
    Molecule_Type m = ethanol_with_references(ethanol::cartesian, "C");
    Molecule_Type out;
    // With a separate output the source stays Cartesian, unlike the call with one argument, which
    // converts in place.
    Cartesian_to_Zmatrix(m, out);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(m.Coordinates_Type, "C");
    expect_oracle_zmatrix(out, 2e-6f, 2e-3f);
    // Atoms 4 and 9 are anti: +180, never -180.
    EXPECT_GT(out.Atom_Coor[3][2], 0.0f);
    EXPECT_GT(out.Atom_Coor[8][2], 0.0f);
}

TEST_F(ConversionTest, EthanolFromFractionalAndSphericalGiveTheSameZmatrix) {
    const Cell_Type cell = oracle_cell();
    // Reference atoms are numbers of atoms, not positions, so the same table rows fit the molecule
    // in every description.
    Molecule_Type f = ethanol_with_references(ethanol::fractional, "F");
    Fractional_to_Cartesian(f, cell);
    // The fractional step leaves the molecule in another frame than the Cartesian table.
    // Distances, angles and torsions do not depend on the frame, so the same rows are still
    // expected, only with a wider tolerance for the extra rounding.
    Cartesian_to_Zmatrix(f);
    expect_oracle_zmatrix(f, 3e-5f, 3e-3f);
    Molecule_Type s = ethanol_with_references(ethanol::spherical, "S");
    Spherical_to_ZMatrix(s);
    EXPECT_FALSE(Molecule_Error_Flag);
    expect_oracle_zmatrix(s, 3e-6f, 3e-3f);
}

TEST_F(ConversionTest, ZmatrixBackToCartesianIsTheFrameOfTheFirstAtoms) {
    // Connectivity found here; the Z-matrix rebuilt by the inverse conversion equals
    // the molecule put in the standard frame of its (renumbered) atoms 1, 2, 3.
    Molecule_Type m = ethanol_molecule(ethanol::cartesian, "C");
    Molecule_Type z;
    // The first argument is more than input. No connectivity is defined, so it is found within the
    // window 0.6 to 1.7, and the references and any new atom order are written back to m although
    // the Z-matrix goes to z.
    Cartesian_to_Zmatrix(m, &z, nullptr, 0.6f, 1.7f);
    ASSERT_FALSE(Molecule_Error_Flag);
    EXPECT_TRUE(m.Connectivity_Defined);
    EXPECT_EQ(m.Atom_Conn, z.Atom_Conn);
    Molecule_Type back;
    Zmatrix_to_Cartesian(z, back);
    Molecule_Type frame;
    // This must follow the conversion: the frame depends on which atoms are numbered 1, 2 and 3,
    // and the conversion may have renumbered m. Taken earlier, it could belong to other atoms than
    // the rebuilt molecule.
    Fix_Orient_Cartesian(m, &frame);
    // Flat torsions (0 or 180) cost the placement a few 1e-4 out of the plane in
    // single precision.
    for (int i = 0; i < ethanol::n_atoms; ++i) expect_vec_near(back.Atom_Coor[i], frame.Atom_Coor[i], 5e-4f);
}

TEST_F(ConversionTest, FirstThreeAtomsFollowTheConvention) {
    // Atom 3 bonded to atom 2: references (2, 1, 0), distance 3-2, angle 3-2-1.
    Molecule_Type m = make_molecule({{0, 0, 0}, {1.5f, 0, 0}, {2.25f, 1.2990381f, 0}}, "C");
    // The rows of atoms 1 and 2 hold deliberate nonsense. For the first three atoms only the first
    // reference of atom 3 is a real choice, atom 1 or atom 2; everything else follows from it and
    // is overwritten.
    m.Atom_Conn = {{4, 4, 4}, {3, 3, 3}, {2, 0, 0}};
    m.Connectivity_Defined = true;
    Molecule_Type z;
    Cartesian_to_Zmatrix(m, z);
    EXPECT_EQ(z.Atom_Conn, (std::vector<Vec3i>{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}));
    expect_vec_near(z.Atom_Coor[0], {0, 0, 0}, 0);
    expect_vec_near(z.Atom_Coor[1], {1.5f, 0, 0}, 1e-6f);
    // Atom 3 minus atom 2 is (0.75, 1.299), of length 1.5. Against the direction from atom 2 to
    // atom 1, (-1.5, 0), the cosine is -1.125 / 2.25 = -0.5, which gives 120 degrees.
    expect_vec_near(z.Atom_Coor[2], {1.5f, 120.0f, 0}, 1e-3f);
    // Now atom 3 hangs on atom 1, so the second reference must become 2. The 0 and the 7 are both
    // replaced without an error, because the row of atom 3 is completed and not checked like those
    // of later atoms.
    m.Atom_Conn[2] = {1, 0, 7};
    Cartesian_to_Zmatrix(m, z);
    EXPECT_EQ(z.Atom_Conn[2], (Vec3i{1, 2, 0}));
    // Distance 3-1 is sqrt(2.25^2 + 1.299^2) = 2.598, and the angle at atom 1 has cosine 2.25 /
    // 2.598 = 0.866, so 30 degrees.
    expect_vec_near(z.Atom_Coor[2], {2.598076f, 30.0f, 0}, 1e-3f);
    // A cosine pushed past -1 gives exactly 180.
    Molecule_Type line = make_molecule({{0, 0, 0}, {0.1f, 0.2f, 0.3f}, {-0.3f, -0.6f, -0.9f}}, "C");
    line.Atom_Conn[2] = {1, 2, 0};
    line.Connectivity_Defined = true;
    Cartesian_to_Zmatrix(line);
    // An arccosine of a value just below -1 would be NaN, and NaN fails both comparisons. The
    // second one allows for a cosine that rounds to slightly above -1 instead.
    EXPECT_TRUE(line.Atom_Coor[2][1] == 180.0f || line.Atom_Coor[2][1] > 179.98f);
}

TEST_F(ConversionTest, ZmatrixRefusals) {
    struct Case {
        const char* kind;
        int n;
        const char* message;
    };
    // The first row shows the order of the checks: with a wrong letter and no atoms, the letter is
    // reported. Zero atoms have their own message, while one and two share the one about three
    // atoms.
    const Case cases[] = {
        {"c", 0, "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates"},
        {"Z", 4, "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates"},
        {"C", 0, "Error in Cartesian_to_Zmatrix: Not atoms are defined"},
        {"C", 1, "Error in Cartesian_to_Zmatrix: You need at least three atoms"},
        {"C", 2, "Error in Cartesian_to_Zmatrix: You need at least three atoms"},
    };
    for (const auto& c : cases) {
        Reset_Molecule_Error();
        std::vector<Vec3> coords;
        for (int i = 0; i < c.n; ++i) coords.push_back({1.4f * static_cast<float>(i), 0, 0});
        Molecule_Type m = c.n > 0 ? make_molecule(coords, c.kind) : Molecule_Type{};
        // The kind is set again because the molecule without atoms is default-built and never
        // passes through make_molecule.
        m.Coordinates_Type = c.kind;
        Molecule_Type out = make_molecule({{1, 1, 1}}, "C");
        Cartesian_to_Zmatrix(m, out);
        EXPECT_EQ(Molecule_Error_Message, c.message);
        EXPECT_TRUE(molecule_test::is_empty(out));
    }
}

TEST_F(ConversionTest, ZmatrixReportsAMissingReferenceByLabel) {
    Molecule_Type m = ethanol_with_references(ethanol::cartesian, "C");
    // Index 5 is atom 6, labelled H3. From atom 4 on a row needs all three references, since a
    // torsion takes four atoms, so a single 0 makes it unusable.
    m.Atom_Conn[5][1] = 0;
    Molecule_Type out;
    Cartesian_to_Zmatrix(m, &out, nullptr, 5.0f, 6.0f);  // the window is not used
    EXPECT_EQ(Molecule_Error_Message, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: H3");
    EXPECT_TRUE(molecule_test::is_empty(out));
    Reset_Molecule_Error();
    m.Atom_Conn[5] = {2, 12, 1};  // beyond the molecule
    Cartesian_to_Zmatrix(m);
    EXPECT_EQ(Molecule_Error_Message, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: H3");
    // A failure in place leaves the molecule Cartesian, so the caller still has usable input.
    EXPECT_EQ(m.Coordinates_Type, "C");
}

TEST_F(ConversionTest, ZmatrixAfterAnEarlierErrorCallsTheConnectivityWrong) {
    Molecule_Type m = ethanol_molecule(ethanol::cartesian, "C");
    detail::set_molecule_error("earlier");
    // No connectivity is defined, so the conversion calls Connectivity and then looks at the
    // global flag. Connectivity does not clear an older error, and that error is then taken for
    // its own failure. Callers must reset the error before converting a molecule without
    // references.
    Cartesian_to_Zmatrix(m);
    EXPECT_EQ(Molecule_Error_Message, "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
    EXPECT_EQ(m.Coordinates_Type, "C");
}

TEST_F(ConversionTest, ZmatrixOutsideACrystalIgnoresThePlacement) {
    Molecule_Type m = ethanol_with_references(ethanol::cartesian, "C");
    // The shift moves atom 1 well away from the origin. Inside a crystal that would require a cell
    // to correct the centre; outside there is no placement to keep, so none is asked for.
    for (auto& c : m.Atom_Coor)
        for (auto& x : c) x += 5.0f;
    m.Centre = {0.1f, 0.2f, 0.3f};
    m.Orientation = {10, 20, 30};
    // This makes the matrix no rotation at all, so any recomputation or use of it would show in
    // the comparison below.
    m.Orientation_Matrix[1][1] = 3.0f;
    const Molecule_Type before = m;
    Cartesian_to_Zmatrix(m);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(m.Centre, before.Centre);
    EXPECT_EQ(m.Orientation, before.Orientation);
    EXPECT_EQ(m.Orientation_Matrix, before.Orientation_Matrix);
}

TEST_F(ConversionTest, ZmatrixInCrystalFirstAtomNearTheOriginWithoutCell) {
    // The two values lie on either side of the distance up to which atom 1 counts as being at the
    // origin. Beyond it the centre has to move to atom 1, and since the centre is fractional, that
    // takes a cell.
    for (float x : {0.003f, 0.004f}) {
        Reset_Molecule_Error();
        Molecule_Type m = make_molecule({{x, 0, 0}, {1.5f, 0, 0}, {0, 1.5f, 0}}, "C");
        m.Atom_Conn[2] = {1, 2, 0};
        m.Connectivity_Defined = true;
        m.In_Crystal = true;
        m.Centre = {0.25f, 0.5f, 0.75f};
        m.Matrix_Defined = true;
        m.Orientation_Matrix = {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
        Molecule_Type out;
        Cartesian_to_Zmatrix(m, out);
        // 0.0035 only separates the two sample values; it is not the limit used by the conversion.
        if (x < 0.0035f) {
            EXPECT_FALSE(Molecule_Error_Flag);
            EXPECT_EQ(out.Centre, m.Centre);
        } else {
            EXPECT_EQ(Molecule_Error_Message,
                      "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided");
            EXPECT_TRUE(molecule_test::is_empty(out));
        }
    }
    Reset_Molecule_Error();
    Molecule_Type m = make_molecule({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, "C");
    m.Connectivity_Defined = true;
    m.Atom_Conn[2] = {1, 2, 0};
    m.In_Crystal = true;
    // Matrix_Defined is not set here, so the matrix must be built from the angles. The atoms
    // already stand in the standard frame, atom 2 on x and atom 3 on y, so no extra turn is added
    // and the identity and zero angles are expected.
    m.TypeAngles = "P";
    Cartesian_to_Zmatrix(m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.Orientation_Matrix[i][j], i == j ? 1.0f : 0.0f, 1e-6f);
    expect_vec_near(m.Orientation, {0, 0, 0}, 1e-4f);
}

// Orthonormal position of every atom of a molecule placed in a crystal.
std::vector<Vec3> crystal_positions(const Molecule_Type& cart, const Cell_Type& cell) {
    std::vector<Vec3> out;
    for (int i = 0; i < cart.N_Atoms; ++i) {
        Vec3 p{};
        for (int j = 0; j < 3; ++j) {
            // The centre is fractional and goes through the cell matrix, while the atom is already
            // in orthonormal units and is only turned. Position = cell matrix * centre +
            // orientation matrix * atom, so the molecule must be Cartesian and its matrix filled
            // in.
            p[j] = cell.Cr_Orth_cel[j][0] * cart.Centre[0] + cell.Cr_Orth_cel[j][1] * cart.Centre[1] +
                   cell.Cr_Orth_cel[j][2] * cart.Centre[2];
            for (int k = 0; k < 3; ++k) p[j] += cart.Orientation_Matrix[j][k] * cart.Atom_Coor[i][k];
        }
        out.push_back(p);
    }
    return out;
}

TEST_F(ConversionTest, ZmatrixInCrystalKeepsEveryAtomInPlace) {
    // Euler and polar orientations, molecule with atom 1 off its centre: after the
    // Z-matrix and back, every atom has its old place in the crystal, and the new
    // angles rebuild the new matrix with the kind letter as stored.
    const Cell_Type cell = oracle_cell();
    for (const char* kind : {"E", "P"}) {
        SCOPED_TRACE(kind);
        Reset_Molecule_Error();
        Molecule_Type m = ethanol_with_references(ethanol::cartesian, "C");
        m.In_Crystal = true;
        m.TypeAngles = kind;
        m.Centre = ethanol::centre;
        m.Orientation = ethanol::euler;
        const std::vector<Vec3> before = [&] {
            // The reference positions need a matrix, but m must go into the conversion without
            // one, so that the conversion has to build it from the angles. Hence the copy. The
            // positions must also be taken now, because m is converted in place below.
            Molecule_Type t = m;
            Orientation_Matrix_From_Angles(kind, m.Orientation[0], m.Orientation[1], m.Orientation[2],
                                           t.Orientation_Matrix);
            return crystal_positions(t, cell);
        }();
        // Atom 1 is off the origin of the molecule, so the cell is required to express the shifted
        // centre in fractional coordinates.
        Cartesian_to_Zmatrix(m, nullptr, &cell);
        ASSERT_FALSE(Molecule_Error_Flag);
        EXPECT_EQ(m.TypeAngles, kind);
        Mat3 rebuilt{};
        // Angles and matrix describe the same rotation and are both rewritten. If only one
        // followed the change of frame, later code would place the molecule differently depending
        // on which of them it reads.
        Orientation_Matrix_From_Angles(kind, m.Orientation[0], m.Orientation[1], m.Orientation[2], rebuilt);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(rebuilt[i][j], m.Orientation_Matrix[i][j], 2e-5f);
        Zmatrix_to_Cartesian(m);
        const std::vector<Vec3> after = crystal_positions(m, cell);
        // The Z-matrix itself keeps only the internal shape, so old and new Cartesian coordinates
        // differ. Where the atoms lie in the crystal is the quantity that must survive, carried by
        // the new centre and matrix.
        for (int i = 0; i < ethanol::n_atoms; ++i) expect_vec_near(after[i], before[i], 3e-4f);
    }
}

// ---- Spherical to Z-matrix ----

TEST_F(ConversionTest, SphericalToZmatrixSmallExample) {
    // In Cartesian terms the atoms are (0, 0, 0), (1.5, 0, 0) and (0, 1.5, 0). Atom 3 is 1.5 from
    // atom 1 but 2.12 from atom 2, so its first reference is atom 1 and the angle 3-1-2 is 90.
    Molecule_Type m = make_molecule({{0, 0, 0}, {1.5f, 90, 0}, {1.5f, 90, 90}}, "S");
    Molecule_Type out;
    Spherical_to_ZMatrix(m, out);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(m.Coordinates_Type, "S");
    // The connectivity is found on an intermediate molecule. With a separate output the source
    // receives neither the references nor the flag.
    EXPECT_FALSE(m.Connectivity_Defined);
    EXPECT_EQ(out.Coordinates_Type, "Z");
    EXPECT_TRUE(out.Connectivity_Defined);
    expect_vec_near(out.Atom_Coor[1], {1.5f, 0, 0}, 1e-5f);
    expect_vec_near(out.Atom_Coor[2], {1.5f, 90, 0}, 1e-3f);
    EXPECT_EQ(out.Atom_Conn[1], (Vec3i{1, 0, 0}));
    EXPECT_EQ(out.Atom_Conn[2], (Vec3i{1, 2, 0}));
    Spherical_to_ZMatrix(m);
    EXPECT_EQ(m.Coordinates_Type, "Z");
}

TEST_F(ConversionTest, SphericalToZmatrixFailures) {
    struct Case {
        const char* kind;
        int n;
        const char* message;
    };
    // Kind and missing atoms are reported by the outer function itself. One or two atoms pass its
    // checks and the Cartesian step and fail only in the Z-matrix step, whose own message is
    // replaced by the one marked (II).
    const Case cases[] = {
        {"s", 3, "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates"},
        {"C", 3, "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates"},
        {"S", 0, "Error in Spherical_to_ZMatrix: No atoms are defined"},
        {"S", 1, "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!"},
        {"S", 2, "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!"},
    };
    for (const auto& c : cases) {
        Reset_Molecule_Error();
        std::vector<Vec3> coords;
        for (int i = 0; i < c.n; ++i) coords.push_back({1.5f * static_cast<float>(i), 90, 0});
        Molecule_Type m = c.n > 0 ? make_molecule(coords, c.kind) : Molecule_Type{};
        m.Coordinates_Type = c.kind;
        const Molecule_Type before = m;
        Molecule_Type out = make_molecule({{1, 1, 1}}, "S");
        Spherical_to_ZMatrix(m, out);
        EXPECT_EQ(Molecule_Error_Message, c.message);
        EXPECT_TRUE(molecule_test::same_record(m, before));
        EXPECT_TRUE(molecule_test::is_empty(out));
    }
    // In a crystal, first atom off the origin: a cell is needed from 0.004 on.
    for (float d : {0.003f, 0.004f}) {
        Reset_Molecule_Error();
        Molecule_Type m = make_molecule({{d, 90, 0}, {1.5f, 90, 0}, {1.5f, 90, 90}}, "S");
        m.In_Crystal = true;
        Spherical_to_ZMatrix(m);
        // At 90 and 0 degrees the distance d is also the x coordinate, so the limit is the same as
        // for Cartesian input.
        EXPECT_EQ(Molecule_Error_Flag, d > 0.0035f);
        if (d > 0.0035f) {
            EXPECT_EQ(Molecule_Error_Message, "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
            // Without this reset the retry would fail as well, since an error already set is taken
            // for a failure of the first step. The retry can use the same m because the failed
            // call left it spherical.
            Reset_Molecule_Error();
            const Cell_Type cell = oracle_cell();
            Spherical_to_ZMatrix(m, nullptr, &cell);
            EXPECT_FALSE(Molecule_Error_Flag);
        }
    }
    detail::set_molecule_error("earlier");
    Molecule_Type m = make_molecule({{0, 0, 0}, {1.5f, 90, 0}, {1.5f, 90, 90}}, "S");
    Spherical_to_ZMatrix(m);
    // Spherical_to_Cartesian succeeds but keeps the older error, and the outer function judges
    // that step by the flag. It therefore reports (I), the first step, and m stays unconverted.
    EXPECT_EQ(Molecule_Error_Message, "Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!");
    EXPECT_EQ(m.Coordinates_Type, "S");
}

}  // namespace
}  // namespace odx

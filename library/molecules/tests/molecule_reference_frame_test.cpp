// Reference atoms brought to the head of the atom list, and the standard Cartesian
// frame of three atoms.
#include <gtest/gtest.h>

#include <vector>

#include "geometry3d/math3d.h"
#include "molecules/cartesian_orientation.h"
#include "molecules/reference_frame.h"
#include "molecule_test_helpers.h"

namespace odx {
namespace {

using molecule_test::make_molecule;

std::vector<std::string> labels(const Molecule_Type& m) { return m.Atom_Label; }

// Atom i lies at (i, i*i/2, 1), on a parabola, so no three atoms are collinear and no two
// coincide. The labels A, B, C and so on make a changed order easy to read.
Molecule_Type lettered(int n) {
    std::vector<Vec3> c;
    for (int i = 0; i < n; ++i) c.push_back({static_cast<float>(i), 0.5f * static_cast<float>(i * i), 1.0f});
    Molecule_Type m = make_molecule(c, "Z");
    for (int i = 0; i < n; ++i) m.Atom_Label[i] = std::string(1, static_cast<char>('A' + i));
    return m;
}

class ReferenceFrameTest : public testing::Test {
protected:
    // The error flag is global, so a failure left by an earlier test would otherwise spoil the
    // first check that expects none.
    void SetUp() override { Reset_Molecule_Error(); }
};

TEST_F(ReferenceFrameTest, DefaultIndicesMoveNothing) {
    // Sizes 1 and 2 matter because the default third reference, and for one atom the second too,
    // does not exist there; the defaults must still be accepted.
    for (int n : {1, 2, 5}) {
        Molecule_Type m = lettered(n);
        m.In_Crystal = true;
        m.Centre = {0.1f, 0.2f, 0.3f};
        m.T_Tensor[3] = 0.25f;
        const Molecule_Type before = m;
        Molecule_Type out;
        Fix_Reference(m, &out);
        EXPECT_FALSE(Molecule_Error_Flag);
        EXPECT_TRUE(molecule_test::same_record(out, before));
        EXPECT_TRUE(molecule_test::same_record(m, before));
        // For the two small molecules these explicit indices reach past the last atom. Only the
        // record is compared here, not the error flag.
        Fix_Reference(m, nullptr, 1, 2, 3);
        EXPECT_TRUE(molecule_test::same_record(m, before));
    }
}

TEST_F(ReferenceFrameTest, MovesAtomsInThreeSteps) {
    Molecule_Type m = lettered(5);
    int na = 4, nb = 2, nc = 5;
    // All indices refer to the original numbering. From A B C D E, atom 4 goes to the front (D A B
    // C E), atom 2 to second place (D B A C E) and atom 5 to third (D B E A C). The others keep
    // their relative order.
    Fix_Reference(m, nullptr, na, nb, nc);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(labels(m), (std::vector<std::string>{"D", "B", "E", "A", "C"}));
    EXPECT_EQ(m.Atom_Z, (std::vector<int>{103, 101, 104, 100, 102}));
    // The remaining per-atom arrays must move along with the labels: this entry still carries the
    // 4 of the former fourth atom.
    EXPECT_EQ(m.Atom_Table_1[0][9], 4);
    EXPECT_EQ(m.Atom_Coor[0], (Vec3{3.0f, 4.5f, 1.0f}));
    EXPECT_EQ(na + nb + nc, 11);  // the caller's variables are untouched
}

// Holds the reference indices, the connectivity before and after, and the expected labels; known
// is the value given to Connectivity_Defined, which decides whether the references are renumbered.
struct Renumber_Case {
    int na, nb, nc;
    std::vector<Vec3i> before;
    bool known;
    std::vector<std::string> order;
    std::vector<Vec3i> after;
};

TEST_F(ReferenceFrameTest, RenumbersKnownConnectivity) {
    // In the first case the order becomes C A B, so old 1, 2, 3 become 2, 3, 1. The row of C, {1,
    // 2, 1}, moves to the front and turns into {2, 3, 2}. The second case has the same input with
    // unknown connectivity: the rows still move with their atoms, but the numbers in them stay as
    // they were.
    const Renumber_Case cases[] = {
        {3, 1, 2, {{2, 3, 2}, {1, 3, 1}, {1, 2, 1}}, true, {"C", "A", "B"}, {{2, 3, 2}, {3, 1, 3}, {2, 1, 2}}},
        {3, 1, 2, {{2, 3, 2}, {1, 3, 1}, {1, 2, 1}}, false, {"C", "A", "B"}, {{1, 2, 1}, {2, 3, 2}, {1, 3, 1}}},
        {1, 4, 2, {{2, 3, 4}, {1, 3, 4}, {1, 2, 4}, {1, 2, 3}}, true, {"A", "D", "B", "C"},
         {{3, 4, 2}, {1, 3, 4}, {1, 4, 2}, {1, 3, 2}}},
        // Zeros (no reference) stay zeros; references of atoms after the moved ones
        // follow their atoms as well.
        {2, 1, 3, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}, true, {"B", "A", "C", "D"},
         {{2, 0, 0}, {0, 0, 0}, {1, 2, 0}, {3, 1, 2}}},
    };
    for (const auto& c : cases) {
        Molecule_Type m = lettered(static_cast<int>(c.before.size()));
        m.Atom_Conn = c.before;
        m.Connectivity_Defined = c.known;
        Fix_Reference(m, nullptr, c.na, c.nb, c.nc);
        EXPECT_FALSE(Molecule_Error_Flag);
        EXPECT_EQ(labels(m), c.order);
        EXPECT_EQ(m.Atom_Conn, c.after);
    }
}

TEST_F(ReferenceFrameTest, EqualOrOutsideIndicesAreRefused) {
    struct Bad {
        int na, nb, nc;
        const char* message;
    };
    // With 4, 4, 4 both rules on equal indices are broken, and the message about origin and X axis
    // is the one reported.
    const Bad bad[] = {
        {2, 2, 3, "The atom defining origin and X axis is the same"},
        {4, 4, 4, "The atom defining origin and X axis is the same"},
        {1, 2, 1, "The atom defining the Plane XY is equal to the origin or that define the X axis"},
        {1, 3, 3, "The atom defining the Plane XY is equal to the origin or that define the X axis"},
        {1, 2, 7, "Error in Fix_Reference: a reference atom is outside the molecule"},
        {0, 2, 3, "Error in Fix_Reference: a reference atom is outside the molecule"},
        {3, -1, 2, "Error in Fix_Reference: a reference atom is outside the molecule"},
    };
    for (const auto& b : bad) {
        Molecule_Type m = lettered(4);
        const Molecule_Type before = m;
        // The output starts with two atoms so that the test can see it emptied on failure; the
        // input must stay exactly as it was.
        Molecule_Type out = lettered(2);
        Fix_Reference(m, &out, b.na, b.nb, b.nc);
        EXPECT_TRUE(Molecule_Error_Flag);
        EXPECT_EQ(Molecule_Error_Message, b.message);
        EXPECT_TRUE(molecule_test::same_record(m, before));
        EXPECT_TRUE(molecule_test::is_empty(out));
    }
}

TEST_F(ReferenceFrameTest, EmptyMoleculeFailsOnlyWithAnOutput) {
    Molecule_Type empty;
    Molecule_Type out = lettered(2);
    Fix_Reference(empty, &out);
    EXPECT_TRUE(Molecule_Error_Flag);
    EXPECT_EQ(Molecule_Error_Message, "Error in Fix_Reference: The optional variable was not dimensioned!");
    EXPECT_TRUE(molecule_test::is_empty(out));
    // Without an output there is nothing to dimension, so an empty molecule passes.
    Fix_Reference(empty);
    EXPECT_FALSE(Molecule_Error_Flag);  // and the earlier error is cleared
    EXPECT_TRUE(Molecule_Error_Message.empty());
}

// ---- Standard frame of three atoms ----

TEST_F(ReferenceFrameTest, OrientPutsTheThreeAtomsOnTheAxes) {
    // Seen from atom 1, the others lie at (2, 0, 0) and (0, 3, 0), already along the axes. Only a
    // shift is needed, so the matrix must be the identity.
    Molecule_Type m = make_molecule({{1, 1, 1}, {3, 1, 1}, {1, 4, 1}}, "C");
    Mat3 r{};
    Fix_Orient_Cartesian(m, nullptr, std::nullopt, std::nullopt, std::nullopt, &r);
    molecule_test::expect_vec_near(m.Atom_Coor[0], {0, 0, 0}, 1e-6f);
    molecule_test::expect_vec_near(m.Atom_Coor[1], {2, 0, 0}, 1e-6f);
    molecule_test::expect_vec_near(m.Atom_Coor[2], {0, 3, 0}, 1e-6f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r[i][j], i == j ? 1.0f : 0.0f, 1e-6f);

    Molecule_Type s = make_molecule({{1, 1, 1}, {3, 1, 1}, {1, 4, 1}}, "C");
    // With atom 2 as origin the X axis points back towards atom 1. Atom 3, at (-2, 3, 0) from the
    // new origin, therefore gets x = 2, and y stays positive. The atoms are also reordered, hence
    // A2 first.
    Fix_Orient_Cartesian(s, nullptr, 2, 1, 3);
    EXPECT_EQ(labels(s), (std::vector<std::string>{"A2", "A1", "A3"}));
    molecule_test::expect_vec_near(s.Atom_Coor[1], {2, 0, 0}, 1e-6f);
    molecule_test::expect_vec_near(s.Atom_Coor[2], {2, 3, 0}, 1e-6f);
}

TEST_F(ReferenceFrameTest, OrientIsARigidMotionThatKeepsHandedness) {
    const std::vector<Vec3> c = {{0.3f, -1.2f, 2.0f}, {1.1f, 0.4f, 1.5f}, {-0.7f, 0.9f, 0.2f},
                                 {2.0f, 2.0f, 2.0f}, {0.5f, 0.5f, -1.0f}};
    Molecule_Type m = make_molecule(c, "F");  // the letter is not looked at
    Molecule_Type out;
    Mat3 r{};
    Fix_Orient_Cartesian(m, &out, 1, 2, 3, &r);
    EXPECT_EQ(m.Atom_Coor, c);  // input untouched with an output
    EXPECT_EQ(out.Coordinates_Type, "F");
    EXPECT_NEAR(out.Atom_Coor[1][1], 0.0f, 1e-6f);
    EXPECT_NEAR(out.Atom_Coor[1][2], 0.0f, 1e-6f);
    EXPECT_GT(out.Atom_Coor[1][0], 0.0f);
    EXPECT_NEAR(out.Atom_Coor[2][2], 0.0f, 1e-6f);
    // These conditions fix the frame: atom 2 on the positive X axis, atom 3 in the XY plane on the
    // side of positive y. The Z axis then follows from the right-handed matrix checked below.
    EXPECT_GE(out.Atom_Coor[2][1], 0.0f);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(molecule_test::distance(out.Atom_Coor[i], out.Atom_Coor[j]), molecule_test::distance(c[i], c[j]), 2e-6f);
    // Old positions are p1 + R new.
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k) {
            // The matrix leads from the new frame to the old one, so its columns are the new axes
            // in old coordinates. Using it the other way round needs the transpose.
            const Vec3& n = out.Atom_Coor[i];
            EXPECT_NEAR(c[0][k] + r[k][0] * n[0] + r[k][1] * n[1] + r[k][2] * n[2], c[i][k], 2e-6f);
        }
    EXPECT_NEAR(Determinant_3x3_R(r), 1.0f, 1e-6f);
    // A mirror image of atom 4 keeps the opposite sign of z.
    Molecule_Type mirror = make_molecule(c, "C");
    mirror.Atom_Coor[3] = {2.0f, 2.0f, 2.0f};
    Molecule_Type mirrored = out;
    const float z4 = out.Atom_Coor[3][2];
    // Reflect atom 4 through the plane of atoms 1-3 in the new frame and map it back.
    const Vec3 n4{out.Atom_Coor[3][0], out.Atom_Coor[3][1], -z4};
    for (int k = 0; k < 3; ++k) mirror.Atom_Coor[3][k] = c[0][k] + r[k][0] * n4[0] + r[k][1] * n4[1] + r[k][2] * n4[2];
    // Atoms 1 to 3 are unchanged, so the frame comes out the same and the reflected atom must land
    // at -z4. A routine that flipped an axis to favour one side would fail here.
    Fix_Orient_Cartesian(mirror);
    EXPECT_NEAR(mirror.Atom_Coor[3][2], -z4, 1e-5f);
}

TEST_F(ReferenceFrameTest, OrientHandlesSmallAndCollinearMolecules) {
    Molecule_Type one = make_molecule({{1, 2, 3}}, "C");
    Fix_Orient_Cartesian(one);
    EXPECT_FALSE(Molecule_Error_Flag);
    EXPECT_EQ(one.Atom_Coor[0], (Vec3{0, 0, 0}));
    // Two atoms fix only the X axis; their distance of 2 along the old Z axis becomes the new x.
    Molecule_Type two = make_molecule({{1, 2, 3}, {1, 2, 5}}, "C");
    Fix_Orient_Cartesian(two);
    molecule_test::expect_vec_near(two.Atom_Coor[1], {2, 0, 0}, 1e-6f);
    Molecule_Type line = make_molecule({{0, 0, 0}, {0, 1.16f, 0}, {0, -1.16f, 0}, {1, 1, 1}}, "C");
    Fix_Orient_Cartesian(line);
    EXPECT_FALSE(Molecule_Error_Flag);
    molecule_test::expect_vec_near(line.Atom_Coor[1], {1.16f, 0, 0}, 1e-6f);
    molecule_test::expect_vec_near(line.Atom_Coor[2], {-1.16f, 0, 0}, 1e-6f);
    // Atoms 1 to 3 lie on one line, so they do not define the turn about the X axis. Only the
    // distance of atom 4 from the origin, the square root of 3, can be expected.
    EXPECT_NEAR(molecule_test::distance(line.Atom_Coor[3], {0, 0, 0}), std::sqrt(3.0f), 1e-5f);
}

TEST_F(ReferenceFrameTest, OrientRefusesEqualIndicesAndClearsEarlierErrors) {
    Molecule_Type m = make_molecule({{1, 1, 1}, {3, 1, 1}, {1, 4, 1}}, "C");
    const Molecule_Type before = m;
    Mat3 r{};
    // A marker value: on refusal the matrix argument must be left as it was, while the output
    // molecule is emptied.
    r[0][0] = 7.0f;
    Molecule_Type out = m;
    Fix_Orient_Cartesian(m, &out, 1, 1, 3, &r);
    EXPECT_EQ(Molecule_Error_Message, "The atom defining origin and X axis is the same");
    EXPECT_TRUE(molecule_test::same_record(m, before));
    EXPECT_TRUE(molecule_test::is_empty(out));
    EXPECT_EQ(r[0][0], 7.0f);
    Fix_Orient_Cartesian(m);
    EXPECT_FALSE(Molecule_Error_Flag);
    Molecule_Type empty;
    // Unlike Fix_Reference, this routine refuses an empty molecule even when no output is passed,
    // and reports it with the Fix_Reference message.
    Fix_Orient_Cartesian(empty);
    EXPECT_EQ(Molecule_Error_Message, "Error in Fix_Reference: The optional variable was not dimensioned!");
}

}  // namespace
}  // namespace odx

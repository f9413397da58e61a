// The magnetic CIF reader's pass over the lines: propagation vectors in every written
// form, loop rows up to the first empty line, values, header columns, operator loops, and
// a directory given as the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "magnetic/magnetic_cif.h"
#include "text/fixed_text.h"

namespace odx {
namespace {

const std::string operators =
    "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n\n";

struct Read {
    Cell_Type cell;
    Magnetic_Space_Group_Type group;
    Magnetic_Atom_List_Type atoms;
};

Read read_text(const std::string& text) {
    const std::string name = "reader_case.mcif";  // in the test's own scratch folder
    std::ofstream(name) << text;
    Read r;
    Magnetic_Structure_From_MCIF(name, r.cell, r.group, r.atoms);
    return r;
}

// A vector was cut by its first and last character whether or not brackets stood
// there: -1/2,1/2,0 read as (1/2,1/2,1).
TEST(MagneticCifReader, PropagationVectorsInEveryWrittenForm) {
    struct Case {
        std::string loop;
        Vec3 k;
    } cases[] = {
        {"_magnetic_propagation_vector_kxkykz\nk1 -1/2,1/2,0\n", {-0.5f, 0.5f, 0.0f}},
        {"_magnetic_propagation_vector_kxkykz\nk1 1/2,1/2,1/2\n", {0.5f, 0.5f, 0.5f}},
        {"_magnetic_propagation_vector_kxkykz\nk1 [0.5,0,0.25]\n", {0.5f, 0.0f, 0.25f}},
        // One word longer than the 20 characters of a row word.
        {"_magnetic_propagation_vector_kxkykz\nk1 [0.33333,0.33333,0.5]\n", {0.33333f, 0.33333f, 0.5f}},
        {"_magnetic_propagation_vector_kxkykz\nk1 '1/2,0,1/2'\n", {0.5f, 0.0f, 0.5f}},
        {"_magnetic_propagation_vector_kx\n_magnetic_propagation_vector_ky\n_magnetic_propagation_vector_kz\n"
         "k1 1/2 0 1/2\n",
         {0.5f, 0.0f, 0.5f}},
        // Components aligned with several blanks are still three components.
        {"_magnetic_propagation_vector_kx\n_magnetic_propagation_vector_ky\n_magnetic_propagation_vector_kz\n"
         "k1   1/2   0    1/2\n",
         {0.5f, 0.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        const Read r = read_text(operators + "loop_\n_magnetic_propagation_vector_seq_id\n" + c.loop);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message << "\n" << c.loop;
        ASSERT_EQ(r.group.Propagation_Vector_Count, 1) << c.loop;
        EXPECT_EQ(r.group.Propagation_Vector_Id[0], "k1");
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.group.Propagation_Vectors[0][i], c.k[i], 1e-6f) << c.loop;
    }
}

// The multiplicity column is taken as written (here the count of a doubled cell); without
// it, or with a value that is no integer, the images of the site under the group are
// counted. The occupancy is scaled by the multiplicity over the group's order.
TEST(MagneticCifReader, MultiplicityFromItsColumnOrFromTheGroup) {
    const std::string inversion = "loop_\n_space_group_symop_magn_operation.id\n"
                                  "_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n2 -x,-y,-z,+1\n\n";
    const std::string head = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
    struct Case {
        std::string loop;
        int mult;
        float occ;
    } cases[] = {
        {head + "_atom_site_symmetry_multiplicity\nFe1 0 0 0 4\nFe2 0.1 0.2 0.3 2\n\n", 4, 2.0f},
        {head + "_atom_site_symmetry_multiplicity\nFe1 0 0 0 ?\n\n", 1, 0.5f},
        {head + "Fe1 0 0 0\n\n", 1, 0.5f},
        {head + "Fe1 0.1 0.2 0.3\n\n", 2, 1.0f},
    };
    for (const Case& c : cases) {
        const Read r = read_text(inversion + c.loop);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message << "\n" << c.loop;
        ASSERT_EQ(r.group.Multip, 2);
        ASSERT_GE(r.atoms.N_Atoms, 1) << c.loop;
        EXPECT_EQ(r.atoms.Atoms[0].Mult, c.mult) << c.loop;
        EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Occ, c.occ) << c.loop;
    }
}

// A moment constraint with its terms apart by commas or by one or more blanks.
TEST(MagneticCifReader, MomentConstraintsInEitherSeparation) {
    for (const char* constraint : {"mx,mx,0", "mx mx 0", "mx  mx   0"}) {
        const Read r = read_text(operators +
                                 "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                                 "Fe1 0.1 0.2 0.3\n\n"
                                 "loop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n"
                                 "_atom_site_moment_crystalaxis_y\n_atom_site_moment_crystalaxis_z\nFe1 1 2 3\n\n"
                                 "loop_\n_magnetic_atom_site_moment_symmetry_constraints_label\n"
                                 "_atom_site_magnetic_moment_symmetry_constraints_mxmymz\nFe1 " +
                                 std::string(constraint) + "\n\n");
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message << "\n" << constraint;
        ASSERT_EQ(r.atoms.N_Atoms, 1);
        const Vec3 m = r.atoms.Atoms[0].Rk[0];
        EXPECT_FLOAT_EQ(m[0], 1.0f) << constraint;
        EXPECT_FLOAT_EQ(m[1], 1.0f) << constraint;
        EXPECT_FLOAT_EQ(m[2], 0.0f) << constraint;
    }
}

// Each line of a loop is a row, up to the first empty line: a row continued on the next
// line gives two vectors, the first without its components.
TEST(MagneticCifReader, EachLineOfALoopIsARow) {
    const Read r = read_text(operators +
                             "loop_\n_magnetic_propagation_vector_seq_id\n_magnetic_propagation_vector_kx\n"
                             "_magnetic_propagation_vector_ky\n_magnetic_propagation_vector_kz\nk1 0.1\n 0.2 0.3\n");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(r.group.Propagation_Vector_Count, 2);
}

// Rows run to the first empty line: a comment line, or the next loop_, is a row.
TEST(MagneticCifReader, LoopRowsRunToTheFirstEmptyLine) {
    const std::string head =
        "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n";
    const std::string sites = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                              "Mn1 0.1 0.2 0.3\n";
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {head + "# a comment row\n2 -x,-y,-z,-1\n\n", " Error reading the time inversion in line: # a comment row"},
        {head + sites, " Error reading the time inversion in line: loop_"},
    };
    for (const Case& c : cases) {
        read_text(c.text);
        EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << c.text;
        EXPECT_EQ(Magnetic_Symmetry_Error_Message, c.message) << c.text;
    }
    // With the empty line both loops read.
    const Read r = read_text(head + "2 -x,-y,-z,-1\n\n" + sites);
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(r.group.Multip, 2);
    ASSERT_EQ(r.atoms.N_Atoms, 1);
    EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Coords[2], 0.3f);
}

// A value is the rest of its line, cut to 40 characters; quotes go only when it begins
// with one.
TEST(MagneticCifReader, ValuesAreTheRestOfTheLine) {
    struct Case {
        std::string item;
        std::string Magnetic_Space_Group_Type::*field;
        const char* value;
    } cases[] = {
        {"_space_group.magn_name_BNS P_C 4/n c c\n", &Magnetic_Space_Group_Type::BNS_Symbol, "P_C 4/n c c"},
        {"_space_group.magn_name_BNS 'P 2' # a comment\n", &Magnetic_Space_Group_Type::BNS_Symbol, "P 2' # a commen"},
        {"_magnetic_space_group.transform_from_parent_Pp_abc a,b,c;0,0,0 and a long comment after it\n",
         &Magnetic_Space_Group_Type::Transform_From_Parent, "a,b,c;0,0,0 and a long comment after it"},
        {"_magnetic_space_group.transform_from_parent_Pp_abc 'a,b,c;0,0,0 and a long comment after it'\n",
         &Magnetic_Space_Group_Type::Transform_From_Parent, "a,b,c;0,0,0 and a long comment after i"},
        {"_space_group.magn_number_BNS    62.448\n", &Magnetic_Space_Group_Type::BNS_Number, "62.448"},
    };
    for (const Case& c : cases) {
        const Read r = read_text(c.item + operators);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
        EXPECT_EQ(r.group.*c.field, ftext::trimmed(c.value)) << c.item;
    }
}

// Header lines: irrep columns are numbered in the order of their lines; atom-site columns
// likewise, up to the first line that names none of the site items.
TEST(MagneticCifReader, HeaderLinesNumberTheColumns) {
    const Read r = read_text(operators +
                             "loop_\n_irrep_id\n_irrep_action\n_irrep_dimension\nmX1 primary 2\n\n"
                             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                             "_atom_site_calc_flag\n_atom_site_occupancy\nFe 0.1 0.2 0.3 d 0.5\n\n");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    ASSERT_EQ(r.group.Irrep_Count, 1);
    EXPECT_EQ(r.group.Irrep_Action[0], "primary");
    EXPECT_EQ(r.group.Irrep_Dimension[0], 2);
    ASSERT_EQ(r.atoms.N_Atoms, 1);
    EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Coords[2], 0.3f);
    EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Occ, 1.0f);  // after an unknown item: no column
    // An unknown item before the coordinates leaves them without columns.
    read_text(operators + "loop_\n_atom_site_label\n_atom_site_calc_flag\n_atom_site_fract_x\n_atom_site_fract_y\n"
                          "_atom_site_fract_z\nFe d 0.1 0.2 0.3\n\n");
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " Error reading the asymmetric unit of magnetic atoms");
}

// The operator loops of either header: a moment column is a header line of its own, and
// without it the rows begin at once.
TEST(MagneticCifReader, OperatorLoopsWithAndWithoutMomentColumns) {
    struct Case {
        std::string loop;
        const char* message;  // empty: read
    } cases[] = {
        // the dotted form needs both its column lines
        {"_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n1 x,y,z,+1\n2 -x,-y,-z,-1\n",
         " Error reading the _space_group_symop.magn_operation loop"},
        {"_space_group_symop.magn_id\n_space_group_symop_magn_operation_xyz\n_space_group_symop_magn_operation_mxmymz\n"
         "1 x,y,z,+1 mx,my,mz\n2 -x,-y,-z,-1 mx,my,mz\n",
         ""},
        {"_space_group_symop.magn_centering_id\n_space_group_symop.magn_centering_xyz\n1 x,y,z,+1\n",
         " Error reading the _space_group_symop_magn_centering loop"},
        {"_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n_space_group_symop.magn_operation_mxmymz\n"
         "1 x,y,z,+1 mx,my,mz\n2 -x,-y,-z,-1 mx,my,mz\n",
         ""},
        {"_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
         "_space_group_symop_magn_operation.mxmymz\n1 x,y,z,+1 mx,my,mz\n2 -x,-y,-z,-1 mx,my,mz\n",
         ""},
        {"_space_group_symop.magn_id\n1 x,y,z,+1\n", " Error reading the _space_group_symop.magn_operation loop"},
        {"_space_group_symop_magn_id\n_space_group_symop_magn_operation_xyz\n1 x,y,z,+1\n2 -x,-y,-z,-1\n", ""},
    };
    for (const Case& c : cases) {
        const Read r = read_text("loop_\n" + c.loop + "\n");
        if (*c.message) {
            EXPECT_TRUE(Magnetic_Symmetry_Error_Flag) << c.loop;
            EXPECT_EQ(Magnetic_Symmetry_Error_Message, c.message) << c.loop;
            continue;
        }
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message << "\n" << c.loop;
        EXPECT_EQ(r.group.Multip, 2) << c.loop;
        EXPECT_EQ(r.group.Magnetic_Operators[1].Time_Reversal, -1.0f) << c.loop;
    }
}

// A directory reads as a file without lines.
TEST(MagneticCifReader, ADirectoryHasNoOperators) {
    std::filesystem::create_directory("a_folder.mcif");
    Read r;
    Magnetic_Structure_From_MCIF("a_folder.mcif", r.cell, r.group, r.atoms);
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " No symmetry operators have been provided in the MCIF file a_folder.mcif");
    EXPECT_EQ(r.atoms.N_Atoms, 0);
}

}  // namespace
}  // namespace odx

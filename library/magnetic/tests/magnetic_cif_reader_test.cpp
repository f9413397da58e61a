// The magnetic CIF reader on its CIF document: propagation vectors in every written
// form, rows over lines, comments and text fields, and a directory given as the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "magnetic/magnetic_cif.h"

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
        {"_magnetic_propagation_vector_kxkykz\nk1 '1/2,0,1/2'\n", {0.5f, 0.0f, 0.5f}},
        {"_magnetic_propagation_vector_kx\n_magnetic_propagation_vector_ky\n_magnetic_propagation_vector_kz\n"
         "k1 1/2 0 1/2\n",
         {0.5f, 0.0f, 0.5f}},
        // A row continued on the next line.
        {"_magnetic_propagation_vector_kx\n_magnetic_propagation_vector_ky\n_magnetic_propagation_vector_kz\n"
         "k1 0.1\n 0.2 0.3\n",
         {0.1f, 0.2f, 0.3f}},
    };
    for (const Case& c : cases) {
        const Read r = read_text(operators + "loop_\n_magnetic_propagation_vector_seq_id\n" + c.loop);
        ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message << "\n" << c.loop;
        ASSERT_EQ(r.group.Propagation_Vector_Count, 1) << c.loop;
        EXPECT_EQ(r.group.Propagation_Vector_Id[0], "k1");
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.group.Propagation_Vectors[0][i], c.k[i], 1e-6f) << c.loop;
    }
}

// What CIF allows between and inside items and loops reads as written: comments, a text
// field holding words that look like items, a loop right after the previous one.
TEST(MagneticCifReader, CommentsTextFieldsAndAdjacentLoops) {
    const Read r = read_text(
        "data_test\n"
        "_space_group.magn_name_BNS 'P 2 # not a comment'  # a comment\n"
        "_publ_section_comment\n"
        ";\n"
        "_cell_length_a 99 in a text field\n"
        "loop_ _atom_site_label in a text field\n"
        ";\n"
        "_cell_length_a 5.43(2)\n_cell_length_b 6\n_cell_length_c 7\n"
        "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
        "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
        "1 x,y,z,+1\n# between the rows\n2 -x,-y,-z,-1\n"
        "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
        "_atom_site_fract_z\nMn1 Mn 0.1 0.2 0.3\n");
    ASSERT_FALSE(Magnetic_Symmetry_Error_Flag) << Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(r.group.BNS_Symbol, "P 2 # not a comment");
    EXPECT_FLOAT_EQ(r.cell.lengths[0], 5.43f);
    EXPECT_FLOAT_EQ(r.cell.lengths_sigma[0], 0.02f);
    EXPECT_EQ(r.group.Multip, 2);
    ASSERT_EQ(r.atoms.N_Atoms, 1);
    EXPECT_EQ(r.atoms.Atoms[0].Label, "Mn1");
    EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Coords[2], 0.3f);
}

TEST(MagneticCifReader, ADirectoryIsNamedAsSuch) {
    std::filesystem::create_directory("a_folder.mcif");
    Read r;
    Magnetic_Structure_From_MCIF("a_folder.mcif", r.cell, r.group, r.atoms);
    EXPECT_TRUE(Magnetic_Symmetry_Error_Flag);
    EXPECT_EQ(Magnetic_Symmetry_Error_Message, " The file a_folder.mcif is a directory, not a file");
    EXPECT_EQ(r.atoms.N_Atoms, 0);
}

}  // namespace
}  // namespace odx

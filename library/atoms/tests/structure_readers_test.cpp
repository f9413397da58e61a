// One structure in a keyword file, a CIF file, a SHELX file and a control-file phase: the readers must give
// the same cell, group and atoms.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "atoms/structure_input.h"
#include "spacegroups/symmetry_operators.h"

namespace odx {
namespace {

const std::string data_dir = TEST_DATA_DIR;

struct Read_Result {
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
};

Read_Result read(const std::string& file, const char* mode) {
    Read_Result r;
    Structure_From_Lines(data_dir + "/" + file, r.cell, r.spg, r.atoms, mode ? std::optional<std::string_view>(mode) : std::nullopt);
    return r;
}

TEST(StructureReaders, KeywordCifAndShelxFilesGiveTheSameStructure) {
    struct Case {
        const char* file;
        const char* mode;
    };
    const Case cases[] = {{"catio3.cfl", nullptr}, {"catio3.cif", "CIF"}, {"catio3.res", "shx"}, {"catio3.pcr", "pcr"}};
    const float expected_xyz[4][3] = {{0.0065f, 0.25f, 0.9935f}, {0.0f, 0.0f, 0.5f}, {0.5711f, 0.25f, 0.0707f},
                                      {0.2897f, 0.0373f, 0.7108f}};
    const int expected_mult[4] = {4, 4, 4, 8};
    const float expected_occ[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const float expected_biso[4] = {0.55f, 0.32f, 0.60f, 0.65f};
    const char* expected_chem[4] = {"Ca", "Ti", "O", "O"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Read_Result r = read(c.file, c.mode);
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        EXPECT_NEAR(r.cell.lengths[0], 5.4405f, 1e-5f);
        EXPECT_NEAR(r.cell.lengths[1], 7.6436f, 1e-5f);
        EXPECT_NEAR(r.cell.lengths[2], 5.3812f, 1e-5f);
        if (std::string(c.file) != "catio3.pcr") {  // a control-file phase has no deviations
            EXPECT_NEAR(r.cell.lengths_sigma[0], 0.0003f, 1e-7f);
            EXPECT_NEAR(r.cell.lengths_sigma[1], 0.0004f, 1e-7f);
        }
        EXPECT_NEAR(r.cell.angles[1], 90.0f, 1e-5f);
        EXPECT_EQ(r.spg.NumSpg, 62);
        EXPECT_EQ(r.spg.Multip, 8);
        ASSERT_EQ(r.atoms.N_Atoms, 4);
        for (int i = 0; i < 4; ++i) {
            const Atom_Type& a = r.atoms.Atoms[static_cast<std::size_t>(i)];
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.Coords[static_cast<std::size_t>(k)], expected_xyz[i][k], 1e-6f);
            EXPECT_EQ(a.Mult, expected_mult[i]) << a.Label;
            EXPECT_NEAR(a.Occ, expected_occ[i], 1e-6f) << a.Label;
            EXPECT_NEAR(a.Biso, expected_biso[i], 2e-5f) << a.Label;
            EXPECT_EQ(a.Chem_Symbol, expected_chem[i]);
        }
    }
}

}  // namespace
}  // namespace odx

namespace odx {
namespace {

// An anisotropic atom of a CIF carries its terms as betas and no isotropic B (the
// structure factors, writers and importers read the terms of such an atom).
TEST(StructureReaders, AnisotropicCifAtomCarriesBetasAndNoIsotropicB) {
    {
        std::ofstream out("aniso.cif");
        out << "data_aniso\n_cell_length_a 5\n_cell_length_b 6\n_cell_length_c 7\n"
               "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
               "_symmetry_space_group_name_H-M 'P 1'\n"
               "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
               "_atom_site_fract_z\n_atom_site_adp_type\n_atom_site_U_iso_or_equiv\nFe1 Fe 0.1 0.2 0.3 Uani 0.02\n"
               "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
               "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
               "Fe1 0.01 0.02 0.03 0 0 0\n";
    }
    Read_Result r;
    Structure_From_Lines("aniso.cif", r.cell, r.spg, r.atoms, std::optional<std::string_view>("CIF"));
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(r.atoms.N_Atoms, 1);
    const Atom_Type& a = r.atoms.Atoms[0];
    EXPECT_EQ(a.Thermal_Kind, "aniso");
    EXPECT_EQ(a.Aniso_Kind, "beta");
    EXPECT_EQ(a.Biso, 0.0f);
    EXPECT_EQ(a.Biso_Sigma, 0.0f);
    // beta_ii = 2 pi^2 U_ii a*_i^2 in an orthogonal cell.
    const float two_pi2 = 2.0f * 3.14159265f * 3.14159265f;
    EXPECT_NEAR(a.U[0], two_pi2 * 0.01f / 25.0f, 1e-6f);
    EXPECT_NEAR(a.U[1], two_pi2 * 0.02f / 36.0f, 1e-6f);
    EXPECT_NEAR(a.U[2], two_pi2 * 0.03f / 49.0f, 1e-6f);
}


// The lines a buffer receives: the fixed-column readers' 132 characters, a CIF's lines
// as far as the buffer's 256 characters hold them.
TEST(StructureReaders, ABufferKeepsTheLineWidthOfItsReader) {
    const std::string tail(150, 'x');
    {
        std::ofstream out("wide.txt");
        out << "! " << tail << "\ncell 5 5 5 90 90 90\nspgr P 1\natom C1 C 0 0 0\n";
    }
    struct Case {
        const char* mode;
        std::size_t width;
    } cases[] = {{"cfl", 132}, {"cif", 152}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Read_Result r;
        File_Lines_Type buffer;
        Structure_From_Lines("wide.txt", r.cell, r.spg, r.atoms, std::optional<std::string_view>(c.mode), 1, nullptr,
                             &buffer);
        ASSERT_EQ(buffer.N_Lines, 4);
        EXPECT_EQ(buffer.Line[0].size(), c.width);
    }
}

}  // namespace
}  // namespace odx

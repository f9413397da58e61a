// The atom listing (ATOM_LIST, WRITE_ADP, Cartesian listing) and the CIF lines that the
// structure keywords add to tavrex.cif while CIF output is on: the wavelength, Z and the
// atom loops.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "spacegroups/set_spacegroup.h"
#include "tavrex/atomic_geometry/tavrex_atom_listing.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string rutile =
    "CELL 4.594 4.594 2.959 90 90 90\nSPGR P 42/m n m\nATOM Ti1 Ti4+ 0 0 0 0.4\nATOM O1 O2- 0.3053 0.3053 0 0.5 0.5\n";

TEST(AtomListing, MultiplicitiesAndOccupanciesInTheSpaceGroup) {
    auto r = run_keywords(rutile + "ATOM_LIST\nLIST_ATOMS IN_A\n");
    int head = find_line(r.log, "         NAME     LABEL          x         y         z       Beq      Occ     Occ(%)   Mult");
    ASSERT_GE(head, 0);
    EXPECT_EQ(r.log[head - 2], "  > ATOMS LIST:");
    // Ti on 2a and half an O on 4f of the 16 general positions.
    EXPECT_EQ(r.log[head + 2], "     1   TI1      TI4+     0.00000   0.00000   0.00000   0.40000   0.12500   1.00000      2");
    EXPECT_EQ(r.log[head + 3], "     2   O1       O2-      0.30530   0.30530   0.00000   0.50000   0.12500   0.50000      4");
    int in_a = find_prefix(r.log, "         NAME     LABEL          x         y         z       Beq       Occ    Occ(%)   Mult"
                                  "         x(A)");
    ASSERT_GT(in_a, head);
    EXPECT_EQ(r.log[in_a + 3], "     2   O1       O2-      0.30530   0.30530   0.00000   0.50000   0.12500   0.50000      4"
                               "      1.40255   1.40255   0.00000");
    EXPECT_FALSE(std::filesystem::exists("tavrex.cif"));
}

// A keyword file chosen at the start menu runs in the fixed order: the listing comes with
// the structure steps.
TEST(AtomListing, KeywordFileOfTheStartMenu) {
    write_file("menu.cfl", rutile + "ATOM_LIST\n");
    write_file("menu_input.txt", "x\n2\nmenu\n0\n");
    std::string command = std::string("'") + TAVREX_BINARY + "' < menu_input.txt > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto screen = odx_test::file_lines("screen.txt");
    int head = find_line(screen, "           NAME     LABEL          x         y         z       Beq      Occ     Occ(%)   Mult");
    ASSERT_GE(head, 0);
    EXPECT_EQ(screen[head + 2], "       1   TI1      TI4+     0.00000   0.00000   0.00000   0.40000   0.12500   1.00000      2");
}

// A structure of a control file takes the multiplicity of its first atom as the occupancy
// reference: it is stored before any listing, the displacement listing too.
TEST(AtomListing, FirstSiteMultiplicityOfAControlFileStructure) {
    struct Case {
        bool control_file, adp_listing;
        int mult;  // of atom 1 afterwards
    };
    for (const Case c : {Case{true, true, 2}, Case{true, false, 2}, Case{false, true, 0}}) {
        tavrex::space_group_state = tavrex::space_group_state_type{};
        odx::Set_SpaceGroup("P 42/m n m", tavrex::space_group_state.space_group);
        tavrex::space_group_state.keyword_SPGR = true;
        tavrex::CIF_run_state.PCR_input_switch = c.control_file;
        tavrex::atom_listing_options = tavrex::atom_listing_options_type{};
        tavrex::atom_listing_options.keyword_WRITE_ADP = c.adp_listing;
        tavrex::atom_record ti;
        ti.label = "Ti1";
        ti.typ = "Ti";
        ti.occ = 0.125f;
        ti.aniso = true;
        ti.adp = {0.01f, 0.01f, 0.02f, 0.0f, 0.0f, 0.0f};
        tavrex::atom_list_state.atoms = {ti};
        tavrex::write_atoms_list();
        EXPECT_EQ(tavrex::atom_mult(1), c.mult) << c.control_file << c.adp_listing;
    }
    tavrex::CIF_run_state.PCR_input_switch = false;
    tavrex::atom_list_state = tavrex::atom_list_state_type{};
    tavrex::atom_listing_options = tavrex::atom_listing_options_type{};
}

TEST(AtomListing, WithoutSpaceGroupOrAtoms) {
    auto r = run_keywords("ATOM_LIST\nCELL 5 5 5 90 90 90\nATOM C1 C 0.1 0.2 0.3\nWRITE_ATOMS\n");
    int none = find_line(r.log, " > No input atoms !");
    ASSERT_GE(none, 1);
    EXPECT_EQ(r.log[none - 1], " ");  // between blank lines
    EXPECT_EQ(r.log[none + 1], " ");
    int head = find_line(r.log, "   NAME     LABEL          x         y         z       Beq       Occ");
    ASSERT_GE(head, 0);
    EXPECT_EQ(r.log[head + 2], "   C1       C        0.10000   0.20000   0.30000   0.00000   1.00000");
}

TEST(AtomListing, DisplacementTensorsAndTheirRmsValues) {
    write_file("cif_dipyridyl.cif", odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif"));
    auto r = run_keywords("READ_CIF cif_dipyridyl.cif\nWRITE_ADP\n");
    int head = find_line(r.log, "   NAME     LABEL    U_11      U_22      U_33      U_23      U_13      U_12     rms_U1   "
                                "rms_U2   rms_U3");
    ASSERT_GE(head, 0);
    // Stored U11 U22 U33 U12 U13 U23, listed with U23 before U12; the isotropic H is skipped.
    EXPECT_EQ(r.log[head + 2].substr(0, 78),
              "   N1A      N        0.03550   0.02970   0.03310   0.00250   0.00050  -0.00680");
    EXPECT_EQ(count_prefix(std::vector<std::string>(r.log.begin() + head, r.log.end()), "   H2A"), 0);
    // The squares of the r.m.s. displacements add up to the trace of U in an orthonormal frame.
    auto rms = numbers_after(r.log[head + 2], 78);
    ASSERT_EQ(rms.size(), 3u);
    double sum = rms[0] * rms[0] + rms[1] * rms[1] + rms[2] * rms[2];
    EXPECT_NEAR(sum, 0.0355 + 0.0297 + 0.0331, 0.003);
}

// The Cartesian options of WRITE_CELL name the frame axis first; a CART word of the atom
// listing without a frame letter keeps that text, CART_A gives the listing's own form.
TEST(AtomListing, FrameTextOfTheCellAndAtomListings) {
    const struct {
        const char* keywords;
        const char* frame;
        const char* file;
    } cases[] = {{"WRITE_CELL CART_C\nLIST_ATOMS CART\n", " Cartesian frame type : c // x", "tavrex_cart_C.xyz"},
                 {"WRITE_CELL CART_A\nLIST_ATOMS CART\n", " Cartesian frame type : a // x", "tavrex_cart_A.xyz"},
                 {"WRITE_CELL CART_C\nLIST_ATOMS CART_A\n", " Cartesian frame type : x // a", "tavrex_cart_A.xyz"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        std::remove(c.file);
        auto r = run_keywords("TITL rutile\n" + rutile + c.keywords);
        EXPECT_GE(find_line(r.log, c.frame), 0);
        EXPECT_FALSE(odx_test::file_lines(c.file).empty());
    }
}

TEST(AtomListing, CartesianCoordinatesAndTheirFile) {
    auto r = run_keywords("TITL rutile\n" + rutile + "LIST_ATOMS CART_C\n");
    EXPECT_GE(find_line(r.log, " Cartesian frame type : x // c"), 0);
    EXPECT_GE(find_line(r.log, "     2   O1       O2-       1.402548    1.402548    0.000000"), 0);
    auto xyz = odx_test::file_lines("tavrex_cart_C.xyz");
    ASSERT_EQ(xyz.size(), 4u);
    EXPECT_EQ(xyz[0], "     2");
    EXPECT_EQ(xyz[3], "O2-     1.402548    1.402548    0.000000");
}

// The Cartesian option stays on after LIST_ATOMS CART: the displacement listing keyword
// then lists Cartesian coordinates as well.
TEST(AtomListing, DisplacementKeywordFollowsTheCartesianOption) {
    auto r = run_keywords("TITL rutile\n" + rutile + "LIST_ATOMS CART_C\nWRITE_ADP\n");
    int first = find_line(r.log, " Cartesian frame type : x // c");
    ASSERT_GE(first, 0);
    int adp = find_prefix(r.log, "    >> Input command: WRITE_ADP");
    ASSERT_GT(adp, first);
    std::vector<std::string> after(r.log.begin() + adp, r.log.end());
    EXPECT_GE(find_line(after, " Cartesian frame type : x // c"), 0);
}

// With CIF output on, WAVE, ZUNIT, CELL with a wavelength and the atom listing write their items.
TEST(CifSectionsOfKeywords, WavelengthZAndAtomLoops) {
    auto r = run_keywords("ACTA\nWAVE 0.71073\nZUNIT 4\n" + rutile + "ATOM_LIST\nCELL 1.5406 5 5 5 90 90 90\n");
    ASSERT_EQ(r.status, 0);
    auto cif = odx_test::file_lines("tavrex.cif");
    int wave = find_line(cif, "_diffrn_radiation_wavelength               0.71073");
    int z = find_line(cif, "_cell_formula_units_Z                     4.0");
    ASSERT_GE(wave, 0);
    EXPECT_EQ(z, wave + 1);
    int loop = find_line(cif, "   _atom_site_label");
    ASSERT_GT(loop, z);
    EXPECT_EQ(cif[loop - 1], "loop_");
    EXPECT_EQ(cif[loop + 7], "   _atom_site_occupancy");
    EXPECT_EQ(cif[loop + 8], "TI1  TI4+   0.00000  0.00000  0.00000  0.00507 Uiso  1.00000");
    EXPECT_EQ(cif[loop + 9], "O1   O2-    0.30530  0.30530  0.00000  0.00633 Uiso  0.50000");
    // The wavelength of the seven-number CELL line follows the loop.
    EXPECT_EQ(cif[loop + 10], "_diffrn_radiation_wavelength               1.54060");
}

// The cell keyword writes the cell items; the space group that follows does not repeat them.
TEST(CifSectionsOfKeywords, CellItemsOnceForOneCell) {
    auto r = run_keywords("ACTA\nCELL 4.594 4.594 2.959 90 90 90\nSPGR P 42/m n m\nATOM Ti1 Ti 0 0 0\nATOM_LIST\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(count_prefix(cif, "_cell_length_a"), 1);
    int a = find_line(cif, "_cell_length_a                         4.59400");
    ASSERT_GE(a, 0);
    EXPECT_EQ(cif[a - 4], "#                           UNIT CELL INFORMATION                            #");
    EXPECT_EQ(cif[a + 6], "_cell_volume                              62.44921");
    EXPECT_EQ(cif[a + 7], "_cell_measurement_temperature           ?");
    EXPECT_GT(find_line(cif, "_space_group_IT_number                   136"), a);
}

// In the fixed order the space group lists the atoms into the CIF before ATOM_LIST does:
// the data block still holds one atom-site loop.
TEST(CifSectionsOfKeywords, OneAtomLoopPerFile) {
    write_file("menu.cfl", "ACTA\n" + rutile + "ATOM_LIST\nATOM_LIST\n");
    write_file("menu_input.txt", "x\n2\nmenu\n0\n");
    std::string command = std::string("'") + TAVREX_BINARY + "' < menu_input.txt > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(count_prefix(cif, "   _atom_site_label"), 1);
    EXPECT_EQ(count_prefix(cif, "_cell_length_a"), 1);
    EXPECT_EQ(count_prefix(cif, "TI1  TI4+"), 1);
}

// A second SPGR and WRITE_SG list the group again on the screen, not in the CIF.
TEST(CifSectionsOfKeywords, OneSpaceGroupBlockPerFile) {
    auto r = run_keywords("ACTA\n" + rutile + "SPGR P 42/m n m\nWRITE_SG\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(count_prefix(cif, "_space_group_IT_number"), 1);
    EXPECT_EQ(count_prefix(cif, "  _space_group_symop_operation_xyz"), 1);
    EXPECT_GE(count_prefix(r.log, "   .  Number of space group: 136"), 1);
}

TEST(CifSectionsOfKeywords, AnisotropicLoopOfTheDisplacementListing) {
    write_file("cif_dipyridyl.cif", odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif"));
    auto r = run_keywords("READ_CIF cif_dipyridyl.cif\nACTA\nWRITE_ADP\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    int loop = find_line(cif, "     _atom_site_aniso_label");
    ASSERT_GE(loop, 2);
    EXPECT_EQ(cif[loop - 1], "loop_");
    EXPECT_EQ(cif[loop - 2], " ");
    EXPECT_EQ(cif[loop + 7], "N1A    0.03550   0.02970   0.03310   0.00250   0.00050  -0.00680");
}

}  // namespace

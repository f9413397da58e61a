// The CIF files of a refined garnet run, written by the built korvcon program and read
// back through the library's CIF document layer: cell, group and atoms of the refined
// model, and the point and reflection loops of the powder file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cif/cif_document.h"

namespace {

namespace fs = std::filesystem;

const fs::path examples = fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "examples" / "korvcon";

std::vector<std::string> lines_of(const fs::path& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Garnet_Cif : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::current_path() / "garnet_cif";
        fs::create_directories(dir);
        fs::copy_file(fs::path(TEST_DATA_DIR) / "garnet_cif.pcr", dir / "garnet.pcr", fs::copy_options::overwrite_existing);
        fs::copy_file(examples / "garnet.raw", dir / "garnet.raw", fs::copy_options::overwrite_existing);
        fs::copy_file(examples / "korvane.dim", dir / "korvane.dim", fs::copy_options::overwrite_existing);
        const std::string command = "cd '" + dir.string() + "' && KORVANE='" + dir.string() + "' '" KORVCON_PATH
                                    "' garnet garnet.raw > run.log 2>&1";
        status = std::system(command.c_str());
    }
    static inline fs::path dir;
    static inline int status = -1;
};

TEST_F(Garnet_Cif, ReportReadsBackToTheRefinedCellGroupAndAtoms) {
    ASSERT_EQ(status, 0);
    const auto lines = lines_of(dir / "garnet.cif");
    ASSERT_FALSE(lines.empty());
    const odx::Cif_Document doc = odx::Parse_Cif(lines);
    EXPECT_TRUE(doc.problems.empty()) << doc.problems.front().line << ": " << doc.problems.front().message;
    ASSERT_EQ(doc.data_block_count(), 2);  // the global block and the phase
    const odx::Cif_Block* b = doc.block("Garnet");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->value("_symmetry_space_group_name_H-M")->text, "I a -3 d");
    EXPECT_EQ(b->value("_symmetry_space_group_name_Hall")->text, "-I 4bd 2c 3");
    EXPECT_EQ(b->loop_with("_symmetry_equiv_pos_as_xyz")->rows(), 96);
    float v = 0, s = 0;
    ASSERT_TRUE(odx::Cif_Number(*b->value("_cell_length_a"), v, s));
    EXPECT_NEAR(v, 12.184f, 5e-4f);
    EXPECT_GT(s, 0.0f);  // refined: carries its su
    ASSERT_TRUE(odx::Cif_Number(*b->value("_cell_angle_gamma"), v, s));
    EXPECT_EQ(v, 90.0f);
    EXPECT_EQ(s, 0.0f);

    const odx::Cif_Loop* atoms = b->loop_with("_atom_site_label");
    ASSERT_NE(atoms, nullptr);
    ASSERT_EQ(atoms->rows(), 6);
    const int lab = atoms->column("_atom_site_label"), x = atoms->column("_atom_site_fract_x"),
              occ = atoms->column("_atom_site_occupancy"), typ = atoms->column("_atom_site_type_symbol");
    const char* labels[] = {"Y", "Fe2", "Al3", "Al4", "Fe5", "O6"};
    const char* types[] = {"Y", "Fe", "Al", "Al", "Fe", "O"};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(atoms->at(r, lab)->text, labels[r]);
        EXPECT_EQ(atoms->at(r, typ)->text, types[r]);
    }
    // Occupancies as chemical fractions: Y fully occupied, Fe/Al shares summing to one.
    float o1 = 0, o2 = 0, o3 = 0;
    ASSERT_TRUE(odx::Cif_Number(*atoms->at(0, occ), o1, s));
    ASSERT_TRUE(odx::Cif_Number(*atoms->at(1, occ), o2, s));
    ASSERT_TRUE(odx::Cif_Number(*atoms->at(2, occ), o3, s));
    EXPECT_NEAR(o1, 1.0f, 1e-5f);
    EXPECT_NEAR(o2 + o3, 1.0f, 2e-3f);
    // Oxygen refined off its start (-0.03) with an su.
    ASSERT_TRUE(odx::Cif_Number(*atoms->at(5, x), v, s));
    EXPECT_LT(v, 0.0f);
    EXPECT_GT(s, 0.0f);
    // Every species once in the atom-type loop (neutron lengths).
    EXPECT_EQ(b->loop_with("_atom_type_symbol")->rows(), 4);
    EXPECT_EQ(lines.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

TEST_F(Garnet_Cif, PowderSectionHoldsEveryPointAndReflection) {
    ASSERT_EQ(status, 0);
    const auto lines = lines_of(dir / "garnet_prof.cif");
    const odx::Cif_Document doc = odx::Parse_Cif(lines);
    EXPECT_TRUE(doc.problems.empty()) << doc.problems.front().line << ": " << doc.problems.front().message;
    const odx::Cif_Block* b = doc.block("garnet");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->value("_pd_block_id")->text, "garnet");
    EXPECT_EQ(b->value("_diffrn_radiation_probe")->text, "neutrons");
    const odx::Cif_Loop* pts = b->loop_with("_pd_proc_point_id");
    ASSERT_NE(pts, nullptr);
    // 24.0 to 157.9 in steps of 0.05, no excluded region.
    EXPECT_EQ(pts->rows(), std::stoi(b->value("_pd_proc_number_of_points")->text));
    EXPECT_EQ(pts->rows(), 2679);
    float v = 0, s = 0;
    ASSERT_TRUE(odx::Cif_Number(*pts->at(0, 2), v, s));
    EXPECT_GT(s, 0.0f);  // observed counts carry sqrt(variance)
    const odx::Cif_Loop* refl = b->loop_with("_refln_index_h");
    ASSERT_NE(refl, nullptr);
    ASSERT_GT(refl->rows(), 0);
    // First reflection of I a -3 d: 2 2 0, d = a / sqrt(8).
    EXPECT_EQ(refl->at(0, 0)->text, "2");
    EXPECT_EQ(refl->at(0, 1)->text, "2");
    EXPECT_EQ(refl->at(0, 2)->text, "0");
    EXPECT_EQ(refl->at(0, 5)->text, "o");
    EXPECT_NEAR(std::stof(refl->at(0, 9)->text), 12.184f / std::sqrt(8.0f), 2e-4f);
    // The fixed point row layout: number in 6 columns, 2theta from column 10.
    bool found = false;
    for (const auto& l : lines)
        if (l.compare(0, 6, "     1") == 0) {
            EXPECT_EQ(l.size(), 132u);
            EXPECT_EQ(l.substr(9, 8), " 24.0732");
            found = true;
            break;
        }
    EXPECT_TRUE(found);
}

}  // namespace

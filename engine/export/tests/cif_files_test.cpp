// The CIF files of a refined garnet run, written by the built korvcon program and read
// back through the library's CIF document layer: cell, group and atoms of the refined
// model, and the point and reflection loops of the powder file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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
    // The species code fills its four columns from the first: "Y   " before the length.
    const auto source = std::find(lines.begin(), lines.end(), "    _atom_type_scat_source          ");
    ASSERT_GT(std::distance(source, lines.end()), 4);
    EXPECT_EQ((source + 1)->substr(0, 14), "Y      0.77500");
    for (int k = 1; k <= 4; ++k) EXPECT_NE((source + k)->at(0), ' ') << *(source + k);
    EXPECT_EQ(lines.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    // One pattern and a title without "COMM": the title whole.
    const auto title = std::find(lines.begin(), lines.end(), "_publ_section_title");
    ASSERT_NE(title, lines.end());
    ASSERT_NE(title + 1, lines.end());
    EXPECT_EQ(*(title + 1), "; 'Garnet Y3(Fe,Al)5O12, D1A neutrons 1.909 A'");
}

// gemmi and PyCifRW read the same files to these values (tools/cif_readback).
TEST_F(Garnet_Cif, OurReaderAgreesWithTheIndependentReaders) {
    ASSERT_EQ(status, 0);
    std::vector<std::string> want;
    for (const auto& l : lines_of(fs::path(TEST_DATA_DIR) / "garnet_cif_readback.txt"))
        if (!l.empty() && l[0] != '#') want.push_back(l);
    const auto report = lines_of(dir / "garnet.cif");
    const auto profile = lines_of(dir / "garnet_prof.cif");
    const odx::Cif_Document doc = odx::Parse_Cif(report);
    const odx::Cif_Document prof = odx::Parse_Cif(profile);
    const odx::Cif_Block* b = doc.block("Garnet");
    const odx::Cif_Block* p = prof.block("garnet");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(p, nullptr);
    std::vector<std::string> got;
    std::string cell = "cell";
    for (const char* t : {"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
                          "_cell_angle_beta", "_cell_angle_gamma"})
        cell += " " + b->value(t)->text;
    got.push_back(cell);
    got.push_back("group " + b->value("_symmetry_space_group_name_H-M")->text);
    got.push_back("operators " + std::to_string(b->loop_with("_symmetry_equiv_pos_as_xyz")->rows()));
    const odx::Cif_Loop* atoms = b->loop_with("_atom_site_label");
    for (int r = 0; r < atoms->rows(); ++r) {
        std::string a = "atom";
        for (const char* t : {"_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                              "_atom_site_occupancy", "_atom_site_type_symbol"})
            a += " " + atoms->at(r, atoms->column(t))->text;
        got.push_back(a);
    }
    got.push_back("points " + std::to_string(p->loop_with("_pd_proc_point_id")->rows()));
    got.push_back("reflections " + std::to_string(p->loop_with("_refln_index_h")->rows()));
    EXPECT_EQ(got, want);
}

TEST_F(Garnet_Cif, PowderSectionHoldsEveryPointAndReflection) {
    ASSERT_EQ(status, 0);
    const auto lines = lines_of(dir / "garnet_prof.cif");
    const odx::Cif_Document doc = odx::Parse_Cif(lines);
    EXPECT_TRUE(doc.problems.empty()) << doc.problems.front().line << ": " << doc.problems.front().message;
    const odx::Cif_Block* b = doc.block("garnet");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->value("_pd_block_id")->text, "garnet");
    // The block identifier fills the 512 columns of a file code after its label.
    const auto id = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("_pd_block_id", 0) == 0; });
    ASSERT_NE(id, lines.end());
    EXPECT_EQ(*id, "_pd_block_id    garnet" + std::string(512 - 6, ' '));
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

// ---- A phase given by symmetry modes, written from a state set by hand

#include "cell/cell_type.h"
#include "export/cif_report.h"
#include "spacegroups/set_spacegroup.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/setup_state.h"

namespace {

// The coordinates of an atom that refined modes move carry the su of their amplitudes,
// Coeff V su(amplitude), summed in quadrature; a fixed mode adds nothing, and an atom no
// vector names is written without su.
TEST(Cif_Report_Modes, CoordinatesCarryTheSuOfTheRefinedAmplitudes) {
    using namespace korvane;
    Run_Flags.Nph = 1;
    Run_Flags.NPATT = 1;
    Run_Flags.Cry = 0;
    Phase_Records[0] = Phase_Record{};
    Phase_Record& r = Phase_Records[0];
    r.Phase_Name = "modes";
    r.Jbt = 6;
    r.Nat = 2;
    odx::Set_SpaceGroup("P 1", r.Space_Group);
    odx::Define_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, r.Cell, 'A');
    for (int j = 0; j < 2; ++j) {
        Atom_Records[static_cast<std::size_t>(j)] = Atom_Record{};
        Atom_Records[static_cast<std::size_t>(j)].Atom = j == 0 ? "Ti1" : "O1";
        Atom_Records[static_cast<std::size_t>(j)].Typ = j == 0 ? "TI" : "O";
        Atom_Records[static_cast<std::size_t>(j)].Atom_Parameter_Table[0] = 0.25f;
        Atom_Records[static_cast<std::size_t>(j)].Atom_Parameter_Table[4] = 1.0f;
        Site_Mult[static_cast<std::size_t>(j)] = 1;
    }
    Setup_Phases[0].Occupancy_Scale = 1.0f;
    Polarisation_Vectors = {{Mode_Vector{1, "Ti1", "", 0.5f, {1.0f, 0.0f, 0.0f}},
                             Mode_Vector{2, "Ti1", "", 1.0f, {0.0f, 0.0f, 2.0f}},
                             Mode_Vector{3, "Ti1", "", 1.0f, {1.0f, 0.0f, 0.0f}}}};
    r.N_vector_modes = 3;
    Phase_Pattern_Numbers[0][0][Last_Fixed_Slot + 0] = 3;  // mode 1 refined
    Phase_Pattern_Numbers[0][0][Last_Fixed_Slot + 2] = 4;  // mode 3 refined
    SVALX.data.assign(6, 0.0f);
    SVALX[3] = 0.006f;
    SVALX[4] = 0.004f;
    Write_CIF_Report("modes_report.cif", 1, 1);

    std::ifstream in("modes_report.cif");
    std::vector<std::string> ti, o;
    for (std::string l; std::getline(in, l);) {
        std::istringstream w(l);
        std::vector<std::string> words;
        for (std::string t; w >> t;) words.push_back(t);
        if (words.size() == 8 && words[0] == "Ti1") ti = words;
        if (words.size() == 8 && words[0] == "O1") o = words;
    }
    ASSERT_EQ(ti.size(), 8u);
    ASSERT_EQ(o.size(), 8u);
    // x: sqrt((0.5 * 0.006)^2 + 0.004^2) = 0.005; y and z fixed.
    EXPECT_EQ(ti[1], "0.250(5)");
    EXPECT_EQ(ti[2], "0.00000");
    EXPECT_EQ(ti[3], "0.00000");
    EXPECT_EQ(o[1], "0.25000");
    Polarisation_Vectors.clear();
    SVALX.data.clear();
    Reset_Zero_Page_Table(Phase_Pattern_Numbers);
}

// Two phases of the same species: each species is listed once in the report, in the
// block of the first phase; the second block, with nothing new, has no atom-type loop.
// Formula and Z are left to the user.
TEST(Two_Phase_Cif, SpeciesListedOnceInTheFile) {
    const fs::path dir = fs::current_path() / "garnet_two_phases_cif";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(TEST_DATA_DIR) / "garnet_two_phases.pcr", dir / "garnet.pcr");
    fs::copy_file(examples / "garnet.raw", dir / "garnet.raw");
    fs::copy_file(examples / "korvane.dim", dir / "korvane.dim");
    const std::string command = "cd '" + dir.string() + "' && KORVANE='" + dir.string() + "' '" KORVCON_PATH
                                "' garnet garnet.raw > run.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const odx::Cif_Document doc = odx::Parse_Cif(lines_of(dir / "garnet.cif"));
    EXPECT_TRUE(doc.problems.empty()) << doc.problems.front().line << ": " << doc.problems.front().message;
    const odx::Cif_Block* first = doc.block("Garnet");
    const odx::Cif_Block* second = doc.block("Garnet-bis");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->loop_with("_atom_type_symbol"), nullptr);
    EXPECT_EQ(first->loop_with("_atom_type_symbol")->rows(), 4);
    EXPECT_EQ(second->loop_with("_atom_type_symbol"), nullptr);
    ASSERT_NE(second->loop_with("_atom_site_label"), nullptr);
    EXPECT_EQ(second->loop_with("_atom_site_label")->rows(), 6);
    // The title without its "COMM", the blank after it kept.
    const auto lines = lines_of(dir / "garnet.cif");
    const auto title = std::find(lines.begin(), lines.end(), "_publ_section_title");
    ASSERT_NE(title, lines.end());
    ASSERT_NE(title + 1, lines.end());
    EXPECT_EQ(*(title + 1), "; ' Two garnets of one sample'");
    for (const odx::Cif_Block* b : {first, second}) {
        EXPECT_EQ(b->value("_symmetry_space_group_name_H-M")->text, "I a -3 d");
        EXPECT_EQ(b->value("_chemical_formula_sum")->text, "?");
        EXPECT_EQ(b->value("_cell_formula_units_Z")->text, "?");
    }
}

}  // namespace

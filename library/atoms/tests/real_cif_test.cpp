// Real CIF files: each data block reads with the cell, group and number of atom sites
// that an independent CIF reader finds in it, and as many atoms in the cell (table made by
// tools/atoms_oracle/real_cif_table.py).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "atoms/structure_input.h"

namespace odx {
namespace {

const std::string data_dir = TEST_DATA_DIR;

// One row of a table, with the members in the order of its columns; load_table reads them in this
// sequence. The cell holds a, b, c and then the three angles.
struct Expected {
    std::string file;
    float cell[6];
    int group;
    int sites;
    int block;
    int in_cell;
};

// Bars become blanks so that the row splits on white space, which means that a file name cannot
// contain a blank.
std::vector<Expected> load_table(const std::string& table) {
    std::vector<Expected> rows;
    std::ifstream in(data_dir + "/" + table);
    std::string line;
    while (std::getline(in, line)) {
        for (char& c : line)
            if (c == '|') c = ' ';
        std::istringstream s(line);
        Expected e{};
        s >> e.file;
        for (float& v : e.cell) s >> v;
        s >> e.group >> e.sites >> e.block >> e.in_cell;
        // Once one extraction fails, the later ones do nothing, so a single test at the end is
        // enough. Headings, rules and incomplete rows drop out here without a message.
        if (s) rows.push_back(e);
    }
    return rows;
}

void check_table(const std::string& table_name, const std::string& folder, std::size_t min_rows) {
    const std::vector<Expected> table = load_table(table_name);
    // Since load_table drops unreadable rows and yields nothing for a missing table, the loop
    // below could pass without checking anything. The minimum prevents that.
    ASSERT_GE(table.size(), min_rows);
    for (const Expected& e : table) {
        SCOPED_TRACE(e.file + " block " + std::to_string(e.block));
        Cell_Type cell;
        Space_Group_Type spg;
        Atom_List_Type atoms;
        Structure_From_Lines(data_dir + folder + e.file, cell, spg, atoms, "cif", e.block);
        // A failed read ends the whole function, so the rows after it are not checked in that run.
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(cell.lengths[static_cast<std::size_t>(k)], e.cell[k], 1e-4f);
            EXPECT_NEAR(cell.angles[static_cast<std::size_t>(k)], e.cell[k + 3], 1e-4f);
        }
        EXPECT_EQ(spg.NumSpg, e.group);
        EXPECT_EQ(atoms.N_Atoms, e.sites);
        // The site multiplicities add up to the atoms of the cell.
        int in_cell = 0;
        for (const Atom_Type& a : atoms.Atoms) in_cell += a.Mult;
        EXPECT_EQ(in_cell, e.in_cell);
        for (const Atom_Type& a : atoms.Atoms) {
            EXPECT_GE(a.Mult, 1) << a.Label;
            EXPECT_GT(a.Occ, 0.0f) << a.Label;
        }
    }
}

TEST(RealCifFiles, EveryBlockReadsWithItsCellGroupAndSites) { check_table("real_cifs_expected.txt", "/real_cif/", 12); }

TEST(RealCifFiles, OwnFixturesAgreeWithTheOracle) { check_table("fixture_cifs_expected.txt", "/", 1); }

TEST(RealCifFiles, AnisotropicLoopBeforeTheAtomLoopIsRead) {
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
    Structure_From_Lines(data_dir + "/real_cif/Cod_4115344.cif", cell, spg, atoms, "cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    int aniso = 0;
    for (const Atom_Type& a : atoms.Atoms)
        if (a.Thermal_Kind == "aniso") {
            ++aniso;
            EXPECT_EQ(a.Aniso_Kind, "beta");
            EXPECT_GT(a.U[0], 0.0f);
        }
    // The checks inside the loop say nothing if no atom is anisotropic, so the count has to show
    // that the terms were joined to their atoms.
    EXPECT_GT(aniso, 10);
}

// Germanium and antimony share one position, yet each remains an atom of its own with its full
// multiplicity of 4. The expected occupancies are 0.4 x 4 / 192, about 0.00833, for both and 4 /
// 192, about 0.02083, for tellurium.
TEST(RealCifFiles, MixedSiteKeepsEachSpeciesWithItsOccupancy) {
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
    Structure_From_Lines(data_dir + "/real_cif/site_type_symbol_test.cif", cell, spg, atoms, "cif");
    ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
    ASSERT_EQ(atoms.N_Atoms, 3);
    const char* chem[3] = {"Ge", "Sb", "Te"};
    const float occ[3] = {0.4f, 0.4f, 1.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(atoms.Atoms[i].Chem_Symbol, chem[i]);
        EXPECT_EQ(atoms.Atoms[i].Mult, 4);
        // Occupancy per general position: site occupancy times 4/192.
        EXPECT_NEAR(atoms.Atoms[i].Occ, occ[i] * 4.0f / 192.0f, 1e-7f);
    }
}

}  // namespace
}  // namespace odx

// The magnetic files of the refined LaMnO3 run (nuclear Pnma phase and the A-type
// magnetic phase), written by the built korvcon program: the P1 magnetic CIF read back
// through the library's magnetic CIF reader, compared with what gemmi reads from the
// same file (tools/magnetic_cif_readback), and the viewer file's magnetic block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "magnetic/magnetic_cif.h"
#include "magnetic/magnetic_space_group_record.h"

namespace {

namespace fs = std::filesystem;

const fs::path examples = fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "examples" / "korvcon";

std::vector<std::string> lines_of(const fs::path& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class LaMnO3_Run : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::current_path() / "lamno3_run";
        fs::create_directories(dir);
        for (const char* f : {"lamno3.pcr", "LaMnO3_50k.gsas", "korvane.dim"})
            fs::copy_file(examples / f, dir / f, fs::copy_options::overwrite_existing);
        const std::string command = "cd '" + dir.string() + "' && KORVANE='" + dir.string() + "' '" KORVCON_PATH
                                    "' lamno3 LaMnO3_50k.gsas > run.log 2>&1";
        status = std::system(command.c_str());
    }
    static inline fs::path dir;
    static inline int status = -1;
};

// Refined Rx of a magnetic atom from the rewritten control file.
float refined_rx(const fs::path& pcr, const std::string& label) {
    for (const auto& l : lines_of(pcr)) {
        std::istringstream in(l);
        std::string lab, typ;
        int mag = 0, vek = 0;
        float x, y, z, b, occ, rx;
        if (in >> lab >> typ >> mag >> vek >> x >> y >> z >> b >> occ >> rx && lab == label && typ == "MMN0") return rx;
    }
    return 0.0f;
}

TEST_F(LaMnO3_Run, P1MagneticCifReadsBackToTheATypeStructure) {
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(fs::exists(dir / "lamno32.mcif"));
    EXPECT_FALSE(fs::exists(dir / "lamno31.mcif"));  // the nuclear phase has none
    odx::Cell_Type cell;
    odx::Magnetic_Space_Group_Type group;
    odx::Magnetic_Atom_List_Type atoms;
    odx::Magnetic_Structure_From_MCIF((dir / "lamno32.mcif").string(), cell, group, atoms);
    ASSERT_FALSE(odx::Magnetic_Symmetry_Error_Flag) << odx::Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(group.Multip, 1);
    EXPECT_EQ(group.Centring_Count + group.Anti_Centring_Count, 1);
    ASSERT_GE(group.Operators.size(), 1u);
    EXPECT_EQ(group.Operators[0].Rot, (odx::Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
    EXPECT_FLOAT_EQ(group.Magnetic_Operators[0].Time_Reversal, 1.0f);
    EXPECT_NEAR(cell.lengths[0], 5.732f, 0.002f);
    EXPECT_NEAR(cell.lengths[1], 7.673f, 0.002f);
    EXPECT_NEAR(cell.lengths[2], 5.535f, 0.002f);

    // A-type: ferromagnetic a-c planes, the plane at y = 1/2 reversed; moments along a
    // equal to the refined Rx.
    ASSERT_EQ(atoms.N_Atoms, 4);
    const float m = refined_rx(dir / "lamno3.pcr", "Mn1");
    ASSERT_GT(m, 2.0f);
    const char* labels[] = {"Mn1_1", "Mn2_1", "Mn3_1", "Mn4_1"};
    const float y[] = {0.0f, 0.0f, 0.5f, 0.5f};
    const float sign[] = {1.0f, 1.0f, -1.0f, -1.0f};
    for (int i = 0; i < 4; ++i) {
        const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
        EXPECT_EQ(a.Label, labels[i]);
        EXPECT_EQ(a.Chem_Symbol, "Mn");
        EXPECT_NEAR(a.Coords[1], y[i], 1e-5f);
        EXPECT_NEAR(a.Rk[0][0], sign[i] * m, 1e-4f) << labels[i];
        EXPECT_NEAR(a.Rk[0][1], 0.0f, 1e-5f);
        EXPECT_NEAR(a.Rk[0][2], 0.0f, 1e-5f);
    }
}

// tools/magnetic_cif_readback/read_with_gemmi.py: what gemmi reads from the same file.
TEST_F(LaMnO3_Run, OurReaderAgreesWithGemmi) {
    ASSERT_EQ(status, 0);
    odx::Cell_Type cell;
    odx::Magnetic_Space_Group_Type group;
    odx::Magnetic_Atom_List_Type atoms;
    odx::Magnetic_Structure_From_MCIF((dir / "lamno32.mcif").string(), cell, group, atoms);
    ASSERT_FALSE(odx::Magnetic_Symmetry_Error_Flag) << odx::Magnetic_Symmetry_Error_Message;
    int checked = 0;
    for (const auto& l : lines_of(fs::path(TEST_DATA_DIR) / "lamno3_mcif_gemmi.txt")) {
        if (l.empty() || l[0] == '#') continue;
        std::istringstream in(l);
        std::string kind;
        in >> kind;
        if (kind == "cell") {
            for (int k = 0; k < 3; ++k) {
                float v;
                in >> v;
                EXPECT_NEAR(cell.lengths[k], v, 2e-4f) << l;
            }
            for (int k = 0; k < 3; ++k) {
                float v;
                in >> v;
                EXPECT_NEAR(cell.angles[k], v, 1e-4f) << l;
            }
        } else if (kind == "operations") {
            int n;
            in >> n;
            EXPECT_EQ(group.Multip, n);
        } else if (kind == "moment") {
            std::string label;
            float mx, my, mz;
            in >> label >> mx >> my >> mz;
            bool found = false;
            for (const auto& a : atoms.Atoms)
                if (a.Label == label) {
                    found = true;
                    EXPECT_NEAR(a.Rk[0][0], mx, 2e-3f) << label;
                    EXPECT_NEAR(a.Rk[0][1], my, 2e-3f) << label;
                    EXPECT_NEAR(a.Rk[0][2], mz, 2e-3f) << label;
                }
            EXPECT_TRUE(found) << label;
        } else {
            continue;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 1 + 1 + 4);
}

}  // namespace

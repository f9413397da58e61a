// The magnetic files of the refined LaMnO3 run (nuclear Pnma phase and the A-type
// magnetic phase), written by the built korvcon program: the P1 magnetic CIF read back
// through the library's magnetic CIF reader, compared with what gemmi reads from the
// same file (tools/magnetic_cif_readback), and the viewer file's magnetic block.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "text/fixed_text.h"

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
        // The control file gives the moment to three decimals.
        EXPECT_NEAR(a.Rk[0][0], sign[i] * m, 5.01e-4f) << labels[i];
        EXPECT_NEAR(a.Rk[0][1], 0.0f, 1e-5f);
        EXPECT_NEAR(a.Rk[0][2], 0.0f, 1e-5f);
    }
}

// The viewer file of the magnetic phase: its own file (the nuclear title does not name
// it), the magnetic block with the refined moments along a.
TEST_F(LaMnO3_Run, ViewerFileOfTheMagneticPhase) {
    ASSERT_EQ(status, 0);
    const auto lines = lines_of(dir / "lamno32.kvs");
    std::size_t open = 0;
    while (open < lines.size() && lines[open] != "{") ++open;
    ASSERT_LT(open + 13, lines.size());
    EXPECT_EQ(lines[2], "SPACEG P 1");
    EXPECT_EQ(lines[open - 1], " ");
    // Rx (columns 19-27 of a moment record) is the refined value, which the rewritten
    // control file holds to three decimals; the rest of each record is fixed.
    const float m = refined_rx(dir / "lamno3.pcr", "Mn1");
    std::vector<std::string> got(lines.begin() + static_cast<std::ptrdiff_t>(open), lines.end());
    const float sign[] = {1.0f, 1.0f, -1.0f, -1.0f};
    int moments = 0;
    for (auto& l : got) {
        if (l.rfind("SKP", 0) != 0 || l.size() < 27) continue;
        EXPECT_NEAR(std::stof(l.substr(18, 9)), sign[moments] * m, 1e-3f) << l;
        l.replace(18, 9, sign[moments] > 0 ? "       Rx" : "      -Rx");
        ++moments;
    }
    EXPECT_EQ(moments, 4);
    const std::string zeros = "  0.00000  0.00000    0.00000  0.00000  0.00000    0.00000  ";
    const std::vector<std::string> want{
        "{",
        "LATTICE P",
        "K     0.00000   0.00000   0.00000",
        "SYMM  x,y,z",
        "MSYM  u,v,w,0.0",
        "MATOM Mn1     Mn      0.00000  0.00000  0.50000  SCALE 1.0 GROUP ",
        "SKP           1  1       Rx" + zeros,
        "MATOM Mn2     Mn      0.50000  0.00000  0.00000  SCALE 1.0 GROUP ",
        "SKP           1  1       Rx" + zeros,
        "MATOM Mn3     Mn      0.00000  0.50000  0.50000  SCALE 1.0 GROUP ",
        "SKP           1  1      -Rx" + zeros,
        "MATOM Mn4     Mn      0.50000  0.50000  0.00000  SCALE 1.0 GROUP ",
        "SKP           1  1      -Rx" + zeros,
        "}",
    };
    EXPECT_EQ(got, want);
}

// What gemmi reads from the same file (tools/magnetic_cif_readback/read_with_gemmi.py)
// against what our reader reads; the number of lines compared.
int compare_with_gemmi(const fs::path& mcif, const fs::path& expected) {
    odx::Cell_Type cell;
    odx::Magnetic_Space_Group_Type group;
    odx::Magnetic_Atom_List_Type atoms;
    odx::Magnetic_Structure_From_MCIF(mcif.string(), cell, group, atoms);
    EXPECT_FALSE(odx::Magnetic_Symmetry_Error_Flag) << odx::Magnetic_Symmetry_Error_Message;
    int checked = 0;
    for (const auto& l : lines_of(expected)) {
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
        } else if (kind == "group") {
            std::string number, symbol;
            in >> number >> symbol;
            EXPECT_EQ(odx::ftext::trimmed(group.BNS_Number), number);
            EXPECT_EQ(odx::ftext::trimmed(group.BNS_Symbol), symbol);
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
    return checked;
}

TEST_F(LaMnO3_Run, OurReaderAgreesWithGemmi) {
    ASSERT_EQ(status, 0);
    EXPECT_EQ(compare_with_gemmi(dir / "lamno32.mcif", fs::path(TEST_DATA_DIR) / "lamno3_mcif_gemmi.txt"), 1 + 1 + 4);
}

}  // namespace

namespace {

// The same structure given by its magnetic space group Pn'ma' (one phase, crystal and
// magnetic at once, parameters fixed): the full magnetic CIF and the viewer file.
class LaMnO3_Shubnikov_Run : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::current_path() / "lamno3_shubnikov_run";
        fs::create_directories(dir);
        fs::copy_file(fs::path(TEST_DATA_DIR) / "lamno3_shubnikov.pcr", dir / "lms.pcr",
                      fs::copy_options::overwrite_existing);
        for (const char* f : {"LaMnO3_50k.gsas", "korvane.dim"})
            fs::copy_file(examples / f, dir / f, fs::copy_options::overwrite_existing);
        const std::string command = "cd '" + dir.string() + "' && KORVANE='" + dir.string() + "' '" KORVCON_PATH
                                    "' lms LaMnO3_50k.gsas > run.log 2>&1";
        status = std::system(command.c_str());
    }
    static inline fs::path dir;
    static inline int status = -1;
};

TEST_F(LaMnO3_Shubnikov_Run, FullMagneticCifReadsBackToTheGroupAndMoments) {
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(fs::exists(dir / "lms1.mcif"));
    odx::Cell_Type cell;
    odx::Magnetic_Space_Group_Type group;
    odx::Magnetic_Atom_List_Type atoms;
    odx::Magnetic_Structure_From_MCIF((dir / "lms1.mcif").string(), cell, group, atoms);
    ASSERT_FALSE(odx::Magnetic_Symmetry_Error_Flag) << odx::Magnetic_Symmetry_Error_Message;
    EXPECT_EQ(odx::ftext::trimmed(group.BNS_Number), "62.448");
    EXPECT_EQ(odx::ftext::trimmed(group.BNS_Symbol), "Pn'ma'");
    EXPECT_EQ(group.Parent_Number, 62);
    EXPECT_EQ(group.Multip, 8);
    // Time reversal follows the primes: the 2-fold axes along x and z and the glides
    // normal to x and z reverse the moments.
    ASSERT_EQ(group.Magnetic_Operators.size(), 8u);
    int reversed = 0;
    for (std::size_t j = 0; j < 8; ++j) {
        const auto& r = group.Operators[j].Rot;
        const float tr = group.Magnetic_Operators[j].Time_Reversal;
        if (tr < 0.0f) ++reversed;
        // 1, 2y, -1 and m_y keep the sense of x and z alike; 2x, 2z, m_z and n_x do not.
        EXPECT_EQ(tr > 0.0f, r[0][0] == r[2][2]) << j;
    }
    EXPECT_EQ(reversed, 4);

    ASSERT_EQ(atoms.N_Atoms, 4);
    const char* labels[] = {"La1", "Mn2", "O3", "O4"};
    // Full sites in the file (occupancy 1), read back in the m/M form of the control file.
    const float occ[] = {0.5f, 0.5f, 0.5f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
        EXPECT_EQ(a.Label, labels[i]);
        EXPECT_NEAR(a.Occ, occ[i], 1e-5f) << labels[i];
        const float mx = i == 1 ? 3.0f : 0.0f;  // only Mn carries a moment
        EXPECT_NEAR(a.Rk[0][0], mx, 1e-5f) << labels[i];
        EXPECT_NEAR(a.Rk[0][1], 0.0f, 1e-5f);
        EXPECT_NEAR(a.Rk[0][2], 0.0f, 1e-5f);
    }
    EXPECT_NEAR(atoms.Atoms[0].Coords[2], -0.00784f, 1e-4f);
    EXPECT_NEAR(cell.lengths[0], 5.7327f, 1e-4f);
}

TEST_F(LaMnO3_Shubnikov_Run, OurReaderAgreesWithGemmi) {
    ASSERT_EQ(status, 0);
    EXPECT_EQ(compare_with_gemmi(dir / "lms1.mcif", fs::path(TEST_DATA_DIR) / "lamno3_shubnikov_mcif_gemmi.txt"),
              1 + 1 + 1 + 1);
}

}  // namespace

namespace {

// The crystal-and-magnetic phase in one viewer file: the operators of the Shubnikov
// group, the atoms, then the magnetic block with the group's operators and only the
// magnetic atom.
TEST_F(LaMnO3_Shubnikov_Run, ViewerFileOfTheShubnikovPhase) {
    ASSERT_EQ(status, 0);
    const auto lines = lines_of(dir / "lms1.kvs");
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(lines[2], "!Symmetry Operators of the Shubnikov Group: Pn'ma'");
    int symm = 0, msym = 0, atoms = 0, matoms = 0;
    bool in_block = false;
    for (const auto& l : lines) {
        if (l == "{") in_block = true;
        if (l.rfind("SYMM", 0) == 0) ++symm;
        if (l.rfind("MSYM", 0) == 0) ++msym;
        if (l.rfind("ATOM ", 0) == 0) ++atoms;
        if (l.rfind("MATOM ", 0) == 0) ++matoms;
        if (in_block && l.rfind("LATTICE", 0) == 0) {
            EXPECT_EQ(l, "LATTICE  P");
        }
    }
    EXPECT_EQ(symm, 8 + 8);  // the group's operators before the cell and in the block
    EXPECT_EQ(msym, 8);
    EXPECT_EQ(atoms, 4);
    EXPECT_EQ(matoms, 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "MSYM  u,v,-w,0.0"), lines.end());
    EXPECT_EQ(lines.back(), "}");
}

}  // namespace

// Real structure files read by the library: the atoms of the conventional cell and |F|^2 of
// fifty reflections agree with cctbx for every file of the committed set (CIF files of
// Debian's test-data packages, SHELX result files in the layouts SHELXL writes).
// The expectations come from tools/structure_sweep; DISABLED_FullSweep runs the same
// comparison over every file of the installed packages and lists the disagreements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "atoms/atoms_in_cell.h"
#include "cell/cell_conversions.h"
#include "atoms/structure_input.h"
#include "structure_factors/reflection_list_sf.h"

namespace odx {
namespace {

struct Expected {
    std::string key, mode, skip;
    int in_cell = 0;
    std::vector<Vec3i> hkl;
    std::vector<double> f2;
};

std::vector<Expected> load() {
    std::vector<Expected> out;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/sweep_expected.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        std::string word;
        is >> word;
        if (word == "file" || word == "skip") {
            Expected e;
            is >> e.key;
            if (word == "skip") {
                std::getline(is, e.skip);
                e.skip = e.skip.empty() ? "skipped" : e.skip.substr(1);
            } else {
                int n = 0;
                is >> e.mode >> e.in_cell >> n;
            }
            out.push_back(e);
        } else if (!out.empty()) {
            Vec3i h{std::stoi(word), 0, 0};
            double f2 = 0.0;
            is >> h[1] >> h[2] >> f2;
            out.back().hkl.push_back(h);
            out.back().f2.push_back(f2);
        }
    }
    return out;
}

// Empty when the file agrees, else the reason.
std::string compare(const Expected& e, const std::string& path) {
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
    Structure_From_Lines(path, cell, spg, atoms, e.mode);
    if (File_Input_Error_Flag) return "reader: " + File_Input_Error_Message;
    Atom_List_Type in_cell;
    Atoms_In_Unit_Cell(spg, atoms, in_cell, true);
    if (in_cell.N_Atoms != e.in_cell)
        return "atoms in the cell " + std::to_string(in_cell.N_Atoms) + ", cctbx " + std::to_string(e.in_cell);
    Reflection_List_Type refl;
    refl.Num_Reflections = static_cast<int>(e.hkl.size());
    refl.Reflections.resize(e.hkl.size());
    for (std::size_t i = 0; i < e.hkl.size(); ++i) {
        const Vec3i& h = e.hkl[i];
        double q = 0.0;
        for (std::size_t a = 0; a < 3; ++a)
            for (std::size_t b = 0; b < 3; ++b) q += static_cast<double>(h[a]) * cell.GR[a][b] * h[b];
        refl.Reflections[i].Hkl = h;
        refl.Reflections[i].S = static_cast<float>(0.5 * std::sqrt(q));
        refl.Reflections[i].Mult = 1;
    }
    Structure_Factor_Error_Flag = false;
    Set_Structure_Factor_Tables(refl, atoms, spg, "XRA");
    if (Structure_Factor_Error_Flag) return "structure factors: " + Structure_Factor_Error_Message;
    Reflection_List_Structure_Factors(atoms, spg, refl, "XRA");
    // |F|^2 within 1e-4 of its value; a reflection weaker than 1e-3 of the strongest is
    // held to 1e-4 of that level (single-precision sums cannot resolve it further).
    const double strongest = *std::max_element(e.f2.begin(), e.f2.end());
    for (std::size_t i = 0; i < e.hkl.size(); ++i) {
        const auto& r = refl.Reflections[i];
        const double f2 = static_cast<double>(r.F_Real) * r.F_Real + static_cast<double>(r.F_Imag) * r.F_Imag;
        const double tol = 1.0e-4 * std::max(e.f2[i], 1.0e-3 * strongest);
        if (!(std::abs(f2 - e.f2[i]) <= tol)) {
            std::ostringstream os;
            os << "|F|^2 of " << e.hkl[i][0] << " " << e.hkl[i][1] << " " << e.hkl[i][2] << ": " << f2 << ", cctbx "
               << e.f2[i] << " (relative " << (f2 - e.f2[i]) / std::max(e.f2[i], 1e-30) << ")";
            return os.str();
        }
    }
    return {};
}

// A keyword file of a structure, every value to nine digits: the cell, the operators as
// generators, and each atom with its occupancy per general position and, for an
// anisotropic atom, its U_ij line.
std::vector<std::string> keyword_lines(const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms) {
    auto text = [](double v) {
        std::ostringstream os;
        os.precision(9);
        os << v;
        return os.str();
    };
    std::vector<std::string> l = {"title keyword form"};
    std::string c = "cell";
    for (float v : cell.lengths) c += " " + text(v);
    for (float v : cell.angles) c += " " + text(v);
    l.push_back(c);
    for (int k = 0; k < spg.Multip && k < static_cast<int>(spg.SymopSymb.size()); ++k)
        l.push_back("gen " + spg.SymopSymb[static_cast<std::size_t>(k)]);
    for (const Atom_Type& a : atoms.Atoms) {
        std::string line = "atom " + a.Label + " " + a.Chem_Symbol;
        for (float x : a.Coords) line += " " + text(x);
        line += " " + text(a.Biso) + " " + text(a.Occ);
        l.push_back(line);
        if (a.Thermal_Kind == "aniso") {
            std::string u = "  u_ij";
            for (float v : Betas_To_U(a.U, cell)) u += " " + text(v);
            l.push_back(u);
        }
    }
    return l;
}

// The SHELX structures written again as keyword files: the keyword-file reader gives the
// same atoms of the cell and |F|^2 (anisotropic atoms included).
TEST(StructureSweep, KeywordFilesOfTheShelxStructuresAgreeWithCctbx) {
    int compared = 0;
    for (const Expected& e : load()) {
        if (e.key.rfind("shelx/", 0) != 0 || !e.skip.empty()) continue;
        const std::string path = std::string(TEST_DATA_DIR) + "/files/" + e.key;
        if (!std::filesystem::exists(path)) continue;
        SCOPED_TRACE(e.key);
        Cell_Type cell;
        Space_Group_Type spg;
        Atom_List_Type atoms;
        Structure_From_Lines(path, cell, spg, atoms, "shx");
        ASSERT_FALSE(File_Input_Error_Flag) << File_Input_Error_Message;
        const std::string cfl = e.key.substr(6) + ".cfl";
        {
            std::ofstream out(cfl);
            for (const std::string& line : keyword_lines(cell, spg, atoms)) out << line << "\n";
        }
        Expected k = e;
        k.mode = "cfl";
        EXPECT_EQ(compare(k, cfl), "");
        ++compared;
    }
    EXPECT_GE(compared, 20);
}

TEST(StructureSweep, CommittedFilesAgreeWithCctbx) {
    const std::vector<Expected> all = load();
    ASSERT_GT(all.size(), 100u);
    int compared = 0;
    for (const Expected& e : all) {
        const std::string path = std::string(TEST_DATA_DIR) + "/files/" + e.key;
        if (!std::filesystem::exists(path)) continue;
        SCOPED_TRACE(e.key);
        ASSERT_TRUE(e.skip.empty()) << e.skip;
        EXPECT_EQ(compare(e, path), "");
        ++compared;
    }
    EXPECT_GE(compared, 20);
}

// Run by hand (--gtest_also_run_disabled_tests) with pymatgen-test-files and
// python3-pyobjcryst installed: lists every file that disagrees, with the reason.
TEST(StructureSweep, DISABLED_FullSweep) {
    const std::map<std::string, std::string> roots = {
        {"pymatgen/", "/usr/share/doc/pymatgen-test-files/examples/test_files/"},
        {"pyobjcryst/", "/usr/lib/python3/dist-packages/pyobjcryst/tests/testdata/"},
        {"shelx/", std::string(TEST_DATA_DIR) + "/files/shelx/"}};
    int files = 0, read = 0, agree = 0;
    for (const Expected& e : load()) {
        ++files;
        std::string path;
        for (const auto& [prefix, dir] : roots)
            if (e.key.rfind(prefix, 0) == 0) path = dir + e.key.substr(prefix.size());
        if (!e.skip.empty()) {
            std::cout << "cctbx cannot read " << e.key << ": " << e.skip << "\n";
            continue;
        }
        if (!std::filesystem::exists(path)) continue;
        ++read;
        const std::string why = compare(e, path);
        if (why.empty())
            ++agree;
        else
            std::cout << "disagrees " << e.key << ": " << why << "\n";
    }
    std::cout << "files " << files << ", compared " << read << ", agreeing " << agree << "\n";
}

}  // namespace
}  // namespace odx

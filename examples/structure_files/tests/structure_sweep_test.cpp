// Real structure files read by the library: the atoms of the conventional cell and |F|^2 of
// fifty reflections (X-ray with the factors of the ions, neutron) agree with cctbx, and the
// group number with spglib, for every file of the committed set (CIF and SHELX files of
// Debian's packages: test data of pymatgen, pyobjcryst and cctbx, cif2hkl's examples; SHELX
// result files in the layouts SHELXL writes). The expectations come from
// tools/structure_sweep; DISABLED_FullSweep runs the same comparison over every file of
// the installed packages and lists the disagreements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <map>
#include <iostream>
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
    int group = 0;  // spglib's number of the atoms of the cell, 0 when not given
    std::vector<Vec3i> hkl;
    std::vector<double> f2;
    std::vector<double> f2_neutron;  // empty when cctbx has no length for an element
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
                std::string g;
                if (is >> g && !g.empty() && std::isdigit(static_cast<unsigned char>(g[0]))) e.group = std::stoi(g);
            }
            out.push_back(e);
        } else if (!out.empty()) {
            Vec3i h{std::stoi(word), 0, 0};
            double f2 = 0.0;
            std::string neutron;
            is >> h[1] >> h[2] >> f2 >> neutron;
            out.back().hkl.push_back(h);
            out.back().f2.push_back(f2);
            if (!neutron.empty() && neutron != "-") out.back().f2_neutron.push_back(std::stod(neutron));
        }
    }
    return out;
}

// |F|^2 of the reflections for the radiation, or the reason it cannot be computed.
std::string structure_factors(const Cell_Type& cell, const Space_Group_Type& spg, Atom_List_Type& atoms,
                              const std::vector<Vec3i>& hkl, const char* radiation, std::vector<double>& f2) {
    Reflection_List_Type refl;
    refl.Num_Reflections = static_cast<int>(hkl.size());
    refl.Reflections.resize(hkl.size());
    for (std::size_t i = 0; i < hkl.size(); ++i) {
        const Vec3i& h = hkl[i];
        double q = 0.0;
        for (std::size_t a = 0; a < 3; ++a)
            for (std::size_t b = 0; b < 3; ++b) q += static_cast<double>(h[a]) * cell.GR[a][b] * h[b];
        refl.Reflections[i].Hkl = h;
        refl.Reflections[i].S = static_cast<float>(0.5 * std::sqrt(q));
        refl.Reflections[i].Mult = 1;
    }
    Structure_Factor_Error_Flag = false;
    Set_Structure_Factor_Tables(refl, atoms, spg, radiation);
    if (Structure_Factor_Error_Flag) return std::string(radiation) + " structure factors: " + Structure_Factor_Error_Message;
    Reflection_List_Structure_Factors(atoms, spg, refl, radiation);
    f2.clear();
    for (const auto& r : refl.Reflections)
        f2.push_back(static_cast<double>(r.F_Real) * r.F_Real + static_cast<double>(r.F_Imag) * r.F_Imag);
    return {};
}

// |F|^2 within 2e-4 of its value; a reflection weaker than 1e-3 of the strongest is held
// to 2e-4 of that level (single-precision sums, whose angles 2 pi p are rounded to single
// precision, about 6e-8 p radians, cannot resolve it further).
std::string compare_f2(const std::vector<Vec3i>& hkl, const std::vector<double>& ours, const std::vector<double>& theirs,
                       const char* what) {
    const double strongest = *std::max_element(theirs.begin(), theirs.end());
    for (std::size_t i = 0; i < hkl.size() && i < theirs.size(); ++i) {
        const double tol = 2.0e-4 * std::max(theirs[i], 1.0e-3 * strongest);
        if (!(std::abs(ours[i] - theirs[i]) <= tol)) {
            std::ostringstream os;
            os << what << " |F|^2 of " << hkl[i][0] << " " << hkl[i][1] << " " << hkl[i][2] << ": " << ours[i]
               << ", cctbx " << theirs[i] << " (relative " << (ours[i] - theirs[i]) / std::max(theirs[i], 1e-30) << ")";
            return os.str();
        }
    }
    return {};
}

// What the comparison looks at.
struct Checks {
    bool group = true;  // the number against spglib
};

// Empty when the file agrees, else the reason.
std::string compare(const Expected& e, const std::string& path, Checks checks = {}) {
    Cell_Type cell;
    Space_Group_Type spg;
    Atom_List_Type atoms;
    Structure_From_Lines(path, cell, spg, atoms, e.mode);
    if (File_Input_Error_Flag) return "reader: " + File_Input_Error_Message;
    Atom_List_Type in_cell;
    Atoms_In_Unit_Cell(spg, cell, atoms, in_cell, true);
    if (in_cell.N_Atoms != e.in_cell)
        return "atoms in the cell " + std::to_string(in_cell.N_Atoms) + ", cctbx " + std::to_string(e.in_cell);
    std::vector<double> f2;
    if (std::string why = structure_factors(cell, spg, atoms, e.hkl, "XRA", f2); !why.empty()) return why;
    if (std::string why = compare_f2(e.hkl, f2, e.f2, "X-ray"); !why.empty()) return why;
    if (!e.f2_neutron.empty()) {
        if (std::string why = structure_factors(cell, spg, atoms, e.hkl, "NUC", f2); !why.empty()) return why;
        if (std::string why = compare_f2(e.hkl, f2, e.f2_neutron, "neutron"); !why.empty()) return why;
    }
    if (checks.group && e.group > 0 && spg.NumSpg != e.group)
        return "group " + std::to_string(spg.NumSpg) + " (" + spg.SPG_Symb + "), spglib " + std::to_string(e.group);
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

// Committed files whose disagreement is understood, with the start of the reason that the
// comparison must give (any other result, agreement included, fails).
const std::map<std::string, std::string> understood = {
    // O2-: the library's table has a two-Gaussian o-2 row, cctbx's it1992 a four-Gaussian
    // O2- (|F|^2 of low-angle reflections 0.1 to 0.5 % apart); the reading agrees.
    {"pymatgen/garnet.cif", "X-ray |F|^2 of 1 2 1"},
    {"cif2hkl/LaMnO3.cif", "X-ray |F|^2 of 1 0 1"},
    // The label O-H(1) read by cctbx as the ion O1-; the element is oxygen.
    {"pymatgen/Senegalite_implicit_hydrogen.cif", "X-ray |F|^2 of 0 1 1"},
    // A neutron reflection 1/220 of the strongest, where the hydrogen lengths cancel the
    // rest: single-precision sums over 368 atoms hold it to 2.4e-4.
    {"cctbx/cu3182sup1.cif", "neutron |F|^2 of 0 4 19"},
    // Ions the X-ray table has no row for (N5+, N3-, Te1+): the species is reported missing
    // and no X-ray structure factors are computed.
    {"pymatgen/cif_finite_precision_frac_coord_error.cif", "XRA structure factors: The Species n5+  was not found"},
    {"pymatgen/cif_implicit_hydrogens_cod_1011130.cif", "XRA structure factors: The Species n3-  was not found"},
    {"pymatgen/surface_tests/icsd_TeI.cif", "XRA structure factors: The Species te1+ was not found"}};

TEST(StructureSweep, CommittedFilesAgreeWithCctbx) {
    const std::vector<Expected> all = load();
    ASSERT_GT(all.size(), 100u);
    int compared = 0;
    for (const Expected& e : all) {
        const std::string path = std::string(TEST_DATA_DIR) + "/files/" + e.key;
        if (!std::filesystem::exists(path)) continue;
        SCOPED_TRACE(e.key);
        ASSERT_TRUE(e.skip.empty()) << e.skip;
        const std::string why = compare(e, path);
        if (const auto u = understood.find(e.key); u != understood.end())
            EXPECT_EQ(why.rfind(u->second, 0), 0u) << why;
        else
            EXPECT_EQ(why, "");
        ++compared;
    }
    EXPECT_GE(compared, 60);
}

// Run by hand (--gtest_also_run_disabled_tests) with the packages of the generator
// installed: lists every file that disagrees, with the reason; the committed copies stand
// in for a package that is not installed.
TEST(StructureSweep, DISABLED_FullSweep) {
    const std::vector<std::pair<std::string, std::string>> roots = {
        {"pymatgen/", "/usr/share/doc/pymatgen-test-files/examples/test_files/"},
        {"pyobjcryst/", "/usr/lib/python3/dist-packages/pyobjcryst/tests/testdata/"},
        {"cif2hkl/", "/usr/share/doc/cif2hkl/examples/"},
        {"cctbx/", "/usr/lib/python3/dist-packages/iotbx/regression/data/"},
        {"cctbx/", "/usr/lib/python3/dist-packages/smtbx/regression/test_data/"},
        {"openbabel/", "/usr/share/doc/python3-openbabel/examples/"},
        {"", std::string(TEST_DATA_DIR) + "/files/"}};
    int files = 0, read = 0, agree = 0, groups = 0, groups_agree = 0;
    for (const Expected& e : load()) {
        ++files;
        std::string path;
        for (const auto& [prefix, dir] : roots)
            if (path.empty() && e.key.rfind(prefix, 0) == 0 && std::filesystem::exists(dir + e.key.substr(prefix.size())))
                path = dir + e.key.substr(prefix.size());
        if (!e.skip.empty()) {
            std::cout << "cctbx cannot read " << e.key << ": " << e.skip << "\n";
            continue;
        }
        if (path.empty()) continue;
        ++read;
        const std::string why = compare(e, path, Checks{false});
        if (why.empty())
            ++agree;
        else
            std::cout << "disagrees " << e.key << ": " << why << "\n";
        if (e.group > 0) {
            ++groups;
            Cell_Type cell;
            Space_Group_Type spg;
            Atom_List_Type atoms;
            Structure_From_Lines(path, cell, spg, atoms, e.mode);
            if (!File_Input_Error_Flag && spg.NumSpg == e.group)
                ++groups_agree;
            else
                std::cout << "group of " << e.key << ": " << spg.NumSpg << " " << spg.SPG_Symb << ", spglib " << e.group
                          << "\n";
        }
    }
    std::cout << "files " << files << ", compared " << read << ", agreeing " << agree << "; group numbers " << groups
              << ", agreeing " << groups_agree << "\n";
}

}  // namespace
}  // namespace odx

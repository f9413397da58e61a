// The engine's bond-valence run: the keyword file and the head of the distance file
// written whole for a fixed LaMnO3 phase, the restraints and error paths, and the sums
// of the refined phase written by the built korvcon program against pymatgen's
// (tools/bond_valence_run).
#include "export/bond_valence_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "spacegroups/set_spacegroup.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, so a missing output shows up as a failed
// comparison. Trailing blanks are kept, which is why some expected lines below end in one.
std::vector<std::string> lines_of(const fs::path& name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// Slots 0 to 2 of the parameter table hold x, y, z, slot 3 Biso and slot 4 the occupancy. Spc
// counts from 1 through the cation names and then the anion names: with two cations, 3 is the
// first anion, so O3 is written as O-2.
Atom_Record atom(const char* label, const char* species, int spc, odx::Vec3 x, float b, float occ) {
    Atom_Record a;
    a.Atom = label;
    a.Typ = species;
    a.Spc = spc;
    for (int k = 0; k < 3; ++k) a.Atom_Parameter_Table[static_cast<std::size_t>(k)] = x[k];
    a.Atom_Parameter_Table[3] = b;
    a.Atom_Parameter_Table[4] = occ;
    return a;
}

class Bond_Valence_Run : public ::testing::Test {
protected:
    // The run reads global records, so they are rebuilt before each test; a test changes single
    // fields afterwards and then calls Run_Bond_Valence.
    void SetUp() override {
        CODFIL[0] = "lmo";
        Run_Flags.Rpa = 0;
        Phase_Records[0] = Phase_Record{};
        Phase_Record& r = Phase_Records[0];
        r.Phase_Name = "LaMnO3 nuclear";
        r.Space_Group_Symbol = "P n m a";
        odx::Set_SpaceGroup("P n m a", r.Space_Group);
        odx::Define_Cell({5.7319f, 7.6727f, 5.5346f}, {90.0f, 90.0f, 90.0f}, r.Cell);
        // Given after Define_Cell, which fills the same cell record. The file shows them in units
        // of the fifth decimal: 0.0001 on 5.7319 becomes 5.73190(10).
        r.Cell.lengths_sigma = {0.0001f, 0.0002f, 0.0001f};
        r.Nat = 4;
        // With 3 the run writes the DISTANCE and RESTRAINTS keywords and the restraints file; a
        // test below uses 4 to leave them out.
        r.Jdi = 3;
        r.Max_dst = 3.2f;
        r.Max_dst_Angles = 2.8f;
        r.BVS_Switch = "BVS";
        r.N_cations = 2;
        r.N_anions = 1;
        r.Tolerance = 20.0f;
        r.Cation_Names[0] = "LA+3";
        r.Cation_Names[1] = "MN+3";
        r.Anion_Names[0] = "O-2";
        Atom_Records[0] = atom("La1", "LA", 1, {0.0486f, 0.25f, -0.0078f}, 0.24f, 0.5f);
        Atom_Records[1] = atom("Mn2", "MN", 2, {0.0f, 0.0f, 0.5f}, 0.21f, 0.5f);
        Atom_Records[2] = atom("O3", "O", 3, {0.4877f, 0.25f, 0.0744f}, 0.34f, 0.5f);
        Atom_Records[3] = atom("O4", "O", 3, {0.3052f, 0.0386f, 0.7248f}, 0.355f, 1.0f);
        for (auto& n : Atom_Numbers) n.fill(0);
        // x of La1 refined as parameter 1.
        Atom_Numbers[0][0] = 1;
        // Parameter numbers start at 1 and 0 means not refined, so element 0 belongs to no
        // parameter. SVALX[1] = 0.00017 is the su of La1 x, written as 0.04860(17).
        VALX.data.assign(3, 0.0f);
        SVALX.data.assign(3, 0.0f);
        SVALX[1] = 0.00017f;
        // Files left by an earlier test would satisfy the existence checks. Removing a file that
        // is not there is no error.
        for (const char* f : {"lmo_1.cfl", "lmo_1.dis", "lmo_1_sum.bvs", "ODX_Restraints_1.tpcr"}) fs::remove(f);
    }
};

TEST_F(Bond_Valence_Run, KeywordFileOfThePhase) {
    Run_Bond_Valence(1);
    // Numbers fill a fixed width of seven characters, so a minus sign costs a decimal: -0.0078
    // beside 0.25000. Only La1 x has a parameter number, hence the only su among the atoms.
    const std::vector<std::string> want{
        "!",
        "Title  CFL-file generated from Korvane for phase: LaMnO3 nuclear",
        "!",
        "Cell    5.73190(10)  7.67270(20)  5.53460(10)  90.0000  90.0000  90.0000",
        "!",
        "SpGR  P n m a",
        "!",
        "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]",
        "Atom La1    LA+3 0.04860(17)   0.25000       -0.0078       0.24000       0.50000",
        "Atom Mn2    MN+3 0.00000       0.00000       0.50000       0.21000       0.50000",
        "Atom O3     O-2  0.48770       0.25000       0.07440       0.34000       0.50000",
        "Atom O4     O-2  0.30520       0.03860       0.72480       0.35500       1.00000",
        "!",
        "!   Valsum instructions ",
        "DISTANCE ",
        "RESTRAINTS ",
        "DMAX   3.2000  2.8000",
        "TOL   20.0000",
    };
    EXPECT_EQ(lines_of("lmo_1.cfl"), want);
    EXPECT_TRUE(fs::exists("ODX_Restraints_1.tpcr"));
    EXPECT_TRUE(fs::exists("lmo_1_sum.bvs"));
}

TEST_F(Bond_Valence_Run, DistanceFileHeadCarriesTheKeywordFile) {
    Run_Bond_Valence(1);
    const auto dis = lines_of("lmo_1.dis");
    const auto cfl = lines_of("lmo_1.cfl");
    ASSERT_GT(dis.size(), 16 + cfl.size());
    const std::vector<std::string> head{
        "",
        "",
        "                      ==============================",
        "                      ====== PROGRAM VALSUM ======",
        "                      ==============================",
        "    ***********************************************************************",
        "    * Distances, angles and Bond-Valence Sums from  *.cfl or *.cif files  *",
        "    ***********************************************************************",
        "",
        "            (Version: December 2026 bound to Korvane)",
        "",
        "",
        " => Content of the Korvane generated CFL file: ",
        "",
    };
    EXPECT_EQ(std::vector<std::string>(dis.begin(), dis.begin() + 14), head);
    for (std::size_t k = 0; k < cfl.size(); ++k) {
        // The listing indents each keyword line and drops its trailing blanks, so "DISTANCE " is
        // expected without its last blank.
        std::string l = "         " + cfl[k];
        while (!l.empty() && l.back() == ' ') l.pop_back();
        EXPECT_EQ(dis[14 + k], l);
    }
    EXPECT_EQ(dis[14 + cfl.size()], "");
    EXPECT_EQ(dis[15 + cfl.size()], " => PARVAL (Numfile/Temperature):         1     0.000");
}

TEST_F(Bond_Valence_Run, WithoutRestraintsNoDistanceListingButTheSums) {
    Phase_Records[0].Jdi = 4;
    Run_Bond_Valence(1);
    const auto cfl = lines_of("lmo_1.cfl");
    // rfind from position 0 matches only at the start of the line, so the words may still occur
    // inside a title or comment line.
    for (const auto& l : cfl) EXPECT_TRUE(l.rfind("DISTANCE", 0) != 0 && l.rfind("RESTRAINTS", 0) != 0) << l;
    EXPECT_FALSE(fs::exists("ODX_Restraints_1.tpcr"));
    bool sums = false;
    for (const auto& l : lines_of("lmo_1.dis")) sums = sums || l.find("BOND-VALENCE AND POLYHEDRA") != std::string::npos;
    EXPECT_TRUE(sums);
}

TEST_F(Bond_Valence_Run, CifDistancesOnlyWithRestraints) {
    struct Case {
        int jdi;
        bool loops;
    };
    for (const Case c : {Case{3, true}, Case{4, false}}) {
        // Set inside the test only; SetUp puts 0 back for the next one.
        Run_Flags.Rpa = -1;
        Phase_Records[0].Jdi = c.jdi;
        // SetUp does not remove this file, and bonds left by the Jdi 3 case must not be taken for
        // output of the Jdi 4 case.
        fs::remove("lmo_1_dis.cif");
        Run_Bond_Valence(1);
        ASSERT_TRUE(fs::exists("lmo_1_dis.cif")) << c.jdi;
        bool bonds = false;
        for (const auto& l : lines_of("lmo_1_dis.cif")) bonds = bonds || l.find("_geom_bond") != std::string::npos;
        EXPECT_EQ(bonds, c.loops) << c.jdi;  // Jdi 4: the file is made and left empty
    }
}

TEST_F(Bond_Valence_Run, AtomWithoutChargeEndsTheDistanceFileInError) {
    Phase_Records[0].BVS_Switch = "BVS";
    Atom_Records[3].Spc = 9;  // beyond both lists: the atom keeps its species O, without charge
    Run_Bond_Valence(1);
    const auto dis = lines_of("lmo_1.dis");
    // The message is looked up third from the end, so fewer than three lines would index before
    // the start.
    ASSERT_GE(dis.size(), 3u);
    EXPECT_EQ(dis.back(), " => PROGRAM VALSUM finished in error!");
    EXPECT_NE(dis[dis.size() - 3].find("has not charge"), std::string::npos) << dis[dis.size() - 3];
}

TEST_F(Bond_Valence_Run, BlankSymbolGivesTheOperators) {
    // Only the symbol is cleared; the Space_Group record still holds P n m a, whose 8 general
    // operators are then written as Symm lines.
    Phase_Records[0].Space_Group_Symbol.clear();
    Phase_Records[0].Nat = 0;
    Run_Bond_Valence(1);
    const auto cfl = lines_of("lmo_1.cfl");
    int symm = 0;
    for (const auto& l : cfl) symm += l.rfind("Symm  ", 0) == 0;
    EXPECT_EQ(symm, 8);
    for (const auto& l : cfl) EXPECT_EQ(l.find("Atom-strings"), std::string::npos);  // no atom block
}

// The refined LaMnO3 phase: its bond-valence sums against pymatgen's for the same
// structure and parameters.
TEST(Bond_Valence_Run_End_To_End, SumsOfTheRefinedOxideAgreeWithPymatgen) {
    const fs::path examples = fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "examples" / "korvcon";
    const fs::path dir = fs::current_path() / "lamno3_bvs_run";
    fs::create_directories(dir);
    fs::copy_file(fs::path(TEST_DATA_DIR) / "lamno3_bvs.pcr", dir / "lmo.pcr", fs::copy_options::overwrite_existing);
    for (const char* f : {"LaMnO3_50k.gsas", "korvane.dim"})
        fs::copy_file(examples / f, dir / f, fs::copy_options::overwrite_existing);
    // The program runs inside the directory, which also serves as KORVANE and holds korvane.dim.
    // The argument lmo matches the copied lmo.pcr and leads the output names. The && makes a
    // failed cd give a nonzero status too.
    const std::string command = "cd '" + dir.string() + "' && KORVANE='" + dir.string() + "' '" KORVCON_PATH
                                "' lmo LaMnO3_50k.gsas > run.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::map<std::string, float> ours;
    for (const auto& l : lines_of(dir / "lmo_1_sum.bvs")) {
        std::istringstream in(l);
        std::string label, sum;
        float coord, d, distortion, valence;
        // Headings and rules have no number as their second word and are passed over here.
        if (!(in >> label >> coord)) continue;
        std::getline(in, sum);
        // "2.5705(   5)        17.151       3.000       2.841(  4)": the last number.
        const auto open = sum.rfind('(');
        const auto start = sum.find_last_of(' ', open);
        if (open == std::string::npos || start == std::string::npos) continue;
        (void)d;
        (void)distortion;
        (void)valence;
        // In the example the last bracket follows 2.841 and start is the blank before it, so the
        // text converted is "2.841", without its su.
        ours[label] = std::stof(sum.substr(start + 1, open - start - 1));
    }
    int checked = 0;
    for (const auto& l : lines_of(fs::path(TEST_DATA_DIR) / "lamno3_bvs_pymatgen.txt")) {
        std::istringstream in(l);
        std::string kind, label;
        float v;
        if (!(in >> kind >> label >> v) || kind != "bvs") continue;
        // Checked first because ours[label] would insert a zero for an unknown label.
        ASSERT_TRUE(ours.count(label)) << label;
        EXPECT_NEAR(ours[label], v, 0.005f) << label;
        ++checked;
    }
    // One sum for each of the four atoms; without this count an empty or unreadable reference file
    // would pass.
    EXPECT_EQ(checked, 4);
}

}  // namespace
}  // namespace korvane

// The engine's SHELX instruction file read by the calculator: the built korvcon refines the
// garnet pattern with an anisotropic O6 and writes garnet.ins, and READ_INS of the built
// tavrex must list the atoms with the positions, multiplicities and U terms that the
// engine's own listings (.sum, and the betas of the .out) give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

namespace fs = std::filesystem;

const fs::path data = fs::path(TEST_DATA_DIR) / "readers";
const fs::path examples = fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "examples" / "korvcon";

constexpr double two_pi2 = 19.7392088;  // 2 pi^2
constexpr double eight_pi2 = 78.9568352;

std::vector<double> numbers_of(std::string line) {
    for (char& c : line)
        if (c == '(' || c == ')') c = ' ';
    return numbers_after(line, 0);
}

// The listing line of atom n of READ_INS (2X, I3, ... after the log's two blanks); -1 when none.
int atom_line(const std::vector<std::string>& log, int n) {
    char head[16];
    std::snprintf(head, sizeof head, "  %3d ", n);
    return find_prefix(log, head);
}

struct Sum_Atom {
    double x = 0, y = 0, z = 0, B = 0;
    int mult = 0;
};

TEST(KorvconInsFile, TavrexReadsTheAtomsAndUTermsOfTheEngine) {
    fs::copy_file(data / "garnet_o6_aniso.pcr", "garnet.pcr");
    fs::copy_file(examples / "garnet.raw", "garnet.raw");
    fs::copy_file(examples / "korvane.dim", "korvane.dim");
    const std::string here = fs::current_path().string();
    const std::string command =
        "KORVANE='" + here + "' '" KORVCON_PATH "' garnet garnet.raw garnet_run > korvcon.txt 2>&1 < /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << odx_test::file_text("korvcon.txt");
    ASSERT_TRUE(fs::exists("garnet.ins"));

    // The engine's results: the atom table and cell of the .sum, the last betas of O6 in the .out.
    const auto sum = odx_test::file_lines("garnet.sum");
    std::map<std::string, Sum_Atom> engine;
    double a = 0;
    for (std::size_t i = 0; i + 1 < sum.size(); ++i) {
        if (sum[i].find("=> Cell parameters") != std::string::npos) a = numbers_after(sum[i + 1], 0).at(0);
        const auto w = odx_test::words(sum[i]);
        const auto v = numbers_of(sum[i].substr(std::min<std::size_t>(8, sum[i].size())));
        if (w.size() >= 2 && v.size() == 11 && sum[i].find('(') != std::string::npos)
            engine[w[0]] = {v[0], v[2], v[4], v[6], static_cast<int>(v[10])};
    }
    ASSERT_EQ(engine.size(), 6u) << odx_test::file_text("garnet.sum");
    ASSERT_GT(a, 12.0);
    std::vector<double> betas;  // beta11 beta22 beta33 beta12 beta13 beta23
    const auto out = odx_test::file_lines("garnet.out");
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        const auto w = odx_test::words(out[i]), next = odx_test::words(out[i + 1]);
        if (w.size() == 10 && w[0] == "O6" && next.size() == 9)
            betas = {std::stod(w[1]), std::stod(w[4]), std::stod(w[7]),
                     std::stod(next[0]), std::stod(next[3]), std::stod(next[6])};
    }
    ASSERT_EQ(betas.size(), 6u);

    auto r = run_keywords("READ_INS garnet.ins\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(find_line(r.log, "  No atomic coordinates in the .INS file !"), 0);
    EXPECT_GE(find_line(r.log, "     >> SPACE GROUP : I a -3 d"), 0);
    const std::vector<std::pair<std::string, std::string>> atoms{{"Y", "Y"},   {"Fe2", "Fe"}, {"Al3", "Al"},
                                                                 {"Al4", "Al"}, {"Fe5", "Fe"}, {"O6", "O"}};
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        const auto& [label, species] = atoms[k];
        SCOPED_TRACE(label);
        const int at = atom_line(r.log, static_cast<int>(k) + 1);
        ASSERT_GE(at, 0);
        const auto w = odx_test::words(r.log[at]);
        // number, label, species, x y z, occupancy, U, multiplicity, occupancy(%), six U
        ASSERT_EQ(w.size(), 16u) << r.log[at];
        EXPECT_EQ(w[1], label);
        EXPECT_EQ(w[2], species);
        const Sum_Atom& e = engine.at(label);
        EXPECT_NEAR(std::stod(w[3]), e.x, 6e-6);
        EXPECT_NEAR(std::stod(w[4]), e.y, 6e-6);
        EXPECT_NEAR(std::stod(w[5]), e.z, 6e-6);
        EXPECT_EQ(std::stoi(w[8]), e.mult);
        std::vector<double> u;
        for (std::size_t j = 10; j < 16; ++j) u.push_back(std::stod(w[j]));
        if (label != "O6") {
            // B of the .sum (three decimals) over 8 pi^2; no anisotropic terms.
            EXPECT_NEAR(std::stod(w[7]), e.B / eight_pi2, 1.2e-5);
            for (double x : u) EXPECT_EQ(x, 0.0);
            continue;
        }
        // Cubic cell: U_ij = beta_ij a^2 / (2 pi^2), listed as U11 U22 U33 U12 U13 U23.
        for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(u[j], betas[j] * a * a / two_pi2, 1e-5) << "U term " << j;
        EXPECT_NEAR(std::stod(w[7]), (u[0] + u[1] + u[2]) / 3.0, 6e-6);  // U equivalent
        EXPECT_GT(std::fabs(u[3] - u[5]), 1e-4);                           // U12 and U23 told apart
    }
    EXPECT_LT(atom_line(r.log, 7), 0);
}

// Instruction files as korvcon wrote them before (the reflection file named before the
// atoms) still give their atoms; a file without atoms gives its message and the run goes
// on to its closing lines.
TEST(KorvconInsFile, AtomsAfterAnEarlyHklfAndAFileWithoutAtoms) {
    const std::string head =
        "TITL garnet\nCELL   1.9090   12.1839   12.1839   12.1839   90.0000   90.0000   90.0000\n"
        "ZERR    1    0.0010    0.0010    0.0010    0.0000    0.0000    0.0000\nLATT   2\n"
        "SYMM x,-y,-z+1/2\nSFAC  Y  O\nUNIT   24  96\n";
    const std::string atoms = "Y       1      0.12500     0.00000     0.25000    10.25000     0.00417\n"
                              "O6      2     -0.02941     0.05388     0.15061    11.00000     0.00752\n";
    struct Case {
        std::string name, text;
        int status, atoms;
    };
    const std::vector<Case> cases{
        {"early_hklf.ins", head + "HKLF 3\nOMIT  \nL.S.  3 \nFVAR  1.0\n" + atoms + "END  \n", 0, 2},
        {"no_atoms.ins", head + "L.S.  3 \nFVAR  1.0\nHKLF 3\nEND  \n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(c.name, c.text);
        auto r = run_keywords("READ_INS " + c.name + "\n");
        EXPECT_EQ(r.status == 0 ? 0 : 1, c.status);
        EXPECT_GE(find_line(r.log, "     >> SPACE GROUP : I 2/c 1 1"), 0);
        EXPECT_EQ(find_line(r.log, "  No atomic coordinates in the .INS file !") >= 0, c.atoms == 0);
        EXPECT_LT(find_prefix(r.log, " >>> Input error in "), 0);  // the message alone
        for (int n = 1; n <= c.atoms; ++n) EXPECT_GE(atom_line(r.log, n), 0);
        EXPECT_LT(atom_line(r.log, c.atoms + 1), 0);
        EXPECT_GE(find_line(r.log, "   All TAVREX results are stored in TAVREX.log file."), 0);
    }
}

}  // namespace

// An anisotropic atom of a refined run in the SHELX instruction file and in the CIF report:
// garnet with O6 given six betas (beta11 refined), run by the built korvcon program. The U
// terms written must be those of the betas that the .out lists, converted with numpy
// (tools/aniso_export/aniso_u_oracle.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cif/cif_document.h"
#include "test_support/text_files.h"

namespace {

namespace fs = std::filesystem;

const fs::path examples = fs::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "examples" / "korvcon";

class Anisotropic_Garnet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::current_path() / "garnet_aniso";
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(fs::path(TEST_DATA_DIR) / "garnet_aniso.pcr", dir / "garnet.pcr");
        fs::copy_file(examples / "garnet.raw", dir / "garnet.raw");
        fs::copy_file(examples / "korvane.dim", dir / "korvane.dim");
        const std::string command = "cd '" + dir.string() + "' && KORVANE='" + dir.string() + "' '" KORVCON_PATH
                                    "' garnet garnet.raw > run.log 2>&1";
        status = std::system(command.c_str());
        for (const auto& row : odx_test::table_rows((fs::path(TEST_DATA_DIR) / "garnet_aniso_u.txt").string())) {
            std::vector<double> v;
            for (std::size_t k = 2; k < row.size(); ++k) v.push_back(std::stod(row[k]));
            if (row[0] == "betas") betas = row;
            if (row[0] == "U") u = v;
            if (row[0] == "sU") su = v;
        }
    }
    static inline fs::path dir;
    static inline int status = -1;
    static inline std::vector<std::string> betas;  // "betas", label, six texts as the .out prints them
    static inline std::vector<double> u, su;       // U11 U22 U33 U12 U13 U23 and their su
};

std::vector<double> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
}

TEST_F(Anisotropic_Garnet, OracleHoldsTheBetasThisRunLists) {
    ASSERT_EQ(status, 0) << odx_test::file_text((dir / "run.log").string());
    ASSERT_EQ(betas.size(), 8u);
    ASSERT_EQ(u.size(), 6u);
    // The last listing of O6: value, shift and su of beta11, beta22, beta33, then of
    // beta12, beta13, beta23 on the next line.
    const auto lines = odx_test::file_lines((dir / "garnet.out").string());
    std::vector<std::string> last;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const auto w = odx_test::words(lines[i]);
        const auto next = odx_test::words(lines[i + 1]);
        if (w.size() == 10 && w[0] == "O6" && next.size() == 9) {
            last = {w[1], w[4], w[7], next[0], next[3], next[6]};
        }
    }
    ASSERT_EQ(last.size(), 6u);
    EXPECT_EQ(last, std::vector<std::string>(betas.begin() + 2, betas.end()));
}

TEST_F(Anisotropic_Garnet, ShelxFileHoldsTheUTermsOfTheBetas) {
    ASSERT_EQ(status, 0);
    ASSERT_EQ(u.size(), 6u);
    const auto lines = odx_test::file_lines((dir / "garnet.ins").string());
    const auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("O6 ", 0) == 0; });
    ASSERT_NE(at, lines.end());
    ASSERT_NE(at + 1, lines.end());
    // SHELX reads 80 columns: the continuation mark stands within them, and the atom
    // comes before the reflection file that ends the instructions.
    for (const auto& l : lines) EXPECT_LE(l.size(), 80u) << l;
    EXPECT_EQ(at->substr(0, at->find_last_not_of(' ') + 1).back(), '=') << *at;
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "HKLF 3");
    EXPECT_LT(at - lines.begin() + 1, static_cast<long>(lines.size()) - 2);  // continuation line before HKLF
    // label, SFAC number, x, y, z, sof, U11, U22 " = " / U33, U23, U13, U12
    const std::vector<double> first = numbers(at->substr(6, at->find('=') - 6));
    const std::vector<double> second = numbers(*(at + 1));
    ASSERT_EQ(first.size(), 7u) << *at;
    ASSERT_EQ(second.size(), 4u) << *(at + 1);
    const std::array<double, 6> written{first[5], first[6], second[0], second[3], second[2], second[1]};
    // Five decimals written; the .out's betas carry six.
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(written[k], u[k], 1e-5) << "U term " << k;
    EXPECT_GT(written[0], 0.003);  // refined, not zero
}

TEST_F(Anisotropic_Garnet, CifReportHoldsTheUTermsOfTheBetas) {
    ASSERT_EQ(status, 0);
    ASSERT_EQ(u.size(), 6u);
    const odx::Cif_Document doc = odx::Parse_Cif(odx_test::file_lines((dir / "garnet.cif").string()));
    EXPECT_TRUE(doc.problems.empty()) << doc.problems.front().line << ": " << doc.problems.front().message;
    const odx::Cif_Block* b = doc.block("Garnet");
    ASSERT_NE(b, nullptr);
    const odx::Cif_Loop* aniso = b->loop_with("_atom_site_aniso_label");
    ASSERT_NE(aniso, nullptr);
    ASSERT_EQ(aniso->rows(), 1);
    EXPECT_EQ(aniso->at(0, 0)->text, "O6");
    const char* names[6] = {"_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
                            "_atom_site_aniso_U_12", "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"};
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(names[k]);
        float v = 0, s = 0;
        ASSERT_TRUE(odx::Cif_Number(*aniso->at(0, aniso->column(names[k])), v, s));
        // A value is written to the precision of its su, or to five decimals without one.
        EXPECT_NEAR(v, u[k], su[k] > 0 ? 0.6 * s : 1e-5);
        EXPECT_NEAR(s, su[k], 0.2 * su[k] + 1e-7);
    }
    // The atom-site row gives Ueq, the mean of the diagonal terms.
    const odx::Cif_Loop* sites = b->loop_with("_atom_site_label");
    ASSERT_NE(sites, nullptr);
    for (int r = 0; r < sites->rows(); ++r) {
        if (sites->at(r, 0)->text != "O6") continue;
        EXPECT_EQ(sites->at(r, sites->column("_atom_site_adp_type"))->text, "Uani");
        float v = 0, s = 0;
        ASSERT_TRUE(odx::Cif_Number(*sites->at(r, sites->column("_atom_site_U_iso_or_equiv")), v, s));
        EXPECT_NEAR(v, (u[0] + u[1] + u[2]) / 3.0, std::max(0.6 * s, 1e-5));
    }
}

}  // namespace

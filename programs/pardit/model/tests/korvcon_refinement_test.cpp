// The bundled refinements rewritten by the editor (read, data file named as the user
// names it, saved) are refined by korvcon to the same agreement factors as the files
// as shipped.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"

namespace pardit::testing {
namespace {

// The same words and numbers, each number within one unit of its last printed digit.
bool same_agreement(const std::string& a, const std::string& b) {
    std::stringstream sa(a), sb(b);
    std::string x, y;
    while (sa >> x) {
        if (!(sb >> y)) return false;
        if (x == y) continue;
        char* ex = nullptr;
        char* ey = nullptr;
        const double vx = std::strtod(x.c_str(), &ex), vy = std::strtod(y.c_str(), &ey);
        if (*ex != '\0' || *ey != '\0' || x.find('.') == std::string::npos) return false;
        const auto decimals = static_cast<int>(x.size() - x.find('.') - 1);
        if (std::fabs(vx - vy) > 1.5 * std::pow(10.0, -decimals)) return false;
    }
    return !(sb >> y);
}

// Runs korvcon on every (folder, code, data file) at once, each in its folder with
// KORVANE set to it; the exit status of each run is left in its folder's "status".
void run_korvcon_in(const std::vector<std::array<std::string, 3>>& runs) {
    std::string command;
    for (const auto& [dir, code, data] : runs)
        command += "(cd '" + dir + "' && KORVANE='" + dir + "' '" KORVCON_PATH "' '" + code + "' '" + data +
                   "' < /dev/null > screen.txt 2>&1; echo $? > status) & ";
    command += "wait";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// The agreement-factor lines of a listing: the global ones and the Bragg R-factors. The
// Durbin-Watson statistic is left out: the writer prints a few starting values with
// fewer decimals than the shipped files give (the NAC Lorentzian term Gam-1, 6.01471
// written 6.015), which moves it in its fourth decimal; the other factors may move by
// one unit of their last printed digit (see same_agreement).
std::vector<std::string> agreement_lines(const fs::path& out) {
    std::vector<std::string> v;
    std::stringstream s(contents(out));
    for (std::string l; std::getline(s, l);)
        if (l.find("R-factor") != std::string::npos || l.find("Rwp") != std::string::npos ||
            l.find("Chi2") != std::string::npos)
            v.push_back(l.substr(0, l.find("DW-Stat.")));
    return v;
}

struct Case {
    const char* code;
    const char* data;
};

TEST(KorvconRefinement, RewrittenBundledFilesRefineToTheSameAgreementFactors) {
    const fs::path base = test_folder();
    const fs::path examples = source_root / "examples" / "korvcon";
    const Case cases[] = {{"garnet", "garnet.raw"}, {"fap", "FAP.XRA"}, {"nac", "PG3_22048.gsa"},
                          {"lamno3", "LaMnO3_50k.gsas"}};
    std::vector<std::array<std::string, 3>> runs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const fs::path shipped = base / (std::string(c.code) + "_shipped"), edited = base / (std::string(c.code) + "_edited");
        for (const fs::path& d : {shipped, edited}) {
            fs::create_directories(d);
            for (const std::string& f : {std::string(c.code) + ".pcr", std::string(c.data), std::string("korvane.dim")})
                fs::copy_file(examples / f, d / f);
            runs.push_back({d.string(), c.code, c.data});
        }
        In_Folder in(edited);
        ASSERT_TRUE(Load_Control_File(c.code)) << Error_Text();
        Set_Data_File(c.data);
        ASSERT_TRUE(Save_Control_File()) << Error_Text();
        // The rewritten file names its data file itself now.
        EXPECT_NE(contents(std::string(c.code) + ".pcr").find("NPATT "), std::string::npos);
    }
    run_korvcon_in(runs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const fs::path shipped = base / (std::string(c.code) + "_shipped"), edited = base / (std::string(c.code) + "_edited");
        for (const fs::path& d : {shipped, edited})
            ASSERT_EQ(contents(d / "status"), "0\n") << contents(d / "screen.txt");
        const auto want = agreement_lines(shipped / (std::string(c.code) + ".out"));
        ASSERT_GE(want.size(), 3u);
        const auto got = agreement_lines(edited / (std::string(c.code) + ".out"));
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k)
            ASSERT_TRUE(same_agreement(got[k], want[k])) << "line " << k << "\n" << got[k] << "\n" << want[k];
    }
}

}  // namespace
}  // namespace pardit::testing

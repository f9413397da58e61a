// Single-crystal data of magnetic phases through the built korvcon program: polarised-
// neutron flipping ratios of the ferromagnet EuO refined from a wrong moment back to the
// moment that made them, and the unpolarised intensities of a ferromagnet read with a
// magnetic space group (symmetry code 2 of type 10) or built from a magnetic mode (type
// -6) against a direct sum over the images of the cell (tools/single_crystal_magnetic_oracle).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class SingleCrystalMagneticTest : public Fixture {
protected:
    void fixtures(const std::string& pcr, const std::string& code, const std::string& data) {
        write(code + ".pcr", fixture(pcr));
        write(code + ".int", fixture(data));
    }
    // The reflection rows of the final listing of the .out file: h k l followed by the
    // numbers of the row, from the line after head on.
    std::map<std::vector<int>, std::vector<double>> listed_rows(const std::string& head) const {
        std::map<std::vector<int>, std::vector<double>> rows;
        const auto lines = lines_of(file(code_ + ".out"));
        std::size_t i = 0;
        for (std::size_t j = 0; j < lines.size(); ++j)
            if (lines[j].find(head) != std::string::npos) i = j + 1;
        for (; i < lines.size(); ++i) {
            const auto v = numbers_of(lines[i]);
            if (v.size() < 8) {
                if (!rows.empty()) break;
                continue;
            }
            rows[{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])}] =
                std::vector<double>(v.begin() + 3, v.end());
        }
        return rows;
    }
    std::string code_;
};

TEST_F(SingleCrystalMagneticTest, FlippingRatiosOfAFerromagnetRefineTheMomentBackToTheTrueOne) {
    code_ = "euo";
    fixtures("euo_flip.pcr", code_, "euo_flip.int");
    ASSERT_EQ(run({code_}), 0) << screen_;
    EXPECT_NE(screen_.find("Convergence reached"), std::string::npos) << screen_;
    // The <j0> coefficient of the MPOL atom is its moment: 5.5 to start, 6.9 in the data.
    const auto pcr = lines_of(file(code_ + ".pcr"));
    std::size_t at = 0;
    while (at < pcr.size() && pcr[at].rfind("Eu2 ", 0) != 0) ++at;
    ASSERT_LT(at + 2, pcr.size());
    const auto c = numbers_of(pcr[at + 2]);
    ASSERT_FALSE(c.empty()) << pcr[at + 2];
    EXPECT_NEAR(c[0], 6.9, 2e-4);
    // Every ratio as calculated is the observed one (the file holds exact ratios).
    const auto rows = listed_rows("(I+/I-)obs  (I+/I-)cal");
    ASSERT_EQ(rows.size(), 15u) << file(code_ + ".out");
    for (const auto& [hkl, v] : rows) EXPECT_NEAR(v[3], v[2], 2e-4 * v[2]) << hkl[0] << hkl[1] << hkl[2];
    // Polarisations of the file in the listing of its header.
    EXPECT_NE(file(code_ + ".out").find("   Polarization degree of beam -:    0.90000"), std::string::npos);
    // The set-up's table of the MPOL atom's form factor: 100 values, ten a line, from
    // 0.269542 c0 <j0> = 1.48 at sin(theta)/lambda = 0.01 downwards.
    const auto out = lines_of(file(code_ + ".out"));
    std::size_t head = 0;
    while (head < out.size() && out[head].rfind(" => Initial magnetic form-factor for atom: Eu2     MPOL", 0) != 0) ++head;
    ASSERT_LT(head + 12, out.size());
    EXPECT_EQ(out[head - 1], "");
    EXPECT_EQ(out[head + 1],
              "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): ");
    EXPECT_EQ(out[head + 2], "");
    std::vector<double> f;
    for (std::size_t i = head + 3; i < head + 13; ++i) {
        EXPECT_EQ(out[i].size(), 120u) << out[i];
        for (double v : numbers_of(out[i])) f.push_back(v);
    }
    ASSERT_EQ(f.size(), 100u);
    EXPECT_NEAR(f[0], 0.269542 * 5.5, 0.01);
    for (std::size_t i = 1; i < 30; ++i) EXPECT_LT(f[i], f[i - 1]) << i;
}

// The set-up's tables of orbital form factors are taken along the local x axis: of three
// 3p orbitals, p(y) and p(z) lie across it and list the same values, <j0> + <j2>; p(x)
// lies along it and lists <j0> - 2<j2>, below them where <j2> is large.
TEST_F(SingleCrystalMagneticTest, OrbitalFormFactorTablesAreTakenAlongTheLocalXAxis) {
    code_ = "euo";
    fixtures("euo_orbitals.pcr", code_, "euo_flip.int");
    ASSERT_EQ(run({code_}), 0) << screen_;
    const auto out = lines_of(file(code_ + ".out"));
    auto table = [&](const std::string& label) {
        std::vector<double> f;
        std::size_t head = 0;
        while (head < out.size() && out[head] != " => Initial magnetic form-factor for atom: " + label + "  DIPO") ++head;
        if (head + 13 > out.size()) return f;
        for (std::size_t i = head + 3; i < head + 13; ++i)
            for (double v : numbers_of(out[i])) f.push_back(v);
        return f;
    };
    const auto px = table("Eu2   "), pz = table("Eu3   "), py = table("Eu4   ");
    ASSERT_EQ(px.size(), 100u) << file(code_ + ".out");
    ASSERT_EQ(pz.size(), 100u);
    ASSERT_EQ(py.size(), 100u);
    for (std::size_t i = 0; i < 100; ++i) EXPECT_NEAR(py[i], pz[i], 2e-5) << i;
    // sin(theta)/lambda 0.03 to 0.20: <j2> of the 3p radial function is well above zero.
    for (std::size_t i = 2; i < 20; ++i) EXPECT_LT(px[i], pz[i] - 0.02) << i;
    // The same <j0> for all three: p(x) + 2 p(z) = 3 <j0> -> 0.269542 at zero.
    EXPECT_NEAR((px[0] + 2.0 * pz[0]) / 3.0, 0.269542, 0.005);
}

TEST_F(SingleCrystalMagneticTest, IntensitiesOfAMagneticGroupPhaseAgreeWithTheDirectSumInBothForms) {
    std::map<std::vector<int>, std::pair<double, double>> expected;   // nuclear, magnetic
    std::stringstream s(fixture("fe_mag_expected.txt"));
    for (std::string line; std::getline(s, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto v = numbers_of(line);
        ASSERT_EQ(v.size(), 5u) << line;
        expected[{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])}] = {v[3], v[4]};
    }
    ASSERT_EQ(expected.size(), 16u);
    for (const std::string form : {"fe_mag_shubnikov", "fe_mag_modes"}) {
        SCOPED_TRACE(form);
        code_ = form;
        fixtures(form + ".pcr", code_, "fe_mag.int");
        ASSERT_EQ(run({code_}), 0) << screen_;
        const auto rows = listed_rows("F2obs         F2cal      F2cal(mag)");
        ASSERT_EQ(rows.size(), expected.size()) << file(code_ + ".out");
        for (const auto& [hkl, v] : rows) {
            // ivk cod F2obs F2cal F2cal(mag) ...: the whole intensity and its magnetic part
            const auto [nuclear, magnetic] = expected.at(hkl);
            EXPECT_NEAR(v[3], nuclear + magnetic, 2e-4 * (nuclear + magnetic) + 2e-4) << hkl[0] << " " << hkl[1] << " " << hkl[2];
            EXPECT_NEAR(v[4], magnetic, 2e-4 * magnetic + 2e-4) << hkl[0] << " " << hkl[1] << " " << hkl[2];
        }
    }
}

// The moment refined from a moved start back to the one that made the intensities: by
// its components (symmetry code 2) and by the amplitude of its magnetic mode (type -6).
TEST_F(SingleCrystalMagneticTest, MagneticGroupPhaseRefinesItsMomentBackInBothForms) {
    code_ = "fe_shub";
    std::string pcr = fixture("fe_mag_shubnikov.pcr");
    replace_once(pcr, "   1    !Number of refined parameters", "   4    !Number of refined parameters");
    replace_once(pcr, "   1.2000   -0.7000   2.1000   0.000", "   1.0000   -0.5000   1.8000   0.000");
    replace_once(pcr, "     0.00    0.00    0.00    0.00    0.00    0.00    0.00",
                 "    21.00   31.00   41.00    0.00    0.00    0.00    0.00");
    write(code_ + ".pcr", pcr);
    write(code_ + ".int", fixture("fe_mag.int"));
    ASSERT_EQ(run({code_}), 0) << screen_;
    EXPECT_NE(screen_.find("Convergence reached"), std::string::npos) << screen_;
    const auto lines = lines_of(file(code_ + ".pcr"));
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind("Fe1 ", 0) != 0) ++at;
    ASSERT_LT(at + 2, lines.size());
    const auto m = numbers_of(lines[at + 2]);
    ASSERT_GE(m.size(), 3u) << lines[at + 2];
    EXPECT_NEAR(m[0], 1.2, 2e-3);
    EXPECT_NEAR(m[1], -0.7, 2e-3);
    EXPECT_NEAR(m[2], 2.1, 2e-3);

    code_ = "fe_modes";
    pcr = fixture("fe_mag_modes.pcr");
    replace_once(pcr, "   1    !Number of refined parameters", "   2    !Number of refined parameters");
    replace_once(pcr, "M_1            1.00000    0.00", "M_1            0.80000   21.00");
    write(code_ + ".pcr", pcr);
    write(code_ + ".int", fixture("fe_mag.int"));
    ASSERT_EQ(run({code_}), 0) << screen_;
    EXPECT_NE(screen_.find("Convergence reached"), std::string::npos) << screen_;
    bool found = false;
    for (const std::string& l : lines_of(file(code_ + ".pcr")))
        if (const auto lead = l.find_first_not_of(' '); lead != std::string::npos && l.compare(lead, 4, "M_1 ") == 0) {
            const auto v = numbers_of(l);
            ASSERT_FALSE(v.empty()) << l;
            EXPECT_NEAR(v[0], 1.0, 2e-3) << l;
            found = true;
        }
    EXPECT_TRUE(found);
}

}  // namespace

namespace {

using namespace korvcon_run;

// A flipping-ratio file spoilt in one way, and what the run must say about it.
struct Bad_File_Case {
    const char* name;
    std::string (*spoil)(std::string);
    std::vector<std::string> lines;   // lines the screen or the listing must hold
    bool stops;                       // the run stops after the last of the lines
};

std::string cut_after_title(std::string t) { return t.substr(0, t.find('\n') + 1); }
std::string empty_file(std::string) { return ""; }
// Start of the line after the format line.
std::size_t after_format(const std::string& t) { return t.find("5f8.4)\n") + 7; }
std::string unreadable_control_line(std::string t) {
    const auto a = after_format(t);
    return t.replace(a, t.find('\n', a) - a, " lambda two zero");
}
std::string records_in_another_format(std::string t) {
    const auto a = after_format(t);
    const auto b = t.find('\n', a) + 1;
    return t.substr(0, b) + "  one  one  one   ratio  sigma\n  1.5 2.5 x\n";
}
std::string format_with_too_few_reals(std::string t) {
    replace_once(t, "(3i4,2f10.5,i4,5f8.4)", "(3i4,2f10.5,i4,2f8.4)");
    return t;
}
std::string record_cut_short(std::string t) {
    const auto at = t.find("   4   0   0 ");
    return t.substr(0, at) + "   4   0  zz\n" + t.substr(at);
}

TEST(SingleCrystalFlippingFile, BadInputEndsWithTheReadersMessagesAndNeverCrashes) {
    // A head line that is missing or does not read: the format-item message alone.
    const std::string format_error = " => Error reading the format item in the integrated intensity file";
    const Bad_File_Case cases[] = {
        {"title_only", cut_after_title, {format_error}, true},
        {"empty", empty_file, {format_error}, true},
        {"control_line", unreadable_control_line, {format_error}, true},
        // Not one record read: the list is empty.
        {"records", records_in_another_format,
         {" =>  No reflection read: Probably the format given in the INT file is wrong",
          " =>  The used format is: (3i4,2f10.5,i4,5f8.4)", " =>  Zero reflections!!"},
         true},
        {"few_reals", format_with_too_few_reals,
         {" WARNING: For flipping ratio data the program expect to read 5 final real numbers",
          " WARNING: The format has been changed accordingly to: (3i4,2f10.5,i4,2f8.4,3f8.0)"},
         false},
        // A record that does not read in the middle of the list: the file is refused there,
        // not read as the reflections before it.
        {"cut_record", record_cut_short,
         {" =>  Error in the integrated intensity file euo.int, line 9: a data record cannot be read!"}, true},
    };
    const std::string pcr = contents(fs::path(TEST_DATA_DIR) / "euo_flip.pcr");
    const std::string data = contents(fs::path(TEST_DATA_DIR) / "euo_flip.int");
    for (const Bad_File_Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fresh_folder(std::string("bad_flipping_") + c.name);
        std::ofstream(dir / "euo.pcr") << pcr;
        std::ofstream(dir / "euo.int") << c.spoil(data);
        const int status = run_korvcon(dir, {"euo"});
        const std::string screen = contents(dir / "screen.txt"), out = contents(dir / "euo.out");
        // A run that stops on the file fails; one that reaches its end finishes.
        EXPECT_EQ(status, screen.find(" => END") == std::string::npos ? 1 : 0) << screen;
        for (const std::string& l : c.lines)
            EXPECT_TRUE(screen.find(l) != std::string::npos || out.find(l) != std::string::npos) << l << "\n" << screen;
        // A stop ends the run at the message: no end-of-run lines.
        EXPECT_EQ(screen.find(" => END   Date:") == std::string::npos, c.stops) << screen;
        if (c.stops) {
            EXPECT_EQ(lines_of(screen).back(), c.lines.back()) << screen;
        }
    }
}

}  // namespace

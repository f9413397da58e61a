// Files of the A-type magnetic phase of LaMnO3 written by the built korvcon program at
// the end of a run: the magnetic structure factor and interaction vector of every
// reflection against an independent numpy calculation
// (tools/magnetic_sf_oracle/make_lamno3_mstf.py), and the merged reflection list.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

// The leading numbers of a line, up to its first word that is not one.
std::vector<double> leading_numbers(const std::string& line) {
    std::vector<double> v;
    std::stringstream s(line);
    for (double x; s >> x;) v.push_back(x);
    return v;
}

class MagneticFilesTest : public Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // The example's model as it stands (no parameter refined), the magnetic phase
        // asking for its structure-factor file.
        std::string pcr = example("lamno3.pcr");
        auto replace = [&](const std::string& from, const std::string& to) {
            const std::size_t at = pcr.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            pcr.replace(at, from.size(), to);
        };
        replace("LaMnO3 magnetic\n", "LaMnO3 magnetic\nCOMMANDS\nSAVE_MAG_STRF\nEND COMMANDS\n");
        replace("   25    !Number of refined parameters", "    0    !Number of refined parameters");
        replace(" 30  0.10  1.00", "  1  0.10  1.00");
        std::ofstream(dir_ / "lamno3.pcr") << pcr;
        copy("LaMnO3_50k.gsas");
    }
    int run() { return Fixture::run({"lamno3", "LaMnO3_50k.gsas"}); }
};

TEST_F(MagneticFilesTest, StructureFactorsAndInteractionVectorsMatchAnIndependentCalculation) {
    ASSERT_EQ(run(), 0) << screen_;
    std::map<std::array<int, 3>, std::vector<double>> expected;
    for (const std::string& l : lines_of(contents(fs::path(TEST_DATA_DIR) / "lamno3_mstf_expected.txt"))) {
        if (l.empty() || l[0] == '#') continue;
        const auto v = leading_numbers(l);
        ASSERT_EQ(v.size(), 16u) << l;
        expected[{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])}] = {v.begin() + 3,
                                                                                              v.end()};
    }
    const auto lines = lines_of(contents(dir_ / "lamno3_ph2.mstf"));
    ASSERT_GT(lines.size(), 60u);
    EXPECT_EQ(lines[0], "   Magnetic structure factor and Magnetic Interaction vector from Korvane  ");
    EXPECT_EQ(lines[1],
              "   They are calculated per a volume corresponding to the conventional crystallographic cell");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3],
              std::string(50, ' ') +
                  "Real-Magnetic Structure Factor      Imag-Magnetic Structure Factor       Real-Magnetic "
                  "Interaction Vector    Imag-Magnetic Interaction Vector");
    EXPECT_EQ(lines[4],
              "   h   k   l   n      Qx       Qy       Qz        MRx         MRy         MRz         MIx     "
              "    MIy         MIz"
              "           MpRx        MpRy        MpRz        MpIx        MpIy        MpIz        d-spacing");
    int strong = 0;
    for (std::size_t i = 5; i < lines.size(); ++i) {
        const auto v = leading_numbers(lines[i]);
        ASSERT_EQ(v.size(), 20u) << lines[i];
        const std::array<int, 3> hkl{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};
        EXPECT_EQ(v[3], 1.0) << lines[i];  // the propagation vector k = 0
        for (int j = 0; j < 3; ++j)
            EXPECT_DOUBLE_EQ(v[4 + static_cast<std::size_t>(j)], hkl[static_cast<std::size_t>(j)]);
        const auto found = expected.find(hkl);
        ASSERT_NE(found, expected.end()) << lines[i];
        const std::vector<double>& e = found->second;
        for (std::size_t j = 0; j < 12; ++j)
            EXPECT_NEAR(v[7 + j], e[j], 2.0e-5) << lines[i] << " column " << 7 + j;
        EXPECT_NEAR(v[19], e[12], 1.0e-5) << lines[i];
        if (std::fabs(e[6]) + std::fabs(e[7]) + std::fabs(e[8]) > 0.1) ++strong;
    }
    EXPECT_GT(strong, 20);
}

TEST_F(MagneticFilesTest, ReflectionListMergesCoincidentReflections) {
    ASSERT_EQ(run(), 0) << screen_;
    const auto lines = lines_of(contents(dir_ / "lamno32.hkl"));
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0], "! Phase No:   2 LaMnO3 magnetic               ");
    EXPECT_EQ(lines[1].find(" RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} = "), 24u) << lines[1];
    EXPECT_EQ(lines[2], " Number of propagation vectors:  1");
    EXPECT_EQ(lines[3], "          Kx        Ky        Kz ");
    EXPECT_EQ(lines[4], "  1     0.00000   0.00000   0.00000");
    EXPECT_EQ(lines[5],
              "   h   k   l   n  Mult      F2(obs)       F2(calc)      Qx     Qy      Qz     d-spacing");
    // On orthorhombic axes h k l, h -k l, h k -l and h -k -l coincide with equal F^2
    // and merge: a general reflection counts four Friedel pairs.
    const auto head = leading_numbers(lines[1].substr(0, 24));
    ASSERT_EQ(head.size(), 3u);
    double numerator = 0.0, denominator = 0.0, last_d = 1.0e9;
    int merged = 0, excluded = 0;
    for (std::size_t i = 6; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        ASSERT_EQ(l.size(), 107u) << l;
        const auto v = leading_numbers(l.substr(0, 87));
        ASSERT_EQ(v.size(), 11u) << l;
        const int zeros = (v[0] == 0) + (v[1] == 0) + (v[2] == 0);
        EXPECT_EQ(v[4], zeros == 0 ? 8 : zeros == 1 ? 4 : 2) << l;
        EXPECT_GE(v[6], 0.001) << l;
        EXPECT_LE(v[10], last_d + 1.0e-5) << l;
        last_d = v[10];
        const std::string flag = l.substr(90);
        if (flag == "Excluded from RF2") {
            ++excluded;
        } else {
            EXPECT_EQ(flag, std::string(17, ' '));
            numerator += std::fabs(v[5] - v[6]);
            denominator += v[5];
        }
        ++merged;
    }
    EXPECT_EQ(head[0], merged);
    // Reflections beyond 156 degrees lie in the second excluded region.
    EXPECT_GT(excluded, 0);
    EXPECT_NEAR(std::stod(lines[1].substr(lines[1].size() - 6)), 100.0 * numerator / denominator, 0.05);
}

}  // namespace

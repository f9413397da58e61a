// Single-crystal data of modulated and helical magnets through the built korvcon program:
// a phase of type 15 whose three propagation vectors carry displacement waves, moments or
// both against the supercell sums that made its intensities, a helix refined from a moved
// start back to the one that made its satellites (tools/single_crystal_magnetic_oracle),
// and what bad wave and vector fields of a type-15 control file end with.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class SingleCrystalModulatedTest : public Fixture {
protected:
    // Rows of the final listing: h k l ivk -> the numbers after h k l.
    std::map<std::vector<int>, std::vector<double>> listed_rows(const std::string& code) const {
        std::map<std::vector<int>, std::vector<double>> rows;
        const auto lines = lines_of(file(code + ".out"));
        std::size_t i = 0;
        for (std::size_t j = 0; j < lines.size(); ++j)
            if (lines[j].find("F2obs         F2cal      F2cal(mag)") != std::string::npos) i = j + 1;
        for (; i < lines.size(); ++i) {
            const auto v = numbers_of(lines[i]);
            if (v.size() < 8) break;
            rows[{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3])}] =
                std::vector<double>(v.begin() + 3, v.end());
        }
        return rows;
    }
    // Final value of a refined parameter: the last listing of symbolic names in the .out
    // file (the first one holds the starting values).
    double final_value(const std::string& code, const std::string& name) const {
        double value = 0.0;
        bool found = false;
        for (const std::string& l : lines_of(file(code + ".out")))
            if (l.find("->  Parameter number") != std::string::npos && l.find(" " + name + " ") != std::string::npos) {
                // "value( +/- sigma )": a long value touches its parenthesis.
                std::string rest = l.substr(l.find(name) + name.size());
                for (char& ch : rest)
                    if (ch == '(') ch = ' ';
                const auto v = numbers_of(rest);
                if (!v.empty()) value = v[0], found = true;
            }
        EXPECT_TRUE(found) << name << " not listed";
        return value;
    }
};

// Satellites of the vector with waves only have no magnetic part, those of the vector
// with moments only no nuclear part; the vector with both has both.
TEST_F(SingleCrystalModulatedTest, ModulatedPhaseIntensitiesAgreeWithTheSupercellSums) {
    write("mo.pcr", fixture("modulated.pcr"));
    write("mo.int", fixture("modulated.int"));
    ASSERT_EQ(run({"mo"}), 0) << screen_;
    const auto rows = listed_rows("mo");
    ASSERT_EQ(rows.size(), 10u) << file("mo.out");
    int magnetic_rows = 0;
    for (const auto& [key, v] : rows) {
        SCOPED_TRACE(testing::Message() << key[0] << " " << key[1] << " " << key[2] << " ivk " << key[3]);
        // ivk cod F2obs F2cal F2cal(mag): the file holds the model's exact intensities.
        EXPECT_EQ(v[0], key[3]);
        EXPECT_NEAR(v[3], v[2], 2e-4 * v[2] + 1e-4);
        if (key[3] >= 2) {
            EXPECT_GT(v[4], 0.01);
            ++magnetic_rows;
        } else {
            EXPECT_EQ(v[4], 0.0);
        }
        // Vector 3 carries waves too: its satellites are more than their magnetic part.
        if (key[3] == 3) {
            EXPECT_GT(v[3] - v[4], 1e-4);
        } else if (key[3] == 2) {
            EXPECT_NEAR(v[3], v[4], 1e-4);
        }
    }
    EXPECT_EQ(magnetic_rows, 5);
    // The control file written back gives the same intensities.
    ASSERT_EQ(run({"mo"}), 0) << screen_;
    const auto again = listed_rows("mo");
    ASSERT_EQ(again.size(), rows.size());
    for (const auto& [key, v] : rows)
        for (int c = 2; c <= 4; ++c) EXPECT_EQ(again.at(key)[static_cast<std::size_t>(c)], v[static_cast<std::size_t>(c)]);
}

// A moment component (magnetic satellites of vector 3) and a wave amplitude (nuclear
// satellites of the same vector) refined from moved starts back to the model's values.
TEST_F(SingleCrystalModulatedTest, ModulatedPhaseRefinesAMomentAndAWaveBack) {
    std::string pcr = fixture("modulated.pcr");
    replace_once(pcr, "   0    !Number of refined parameters", "   2    !Number of refined parameters");
    replace_once(pcr, "   -0.80000  1.50000  0.40000  0.60000  0.00000  0.90000 -0.20000\n      0.00",
                 "   -0.50000  1.50000  0.40000  0.60000  0.00000  0.90000 -0.20000\n     11.00");
    replace_once(pcr, "    0.00000  0.05000 -0.01000  0.02000  0.00000  0.00000 -0.10000   1   3\n      0.00   0.00",
                 "    0.00000  0.03000 -0.01000  0.02000  0.00000  0.00000 -0.10000   1   3\n      0.00  21.00");
    write("mr.pcr", pcr);
    write("mr.int", fixture("modulated.int"));
    ASSERT_EQ(run({"mr"}), 0) << screen_;
    EXPECT_NE(screen_.find("Convergence reached"), std::string::npos) << screen_;
    EXPECT_NEAR(final_value("mr", "Rmom_Fe2"), -0.8, 5e-3);
    EXPECT_NEAR(final_value("mr", "FF9_O1"), 0.05, 1e-3);
}

TEST_F(SingleCrystalModulatedTest, HelixRefinesFromAMovedStartBackToTheTrueOne) {
    std::string pcr = fixture("fe_helix.pcr");
    replace_once(pcr, "   0    !Number of refined parameters", "   4    !Number of refined parameters");
    // Mr, Mi, Phi, Theta moved from 2.4, 1.6, 35, 60 and refined (Chi stays at 25).
    replace_once(pcr, "1.00000   2.400   1.600  25.000", "1.00000   2.000   1.900  25.000");
    replace_once(pcr, "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
                 "     0.00     0.00     0.00     0.00     0.00    11.00    21.00     0.00");
    replace_once(pcr, "           35.000  60.000   0.000", "           28.000  52.000   0.000");
    replace_once(pcr, "             0.00    0.00    0.00    0.00    0.00    0.00    0.00\n!------->",
                 "             31.00   41.00    0.00    0.00    0.00    0.00    0.00\n!------->");
    write("fh.pcr", pcr);
    write("fh.int", fixture("fe_helix.int"));
    ASSERT_EQ(run({"fh"}), 0) << screen_;
    EXPECT_NE(screen_.find("Convergence reached"), std::string::npos) << screen_;
    EXPECT_NEAR(final_value("fh", "Mr_Fe1"), 2.4, 2e-3);
    EXPECT_NEAR(final_value("fh", "Mi_Fe1"), 1.6, 2e-3);
    EXPECT_NEAR(final_value("fh", "HPhi_Fe1"), 35.0, 0.05);
    EXPECT_NEAR(final_value("fh", "HThet_Fe1"), 60.0, 0.05);
    // The written control file starts the next run at the true helix.
    const auto lines = lines_of(file("fh.pcr"));
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind("Fe1 ", 0) != 0) ++at;
    ASSERT_LT(at + 2, lines.size());
    const auto first = numbers_of(lines[at]);
    ASSERT_GE(first.size(), 10u) << lines[at];
    EXPECT_NEAR(first[first.size() - 3], 2.4, 1e-3);
    EXPECT_NEAR(first[first.size() - 2], 1.6, 1e-3);
    const auto third = numbers_of(lines[at + 2]);
    ASSERT_GE(third.size(), 2u) << lines[at + 2];
    EXPECT_NEAR(third[0], 35.0, 1e-3 + 0.02);
    EXPECT_NEAR(third[1], 60.0, 1e-3 + 0.02);
}

// A type-15 control file spoilt in one of its wave or vector fields.
struct Bad_Wave_Case {
    const char* name;
    const char* from;
    const char* to;
    std::vector<std::string> lines;   // what the screen must hold
    bool stops;
};

TEST_F(SingleCrystalModulatedTest, BadWaveAndVectorFieldsEndWithTheReadersMessagesAndNeverCrash) {
    const Bad_Wave_Case cases[] = {
        {"seven_waves", "1.00000   0   2\n", "1.00000   0   7\n",
         {" =>  Too many moment blocks for atom O1! Maximum number: 6", " =>  Program interrupted"}, true},
        // A wave on a vector the phase does not have adds nothing.
        {"wave_vector_beyond_the_phase", " -0.10000   1   3\n", " -0.10000   1   5\n", {" => END   Date:"}, false},
        {"negative_wave_vector", " -0.10000   1   3\n", " -0.10000   1  -2\n",
         {" =>  The propagation vector of a moment block of atom O1 is not one of the vectors of the phase"}, true},
        {"moment_vector_beyond_the_phase", "Fe2  MFE3   1   3", "Fe2  MFE3   1   4", {" => END   Date:"}, false},
        {"unreadable_wave", " -0.10000   1   3\n", " -0.1000x   1   3\n",
         {" =>  FindFMT: invalid character in a numeric field !", " => Please check your input file at line:     50 !"},
         true},
        // A set of displacement matrices the phase does not have: the wave adds nothing.
        {"wave_matrices_beyond_the_phase", " -0.10000   1   3\n", " -0.10000   4   3\n", {" => END   Date:"}, false},
    };
    const std::string pcr = fixture("modulated.pcr"), data = fixture("modulated.int");
    for (const Bad_Wave_Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fresh_folder(std::string("bad_wave_") + c.name);
        std::string spoilt = pcr;
        replace_once(spoilt, c.from, c.to);
        std::ofstream(dir / "mo.pcr") << spoilt;
        std::ofstream(dir / "mo.int") << data;
        const int status = run_korvcon(dir, {"mo"});
        const std::string screen = contents(dir / "screen.txt");
        EXPECT_EQ(status, c.stops ? 1 : 0) << screen;
        for (const std::string& l : c.lines) EXPECT_NE(screen.find(l), std::string::npos) << l << "\n" << screen;
        EXPECT_EQ(screen.find(" => END   Date:") == std::string::npos, c.stops) << screen;
    }
}

}  // namespace

// Paths of the run that no bundled refinement takes, by the built korvcon program: profile
// matching of a phase that carries atoms, soft angle restraints on long labels and the
// listings of a pattern of a million points.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class SeldomRunPathsTest : public Fixture {};

// The profile-matching example with the seven atoms of the Rietveld example (their codes
// 0) and the Rietveld example's refined scale; cycles is the NCY of the file and jbt its
// phase type.
std::string profile_matching_with_atoms(int cycles, int jbt) {
    std::string pcr = contents(examples / "fap_lebail.pcr");
    const auto rietveld = lines_of(contents(examples / "fap.pcr"));
    std::string atoms;
    bool in_atoms = false;
    int atom_lines = 0;
    for (const std::string& l : rietveld) {
        if (l.rfind("!Atom   Typ", 0) == 0) {
            in_atoms = true;
            continue;
        }
        if (!in_atoms) continue;
        if (l.rfind("!", 0) == 0) break;
        // Every second line holds the codes of the atom line above it.
        atoms += (atom_lines++ % 2 == 0 ? l : "                0.00     0.00     0.00     0.00      0.00") + "\n";
    }
    EXPECT_EQ(atom_lines, 14);
    const std::string head = "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
    replace_once(pcr, head, head + atoms);
    replace_once(pcr, "   0   0   0 0.0 0.0 1.0   2   0", "   7   0   0 0.0 0.0 1.0   " + std::to_string(jbt) + "   0");
    replace_once(pcr, "  0.100000     0.0000   0.00000", "  0.001025     0.0000   0.00000");
    replace_once(pcr, "\n 30  0.10", "\n" + std::string(cycles < 10 ? "  " : " ") + std::to_string(cycles) + "  0.10");
    return pcr;
}

std::string first_r_line(const std::string& out) {
    for (const std::string& l : lines_of(out))
        if (l.find("Conventional Rietveld Rp,Rwp,Re and Chi2:") != std::string::npos) return l;
    return {};
}

double final_rwp(const std::string& sum) {
    double rwp = -1.0;
    for (const std::string& l : lines_of(sum)) {
        const auto at = l.find(" Rwp: ");
        if (l.rfind(" => Rp:", 0) == 0 && at != std::string::npos) {
            rwp = std::stod(l.substr(at + 6, 8));
            break;
        }
    }
    return rwp;
}

// The first |F|^2 of a profile-matching phase with atoms are the structure factors of
// its atoms: its first cycle computes the pattern the Rietveld phase of the same atoms
// computes (Rp 56.5 %), and the refinement then converges as the one without atoms does.
TEST_F(SeldomRunPathsTest, ProfileMatchingOfAPhaseWithAtomsStartsFromItsStructureFactors) {
    copy("FAP.XRA");
    std::vector<std::string> first;
    for (int jbt : {0, 2}) {
        write("fap.pcr", profile_matching_with_atoms(1, jbt));
        ASSERT_EQ(run({"fap", "FAP.XRA"}), 0) << screen_;
        EXPECT_EQ(screen_.find("Singular"), std::string::npos) << screen_;
        first.push_back(first_r_line(file("fap.out")));
        ASSERT_FALSE(first.back().empty());
    }
    // The same values but for the few reflections just beyond Thmax that only the Rietveld
    // phase generates (a peak margin).
    const auto rietveld = numbers_of(first[0].substr(first[0].find(':') + 1));
    const auto matching = numbers_of(first[1].substr(first[1].find(':') + 1));
    ASSERT_EQ(rietveld.size(), 4u);
    ASSERT_EQ(matching.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(matching[i], rietveld[i], 0.005 * rietveld[i]) << first[1];

    write("fap.pcr", profile_matching_with_atoms(30, 2));
    ASSERT_EQ(run({"fap", "FAP.XRA"}), 0) << screen_;
    EXPECT_NE(screen_.find("Convergence reached"), std::string::npos) << screen_;
    const double rwp = final_rwp(file("fap.sum"));
    EXPECT_GT(rwp, 0.0);
    EXPECT_LT(rwp, 9.5);  // the profile matching without atoms reaches 8.7
}

// Quartz with its oxygen named O1_ab: the angle restraint names it in six columns, as
// the distance restraints do; the writer writes them back in their six characters.
TEST_F(SeldomRunPathsTest, AngleRestraintsTakeLabelsOfSixCharacters) {
    std::string pcr = contents(root / "engine" / "control_file" / "tests" / "data" / "phase_restraints.pcr");
    replace_once(pcr, "\n   1   5   1   2", "\n   3   5   1   2");  // a calculated neutron pattern
    replace_once(pcr, "\nO      O ", "\nO1_ab  O ");
    replace_once(pcr, "\nSi     O        1", "\nSi     O1_ab    1");
    replace_once(pcr, "\nSi     O       -3", "\nSi     O1_ab   -3");
    replace_once(pcr, "\nO    Si   O       1", "\nO1_ab  Si     O1_ab     1");
    write("quartz.pcr", pcr);
    ASSERT_EQ(run({"quartz"}), 0) << screen_;
    const std::string out = file("quartz.out");
    EXPECT_NE(out.find("    Angle between atoms O1_ab , Si     and O1_ab  is 109.47000 with standard error:   0.00010"),
              std::string::npos)
        << out;
    // The rewritten control file keeps the labels.
    EXPECT_NE(file("quartz.pcr").find("\nO1_ab  Si     O1_ab  "), std::string::npos);
}

// A pattern of 1000001 points (the dimension file allows it): the count of the range
// listing overflows its six columns, and that of N-P+C its five.
TEST_F(SeldomRunPathsTest, CountsOfAMillionPointsInTheRangeAndNPC) {
    std::string pcr = contents(root / "engine" / "control_file" / "tests" / "data" / "phase_restraints.pcr");
    replace_once(pcr, "   3  10   0", "   3   0   0");  // free-format data
    replace_once(pcr, "\n  5 0.1000", "\n  1 0.1000");
    replace_once(pcr, "     10.0000   0.100000   150.0000", "     10.0000   0.000140   150.0000");
    write("quartz.pcr", pcr);
    write("korvane.dim",
          "MaxPOINT = 2000000 ! points\nMaxREFLX = 20000 ! reflections\nMaxPARAM = 500 ! parameters\n"
          "MaxOVERL = 2024 ! overlap\n");
    {
        std::ofstream data(dir_ / "quartz.dat");
        data << "10.0 0.00014 150.0\n";
        for (int i = 0; i < 1000001; ++i) data << (i % 10 == 9 ? "100\n" : "100 ");
        data << "\n";
    }
    ASSERT_EQ(run({"quartz"}), 0) << screen_;
    const std::string sum = file("quartz.sum");
    EXPECT_NE(sum.find("  Step:       0.000140  No. of points: ******\n"), std::string::npos) << sum;
    const auto at = sum.find(" => N-P+C: ");
    ASSERT_NE(at, std::string::npos) << sum;
    const std::string npc = sum.substr(at, sum.find('\n', at) - at);
    EXPECT_EQ(npc, " => N-P+C: *****") << npc;
}

// Integrated intensities whose model is ten times too strong: the set-up scales the
// refined scale to the observations before the first cycle, which then lands near the
// refined value (0.80) instead of halfway down from 8.
TEST_F(SeldomRunPathsTest, IntegratedIntensitiesFarFromTheModelArePrescaled) {
    std::string pcr = example("dipyridyl.pcr");
    replace_once(pcr, "\n    0.8000    0.0000    0.0000    0.0000    0.0000    0.0000    1",
                 "\n    8.0000    0.0000    0.0000    0.0000    0.0000    0.0000    1");
    const auto at = pcr.find("!NCY");
    ASSERT_NE(at, std::string::npos);
    const auto line = pcr.find('\n', at) + 1;
    pcr.replace(line, 3, "  1");
    write("dipyridyl.pcr", pcr);
    fs::copy_file(root / "engine" / "data" / "tests" / "data" / "S2dipyridyl_F2.int", dir_ / "dipyridyl.int");
    ASSERT_EQ(run({"dipyridyl"}), 0) << screen_;
    double scale = -1.0;
    for (const std::string& l : lines_of(file("dipyridyl.out")))
        if (l.find("->  Parameter number") != std::string::npos && l.find(":   Scale1 ") != std::string::npos)
            scale = numbers_of(l.substr(l.find("Scale1") + 6))[0];
    EXPECT_GT(scale, 0.6);
    EXPECT_LT(scale, 1.2);
}

// The time-of-flight example with its CaF2 phase refined by profile matching (its two
// atoms kept, its own codes dropped) and its reflections listed for re-grouping (Jvi 11):
// a time-of-flight list holds the extracted F^2 on the scale of the structure, here
// 16 (b_Ca + 2 b_F)^2 = 41.0 (b in 10^-12 cm) for 2 2 0 and 4 0 0 with their
// displacement factors, not the integrated intensities (some 10^7).
TEST_F(SeldomRunPathsTest, TimeOfFlightProfileMatchingListsSquaredStructureFactors) {
    for (const char* f : {"PG3_22048.gsa", "korvane.dim"}) copy(f);
    std::string pcr = example("nac.pcr");
    replace_once(pcr, "   2   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   9   0",
                 "   2   0   0 0.0 0.0 1.0   2   0   0   0   0          0.0     0   9   1\n"
                 "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
                 "  11   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000   -1      0      0      0");
    replace_once(pcr, "\n 30  0.10", "\n  1  0.10");
    replace_once(pcr, "   291.00      0.00", "     0.00      0.00");
    replace_once(pcr, "   301.00      0.00", "     0.00      0.00");
    replace_once(pcr, "     311.00     0.000", "       0.00     0.000");
    replace_once(pcr, "  321.00000  321.00000  321.00000", "  291.00000  291.00000  291.00000");
    replace_once(pcr, "   32    !Number of refined parameters", "   29    !Number of refined parameters");
    write("nac.pcr", pcr);
    ASSERT_EQ(run({"nac", "PG3_22048.gsa"}), 0) << screen_;
    const auto list = lines_of(file("nac2_cltr.int"));
    ASSERT_GT(list.size(), 3u);
    EXPECT_EQ(list[2], "  0.70710   0  -2");  // sin(2theta/2) of the 90-degree bank, time-of-flight code
    int checked = 0;
    for (const std::string& l : list) {
        const auto v = numbers_of(l);
        if (v.size() < 5) continue;
        const bool strong = (v[0] == 2 && v[1] == 2 && v[2] == 0) || (v[0] == 4 && v[1] == 0 && v[2] == 0);
        if (!strong) continue;
        ++checked;
        EXPECT_GT(v[3], 0.5 * 41.0) << l;
        EXPECT_LT(v[3], 1.5 * 41.0) << l;
    }
    EXPECT_EQ(checked, 2);
}

}  // namespace

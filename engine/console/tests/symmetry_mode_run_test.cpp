// Refinements by korvcon of phases described by symmetry modes and by magnetic space
// groups, against the same refinements written in the ordinary way: the garnet oxygen
// moved by displacive modes (type 6), and the LaMnO3 moments read with the magnetic
// group P1 (symmetry code 2 of type 10) or built from a magnetic mode (type -6).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

// Numbers of the first line that starts with head after its leading blanks (words
// that are not numbers skipped).
std::vector<double> numbers_after(const std::string& text, const std::string& head) {
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) {
        const auto lead = line.find_first_not_of(' ');
        // Blank lines are passed over, so an empty head matches the first line with any text on
        // it; the calls with "" further down read the line their substring starts with in this
        // way.
        if (lead == std::string::npos || line.compare(lead, head.size(), head) != 0) continue;
        return numbers_of(line);
    }
    // A function with a result cannot end the test itself: the failure is recorded, and the empty
    // list then stops the caller at its size check or makes at() throw.
    ADD_FAILURE() << "no line " << head;
    return {};
}

// Keeps each variant of a control file in a subfolder of its own, so the refined files and the
// screen of one run are still there to compare with the next. run() copies the data file only; the
// test must have put the control file in place before.
class Symmetry_Mode_Run : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_folder();
        fs::create_directories(dir_ / "plain");
        fs::create_directories(dir_ / "modes");
    }
    int run(const fs::path& dir, const std::string& code = "garnet", const std::string& data = "garnet.raw") {
        fs::create_directories(dir);
        fs::copy_file(examples / data, dir / data, fs::copy_options::overwrite_existing);
        return run_korvcon(dir, {code, data});
    }
    fs::path dir_;
};

// Both runs start from the same shifted oxygen. One refines its three coordinates; the other holds
// them and refines three amplitudes, so reference plus amplitude must end at the coordinate of the
// ordinary run.
TEST_F(Symmetry_Mode_Run, OxygenMovedByRefinedAmplitudesRefinesAsItsCoordinates) {
    std::string plain = contents(examples / "garnet.pcr");
    // Each coordinate starts 0.01 above the example's value, 0.06 for 0.05, which leaves both
    // refinements a shift to find.
    replace_once(plain, "-0.03000  0.05000  0.15000", "-0.02000  0.06000  0.16000");
    std::ofstream(dir_ / "plain" / "garnet.pcr") << plain;

    std::string modes = plain;
    replace_once(modes, "   6   0   0 0.0 0.0 1.0   0   0   0   0   0", "   6   0   0 0.0 0.0 1.0   6   0   0   0   0");
    // The codes 181, 191 and 201 go from the coordinates to the amplitudes, so parameters 18, 19
    // and 20 occur once in either file. The mode vectors are unit vectors along x, y and z with
    // coefficient 1: an amplitude of 0.01 is a shift of 0.01 in that coordinate.
    replace_once(modes, "              181.00   191.00   201.00   171.00      0.00\n",
                 "                0.00     0.00     0.00   171.00      0.00\n"
                 "V_MODES   3\n"
                 "   1 O6     GM1    1.000000 0.000000 0.000000  1.000000\n"
                 "   2 O6     GM1    0.000000 1.000000 0.000000  1.000000\n"
                 "   3 O6     GM1    0.000000 0.000000 1.000000  1.000000\n"
                 "A_MODES   3   3\n"
                 "A_x            0.00000  181.00\n"
                 "A_y            0.00000  191.00\n"
                 "A_z            0.00000  201.00\n");
    std::ofstream(dir_ / "modes" / "garnet.pcr") << modes;

    ASSERT_EQ(run(dir_ / "plain"), 0) << contents(dir_ / "plain" / "screen.txt");
    ASSERT_EQ(run(dir_ / "modes"), 0) << contents(dir_ / "modes" / "screen.txt");
    const std::string screen = contents(dir_ / "modes" / "screen.txt");
    EXPECT_NE(screen.find("Convergence reached"), std::string::npos) << screen;

    // The mode lines name O6 too but begin with a number, so the atom line is the one found.
    const auto o = numbers_after(contents(dir_ / "plain" / "garnet.pcr"), "O6 ");
    const std::string out = contents(dir_ / "modes" / "garnet.pcr");
    const auto ref = numbers_after(out, "O6 ");
    ASSERT_GE(o.size(), 3u);
    ASSERT_GE(ref.size(), 3u);
    const char* names[] = {"A_x", "A_y", "A_z"};
    const double start[] = {-0.02, 0.06, 0.16};
    for (int c = 0; c < 3; ++c) {
        const auto a = numbers_after(out, names[c]);
        ASSERT_GE(a.size(), 1u) << names[c];
        // With the reference at -0.02, an amplitude of -0.01 stands for x = -0.03. The tolerance
        // leaves two units of the fifth decimal for rounding in the printed files.
        EXPECT_NEAR(ref[c] + a[0], o[c], 2e-5) << names[c];
        // Without this, two runs in which nothing moved would also pass.
        EXPECT_NE(a[0], 0.0) << names[c];
        EXPECT_EQ(ref[c], start[c]) << "reference position kept";
    }
}

// The magnetic phase of the LaMnO3 control file (its second phase) replaced by the given
// phase text: the header with its magnetic group, then four Mn atoms with the given
// moment lines; the propagation vector of the old phase is dropped.
std::string lamno3_with(const std::string& header, const std::string& moments_of_sign_plus,
                        const std::string& moments_of_sign_minus, const std::string& after_atoms) {
    std::string s = contents(examples / "lamno3.pcr");
    const auto a = s.find("LaMnO3 magnetic\n");
    const auto b = s.find("!-------> Profile Parameters for Pattern #  1", a);
    std::string block = header +
                        "P1   number:  1.1  <--Magnetic Space Group\n"
                        "Transform to standard: a,b,c;0,0,0\n"
                        "Parent Space Group: P1  IT_number:    1\n"
                        "Transform from Parent: a,b,c;0,0,0\n"
                        "  Nsym  Cen  N_Clat  N_Ant\n"
                        "     1    1      0      0\n"
                        "SYMM_1 x,y,z mx,my,mz +1\n"
                        "!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ    N_t Spc\n";
    const char* sites[][2] = {{"Mn1", "0.00000  0.00000  0.50000"}, {"Mn2", "0.50000  0.00000  0.00000"},
                              {"Mn3", "0.00000  0.50000  0.50000"}, {"Mn4", "0.50000  0.50000  0.00000"}};
    // Mn1 and Mn2 lie at y = 0 and take the plus lines, Mn3 and Mn4 at y = 1/2 the minus lines.
    // Code 121 is the same for all four atoms, so they share parameter 12.
    for (int i = 0; i < 4; ++i) {
        block += std::string(sites[i][0]) + "  MMN0   1   0  " + sites[i][1] + "  0.18000  1.00000   1    0\n";
        block += "                 0.00     0.00     0.00   121.00     0.00\n";
        block += i < 2 ? moments_of_sign_plus : moments_of_sign_minus;
    }
    s.replace(a, b - a, block + after_atoms);
    const std::string k = "!  Propagation vectors:\n    0.0000000    0.0000000    0.0000000          <--Propagation Vector\n"
                          "     0.000000     0.000000     0.000000\n";
    // The new headers give Nvk as 0, so no vector lines may be left in the phase.
    const auto at = s.find(k);
    if (at != std::string::npos) s.erase(at, k.size());
    return s;
}

// The two phases exchanged: a phase with symmetry modes must come first.
std::string magnetic_phase_first(std::string s) {
    const std::string sep = "!-------------------------------------------------------------------------------\n!  Data for PHASE number:   ";
    const auto i1 = s.find(sep + "1"), i2 = s.find(sep + "2"), end = s.find("!  2Th1/TOF1");
    std::string p1 = s.substr(i1, i2 - i1), p2 = s.substr(i2, end - i2);
    // The numbers in the headings are exchanged too, so the phases still count 1, 2 in file order;
    // 17 is the length of the replaced text.
    p1.replace(p1.find("PHASE number:   1"), 17, "PHASE number:   2");
    p2.replace(p2.find("PHASE number:   2"), 17, "PHASE number:   1");
    return s.substr(0, i1) + p2 + p1 + s.substr(end);
}

// R-factors line of the last cycle on the screen.
std::string last_r_factors(const std::string& screen) {
    const auto at = screen.rfind(" => R-Factors:");
    // Empty when no cycle was printed. On a last line without a line end the length runs past the
    // text and substr stops at its end.
    return at == std::string::npos ? std::string() : screen.substr(at, screen.find('\n', at) - at);
}

TEST_F(Symmetry_Mode_Run, LaMnO3MomentsReadWithAMagneticGroupOrBuiltFromAModeRefineAsMagneticMatrices) {
    const std::string header =
        "LaMnO3 magnetic MAG_ONLY\n!\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
    fs::copy_file(examples / "lamno3.pcr", dir_ / "plain" / "lamno3.pcr", fs::copy_options::overwrite_existing);
    ASSERT_EQ(run(dir_ / "plain", "lamno3", "LaMnO3_50k.gsas"), 0);
    const std::string plain = contents(dir_ / "plain" / "lamno3.pcr");
    const double rx = numbers_after(plain, "Mn1 ").at(7);   // Mag Vek X Y Z B Occ, then Rx

    // Symmetry code 2 of type 10: the moments are the atoms' own slots.
    fs::create_directories(dir_ / "shubnikov");
    // Codes 251 and -251 share parameter 25 with opposite signs, so one refined value moves +3.000
    // and -3.000 together and the two pairs stay antiparallel.
    std::ofstream(dir_ / "shubnikov" / "lamno3.pcr")
        << lamno3_with(header + "   4   0   0 0.0 0.0 1.0  10   0   2   0   0          0.0     0   7   0\n!\n",
                       "    3.000   0.000   0.000   0.000   0.000   0.000   0.000\n"
                       "   251.00    0.00    0.00    0.00    0.00    0.00    0.00\n",
                       "   -3.000   0.000   0.000   0.000   0.000   0.000   0.000\n"
                       "  -251.00    0.00    0.00    0.00    0.00    0.00    0.00\n",
                       "");
    ASSERT_EQ(run(dir_ / "shubnikov", "lamno3", "LaMnO3_50k.gsas"), 0);
    const std::string shub = contents(dir_ / "shubnikov" / "lamno3.pcr");
    // The marker is on the line of the moment values; the rfind below goes back to the start of
    // that line, whose first number is the component along a.
    const auto pos = shub.find("<-MagPar", shub.find("Mn1 "));
    ASSERT_NE(pos, std::string::npos);
    const double rx_shub = numbers_after(shub.substr(shub.rfind('\n', pos) + 1), "").at(0);
    EXPECT_NEAR(rx_shub, rx, 2e-3);

    // Type -6: zero reference moments and one refined magnetic amplitude along +-a,
    // the mode vector per cell vector (1/a).
    const std::string zero = "    0.000   0.000   0.000   0.000   0.000   0.000   0.000\n"
                             "     0.00    0.00    0.00    0.00    0.00    0.00    0.00\n";
    // The four moment lines carry mode number 1, so the one amplitude M_1 drives all four atoms,
    // with the sign in the last column. The displacive mode has a zero vector and code 0, so it
    // moves no atom.
    const std::string modes = "V_MODES   1\n"
                              "   1 Mn1    GM1    0.000000 0.000000 0.000000  1.000000\n"
                              "M_MODES   4\n"
                              "   1 Mn1    mGM4   0.174438 0.000000 0.000000  1.000000\n"
                              "   1 Mn2    mGM4   0.174438 0.000000 0.000000  1.000000\n"
                              "   1 Mn3    mGM4   0.174438 0.000000 0.000000 -1.000000\n"
                              "   1 Mn4    mGM4   0.174438 0.000000 0.000000 -1.000000\n"
                              "A_MODES   1\n"
                              "A_1            0.00000    0.00\n"
                              "MA_MODES   1\n"
                              "M_1            3.00000  251.00\n";
    fs::create_directories(dir_ / "modes");
    std::ofstream(dir_ / "modes" / "lamno3.pcr") << magnetic_phase_first(lamno3_with(
        header + "   4   0   0 0.0 0.0 1.0  -6   0   2   0   0          0.0     0   7   0\n!\n", zero, zero, modes));
    ASSERT_EQ(run(dir_ / "modes", "lamno3", "LaMnO3_50k.gsas"), 0);
    const std::string mod = contents(dir_ / "modes" / "lamno3.pcr");
    const double amplitude = numbers_after(mod, "M_1").at(0);
    const auto cell_line = mod.find('\n', mod.find("!     a          b")) + 1;
    const double a = numbers_after(mod.substr(cell_line), "").at(0);
    // At a cell edge of 5.7327 the product 0.174438 * a is 1, and amplitude 3 is a moment of 3.
    // The refined edge need not be exactly that, hence the factor a read from the output.
    EXPECT_NEAR(amplitude * 0.174438 * a, rx, 2e-3);
    const std::string plain_r = last_r_factors(contents(dir_ / "plain" / "screen.txt"));
    // Two missing lines would compare equal below.
    EXPECT_FALSE(plain_r.empty());
    EXPECT_EQ(last_r_factors(contents(dir_ / "modes" / "screen.txt")).substr(0, 40), plain_r.substr(0, 40));
}

}  // namespace

// Tavrexcon end to end: the built program driven by scripts of answers in a folder of its
// own, with the screen and the log file it writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

class Tavrexcon : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::current_path() / (std::string("tavrexcon_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Runs the program on the answers (one per line); the closing answers leave it.
    int run(const std::string& answers) {
        std::ofstream(dir_ / "answers.txt") << answers;
        const std::string command = "cd '" + dir_.string() + "' && '" TAVREXCON_PATH "' < answers.txt > screen.txt 2>&1";
        const int status = std::system(command.c_str());
        screen_ = contents(dir_ / "screen.txt");
        log_ = contents(dir_ / "Tavrexcon.log");
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    fs::path dir_;
    std::string screen_, log_;
};

TEST_F(Tavrexcon, ABlankAnswerEndsTheProgramAndEachRunAddsALogHeader) {
    ASSERT_EQ(run("\n\n"), 0);
    EXPECT_NE(screen_.find(" [5] Geometry calculations\n \n OPTION: "), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" => Press <enter> to close the program ..."), std::string::npos);
    ASSERT_EQ(run("10\n 3abc\n0\n\n\n"), 0);  // 10 and "3a" are no choice; " 3" opens atomistics, 0 leaves it
    EXPECT_EQ(count_of(log_, " LOG-file of the program: Tavrexcon\n ===================================\n\n => Date: "), 2) << log_;
    EXPECT_NE(screen_.find("     Atomistic Calculations "), std::string::npos);
}

// A log that cannot be opened stops the run at once with the run time's report: no menu.
TEST_F(Tavrexcon, ALogThatCannotBeOpenedStopsTheProgram) {
    fs::create_directories(dir_ / "Tavrexcon.log");
    EXPECT_EQ(run("1\n\n\n\n"), 1);
    EXPECT_NE(screen_.find("Tavrexcon.log"), std::string::npos) << screen_;
    EXPECT_EQ(screen_.find("Principal Menu"), std::string::npos) << screen_;
    EXPECT_EQ(screen_.find(" OPTION: "), std::string::npos) << screen_;
}

TEST_F(Tavrexcon, SpaceGroupInformationAndItsErrors) {
    ASSERT_EQ(run("1\n1\n231\n\nP 21/c\n\n\n0\n\n\n"), 0);
    EXPECT_NE(screen_.find(" Number of Space Group out of limits\n \n => Press <enter> to continue ..."), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" =>  Hermann-Mauguin Symbol: P 21/c"), std::string::npos) << screen_;
    // The listing goes to the log as well; the failed text leaves no trace there.
    EXPECT_NE(log_.find(" =>  Hermann-Mauguin Symbol: P 21/c"), std::string::npos);
    EXPECT_EQ(log_.find("out of limits"), std::string::npos);
}

// The group text is cut to 20 characters before it is read; "11" is no row of the menu and
// a blank text goes back without a wait.
TEST_F(Tavrexcon, SpaceGroupTextIsCutToTwentyCharacters) {
    ASSERT_EQ(run("1\n11\n1\nP 21/c              xyz\n\n\n0\n\n\n"), 0);
    EXPECT_NE(screen_.find(" =>  Hermann-Mauguin Symbol: P 21/c"), std::string::npos) << screen_;
    EXPECT_EQ(count_of(screen_, " => Press <enter> to continue ..."), 1);
    EXPECT_EQ(count_of(screen_, "     Space Groups Menu "), 3);
}

TEST_F(Tavrexcon, GeneratorsFromTheTablesGiveTheHallSymbol) {
    ASSERT_EQ(run("1\n4\ny\n14\n\n0\n\n\n"), 0);
    EXPECT_NE(screen_.find("  => Generator #  1:  -x,y+1/2,-z+1/2"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find("  => Generator #  2:  -x,-y,-z"), std::string::npos);
    EXPECT_NE(screen_.find("   Calculated Hall Symbol : -P 2ybc"), std::string::npos);
    EXPECT_NE(log_.find(" Space Group generated from the set of generators:\n  => Generator #  1:  -x,y+1/2,-z+1/2"), std::string::npos);
    EXPECT_NE(log_.find("  Calculated Hall Symbol : -P 2ybc"), std::string::npos);
}

TEST_F(Tavrexcon, ComparisonOfGeneratorsWithATabulatedGroup) {
    // [2]: generators of P 21/c from the tables against 14, then against the full symbol
    // typed in lower case; then [1] with a subgroup; then a wrong option.
    ASSERT_EQ(run("1\n5\n2\ny\nP 21/c\n14\n\n2\ny\nP 21/c\np 1 21/c 1\n\n1\nn\n2\n-x,y+1/2,-z+1/2\n-x,-y,-z\nn\n1\n-x,-y,-z\n\n3\n\n0\n\n\n"),
              0);
    EXPECT_EQ(count_of(screen_, "  These Space Groups are EQUAL\n"), 2) << screen_;
    EXPECT_EQ(count_of(screen_, "  These Space Groups are NOT EQUAL\n"), 1);
    EXPECT_NE(screen_.find(" Wrong Option\n"), std::string::npos);
}

TEST_F(Tavrexcon, LaueClassAndOperatorList) {
    ASSERT_EQ(run("1\n6\nP 21/c\n\n\n2\nP 1\nS\n\n0\n\n\n"), 0);
    EXPECT_NE(screen_.find("    Laue Group   Point Group       Laue Group   Point Group\n"
                           "   =========================================================\n"
                           "      2/m            2/m               2/m            2/m  \n"),
              std::string::npos)
        << screen_;
    EXPECT_NE(log_.find("      2/m            2/m               2/m            2/m  \n"), std::string::npos);
    EXPECT_NE(screen_.find(" General Multiplicity:    1\n\n => SYMM(  1): x,y,z"), std::string::npos) << screen_;
}

TEST_F(Tavrexcon, ReflectionQueries) {
    // Absence of 0 1 0 and 0 2 0 in P 21/c; multiplicity of 1 2 3; equivalents with phases.
    ASSERT_EQ(run("2\n3\nP 21/c\n0 1 0\n\n0 2 0\n\n0 0 0\n6\nP 21/c\n1 2 3\n\n0 0 0\n4\nP 21/c\n1 2 3 45\n\n0 0 0 0\n0\n\n\n"), 0);
    EXPECT_NE(screen_.find(" This reflexion IS a Systematic Absence\n"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" This reflexion IS NOT a Systematic Absence\n"), std::string::npos);
    EXPECT_NE(screen_.find("      Multiplicity of reflection:    1   2   3 :      4\n"), std::string::npos);
    // -x,y+1/2,-z+1/2 takes (1 2 3) to (-1 2 -3) with phase 45 - 360(1 + 3/2) mod 360 = 225.
    EXPECT_NE(screen_.find("        1   2   3    45.0            -1   2  -3   225.0\n"), std::string::npos) << screen_;
}

TEST_F(Tavrexcon, UniqueReflectionFile) {
    ASSERT_EQ(run("2\n5\nF m -3 m\n4 4 4 90 90 90\n0.5 0.1\nrefl.txt\n0 0\n0\n\n\n"), 0);
    const std::string f = contents(dir_ / "refl.txt");
    EXPECT_EQ(f.substr(0, 31), "    LIST OF UNIQUE REFLECTIONS\n");
    EXPECT_NE(f.find(" => List of reflections within:   0.5000  0.1000 1/Ang\n"), std::string::npos) << f;
    // s = sqrt(3)/8 for 111, 2/8 for 200, sqrt(8)/8 for 220 (F-centred: h, k, l all even or all odd).
    EXPECT_NE(f.find("   1   1   1    8   0.21651       1\n"), std::string::npos) << f;
    EXPECT_NE(f.find("   2   0   0    6   0.25000       2\n"), std::string::npos) << f;
    EXPECT_NE(f.find("   2   2   0   12   0.35355       3\n"), std::string::npos) << f;
}

// More unique reflections than the first list holds (10000): the file lists them all.
TEST_F(Tavrexcon, UniqueReflectionFileOfALargeCellListsEveryReflection) {
    ASSERT_EQ(run("2\n5\nP 1\n20 20 20 90 90 90\n0.01 0.4975\nrefl.txt\n0 0\n0\n\n\n"), 0);
    // Friedel's law halves the lattice points with 0.01 <= sqrt(h^2 + k^2 + l^2) / 40 <= 0.4975,
    // that is 1 <= h^2 + k^2 + l^2 <= 396.
    int expected = 0;
    for (int h = -20; h <= 20; ++h)
        for (int k = -20; k <= 20; ++k)
            for (int l = -20; l <= 20; ++l) {
                const int q = h * h + k * k + l * l;
                if (q >= 1 && q <= 396) ++expected;
            }
    expected /= 2;
    ASSERT_GT(expected, 10000);
    std::istringstream f(contents(dir_ / "refl.txt"));
    std::string line, last;
    while (std::getline(f, line))
        if (!line.empty()) last = line;
    std::istringstream l(last);
    int h = 0, k = 0, ll = 0, m = 0, number = 0;
    double s = 0;
    l >> h >> k >> ll >> m >> s >> number;
    EXPECT_EQ(number, expected) << last;
}

TEST_F(Tavrexcon, ElementTable) {
    ASSERT_EQ(run("4\n1\n26\n\n Fe3+\n\nIron\n\nHe\n\nC2\n\n\n0\n\n\n"), 0);
    EXPECT_NE(screen_.find("                 Name: Iron        \n               Symbol: FE\n        Atomic Number:  26\n        Atomic Weight:   55.84700\n"),
              std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("        Atomic Weight:  55.8470\n"), std::string::npos);  // by symbol: F8.4
    EXPECT_NE(screen_.find("     Oxidation States:   2  3"), std::string::npos);
    EXPECT_NE(screen_.find("                 Name: Iridium"), std::string::npos);
    EXPECT_NE(screen_.find("                 Name: Helium      \n"), std::string::npos);
    EXPECT_EQ(count_of(log_, "     International Chemical Table \n"), 5);  // C2 finds nothing but writes the title
}

TEST_F(Tavrexcon, StructureReadAndPositionMultiplicity) {
    std::filesystem::copy_file(fs::path(TEST_DATA_DIR) / "lamno3.cfl", dir_ / "lamno3.cfl");
    ASSERT_EQ(run("3\n3\n\n2\nstructure.CIF\n\nlamno3.cfl\n\n3\n\n\n\n1\nP m -3 m\n0 0 0\n\n0 0\n\n\n0\n5\n1\n2\n\n0\n0\n\n\n"), 0);
    EXPECT_NE(screen_.find(" => A CIF or CFL file must read before using this option! "), std::string::npos);
    EXPECT_NE(screen_.find(" => Illegal File name: structure.CIF\n"), std::string::npos);
    EXPECT_NE(screen_.find(" => File: lamno3.cfl successfully read!\n"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" => Total positive charge per unit cell:      24.0000\n => Total negative charge per unit cell:     -24.0000\n"),
              std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find(" Multiplicity:    1     Occupancy(SHELX/Korvane) proportional to:  0.0208\n"), std::string::npos);
    // The geometry menu takes the structure's cell.
    EXPECT_NE(log_.find("5.7327"), std::string::npos);
}

TEST_F(Tavrexcon, GeometryWithTheCurrentCell) {
    ASSERT_EQ(run("5\n3\n\n1\n1\nC\n4 4 4 90 90\n\n1\nC\n4,4,4,90,90,90\n\n0\n3\n1 0 0\n1 1 0\n\n\n7\n1 1 0\n\n\n6\n0 0 0\n\n\n8\n2A+B,C,-B\n\na+a,b,c\n\n\n0\n\n\n"), 0);
    EXPECT_NE(screen_.find(" -> The unit cell must be given first !"), std::string::npos);
    EXPECT_NE(screen_.find(" -> Error in the unit cell parameters ... retry!"), std::string::npos);
    EXPECT_NE(screen_.find("     First:  1.0000  0.0000  0.0000    4.0000  0.0000  0.0000     16.000    0.000    0.000\n"
                           "    Second:  1.0000  1.0000  0.0000    4.0000  4.0000  0.0000     16.000   16.000    0.000\n"
                           "     Angle:  45.00000 degrees  or  180-Angle: 135.00000\n"),
              std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("[hkl]*: [   1.0000   1.0000   0.0000]  -> Unit vector: [   2.8284   2.8284   0.0000]\n"
                           "   Cartesian Unit vector[hkl]c: [   0.7071   0.7071   0.0000]\n"
                           "      Direct Unit vector[uvw] : [   0.1768   0.1768   0.0000]\n"),
              std::string::npos);
    EXPECT_NE(screen_.find(" -> The directions is [0 0 0] ... retry!"), std::string::npos);
    EXPECT_NE(screen_.find(" => Matrix corresponding to trasformation: 2a+b,c,-b\n"
                           "           2.00000  1.00000  0.00000\n"
                           "           0.00000  0.00000  1.00000\n"
                           "           0.00000 -1.00000  0.00000\n"),
              std::string::npos);
    EXPECT_NE(log_.find("     Angle:  45.00000 degrees  or  180-Angle: 135.00000\n"), std::string::npos);
    EXPECT_NE(screen_.find(" => "), std::string::npos);
}

TEST_F(Tavrexcon, IonicPolarisationOfASymmetrisedCell) {
    std::ofstream(dir_ / "cscl.cfl") << "TITLE CsCl\nCELL 4 4 4 90 90 90\nSPGR P m -3 m\nAtom Cs Cs1+ 0 0 0 1.0 1.0\nAtom Cl Cl1- 0.5 0.5 0.5 1.0 1.0\n";
    std::ofstream(dir_ / "polar.cfl") << "TITLE polar\nCELL 4 4 4 90 90 90\nSPGR P 1\nAtom Na Na1+ 0 0 0 1.0 1.0\nAtom Cl Cl1- 0.5 0.5 0.6 1.0 1.0\n";
    ASSERT_EQ(run("3\n2\ncscl.cfl\n\n4\n\n2\npolar.cfl\n\n4\n\n0\n\n\n"), 0);
    // The cation on the corner: eight points of charge 1/8; both centres at the middle.
    EXPECT_NE(screen_.find(" => Atom:   Cs,  Charge:     1.00     Modified Multiplicity:  8\n"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" => (x,y,z):   1.00000  1.00000  1.00000  Qeff=  0.12500\n"), std::string::npos);
    EXPECT_NE(screen_.find(" => Ionic Dipolar Moment/UnitCell  (electron.Angstrom):   0.0000\n"), std::string::npos);
    // Anion 0.1 c above the middle: moment -0.4 e A along c, P = 1602.1765 x 0.4 / 64.
    EXPECT_NE(screen_.find(" => Geometric centre of Q- (fract. coordinates)       :(  0.5000  0.5000  0.6000 )\n"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" => Cartesian Dipolar Moment vector(electron.Angstrom):(  0.0000  0.0000 -0.4000 )\n"), std::string::npos);
    EXPECT_NE(screen_.find(" => Ionic Polarization/UnitVolume  (uCoulomb/cm^2)    :  10.0136\n"), std::string::npos);
    // 1.6021766e-29 C m x 0.4 in the exponent form of G11.4; the centres 0.1 c = 0.4 A apart.
    EXPECT_NE(screen_.find(" => Ionic Dipolar Moment/UnitCell  (Coulomb.Metre)    :   0.6409E-29\n"), std::string::npos);
    EXPECT_NE(screen_.find(" => Distance between  Q+  and  Q- (Angstrom)          :   0.4000\n"), std::string::npos);
    EXPECT_NE(screen_.find(" => Angle of Polarisation vector with c-axis          :  180.0 degrees\n"), std::string::npos);
    EXPECT_NE(log_.find(" => Ionic Polarization/UnitVolume  (uCoulomb/cm^2)    :  10.0136\n"), std::string::npos);
}

TEST_F(Tavrexcon, ZonesPlanesAndEdges) {
    const std::string cell = "5\n1\n1\nC\n5 5 5 90 90 90\n\n0\n";
    ASSERT_EQ(run(cell + "2\n1 0 0\n0 1 0\n\n2 0 0\n0 2 0\n\n1.5 0 0\n\n\n11\n1 0 0\n0 0 1\n0 180\n2\n\n\n"
                         "12\n0 90 0\n1 0 0\n0 0 1\n\n\n9\n0 0 1\n1\n45\n0.2\n2.4\n\n\n10\n0 0 1\n45\n135\n90\n8\n0.5\n\n\n0\n\n\n"),
              0);
    // Zone axes as plain vector products.
    EXPECT_NE(screen_.find("         1   0   0         0   1   0         0   0   1\n"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find("         2   0   0         0   2   0         0   0   4\n"), std::string::npos);
    EXPECT_NE(screen_.find(" -> Error in the indices ... retry!"), std::string::npos);
    // Planes of the zone [001] at an angle to (100): (010) and (0-10) first, (110) at 135.
    EXPECT_NE(screen_.find("    #    1  (hkl):   0   1   0  Angle:   90.000 degrees\n    #    2  (hkl):   0  -1   0  Angle:   90.000 degrees\n"),
              std::string::npos);
    EXPECT_NE(screen_.find("  (hkl):   1   1   0  Angle:  135.000 degrees\n"), std::string::npos);
    // Euler angles Chi 0, Phi 90, Theta 0.
    EXPECT_NE(screen_.find(" => u =(   0.00000   1.00000  -0.00000)\n => v =(  -1.00000   0.00000   0.00000)\n => w =(   0.00000   0.00000   1.00000)\n"),
              std::string::npos);
    EXPECT_NE(screen_.find("    Angle(v,h) = 180.00000 Complementary:   0.00000\n"), std::string::npos);
    // The planes of [001] down to d 2.4: each listed with its opposite; 45-degree face angles matched.
    EXPECT_NE(screen_.find("      -1  -1   0       1   1   0        180.0000          0.0000\n"), std::string::npos);
    EXPECT_NE(screen_.find("      -1  -1   0       0   1   0          45.0000          45.0000\n"), std::string::npos);
    // A face with edge angles 45, 135, 90 (and 90): an exact assignment.
    EXPECT_NE(screen_.find(" -> The best solution is that of number:   1 of R-Factor(%)=  0.000\n"), std::string::npos) << screen_;
    EXPECT_NE(log_.find("           u  v  w  ---  u  v  w   Angle(Obs)  Angle(Cal)    Obs-Cal"), std::string::npos);
}

// Faces whose first and third edge angles are equal (every parallelogram): the edge pairs
// of A3 are found as well as those of A1, and the four edges are four directions.
TEST_F(Tavrexcon, EdgesOfRectangularAndOblongFaces) {
    struct Case {
        const char* cell;
        const char* angles;
        const char* rows;
        const char* equivalents;
    } const cases[] = {
        {"4 5 6 90 90 90", "90\n90\n90",
         "          -1  0  0 ---   0 -1  0      90.000      90.000       0.000\n"
         "          -1  0  0 ---   0  1  0      90.000      90.000       0.000\n"
         "           0  1  0 ---   1  0  0      90.000      90.000       0.000\n"
         "           0 -1  0 ---   1  0  0      90.000      90.000       0.000\n",
         "    and  3 additional equivalent solutions\n"},
        {"4 5 6 90 90 120", "120\n60\n120",
         "          -1  0  0 ---   0 -1  0     120.000     120.000       0.000\n"
         "          -1  0  0 ---   0  1  0      60.000      60.000       0.000\n"
         "           0  1  0 ---   1  0  0     120.000     120.000       0.000\n"
         "           0 -1  0 ---   1  0  0      60.000      60.000       0.000\n",
         "    and  1 additional equivalent solutions\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        ASSERT_EQ(run(std::string("5\n1\n1\nC\n") + c.cell + "\n\n0\n10\n0 0 1\n" + c.angles + "\n6\n1\n\n\n0\n\n\n"), 0);
        EXPECT_EQ(screen_.find(" => NO solution!"), std::string::npos);
        EXPECT_NE(screen_.find(" -> The best solution is that of number:   1 of R-Factor(%)=  0.000\n"), std::string::npos) << screen_;
        EXPECT_NE(screen_.find(c.equivalents), std::string::npos);
        EXPECT_NE(screen_.find(c.rows), std::string::npos);
        EXPECT_NE(log_.find(c.rows), std::string::npos);
    }
}

}  // namespace

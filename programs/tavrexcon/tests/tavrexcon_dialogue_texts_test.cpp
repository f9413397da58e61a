// Tavrexcon end to end: the texts of error lines, result rows and settings, each checked
// on the screen (and the log) of the built program run on a script of answers.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

class TavrexconTexts : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::current_path() / (std::string("tavrexcon_texts_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Runs the program on the answers; the screen and the error stream are kept apart.
    // Every run starts from a folder without a log.
    int run(const std::string& answers) {
        fs::remove(dir_ / "Tavrexcon.log");
        std::ofstream(dir_ / "answers.txt") << answers;
        const std::string command = "cd '" + dir_.string() + "' && '" TAVREXCON_PATH "' < answers.txt > screen.txt 2> errors.txt";
        const int status = std::system(command.c_str());
        screen_ = contents(dir_ / "screen.txt");
        errors_ = contents(dir_ / "errors.txt");
        log_ = contents(dir_ / "Tavrexcon.log");
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    fs::path dir_;
    std::string screen_, errors_, log_;
};

// The answers that enter a cell in the geometry menu and leave the cell sub-menu.
std::string geometry_cell(const std::string& parameters) { return "5\n1\n1\nC\n" + parameters + "\n\n0\n"; }

// A library's message is shown as it is, its leading blank kept, after the prompt that the
// answer of the keyboard does not end on the screen.
TEST_F(TavrexconTexts, ALibraryMessageKeepsItsLeadingBlank) {
    struct Case {
        const char* what;
        std::string answers, expected;
    };
    const std::vector<Case> cases = {
        {"space-group information", "1\n1\n231\n\n\n0\n\n\n", " Space Group (HM/Hall/Num):  Number of Space Group out of limits\n \n => Press"},
        {"new base and origin", "1\n10\n0\n\n\n0\n\n\n", " Space Group (HM/Hall/Num):  Number of Space Group out of limits\n"},
        {"systematic absence", "2\n3\n231\n\n\n0\n\n\n", " => Space Group (HM/Hall/Num):  Number of Space Group out of limits\n"},
        {"site multiplicity", "3\n1\n231\n\n\n0\n\n\n", " Space Group (HM/Hall/Num):  Number of Space Group out of limits\n"},
        {"basis change", geometry_cell("4 4 4 90 90 90") + "8\na+a,b,c\n\n\n0\n\n\n",
         "e.g. 2a+b,c,-b:  =>  The provided symbol is illegal: a+a\n \n => Press"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.answers), 0) << c.what;
        EXPECT_NE(screen_.find(c.expected), std::string::npos) << c.what << "\n" << screen_;
        EXPECT_EQ(log_.find("out of limits"), std::string::npos) << c.what;
        EXPECT_EQ(log_.find("illegal"), std::string::npos) << c.what;
    }
}

// The rows of the reciprocal and the mixed angle options: three groups of three F8.4 fields,
// each group followed by two blanks. Hexagonal cell a = 3, c = 5: gamma* = 60 degrees.
TEST_F(TavrexconTexts, AngleRowsOfReciprocalAndMixedDirections) {
    ASSERT_EQ(run(geometry_cell("3 3 5 90 90 120") + "4\n1 0 0\n0 1 0\n\n\n5\n1 0 0\n0 1 0\n\n\n3\n1 0 0\n0 1 0\n\n\n0\n\n\n"), 0);
    // |a*| = 2/(3 sqrt 3) = 0.3849; GR(1,1) = 4/27 = 0.1481, GR(1,2) = 2/27 = 0.0741.
    const std::string reciprocal = "     First:  1.0000  0.0000  0.0000    0.3849  0.0000  0.0000    0.1481  0.0741  0.0000  \n";
    EXPECT_NE(screen_.find("             Reciprocal space[A*]      Cartesian components[e]     Direct Components[A]\n" + reciprocal), std::string::npos)
        << screen_;
    EXPECT_NE(log_.find(reciprocal), std::string::npos) << log_;
    EXPECT_NE(screen_.find("     Angle:  60.00000 degrees  or  180-Angle:  120.00000\n  \n"), std::string::npos);
    // (100) against [010]: h.u = 0, a right angle; the direct row starts with GD u = (-4.5, 9, 0)
    // and b lies along y in the z // c frame.
    EXPECT_NE(screen_.find("  u-Second: -4.5000  9.0000  0.0000    0.0000  3.0000  0.0000    0.0000  1.0000  0.0000  \n"
                           "     Angle:  90.00000 degrees  or 180-Angle:  90.00000\n"),
              std::string::npos)
        << screen_;
    // Direct space: [100] and [010] at 120 degrees; the last group is F9.3 with no blanks after it.
    EXPECT_NE(screen_.find("    Second:  0.0000  1.0000  0.0000    0.0000  3.0000  0.0000     -4.500    9.000    0.000\n"
                           "     Angle: 120.00000 degrees  or  180-Angle:  60.00000\n"),
              std::string::npos)
        << screen_;
}

// Option [10] of the space groups: the group is read from the left-adjusted answer.
TEST_F(TavrexconTexts, NewBaseAndOriginReadsTheLeftAdjustedGroup) {
    // Fifteen blanks before P 21/c: the symbol runs past the 20th character typed. Then the
    // doubled cell a' = 2a; then a zero matrix that the change of setting refuses.
    ASSERT_EQ(run("1\n10\n               P 21/c\n2 0 0\n0 1 0\n0 0 1\n0 0 0\n\n14\n\n\n\n0 0 0\n\n\n0\n\n\n"), 0);
    EXPECT_EQ(screen_.find("is incorrect"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" =>    General multiplicity:    8"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" Write the P Matrix (3x3)\n"), std::string::npos);
    EXPECT_NE(screen_.find(" Write the new Origin\nInversion Matrix Failed on: Setting_Change_NonConv\n \n => Press"), std::string::npos) << screen_;
    EXPECT_EQ(log_.find("General multiplicity"), std::string::npos);  // option 10 writes nothing to the log
}

// Option [10] takes the whole answer of 80 characters: a Hall symbol with its change of
// origin may run past 20 characters (21 here, Pnnn shifted by -1/12 along each axis).
TEST_F(TavrexconTexts, NewBaseAndOriginReadsAHallSymbolLongerThanTwentyCharacters) {
    ASSERT_EQ(run("1\n10\n-P 2ab 2bc (-1 -1 -1)\n1 0 0\n0 1 0\n0 0 1\n0 0 0\n\n\n0\n\n\n"), 0);
    EXPECT_EQ(screen_.find("is incorrect"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" =>   Number of Space group:   48"), std::string::npos) << screen_;
}

}  // namespace

namespace {

struct Reflection_Entry {
    std::array<int, 3> h;
    double phase;
};

// The entries of the equivalents' lines: 5 blanks, 3I4 and F8.1, once or twice a line.
std::vector<Reflection_Entry> listed_entries(const std::string& screen) {
    std::vector<Reflection_Entry> out;
    std::istringstream in(screen);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("     ", 0) != 0) continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.size() != 4 && w.size() != 8) continue;
        bool numbers = true;
        for (std::size_t i = 0; i < w.size(); ++i)
            numbers = numbers && w[i].find_first_not_of("-0123456789.") == std::string::npos && ((i % 4 == 3) == (w[i].find('.') != std::string::npos));
        if (!numbers) continue;
        for (std::size_t i = 0; i < w.size(); i += 4)
            out.push_back({{std::stoi(w[i]), std::stoi(w[i + 1]), std::stoi(w[i + 2])}, std::stod(w[i + 3])});
    }
    return out;
}

}  // namespace

// The equivalents of a reflection with their phases against cctbx's operators (the table of
// tools/tavrexcon_oracle): every distinct triple once, the typed one first with its phase.
TEST_F(TavrexconTexts, EquivalentReflectionsWithPhasesAgreeWithAnIndependentLibrary) {
    std::ifstream table(fs::path(TEST_DATA_DIR) / "equivalent_reflections.txt");
    ASSERT_TRUE(table) << "equivalent_reflections.txt";
    std::string line;
    int cases = 0;
    while (std::getline(table, line)) {
        ASSERT_EQ(line.rfind("group ", 0), 0u) << line;
        const std::string group = line.substr(6);
        std::string typed;
        std::getline(table, typed);
        std::map<std::array<int, 3>, double> expected;
        while (std::getline(table, line) && line != "end") {
            std::istringstream v(line);
            std::array<int, 3> h{};
            double p = 0;
            v >> h[0] >> h[1] >> h[2] >> p;
            expected[h] = p;
        }
        ++cases;
        // Enough <enter> for the pauses after every twelfth line; blank lines before the
        // exit reflection are passed over by its free-format read.
        ASSERT_EQ(run("2\n4\n" + group + "\n" + typed + "\n\n\n\n\n0 0 0 0\n0\n\n\n"), 0) << group;
        const auto entries = listed_entries(screen_);
        ASSERT_EQ(entries.size(), expected.size()) << group << "\n" << screen_;
        std::istringstream t(typed);
        Reflection_Entry first{};
        t >> first.h[0] >> first.h[1] >> first.h[2] >> first.phase;
        EXPECT_EQ(entries.front().h, first.h) << group;
        EXPECT_NEAR(entries.front().phase, first.phase, 0.05) << group;
        std::map<std::array<int, 3>, double> listed;
        for (const auto& e : entries) EXPECT_TRUE(listed.emplace(e.h, e.phase).second) << group << ": a triple listed twice";
        for (const auto& [h, p] : expected) {
            ASSERT_TRUE(listed.count(h)) << group << ": " << h[0] << " " << h[1] << " " << h[2] << " missing";
            EXPECT_NEAR(listed[h], p, 0.05) << group << ": " << h[0] << " " << h[1] << " " << h[2];
        }
        // A pause after every 12th line of two entries, then the one after the list.
        const int lines = int(entries.size() + 1) / 2;
        EXPECT_EQ(count_of(screen_, "\n\n \n => Press <enter> to continue ...\n"), lines / 12) << group << "\n" << screen_;
    }
    EXPECT_EQ(cases, 5);
}

// The options of the menus, each on a script of answers: what the screen, the log and the
// files show (texts fixed by the dialogue, figures worked out by hand).
TEST_F(TavrexconTexts, OptionsShowTheirResults) {
    struct Case {
        const char* what;
        std::string answers;
        std::vector<std::string> screen_has, screen_lacks, log_has;
    };
    const std::string cubic5 = geometry_cell("5 5 5 90 90 90");
    const std::vector<Case> cases = {
        {"group of the generators of P 1 from the tables",
         "1\n3\ny\nP 1\n\n0\n\n\n",
         {"  => Generator #  1:  x,y,z                        \n", " =>    General multiplicity:    1\n"},
         {},
         {"\n Space Group generated from the set of generators:\n  => Generator #  1:  x,y,z                        \n",
          " =>  Hermann-Mauguin Symbol: P 1\n"}},
        {"ten typed generators are numbered in full; 0 generators leave after the heading went to the log",
         "1\n7\nn\n12\nx,y,z\n-x,y,z\nx,-y,z\nx,y,-z\n-x,-y,z\n-x,y,-z\nx,-y,-z\n-x,-y,-z\ny,x,z\n-y,-x,z\n\nn\n0\n0\n\n\n",
         {" -> Give the generator number 10: ", " Generator: 10     : -y,-x,z                       \n",
          "    Symbol:       -y,-x,z   "},
         {" -> Give the generator number 11: "},
         {"    Symbol:       -y,-x,z   ",
          "    Symbol:       -y,-x,z   m x,-x,z\n \n     Derivation symbols for symmetry operations\n ==================================================\n \n"}},
        {"conversions of one group to the four notations, in order, none in the log",
         "1\n8\nP 21/c\n\n\n\n\n\n0\n\n\n",
         {"  IT -> ML\n", "  IT -> KO\n", "  IT -> ZA\n", "  IT -> BC\n"},
         {" Give the space group symbol"},
         {}},
        {"a non-conventional setting with a centring vector, then a setting that changes nothing",
         "1\n9\n-x,-y,-z\n\na+b,a-b,c;0,0,0\n\n9\n-x,-y,-z;\n\na, b, c; 0, 0, 0\n\n0\n\n\n",
         {"   Lattice centring vector #   1   (1/2,1/2,0)\n", "SymmOp   1:  x,y,z   ", "SymmOp   4:  "},
         {"   Lattice centring vector #   2", "SymmOp   5:"},
         {"   Lattice centring vector #   1   (1/2,1/2,0)\n", " => Setting: "}},
        {"a string of eleven generators keeps the first ten: the inversion at the end is dropped",
         "1\n9\nx,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;-x,-y,-z\n\n\n\n0\n\n\n",
         {" =>    General multiplicity:    1\n"},
         {" =>    General multiplicity:    2\n", " => Setting: "},
         {"\n Tranformations in form: m1a+m2b+m3c, m4a+m5b+m6c, m7a+m8b+m9c ; t1,t2,t3\n", " =>    General multiplicity:    1\n"}},
        {"a symbol of the tables typed without its inner blanks is not found; 0 typed generators leave",
         "1\n4\ny\nP21/c\n\nn\n0\n0\n\n\n",
         {" =>  Error in the symbol or number of the space group\n  \n \n => Press <enter> to continue ..."},
         {"Calculated Hall Symbol"},
         {}},
        {"elements by symbol: the first two characters, upper-cased; a state-less element shows the label alone",
         "4\n1\nFe3+\n\nIron\n\nC2\n\nHe\n\n\n0\n\n\n",
         {"                 Name: Iron        \n", "                 Name: Iridium     \n",
          "                 Name: Helium      \n", "     Oxidation States:                     \n"},
         {"Name: Carbon"},
         {"                 Name: Iridium     \n"}},
        {"a basis text without commas fills the third row; the new cell is z // c though the cell is x // a; the zone "
         "axis of (010) and (100) is [00-1]; a blank before 7 still chooses [7]",
         "5\n1\n1\na\n4 5 6 90 90 90\n\n0\n8\na\n\na,b,c\n\n\n2\n0 1 0\n1 0 0\n\n\n 7\n1 0 0\n\n\n0\n\n\n",
         {" => Matrix corresponding to trasformation: a\n           0.00000  0.00000  0.00000\n"
          "           0.00000  0.00000  0.00000\n           1.00000  0.00000  0.00000\n",
          " => New metric information <=\n ============================\n",
          "         0   1   0         1   0   0         0   0  -1\n",
          "      Direct Unit vector[uvw] : [   0.2500   0.0000   0.0000]\n"},
         {},
         {" =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y",
          " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z"}},
        {"a reflection put in the asymmetric unit of P 4/m m m; letters are asked again",
         "2\n1\nP 4/m m m\n\n1 2 3\nab\n-1 -2 -3\n\n\n0\n\n\n",
         {" Input reflection:    1   2   3   Equivalent reflection in A.U.:    2   1   3\n",
          " Input reflection:   -1  -2  -3   Equivalent reflection in A.U.:    2   1   3\n"},
         {"Input reflection:    0"},
         {}},
        {"element entries: the first of atomic number 1, a blank name, nothing for 106 or two numbers",
         "4\n1\n1\n\n104\n\n106\n\n26 27\n\nD\n\n\n0\n\n\n",
         {"                 Name: Hydrogen    \n", "                 Name:             \n               Symbol: KU\n",
          "                 Name: Deuterium   \n"},
         {"Name: Zero-scatter", "Name: Iron"},
         {"                 Name: Hydrogen    \n", "                 Name: Deuterium   \n"}},
        {"unit vectors of a direct direction in an orthorhombic cell",
         geometry_cell("4 6 10 90 90 90") + "6\n0 0 1\n\n\n0\n\n\n",
         {"                        [uvw] : [   0.0000   0.0000   1.0000]  -> Unit vector: [   0.0000   0.0000   0.1000]\n"
          "   Cartesian Unit vector[uvw]c: [   0.0000   0.0000   1.0000]\n"
          "  Reciprocal Unit vector[hkl]*: [   0.0000   0.0000  10.0000]*\n"},
         {},
         {"  Reciprocal Unit vector[hkl]*: [   0.0000   0.0000  10.0000]*\n"}},
        {"edge angles that no pair of directions of the face makes",
         cubic5 + "10\n0 0 1\n10\n10\n10\n8\n1\n\n\n0\n\n\n",
         {" => NO solution! ... increase tolerance?\n"},
         {" -> The best solution"},
         {"    Basis vector-a1: ["}},
        {"zone planes without special angles",
         cubic5 + "9\n0 0 1\n0\n2.4\n\n\n0\n\n\n",
         {"    Face indices    Face indices     Normal Angle     Face Angle\n", "      -1   0   0       1   0   0        180.0000          0.0000\n"},
         {"Special angles to compare", " => Enter the special angle", "Angular tolerance"},
         {"    Face indices    Face indices     Normal Angle     Face Angle\n"}},
        {"a second group numbered 231 matches no tabulated setting: the comparison starts again at once",
         "1\n5\n2\ny\nP 21/c\n231\n\n0\n\n\n",
         {"  => Generator #  2:  -x,-y,-z                     \n"},
         {"EQUAL", " => Press <enter> to continue ..."},
         {}},
        {"cell sub-menu: 3 only pauses, 12 is taken as 1",
         "5\n1\n3\n\n12\nC\n4 4 4 90 90 90\n\n0\n0\n\n\n",
         {" OPTION:   \n \n => Press <enter> to continue ... \n", " => Direct cell parameters:"},
         {},
         {" => Direct cell parameters:"}},
        {"a second group numbered 231 matches no tabulated setting: the comparison starts again at once",
         "1\n5\n2\ny\nP 21/c\n231\n\n0\n\n\n",
         {"  => Generator #  2:  -x,-y,-z                     \n"},
         {"EQUAL", " => Press <enter> to continue ..."},
         {}},
        {"cell sub-menu: 3 only pauses, 12 is taken as 1",
         "5\n1\n3\n\n12\nC\n4 4 4 90 90 90\n\n0\n0\n\n\n",
         {" OPTION:   \n \n => Press <enter> to continue ... \n", " => Direct cell parameters:"},
         {},
         {" => Direct cell parameters:"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.answers), 0) << c.what;
        for (const auto& s : c.screen_has) EXPECT_NE(screen_.find(s), std::string::npos) << c.what << ": " << s << "\n" << screen_;
        for (const auto& s : c.screen_lacks) EXPECT_EQ(screen_.find(s), std::string::npos) << c.what << ": " << s;
        for (const auto& s : c.log_has) EXPECT_NE(log_.find(s), std::string::npos) << c.what << ": " << s << "\n" << log_;
        if (c.log_has.empty()) {
            EXPECT_EQ(log_.find("\n", log_.find(" => Date: ")) + 4, log_.size()) << c.what << ": only the header\n" << log_;
        }
    }
}

// The keyboard reads are not guarded: an input that ends in a question, or a count that is
// no integer, stops the run with the run time's own report; the log keeps what was written.
TEST_F(TavrexconTexts, AnUnreadableAnswerStopsWithTheRunTimesReport) {
    EXPECT_EQ(run("1\n1\nP 1\n\n"), 1);
    EXPECT_NE(errors_.find("End of file on unit 5"), std::string::npos) << errors_;
    EXPECT_NE(log_.find(" =>  Hermann-Mauguin Symbol: P 1"), std::string::npos) << log_;
    EXPECT_EQ(run("1\n3\nn\nx\n"), 1);
    EXPECT_NE(errors_.find("Bad integer 'x'"), std::string::npos) << errors_;
    EXPECT_EQ(run("2\n3\nP 1\n1 a 0\n"), 1);
    EXPECT_FALSE(errors_.empty());
}

// The list of operators goes to symoper.dat without a wait, or to the error stream with one.
TEST_F(TavrexconTexts, OperatorListToAFileOrTheErrorStream) {
    const std::string list = " Full list of Symmetry Operators for space group: P 2\n"
                             " ============================================================\n"
                             " General Multiplicity:    2\n"
                             "\n"
                             " => SYMM(  1): x,y,z                    => SYMM(  2): -x,y,-z                   \n";
    ASSERT_EQ(run("1\n2\nP 2\nf\n0\n\n\n"), 0);
    EXPECT_EQ(contents(dir_ / "symoper.dat"), list);
    EXPECT_EQ(screen_.find(" => Press <enter> to continue ..."), std::string::npos);
    ASSERT_EQ(run("1\n2\nP 2\nX\n\n0\n\n\n"), 0);
    EXPECT_EQ(errors_, list);
    EXPECT_NE(screen_.find(" => Press <enter> to continue ..."), std::string::npos);
    // The first character as typed: a blank before the F is no file answer.
    std::filesystem::remove(dir_ / "symoper.dat");
    ASSERT_EQ(run("1\n2\nP 2\n f\n\n0\n\n\n"), 0);
    EXPECT_EQ(errors_, list);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "symoper.dat"));
}

// The unique-reflections file: no file for an exit interval; an interval that holds no
// reflection still writes the headings.
TEST_F(TavrexconTexts, UniqueReflectionIntervalsAtTheExitThreshold) {
    ASSERT_EQ(run("2\n5\nP 1\n4 4 4 90 90 90\n-1 0\n5\nP 1\n4 4 4 90 90 90\n0 0.00001\nrefl.txt\n0 0\n0\n\n\n"), 0);
    EXPECT_EQ(count_of(screen_, " Name of the output file: "), 1);
    const std::string f = contents(dir_ / "refl.txt");
    EXPECT_NE(f.find(" => List of reflections within:   0.0000  0.0000 1/Ang\n\n\n   h   k   l    m     1/d         #\n   ================================\n"),
              std::string::npos)
        << f;
    EXPECT_EQ(f.substr(f.size() - 36), "   ================================\n");
}

// Boundary copies of atoms on faces share the charge; a five-character label loses the
// blank after "Charge:" to the 15-character field.
TEST_F(TavrexconTexts, IonicPolarisationOfAtomsOnFacesAndEdges) {
    std::ofstream(dir_ / "faces.cfl") << "TITLE faces\nCELL 4 4 4 90 90 90\nSPGR P 1\nAtom Na123 Na1+ 0 0 0.5 1.0 1.0\nAtom Cl Cl1- 0.5 0.5 0 1.0 1.0\n";
    ASSERT_EQ(run("3\n2\nfaces.cfl\n\n4\n\n0\n\n\n"), 0);
    // On the edge x = y = 0: four points of q/4; on the face z = 0: two points of q/2.
    EXPECT_NE(screen_.find(" => Atom: Na123,  Charge:    1.00     Modified Multiplicity:  4\n"
                           " => (x,y,z):   0.00000  0.00000  0.50000  Qeff=  0.25000\n"
                           " => (x,y,z):   1.00000  0.00000  0.50000  Qeff=  0.25000\n"
                           " => (x,y,z):   0.00000  1.00000  0.50000  Qeff=  0.25000\n"
                           " => (x,y,z):   1.00000  1.00000  0.50000  Qeff=  0.25000\n"),
              std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find(" => Atom:   Cl,  Charge:    -1.00     Modified Multiplicity:  2\n"
                           " => (x,y,z):   0.50000  0.50000  0.00000  Qeff= -0.50000\n"
                           " => (x,y,z):   0.50000  0.50000  1.00000  Qeff= -0.50000\n"),
              std::string::npos);
    // Both centres at the middle of the cell: no moment and no angle lines.
    EXPECT_NE(screen_.find(" => Ionic Dipolar Moment/UnitCell  (Coulomb.Metre)    :    0.000    \n"), std::string::npos) << screen_;
    EXPECT_EQ(screen_.find(" => Angle of Polarisation vector"), std::string::npos);
    EXPECT_NE(log_.find(" => Atom: Na123,  Charge:    1.00     Modified Multiplicity:  4\n"), std::string::npos);
}

// The frame letter of the cell reaches the Euler option: with x along a the direction [100]
// is u itself; with z along c (beta = 100) it makes 10 degrees with u.
TEST_F(TavrexconTexts, EulerAnglesInTheFrameOfTheCell) {
    for (const auto& [letter, expected] : std::vector<std::pair<std::string, double>>{{"a", 0.0}, {"C", 10.0}}) {
        ASSERT_EQ(run("5\n1\n1\n" + letter + "\n4 5 6 90 100 90\n\n0\n12\n0 0 0\n1 0 0\n0 0 1\n\n\n0\n\n\n"), 0);
        const auto p = screen_.find("    Angle(u,h) =");
        ASSERT_NE(p, std::string::npos) << screen_;
        EXPECT_NEAR(std::stod(screen_.substr(p + 16, 10)), expected, 1e-4) << letter;
        EXPECT_NE(screen_.find(" => u =(   1.00000   0.00000"), std::string::npos);  // the sign of a zero z carries no meaning
    }
}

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
    int run(const std::string& answers) {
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

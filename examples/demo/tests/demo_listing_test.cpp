// End to end: the demo job run on the bundled cell in a temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/system.h"

namespace fs = std::filesystem;

namespace {

// Pattern check: '9' stands for a digit, 'A' for a capital, 'a' for a small letter.
bool matches(const std::string& s, const std::string& pattern) {
    // The equal length checked here keeps pattern[i] in range in the loop below.
    if (s.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char p = pattern[i], c = s[i];
        // Any other pattern character must match itself. The 'a' in a word such as "Date" is a
        // class too, so "Dxte" would also pass.
        bool ok = p == '9' ? (c >= '0' && c <= '9') : p == 'A' ? (c >= 'A' && c <= 'Z')
                : p == 'a' ? (c >= 'a' && c <= 'z') : c == p;
        if (!ok) return false;
    }
    return true;
}

// Each test works in its own folder, named from the process id and the test name, so test
// processes running at the same time do not share files.
class DemoListing : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        std::string name = "demo_listing_";
        name += std::to_string(::getpid());
        name += '_';
        name += ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = fs::temp_directory_path() / name;
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A file that cannot be opened gives an empty vector, just as an empty file does, so callers
    // check the number of lines before they index.
    static std::vector<std::string> lines(const fs::path& p) {
        std::ifstream in(p);
        std::vector<std::string> v;
        for (std::string s; std::getline(in, s);) v.push_back(s);
        return v;
    }
    // Runs the demo with its screen output sent to a file (no shell parses the arguments).
    int run(const std::string& input, const std::string& output, const std::string& screen) {
        // The word after the script becomes $0, so dir is $1 and screen is $5. The redirection
        // comes after cd, which puts a relative screen name inside dir; exec makes the shell's
        // exit status that of the demo.
        return rt::run_program({"sh", "-c", "cd \"$1\" && exec \"$2\" \"$3\" \"$4\" > \"$5\"", "sh", dir.string(),
                                DEMO_PROGRAM, input, output, screen});
    }
};

TEST_F(DemoListing, WritesTheListingToTheFileAndTheScreen) {
    fs::copy_file(DEMO_INPUT, dir / "cell.dat");
    ASSERT_EQ(run("cell.dat", "listing.out", "screen.txt"), 0);
    std::vector<std::string> got = lines(dir / "listing.out");
    const std::string rule = " " + std::string(60, '=');
    std::vector<std::string> want = {
        rule,
        "   CELL LISTING  (demo job of the run time layer)",
        rule,
        "",  // date line, checked below
        "  Title: Silicon, diamond structure (Fd-3m), room temperature",
        "",
        "  Cell parameters",
        "    a, b, c (A)        :     5.43102     5.43102     5.43102",
        "    alpha, beta, gamma :     90.0000     90.0000     90.0000",
        "",
        "  Cell volume (A**3)   :      160.1932",
        "  Volume, E form       :  1.601932E+02",
        "  Density of points    :      0.006242",
        rule,
    };
    // Stops the test on a different line count, since the loop indexes got by the positions of
    // want.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // The empty entry at index 3 only keeps the later lines aligned.
        if (i == 3) {
            EXPECT_TRUE(matches(got[i], "  Date: 99-Aaa-9999   Time: 99:99:99.999")) << got[i];
        } else {
            EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
        }
    }
    // This includes the date line, so both copies must carry the same time to the millisecond.
    EXPECT_EQ(lines(dir / "screen.txt"), got);
}

TEST_F(DemoListing, MissingInputIsReportedWithAFailingStatus) {
    EXPECT_EQ(run("none.dat", "listing.out", "screen.txt"), 1);
    std::vector<std::string> screen = lines(dir / "screen.txt");
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_NE(screen[0].find("none.dat"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "listing.out"));
}

TEST_F(DemoListing, BadCellParametersAreRefused) {
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // demo starts.
    std::ofstream(dir / "bad.dat") << "Broken cell\n 5.4 5.4 x 90 90 90\n";
    EXPECT_EQ(run("bad.dat", "listing.out", "screen.txt"), 1);
    std::vector<std::string> screen = lines(dir / "screen.txt");
    ASSERT_EQ(screen.size(), 1u);
    // Items count from 1: two values of 5.4 come before the x.
    EXPECT_NE(screen[0].find("Bad real number 'x' for item 3"), std::string::npos) << screen[0];
}

}  // namespace

/*
 * Runs Open_Prf_File on small files written to a scratch folder and checks what it leaves in the
 * program's global state: profile count, loaded flag, axis names and recent files. The dialogs and
 * the menu redraw are function hooks that the fixture replaces with recorders, so a test can read
 * the messages and choose the answer to a question. That state outlives a test, so SetUp puts it
 * back to an empty program and TearDown takes the hooks away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/system.h"
#include "zentrel/prf_opener.h"
#include "zentrel/xspace.h"
#include "zentrel/zentrel_state.h"

namespace {

using namespace zentrel;
namespace fs = std::filesystem;

// Builds a file of one phase and two points, with no reflections, vectors or excluded regions.
// With first_x 10 the points lie at 10 and 11; the title tells the files apart once they are in
// Store_Pattern.
std::string small_prf(const std::string& title, float first_x) {
    std::string text = title + "\n  1      2     1.54060     1.54060     0.00000     0.00000     0.00000    0\n";
    text += "     0     0     0\n 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
    char line[100];
    for (int i = 0; i < 2; ++i) {
        std::snprintf(line, sizeof line, "%12.4f\t%8.1f\t%8.1f\t%8.1f\t%8.1f\n", first_x + float(i), 10.0, 9.0, 1.0, 2.0);
        text += line;
    }
    return text;
}

struct Opener : ::testing::Test {
    fs::path dir;
    std::vector<std::string> errors, questions;
    bool answer = false;
    int menu_redraws = 0;
    void SetUp() override {
        // A folder named after the running test keeps tests from meeting each other's files, and
        // remove_all clears what an earlier run left.
        dir = fs::current_path() / ("open_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        nperfiles = 0;
        ProfilePRFactive = 0;
        ProfilePRFloaded = false;
        Recent_Files = {"-", "-", "-", "-", "-"};
        Present_XSpace = "----";
        Error_Box = [this](std::string_view s) { errors.emplace_back(s); };
        Yes_No_Box = [this](std::string_view title, std::string_view text) {
            questions.push_back(std::string(title) + "|" + std::string(text));
            return answer;
        };
        Recent_Files_Changed = [this] { ++menu_redraws; };
    }
    void TearDown() override {
        // The hooks capture this, so they must be dropped before the fixture is destroyed.
        Error_Box = nullptr;
        Yes_No_Box = nullptr;
        Recent_Files_Changed = nullptr;
    }
    std::string put(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
};

TEST_F(Opener, FirstProfileFileTakesSlotOneAndHeadsTheRecentFiles) {
    const std::string a = put("a.prf", small_prf("first", 10.0f));
    Open_Prf_File(a);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(nperfiles, 1);
    EXPECT_TRUE(ProfilePRFloaded);
    EXPECT_EQ(Store_Pattern[1].title, "first");
    EXPECT_EQ(Store_Profile[1].file_name, "a.prf");
    EXPECT_EQ(Present_XSpace, "2theta");
    EXPECT_EQ(X_Axis_Title, "2theta (deg)");
    EXPECT_EQ(Recent_Files[0], a);
    EXPECT_EQ(Recent_Files[1], "-");
    EXPECT_EQ(menu_redraws, 1);
}

// A profile file deep in folders (a path past 250 characters) opens and heads the recent
// files by its whole path.
TEST_F(Opener, AProfileFileDeepInFoldersOpensByItsWholePath) {
    fs::path deep = dir;
    // Three names of 90 characters make 270 before any separator, while each name stays below the
    // 255 that common file systems allow.
    for (int k = 0; k < 3; ++k) deep /= std::string(90, char('a' + k));
    fs::create_directories(deep);
    const std::string path = (deep / "a.prf").string();
    ASSERT_GT(path.size(), 250u);
    std::ofstream(path, std::ios::binary) << small_prf("deep", 10.0f);
    Open_Prf_File(path);
    // The streamed errors.front() is evaluated only when the expectation fails, so an empty vector
    // is not touched on success.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(nperfiles, 1);
    EXPECT_EQ(Store_Profile[1].file_name, "a.prf");
    EXPECT_EQ(Recent_Files[0], path);
}

TEST_F(Opener, SecondFileReplacesTheShownOneOnlyOnYes) {
    const std::string a = put("a.prf", small_prf("first", 10.0f));
    const std::string b = put("b.prf", small_prf("second", 20.0f));
    Open_Prf_File(a);
    ProfilePRFactive = 1;  // set by the plot
    answer = false;
    Open_Prf_File(b);
    ASSERT_EQ(questions.size(), 1u);
    // The question names the shown profile by its bare file name, while the recent files hold
    // whole paths.
    EXPECT_EQ(questions[0], "Warning|The main window contain a PRF profile:\r\ra.prf\r\rDo you want overwrite this profile?");
    EXPECT_EQ(nperfiles, 1);
    EXPECT_EQ(Store_Pattern[1].title, "first");
    EXPECT_EQ(Recent_Files[0], b);  // the refused file still heads the list
    EXPECT_EQ(Recent_Files[1], a);
    answer = true;
    Open_Prf_File(b);
    EXPECT_EQ(nperfiles, 1);
    EXPECT_EQ(Store_Pattern[1].title, "second");
    EXPECT_EQ(Store_Profile[1].file_name, "b.prf");
    EXPECT_EQ(Recent_Files[0], b);
    EXPECT_EQ(Recent_Files[1], a);
    // One redraw each for the first opening, the refused one and the replacing one.
    EXPECT_EQ(menu_redraws, 3);
}

TEST_F(Opener, UnreadableFileChangesNothing) {
    // Values unlike those of SetUp, so that a reset to the defaults would show up as a change.
    Recent_Files = {"x", "y", "-", "-", "-"};
    Present_XSpace = "TOF";
    Open_Prf_File(put("bad.prf", "IGOR\n"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "ERROR: file type IGOR");
    EXPECT_EQ(nperfiles, 0);
    EXPECT_FALSE(ProfilePRFloaded);
    EXPECT_EQ(Present_XSpace, "TOF");
    EXPECT_EQ(Recent_Files[0], "x");
    EXPECT_EQ(menu_redraws, 0);
}

TEST_F(Opener, KnownEntryMovesToTheTop) {
    const std::string a = put("a.prf", small_prf("first", 10.0f));
    Recent_Files = {"one", "two", a, "four", "five"};
    Open_Prf_File(a);
    // The known entry trades places with the first one: "one" lands in the third slot that held
    // the file, and "two" does not shift.
    EXPECT_EQ(Recent_Files, (std::array<std::string, 5>{a, "two", "one", "four", "five"}));
    // answer is still false, so the second opening ends at the question, yet the list is handled
    // as after a load.
    ProfilePRFactive = 1;
    Open_Prf_File(a);  // already first: nothing moves, the menu is still redrawn
    EXPECT_EQ(Recent_Files, (std::array<std::string, 5>{a, "two", "one", "four", "five"}));
    EXPECT_EQ(menu_redraws, 2);
}

TEST_F(Opener, SeveralNamesAtOnceAreRefused) {
    const std::string a = put("a.prf", small_prf("first", 10.0f));
    // The NULs are added as one-character strings because a plain literal would end at its first
    // NUL.
    Open_Prf_File(a + std::string(1, '\0') + "b.prf" + std::string(1, '\0'));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Trying to select more than one file!");
    EXPECT_EQ(nperfiles, 0);
    // A NUL just before the last character: those two are dropped and the name is taken.
    Open_Prf_File(a + std::string(1, '\0') + "x");
    EXPECT_EQ(nperfiles, 1);
}

// A 2001st profile is refused like every loader refuses it, and nothing moves.
TEST_F(Opener, AFullStoreRefusesTheFileAndKeepsEverything) {
    const std::string a = put("a.prf", small_prf("first", 10.0f));
    Recent_Files = {"x", "-", "-", "-", "-"};
    // Only the count is raised; the limit is tested without filling 2000 slots.
    nperfiles = 2000;
    Open_Prf_File(a);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The maximum number of profiles has been attained!");
    EXPECT_EQ(nperfiles, 2000);
    EXPECT_FALSE(ProfilePRFloaded);
    EXPECT_EQ(Recent_Files[0], "x");
    EXPECT_EQ(menu_redraws, 0);
    EXPECT_EQ(Present_XSpace, "----");
}

TEST_F(Opener, LoadedProfileWithoutShownSlotStopsTheProgram) {
    const std::string a = put("a.prf", small_prf("first", 10.0f));
    Open_Prf_File(a);
    ProfilePRFactive = 0;
    std::string stop;
    // The handler throws so that control leaves Open_Prf_File instead of returning into it after
    // the stop.
    auto previous = rt::set_stop_handler([&](int, std::string_view m) {
        stop = std::string(m);
        throw std::runtime_error("stopped");
    });
    EXPECT_THROW(Open_Prf_File(a), std::runtime_error);
    // The handler refers to the local stop string, so the former one must be back before this test
    // returns.
    rt::set_stop_handler(previous);
    EXPECT_EQ(stop, "Fault /zentl_io_files/Open_Prf_File/37");
}

}  // namespace

// End-to-end tests of Diffrasim's window: the built program in a folder of its own with a
// stub plotting program on PATH, driven by a script of events on the headless backend (and
// on FLTK under Xvfb); its journal, the files it writes and the console program's reading
// of them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "diffrasim_window_resources.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;
using odx_test::int_arg;
using odx_test::lines_of;
using odx_test::text_arg;
using odx_test::tool_exists;

std::string contents(const fs::path& p) { return odx_test::file_text(p.string()); }

// Two pattern files alike: the same title and range lines and the same number of points,
// each intensity the same to single precision (the window reads its fields, the console
// program its file, each with its own number reader).
void expect_same_pattern(const fs::path& got, const fs::path& expected, const std::string& what) {
    const std::vector<std::string> a = lines_of(contents(got)), b = lines_of(contents(expected));
    ASSERT_GE(b.size(), 3u) << what;
    ASSERT_EQ(a.size(), b.size()) << what;
    EXPECT_EQ(a[0], b[0]) << what;
    EXPECT_EQ(a[1], b[1]) << what;
    std::vector<double> x, y;
    for (std::size_t i = 2; i < a.size(); ++i) {
        std::istringstream sa(a[i]), sb(b[i]);
        for (double v; sa >> v;) x.push_back(v);
        for (double v; sb >> v;) y.push_back(v);
    }
    ASSERT_EQ(x.size(), y.size()) << what;
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(x[i], y[i], 1e-5 * std::abs(y[i]) + 2e-4) << what << ": point " << i + 1;
}

class DiffrasimWindowTest : public odx_test::Window_Session_Test {
protected:
    DiffrasimWindowTest() : Window_Session_Test(WDIFFRASIM_PATH) {}

    void SetUp() override {
        Window_Session_Test::SetUp();
        // The stubs started without waiting have written their lines when a session ends.
        await_started_programs_ = true;
        bin_ = root_ / "bin";
        fs::create_directories(bin_);
        const fs::path s = bin_ / "zentrel-2006";
        // The number of its arguments, then the arguments.
        std::ofstream(s) << "#!/bin/sh\necho \"zentrel-2006|$#|$*\" >> '" << (root_ / "stubs.log").string() << "'\n";
        fs::permissions(s, fs::perms::owner_all);
    }

    int session(const std::string& script, const std::string& backend = "headless") {
        return run_with_environment(script, "PATH='" + bin_.string() + ":/usr/bin:/bin' ", "", backend);
    }

    // The console program in a folder of its own.
    int console(const fs::path& folder, const std::string& args) {
        fs::create_directories(folder);
        const std::string command = "cd '" + folder.string() + "' && '" + std::string(DIFFRASIM_PATH) + "' " + args +
                                    " < /dev/null > screen.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The CaF2 example with its cell and occupancies at the precision of the dialog's fields,
    // so that the job the window reads from its fields is the one in the file.
    static std::string caf2_as_shown() {
        std::string job = odx_test::file_text((fs::path(EXAMPLES_DIR) / "diffrasim" / "caf2_xray.cfl").string());
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"5.464617", "5.4646"},
                                       {"0.0208333", "0.0208"}, {"0.0416667", "0.0417"}}) {
            for (std::size_t p = job.find(from); p != std::string::npos; p = job.find(from, p + to.size()))
                job.replace(p, from.size(), to);
        }
        return job;
    }

    // The session on the headless backend and, where FLTK and Xvfb are at hand, on FLTK in a
    // folder of its own (prepared as the first): the checks on each, and the same journal.
    void on_both_backends(const std::string& script, const std::function<void(const std::string&)>& check,
                          const std::function<void()>& prepare = [] {}) {
        prepare();
        ASSERT_EQ(session(script), 0) << screen_;
        check("headless");
        const std::vector<std::string> headless = journal_;
        if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) return;
        use("fbk");
        prepare();
        ASSERT_EQ(session(script, "fltk"), 0) << screen_;
        check("fltk");
        expect_same_journal(headless, journal_);
    }

    bool has(const std::string& line) const { return std::find(journal_.begin(), journal_.end(), line) != journal_.end(); }

    fs::path bin_;
};

TEST_F(DiffrasimWindowTest, TheTemplateIsCalculatedAsTheConsoleProgramDoesThenPlottedAndItsListingShown) {
    ASSERT_EQ(session("command 40014\nfile @/SrTiO3_Template.cfl\ncommand 40009\ncommand 40013\nclose 1\n"), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    ASSERT_TRUE(fs::exists(dir_ / "SrTiO3_Template_diffrasim.dat"));
    // The console program on the same template writes the same pattern.
    const fs::path batch = root_ / "console";
    ASSERT_EQ(console(batch, "-template"), 0);
    ASSERT_EQ(console(batch, "SrTiO3_Template.cfl"), 0) << contents(batch / "screen.txt");
    EXPECT_EQ(contents(dir_ / "SrTiO3_Template_diffrasim.dat"), contents(batch / "SrTiO3_Template_diffrasim.dat"));
    // The listing is the console program's but for the cell's Cartesian frame: the window
    // builds the cell from its fields with z // c, the job-file reader with x // a.
    const std::vector<std::string> listed = lines_of(contents(dir_ / "SrTiO3_Template.powder")),
                                   batch_listed = lines_of(contents(batch / "SrTiO3_Template.powder"));
    ASSERT_EQ(listed.size(), batch_listed.size());
    const auto frame = std::find(listed.begin(), listed.end(),
                                 " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
    ASSERT_NE(frame, listed.end());
    const std::size_t at = static_cast<std::size_t>(frame - listed.begin());
    EXPECT_EQ(batch_listed[at], " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
    // The frame sentence, the two pairs of matrices and their headings.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (i >= at && i <= at + 12) continue;
        EXPECT_EQ(listed[i], batch_listed[i]) << "listing line " << i + 1;
    }
    // The plotting program on the pattern, without waiting; the listing in an editor.
    const auto commands = calls("IOsCommand");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(text_arg(commands[0], "command"), "zentrel-2006 SrTiO3_Template_diffrasim.dat");
    EXPECT_EQ(int_arg(commands[0], "mode"), 0);
    EXPECT_EQ(contents(root_ / "stubs.log"), "zentrel-2006|1|SrTiO3_Template_diffrasim.dat\n");
    ASSERT_EQ(calls("WindowOpenChild").size(), 1u);
    EXPECT_EQ(text_arg(calls("WindowOpenChild")[0], "title"), "Diffrasim Text Editor");
    EXPECT_EQ(text_arg(calls("WEditFile").at(0), "filename"), "SrTiO3_Template.powder");
    EXPECT_EQ(calls("WindowCloseChild").size(), 1u);
}

// An output file whose name holds a blank reaches the plotting program as one argument.
TEST_F(DiffrasimWindowTest, APatternFileWithABlankIsOneArgumentOfThePlottingProgram) {
    ASSERT_EQ(session("command 40014\nfile @/SrTiO3_Template.cfl\nfield 1045 my pattern.dat\ncommand 40009\n"), 0) << screen_;
    ASSERT_TRUE(fs::exists(dir_ / "my pattern.dat"));
    const auto commands = calls("IOsCommand");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(text_arg(commands[0], "command"), "zentrel-2006 \"my pattern.dat\"");
    EXPECT_EQ(contents(root_ / "stubs.log"), "zentrel-2006|1|my pattern.dat\n");
}

TEST_F(DiffrasimWindowTest, TheJobCommandsWaitForAJobAndTheAtomGridFollowsTheSpinner) {
    ASSERT_EQ(session("command 40009\ncommand 40004\nfield 1033 3\nfield 1033 12\ncommand 40014\nfile @/SrTiO3_Template.cfl\ncommand 40013\n"), 0)
        << screen_;
    for (int c : {40005, 40003, 40006, 40007, 40009}) {
        EXPECT_TRUE(has("WMenuSetState item=" + std::to_string(c) + " kind=1 value=0")) << c;
        EXPECT_TRUE(has("WMenuSetState item=" + std::to_string(c) + " kind=1 value=1")) << c;
    }
    EXPECT_TRUE(calls("IOsCommand").empty()) << "no calculation without a job";
    const auto rows = calls("WGridRows");
    std::vector<int> counts;
    for (const std::string& r : rows)
        if (int_arg(r, "field") == 1034) counts.push_back(int_arg(r, "rows"));
    // Three atoms typed: 9 rows; twelve: 12; the template's three atoms: 5.
    EXPECT_EQ(counts, (std::vector<int>{9, 12, 12, 5}));
    EXPECT_TRUE(has("WGridStateCell field=1034 row=4 column=1 value=2"));
    EXPECT_TRUE(has("WGridStateCell field=1034 row=9 column=7 value=2"));
    EXPECT_TRUE(has("WGridStateCell field=1034 row=3 column=7 value=1"));
    // The listing of a job not yet calculated.
    EXPECT_EQ(boxes(), std::vector<std::string>{"Information Message: The file SrTiO3_Template.powder does not exist!"});
}

// The template's save dialog offers SrTiO3_Template.cfl under its own title. Left, it writes
// nothing, and the job file is read and shown all the same: with none current the window
// stays, with one current the job is read from it again (the background typed is gone).
TEST_F(DiffrasimWindowTest, TheTemplateDialogLeftWritesNothingAndTheJobFileIsReadAgain) {
    on_both_backends("command 40014\nfile cancel\nfield 1023 35\ncommand 40014\nfile @/SrTiO3_Template.cfl\n"
                     "field 1023 35\ncommand 40014\nfile cancel\ncommand 40003\ncommand 40008\n",
                     [&](const std::string& backend) {
                         const std::vector<std::string> dialogs = calls("WSelectFile");
                         ASSERT_EQ(dialogs.size(), 3u) << backend;
                         EXPECT_EQ(text_arg(dialogs[0], "title"), "Saving Template for Powder Pattern Calculation");
                         EXPECT_EQ(text_arg(dialogs[0], "filter"), "CFL file|*.cfl;*.cif|");
                         EXPECT_EQ(text_arg(dialogs[0], "name"), "SrTiO3_Template.cfl");
                         EXPECT_EQ(boxes(), std::vector<std::string>{}) << backend;
                         // The job was shown after the first cancel, in the window that stayed.
                         EXPECT_TRUE(has("WDialogPutString field=1042 text=\"" + dir_.string() + "\"")) << backend;
                         EXPECT_NE(contents(dir_ / "SrTiO3_Template.cfl").find("\nBackgd       20.000\n"), std::string::npos)
                             << backend << "\n" << contents(dir_ / "SrTiO3_Template.cfl");
                     });
}

TEST_F(DiffrasimWindowTest, SaveAsWritesTheEditedJobAsAFileTheConsoleProgramRuns) {
    // The template under its suggested name, then Save as names the file.
    ASSERT_EQ(session("command 40014\nfile @/SrTiO3_Template.cfl\nfield 1014 1\nfield 1017 1.5406\nfield 1023 35\nfield 1034 2 1 Ti1\n"
                      "command 40006\nfile @/newphase.cfl\n"),
              0)
        << screen_;
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    EXPECT_EQ(contents(dir_ / "newphase.cfl"),
              "Title  Powder diffraction pattern calculation for SrTiO3\n"
              "Cell     3.9000    3.9000    3.9000     90.00     90.00     90.00\n"
              "Spgr P m -3 m\n"
              "Jobtype   X-rays\n"
              "Lambda      1.54060\n"
              "UVWX         0.02000       -0.02000        0.12000        0.00150\n"
              "Pattern         1.00      0.0500      140.00\n"
              "Backgd       35.000\n"
              "Size_LG    4900.00   4900.00\n"
              "Atom Sr        Sr        0.5000        0.5000        0.5000      0.4400      1.0000\n"
              "Atom Ti1       Ti        0.0000        0.0000        0.0000      0.3400      1.0000\n"
              "Atom O         O         0.5000        0.0000        0.0000      0.5300      3.0000\n");
    ASSERT_EQ(console(dir_, "newphase.cfl"), 0) << contents(dir_ / "screen.txt");
    EXPECT_TRUE(fs::exists(dir_ / "newphase_diffrasim.dat"));
    EXPECT_TRUE(fs::exists(dir_ / "newphase.powder"));
}

TEST_F(DiffrasimWindowTest, TheOutputNameGetsItsDatAndAFieldThatCannotBeReadStopsTheCommand) {
    ASSERT_EQ(session("command 40014\nfile @/SrTiO3_Template.cfl\nfield 1045 pattern.xy\ncommand 40009\nfield 1045 run.dat.bak\ncommand 40009\n"
                      "field 1004 1 2\ncommand 40003\ncommand 40005\n"),
              0)
        << screen_;
    EXPECT_TRUE(fs::exists(dir_ / "pattern.xy.dat"));
    EXPECT_TRUE(fs::exists(dir_ / "run.dat.bak"));
    // An empty cell of the cell grid: Save and Close say so and neither writes nor clears.
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message: Problems reading cell parameters!",
                                                 "Error Message: Problems reading cell parameters!"}));
    std::set<std::string> written;
    for (const auto& e : fs::directory_iterator(dir_)) written.insert(e.path().filename().string());
    EXPECT_EQ(written.count("SrTiO3_Template.cfl"), 1u);
    EXPECT_EQ(calls("WDialogClearField").size(), 0u) << "Close did not clear the job";
}

// The cell lengths are not negative, the angles run from 0 to 180 and the range's values
// are not negative: a value outside stops Save with the message of its group.
TEST_F(DiffrasimWindowTest, CellAnglesAndRangeAreReadWithinTheirBounds) {
    ASSERT_EQ(session("command 40014\nfile @/SrTiO3_Template.cfl\nfield 1004 1 4 180.5\ncommand 40003\n"
                      "field 1004 1 4 90\nfield 1004 1 1 -3.9\ncommand 40003\nfield 1004 1 1 3.9\n"
                      "field 1019 1 2 -0.05\ncommand 40003\nfield 1019 1 2 0.05\nfield 1004 1 6 180\ncommand 40003\n"),
              0)
        << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message: Problems reading cell parameters!",
                                                 "Error Message: Problems reading cell parameters!",
                                                 "Error Message: Problem reading Thmin, Step, Thmax parameters!"}));
}

// The super-cell repeats run from 1 to 200: a repeat outside stops Save with its message;
// 200 is taken and written.
TEST_F(DiffrasimWindowTest, TheSuperCellRepeatsAreReadFromOneTo200) {
    ASSERT_EQ(session("command 40014\nfile @/SrTiO3_Template.cfl\nfield 1037 1\nfield 1031 0.5\nfield 1028 1 2 1\nfield 1028 1 3 1\nfield 1028 1 1 201\n"
                      "command 40003\nfield 1028 1 1 0\ncommand 40003\nfield 1028 1 1 200\ncommand 40003\n"),
              0)
        << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message: Problem reading the Plenvik dimensions!",
                                                 "Error Message: Problem reading the Plenvik dimensions!"}));
    EXPECT_NE(contents(dir_ / "SrTiO3_Template.cfl").find("SupCel  200   1   1"), std::string::npos)
        << contents(dir_ / "SrTiO3_Template.cfl");
}

// A job opened and calculated untouched gives the console program's pattern on the same
// file. Its sizes of 1e9 are too wide for their fields, which show asterisks but keep the
// value put into them.
TEST_F(DiffrasimWindowTest, AnOpenedJobIsCalculatedAsTheConsoleProgramDoes) {
    const fs::path batch = root_ / "console";
    fs::create_directories(batch);
    std::ofstream(batch / "caf2_xray.cfl") << caf2_as_shown();
    ASSERT_EQ(console(batch, "caf2_xray.cfl"), 0) << contents(batch / "screen.txt");
    const std::string reference = contents(batch / "caf2_xray.dat");
    ASSERT_FALSE(reference.empty());
    std::vector<std::string> backends{"headless"};
    if (gui::backend_available("fltk") && tool_exists("xvfb-run")) backends.push_back("fltk");
    for (const std::string& backend : backends) {
        if (backend == "fltk") use("fbk");
        fs::copy_file(batch / "caf2_xray.cfl", dir_ / "caf2_xray.cfl", fs::copy_options::overwrite_existing);
        ASSERT_EQ(session("command 40002\nfile @/caf2_xray.cfl\ncommand 40009\ncommand 40008\n", backend), 0) << screen_;
        EXPECT_TRUE(boxes().empty()) << boxes().front();
        expect_same_pattern(dir_ / "caf2_xray.dat", batch / "caf2_xray.dat", backend);
        EXPECT_TRUE(fs::exists(dir_ / "caf2_xray.powder")) << backend;
        std::map<int, std::string> shown;
        for (const std::string& l : calls("WDialogPutReal")) shown[int_arg(l, "field")] = l;
        for (int f : {1038, 1039}) {
            ASSERT_TRUE(shown.count(f)) << f;
            EXPECT_NE(shown[f].find("text=\"************\""), std::string::npos) << shown[f];
        }
    }
}

// A value changed in the form is read as typed: the pattern is the console program's on the
// file with that one value changed.
TEST_F(DiffrasimWindowTest, AChangedFieldIsReadAsTyped) {
    const std::string job = caf2_as_shown();
    std::ofstream(dir_ / "caf2_xray.cfl") << job;
    ASSERT_EQ(session("command 40002\nfile @/caf2_xray.cfl\nfield 1017 0.7093\ncommand 40009\nclose\n"), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const fs::path batch = root_ / "console";
    fs::create_directories(batch);
    std::string changed = job;
    ASSERT_NE(changed.find("LAMBDA 0.55941"), std::string::npos);
    changed.replace(changed.find("LAMBDA 0.55941"), 14, "LAMBDA 0.7093");
    std::ofstream(batch / "caf2_xray.cfl") << changed;
    ASSERT_EQ(console(batch, "caf2_xray.cfl"), 0) << contents(batch / "screen.txt");
    expect_same_pattern(dir_ / "caf2_xray.dat", batch / "caf2_xray.dat", "the typed wavelength");
}

// An occupancy typed as 0 is read as 0: the atom adds nothing, and the pattern is the
// console program's of the job without it; the listing gives each atom its site
// multiplicity in the group.
TEST_F(DiffrasimWindowTest, ATypedZeroOccupancyStaysZeroAndTheAtomsAreListedWithTheirMultiplicities) {
    const std::string job = caf2_as_shown();
    std::ofstream(dir_ / "caf2_xray.cfl") << job;
    ASSERT_EQ(session("command 40002\nfile @/caf2_xray.cfl\nfield 1034 2 7 0\ncommand 40009\ncommand 40008\n"), 0)
        << screen_;
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    const std::vector<std::string> listed = lines_of(contents(dir_ / "caf2_xray.powder"));
    for (const char* atom : {"    Ca1        Ca       0.0000    0.0000    0.0000    0.2842    0.0208        4  None",
                             "    F2         F        0.2500    0.2500    0.2500    0.6711    0.0000        8  None"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), atom), listed.end()) << atom;
    const fs::path batch = root_ / "console";
    fs::create_directories(batch);
    std::string without = job;
    const std::size_t f2 = without.find("ATOM  F2");
    ASSERT_NE(f2, std::string::npos);
    without.erase(f2, without.find('\n', f2) + 1 - f2);
    std::ofstream(batch / "caf2_xray.cfl") << without;
    ASSERT_EQ(console(batch, "caf2_xray.cfl"), 0) << contents(batch / "screen.txt");
    expect_same_pattern(dir_ / "caf2_xray.dat", batch / "caf2_xray.dat", "the job without F2");
}

// The CaF2 job (a step of 0.002, sizes of 1e9, two comment lines) opened and saved over
// itself: the file is written anew in its fixed fields, without the comments and the output
// file, the step with its four decimals and the sizes in fields wide enough for them; the
// console program reads it to the pattern of the original, and so does the window.
TEST_F(DiffrasimWindowTest, ASavedJobIsReadBackByTheConsoleProgramToTheSamePattern) {
    const fs::path batch = root_ / "console";
    fs::create_directories(batch);
    std::ofstream(batch / "caf2_xray.cfl") << caf2_as_shown();
    ASSERT_EQ(console(batch, "caf2_xray.cfl"), 0) << contents(batch / "screen.txt");
    const std::string reference = contents(batch / "caf2_xray.dat");
    ASSERT_FALSE(reference.empty());
    std::vector<std::string> backends{"headless"};
    if (gui::backend_available("fltk") && tool_exists("xvfb-run")) backends.push_back("fltk");
    for (const std::string& backend : backends) {
        if (backend == "fltk") use("fbk");
        fs::copy_file(batch / "caf2_xray.cfl", dir_ / "caf2_xray.cfl", fs::copy_options::overwrite_existing);
        ASSERT_EQ(session("command 40002\nfile @/caf2_xray.cfl\ncommand 40003\ncommand 40008\n", backend), 0) << screen_;
        EXPECT_EQ(boxes(), std::vector<std::string>{});
        EXPECT_EQ(contents(dir_ / "caf2_xray.cfl"),
                  "Title  CaF2 with Ag K-alpha1 radiation\n"
                  "Cell     5.4646    5.4646    5.4646     90.00     90.00     90.00\n"
                  "Spgr F m -3 m\n"
                  "Jobtype   X-rays\n"
                  "Lambda      0.55941\n"
                  "UVWX         0.00000        0.00000        0.00010        0.00000\n"
                  "Pattern         4.00      0.0020       60.00\n"
                  "Backgd       10.000\n"
                  "Size_LG  1000000000.00 1000000000.00\n"
                  "Reflist \n"
                  "Atom Ca1       Ca        0.0000        0.0000        0.0000      0.2842      0.0208\n"
                  "Atom F2        F         0.2500        0.2500        0.2500      0.6711      0.0417\n")
            << backend;
        const fs::path again = root_ / ("again_" + backend);
        fs::create_directories(again);
        fs::copy_file(dir_ / "caf2_xray.cfl", again / "caf2_xray.cfl", fs::copy_options::overwrite_existing);
        ASSERT_EQ(console(again, "caf2_xray.cfl"), 0) << backend << "\n" << contents(again / "screen.txt");
        EXPECT_TRUE(contents(again / "caf2_xray_diffrasim.dat") == reference) << backend << ": the saved job's pattern differs";
        // The window opens what it saved and calculates the same pattern, under the name
        // its base name gives.
        fs::remove(dir_ / "caf2_xray_diffrasim.dat");
        ASSERT_EQ(session("command 40002\nfile @/caf2_xray.cfl\ncommand 40009\ncommand 40008\n", backend), 0) << screen_;
        EXPECT_TRUE(boxes().empty()) << boxes().front();
        expect_same_pattern(dir_ / "caf2_xray_diffrasim.dat", batch / "caf2_xray.dat", backend + ", reopened");
    }
}

// Save as under a name with two dots: the base name is everything before the last one, so
// new.phase.cfl is written and the other job new.cfl is left alone; opened again, the job
// names its output file and listing after that base name.
TEST_F(DiffrasimWindowTest, SaveAsUnderANameWithTwoDotsWritesThatFile) {
    fs::copy_file(fs::path(EXAMPLES_DIR) / "diffrasim" / "caf2_xray.cfl", dir_ / "caf2_xray.cfl");
    std::ofstream(dir_ / "new.cfl") << "Title  another job\n";
    ASSERT_EQ(session("command 40002\nfile @/caf2_xray.cfl\ncommand 40006\nfile @/new.phase.cfl\ncommand 40008\n"), 0) << screen_;
    const std::vector<std::string> dialogs = calls("WSelectFile");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(text_arg(dialogs[1], "filter"), "Powder Pattern Calculation File|*.cfl;*.cif|");
    EXPECT_EQ(text_arg(dialogs[1], "title"), "Powder Pattern Calculation");
    EXPECT_EQ(text_arg(dialogs[1], "name"), "");
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    EXPECT_EQ(contents(dir_ / "new.cfl"), "Title  another job\n");
    const std::string saved = contents(dir_ / "new.phase.cfl");
    EXPECT_EQ(saved.rfind("Title  CaF2 with Ag K-alpha1 radiation\n", 0), 0u) << saved;
    ASSERT_EQ(session("command 40002\nfile @/new.phase.cfl\ncommand 40009\ncommand 40008\n"), 0) << screen_;
    EXPECT_EQ(puts(1045).back(), "new.phase_diffrasim.dat");
    EXPECT_TRUE(fs::exists(dir_ / "new.phase_diffrasim.dat"));
    EXPECT_TRUE(fs::exists(dir_ / "new.phase.powder"));
}

// Close on a job whose file cannot be written (a folder of that name) says so and keeps the
// job in the dialog.
TEST_F(DiffrasimWindowTest, CloseWhenTheJobCannotBeWrittenKeepsTheJob) {
    fs::copy_file(fs::path(EXAMPLES_DIR) / "diffrasim" / "caf2_xray.cfl", dir_ / "caf2_xray.cfl");
    fs::create_directory(dir_ / "taken.cfl");
    ASSERT_EQ(session("command 40002\nfile @/caf2_xray.cfl\ncommand 40006\nfile @/taken.cfl\ncommand 40005\ncommand 40008\n"),
              0)
        << screen_;
    // Save as, then Close, each say that the file cannot be written.
    ASSERT_EQ(boxes().size(), 2u);
    for (const std::string& b : boxes()) {
        EXPECT_EQ(b.rfind("Error Message: ", 0), 0u) << b;
        EXPECT_NE(b.find("taken.cfl"), std::string::npos) << b;
    }
    EXPECT_TRUE(calls("WDialogClearField").empty()) << "the job was cleared";
}

// A CIF file of P -1 with its centre of symmetry at 1/4,1/4,1/4: the window shows the group's
// symbol with its setting, keeps the group the file built, calculates the job its fields
// show and saves the group by its operators, which the console program reads to the same
// pattern (the B values are given as the job file writes them, so that both runs take the
// same ones).
TEST_F(DiffrasimWindowTest, AGroupOffTheTableReadFromACifIsKeptCalculatedAndSavedByItsOperators) {
    const char* const cif =
        "data_shifted\n_cell_length_a 5.1\n_cell_length_b 6.2\n_cell_length_c 7.3\n"
        "_cell_angle_alpha 91\n_cell_angle_beta 102\n_cell_angle_gamma 95\n"
        "loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-x+1/2,-y+1/2,-z+1/2'\n"
        "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
        "_atom_site_fract_z\n_atom_site_B_iso_or_equiv\n_atom_site_occupancy\n"
        "Cu1 Cu 0.1 0.2 0.3 0.79 1.0\nO1 O 0.35 0.05 0.4 0.95 1.0\n";
    std::vector<std::string> backends{"headless"};
    if (gui::backend_available("fltk") && tool_exists("xvfb-run")) backends.push_back("fltk");
    for (const std::string& backend : backends) {
        if (backend == "fltk") use("fbk");
        std::ofstream(dir_ / "shifted.cif") << cif;
        ASSERT_EQ(session("command 40002\nfile @/shifted.cif\ncommand 40009\ncommand 40003\ncommand 40008\n", backend), 0)
            << screen_;
        EXPECT_EQ(boxes(), std::vector<std::string>{}) << backend;
        const std::string reference = contents(dir_ / "shifted_diffrasim.dat");
        ASSERT_FALSE(reference.empty()) << backend;
        const std::string saved = contents(dir_ / "shifted.cfl");
        EXPECT_NE(saved.find("\nSymm  x,y,z\nSymm  -x+1/2,-y+1/2,-z+1/2\n"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("Spgr"), std::string::npos) << saved;
        const fs::path again = root_ / ("again_" + backend);
        fs::create_directories(again);
        fs::copy_file(dir_ / "shifted.cfl", again / "shifted.cfl");
        ASSERT_EQ(console(again, "shifted.cfl"), 0) << contents(again / "screen.txt") << saved;
        EXPECT_TRUE(contents(again / "shifted_diffrasim.dat") == reference) << backend << ": the saved job's pattern differs";
    }
}

// A typed symbol that builds no group stops the calculation with a word, instead of a
// pattern of the background alone.
TEST_F(DiffrasimWindowTest, ASymbolThatBuildsNoGroupStopsTheCalculation) {
    ASSERT_EQ(session("command 40014\nfile @/SrTiO3_Template.cfl\nfield 1013 Q 9 9 9\ncommand 40009\ncommand 40008\n"), 0)
        << screen_;
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].rfind("Error Message: Problem reading the space group symbol \"Q 9 9 9\": => the HM symbol", 0), 0u)
        << boxes()[0];
    EXPECT_FALSE(fs::exists(dir_ / "SrTiO3_Template_diffrasim.dat"));
    EXPECT_TRUE(calls("IOsCommand").empty());
}

// The typed symbol builds the group of the calculation: another group gives the console
// program's pattern of the file with that symbol.
TEST_F(DiffrasimWindowTest, TheTypedSymbolBuildsTheGroupWithoutAMessage) {
    const std::string job = caf2_as_shown();
    for (const char* symbol : {"P m -3 m", "I m -3 m"}) {
        SCOPED_TRACE(symbol);
        use(std::string("typed_") + symbol[0]);
        std::ofstream(dir_ / "caf2_xray.cfl") << job;
        ASSERT_EQ(session("command 40002\nfile @/caf2_xray.cfl\nfield 1013 " + std::string(symbol) +
                          "\ncommand 40009\ncommand 40008\n"),
                  0)
            << screen_;
        EXPECT_EQ(boxes(), std::vector<std::string>{});
        ASSERT_TRUE(fs::exists(dir_ / "caf2_xray.dat"));
        EXPECT_EQ(calls("IOsCommand").size(), 1u);
        const fs::path batch = root_ / (std::string("console_") + symbol[0]);
        fs::create_directories(batch);
        std::string changed = job;
        ASSERT_NE(changed.find("SPGR    F m -3 m"), std::string::npos);
        changed.replace(changed.find("SPGR    F m -3 m"), 16, "SPGR    " + std::string(symbol));
        std::ofstream(batch / "caf2_xray.cfl") << changed;
        ASSERT_EQ(console(batch, "caf2_xray.cfl"), 0) << contents(batch / "screen.txt");
        expect_same_pattern(dir_ / "caf2_xray.dat", batch / "caf2_xray.dat", symbol);
    }
    // The two groups give two patterns.
    EXPECT_NE(contents(root_ / "typed_P" / "caf2_xray.dat"), contents(root_ / "typed_I" / "caf2_xray.dat"));
}

// A name on the command line opens the window as ever, with no job in it: the job commands
// wait for one and nothing is calculated or written.
TEST_F(DiffrasimWindowTest, AnArgumentOpensTheWindowWithoutAJob) {
    std::ofstream(dir_ / "caf2_xray.cfl") << caf2_as_shown();
    ASSERT_EQ(run_with_environment("command 40009\ncommand 40008\n", "PATH='" + bin_.string() + ":/usr/bin:/bin' ",
                                   "caf2_xray.cfl"),
              0)
        << screen_;
    ASSERT_EQ(calls("WindowOpen").size(), 1u);
    EXPECT_EQ(text_arg(calls("WindowOpen")[0], "title"), "Powder Pattern Calculator");
    EXPECT_TRUE(has("WMenuSetState item=40009 kind=1 value=0"));
    EXPECT_TRUE(calls("IOsCommand").empty());
    EXPECT_EQ(screen_, "");
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"caf2_xray.cfl", "events.txt", "journal.txt", "screen.txt"}));
}

// Without a display the window says, with a job file on its command line as without, that
// it cannot open the display, and writes nothing.
TEST_F(DiffrasimWindowTest, WithoutADisplayAJobFileOnTheCommandLineSaysSo) {
    const fs::path work = root_ / "nodisplay";
    fs::create_directories(work);
    const std::string command = "cd '" + work.string() + "' && env -u DISPLAY -u GUI_BACKEND -u GUI_EVENTS '" +
                                std::string(WDIFFRASIM_PATH) + "' nosuch.cfl < /dev/null > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(contents(work / "err.txt").rfind("wdiffrasim: cannot open the display: ", 0), 0u) << contents(work / "err.txt");
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(work)) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"err.txt", "out.txt"}));
}

// Browse may make a new work folder: the folder chosen is made, becomes the current one and
// is shown; the pattern calculated next is written there.
TEST_F(DiffrasimWindowTest, BrowseMakesANewWorkFolderWhereThePatternGoes) {
    ASSERT_EQ(session("command 40014\nfile @/SrTiO3_Template.cfl\nbutton 1044\nfile @/runs/first\ncommand 40009\ncommand 40008\n"),
              0)
        << screen_;
    const auto dirs = calls("WSelectDir");
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(text_arg(dirs[0], "title"), "Selecting Work Directory for Diffrasim");
    EXPECT_TRUE(fs::is_directory(dir_ / "runs" / "first"));
    EXPECT_EQ(puts(1042).back(), (dir_ / "runs" / "first").string());
    EXPECT_TRUE(fs::exists(dir_ / "runs" / "first" / "SrTiO3_Template_diffrasim.dat"));
}

// The template written as new.phase.cfl is that job: its output file and Save keep the whole
// name, and another job new.cfl is left alone.
TEST_F(DiffrasimWindowTest, ATemplateUnderANameWithTwoDotsIsSavedUnderThatName) {
    std::ofstream(dir_ / "new.cfl") << "Title  another job\n";
    ASSERT_EQ(session("command 40014\nfile @/new.phase.cfl\nfield 1023 35\ncommand 40003\ncommand 40009\ncommand 40008\n"), 0)
        << screen_;
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    EXPECT_EQ(contents(dir_ / "new.cfl"), "Title  another job\n");
    EXPECT_NE(contents(dir_ / "new.phase.cfl").find("\nBackgd       35.000\n"), std::string::npos) << contents(dir_ / "new.phase.cfl");
    EXPECT_TRUE(fs::exists(dir_ / "new.phase_diffrasim.dat"));
    EXPECT_TRUE(fs::exists(dir_ / "new.phase.powder"));
}

// New opens an empty job: the atoms-list box is enabled with the other fields, the random
// distortion, the super-cell grid and the atom grid are disabled, the repeats are 1, 1, 1.
TEST_F(DiffrasimWindowTest, NewOpensAnEmptyJobWithItsFieldStates) {
    on_both_backends("command 40004\ncommand 40008\n", [&](const std::string& backend) {
        // The last state each field was given.
        std::map<int, int> state;
        for (const std::string& l : calls("WDialogFieldState")) state[int_arg(l, "field")] = int_arg(l, "value");
        for (int f : {1002, 1013, 1004, 1037, 1033, 1017, 1014, 1015, 1018, 1019, 1023, 1038, 1039, 1042, 1044, 1045, 1036, 1046})
            EXPECT_EQ(state[f], 1) << backend << " " << f;
        for (int f : {1031, 1028, 1034}) EXPECT_EQ(state[f], 0) << backend << " " << f;
        for (int c = 1; c <= 3; ++c)
            EXPECT_TRUE(has("WGridPutCellInteger field=1028 row=1 column=" + std::to_string(c) + " value=1")) << c;
    });
}

// Save as with its dialog left writes nothing and keeps the job's names: the calculation
// then writes the listing of the job's base name.
TEST_F(DiffrasimWindowTest, SaveAsLeftKeepsTheNamesOfTheJob) {
    on_both_backends(
        "command 40002\nfile @/caf2_xray.cfl\ncommand 40006\nfile cancel\nfield 1045 \ncommand 40009\ncommand 40008\n",
        [&](const std::string& backend) {
            EXPECT_EQ(boxes(), std::vector<std::string>{}) << backend;
            EXPECT_TRUE(fs::exists(dir_ / "caf2_xray.powder")) << backend;
            EXPECT_TRUE(fs::exists(dir_ / "caf2_xray_diffrasim.dat")) << backend;
            EXPECT_FALSE(fs::exists(dir_ / ".powder")) << backend;
        },
        [&] { fs::copy_file(fs::path(EXAMPLES_DIR) / "diffrasim" / "caf2_xray.cfl", dir_ / "caf2_xray.cfl"); });
}

// The File menu: separators after Close, after Save as ... and after Print.
TEST(DiffrasimWindowResources, TheFileMenuIsPartedAfterCloseSaveAsAndPrint) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::diffrasim_window(), "diffrasim.res");
    ASSERT_TRUE(set.faults.empty()) << set.faults[0];
    ASSERT_EQ(set.menus.size(), 1u);
    const std::vector<gui::Menu_Item>& file = set.menus[0].second.at(0).popup;
    std::vector<std::pair<int, bool>> items;
    for (const gui::Menu_Item& i : file) items.push_back({i.id, i.divider_after});
    EXPECT_EQ(items, (std::vector<std::pair<int, bool>>{{40004, false}, {40014, false}, {40002, false}, {40005, true},
                                                        {40003, false}, {40006, true}, {40007, true}, {40008, false}}));
}

// The two crystallite sizes stand in a group of their own, "Size", inside the instrumental
// parameters.
TEST(DiffrasimWindowResources, TheSizesStandInTheirGroup) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::diffrasim_window(), "diffrasim.res");
    ASSERT_TRUE(set.faults.empty()) << set.faults[0];
    const gui::Dialog_Template* job = nullptr;
    for (const gui::Dialog_Template& d : set.dialogs)
        if (d.id == 102) job = &d;
    ASSERT_NE(job, nullptr);
    const gui::Field_Template* size = nullptr;
    std::map<int, const gui::Field_Template*> fields;
    for (const gui::Field_Template& f : job->fields) {
        fields[f.id] = &f;
        if (f.kind == gui::Field_Kind::Group && f.label == "Size") size = &f;
    }
    ASSERT_NE(size, nullptr);
    for (int id : {1038, 1039}) {
        ASSERT_TRUE(fields.count(id)) << id;
        const gui::Field_Template& f = *fields[id];
        EXPECT_TRUE(f.x >= size->x && f.y >= size->y && f.x + f.width <= size->x + size->width &&
                    f.y + f.height <= size->y + size->height)
            << id << " lies outside the group";
    }
}

const char* const Fltk_Session =
    "command 40014\nfile @/SrTiO3_Template.cfl\n"
    "snapshot 0 @/main.png\n"
    "command 40009\n"
    "command 40008\n";

TEST_F(DiffrasimWindowTest, UnderXvfbTheFltkBackendRunsTheSameSessionWithTheSameJournal) {
    ASSERT_EQ(session(Fltk_Session), 0) << screen_;
    std::vector<std::string> headless = journal_;
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "main.png").string(), r));
    odx_test::expect_window_drawn(r.width, r.height, r.pixels, 10, r.width * 10L);
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    use("fbk");
    ASSERT_EQ(session(Fltk_Session, "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    expect_same_journal(headless, fltk);
    ASSERT_TRUE(gui::read_png((dir_ / "main.png").string(), r));
    odx_test::expect_window_drawn(r.width, r.height, r.pixels, 10, r.width * 10L);
}

// The main window has its menu, its toolbar and the job dialog, and no status bar; menu
// items highlighted change nothing, on both backends alike.
TEST_F(DiffrasimWindowTest, TheMainWindowHasNoStatusBar) {
    const std::string script = "highlight 40001\nhighlight 40004\nhighlight 40009\nhighlight 0\ncommand 40008\n";
    ASSERT_EQ(session(script), 0) << screen_;
    ASSERT_EQ(calls("WindowOpen").size(), 1u);
    EXPECT_EQ(int_arg(calls("WindowOpen")[0], "status"), 0);
    EXPECT_EQ(text_arg(calls("WindowOpen")[0], "title"), "Powder Pattern Calculator");
    const std::vector<std::string> headless = journal_;
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    use("fbk");
    ASSERT_EQ(session(script, "fltk"), 0) << screen_;
    expect_same_journal(headless, journal_);
}

// Dark pixels (the arrows of a scroll bar) in the last columns of a picture, below its bars.
long dark_in_right_columns(const gui::Raster& r, int columns, int top) {
    long dark = 0;
    for (int y = top; y < r.height; ++y)
        for (int x = std::max(0, r.width - columns); x < r.width; ++x) {
            const std::uint32_t p = r.pixels[static_cast<std::size_t>(y) * r.width + x];
            if (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 200) ++dark;
        }
    return dark;
}

// On a 768-line screen the job dialog (taller than the screen) is scrolled in a window that
// fits; a window manager then reports the window at that size, as a user's resize to it does:
// the dialog stays scrolled, so that its last fields can still be reached.
TEST_F(DiffrasimWindowTest, OnA768LineScreenTheJobDialogStaysScrolledAfterAResizeToTheWindowItGot) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    screen_size_ = "1024x768";
    const std::string script = "resize 0 687 728\nsnapshot 0 @/main.png\ncommand 40009\ncommand 40008\n";
    ASSERT_EQ(session(script), 0) << screen_;
    std::vector<std::string> headless = journal_;
    use("fbk");
    ASSERT_EQ(session(script, "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    expect_same_journal(headless, journal_);
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "main.png").string(), r));
    ASSERT_EQ(r.height, 728);
    EXPECT_GT(dark_in_right_columns(r, 12, gui::menu_bar_height + gui::toolbar_height), 20)
        << "no scroll bar at the window's right edge";
}

}  // namespace

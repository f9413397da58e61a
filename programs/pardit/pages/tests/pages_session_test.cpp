// Pictures of every page on a fixture, checked pixel by pixel, and one session of the
// refinement page and the pages it opens, run headless and on FLTK under Xvfb: the two
// journals of kit calls are the same.
#include <cstdlib>
#include <fstream>
#include <set>

#include "gui/core/backend.h"
#include "pardit/pages/tests/pages_test_support.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "test_support/window_session.h"

namespace pardit::testing {
namespace {

using namespace korvane;

constexpr const char* session_variable = "PARDIT_PAGES_FLTK_SESSION";

struct Pages_Picture : ::testing::Test {
    fs::path back = fs::current_path();
    fs::path dir;
    void SetUp() override {
        // The pictures stay in the build tree, beside the test executable, to be looked at.
        dir = fs::read_symlink("/proc/self/exe").parent_path() / "page_pictures";
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", dir));
    }
    void TearDown() override { fs::current_path(back); }
    std::string shot(int dialog, const std::string& name) { return "dialogsnapshot " + std::to_string(dialog) + " " + (dir / name).string() + "\n"; }
};

TEST_F(Pages_Picture, EveryPageIsDrawnWithItsTextsAndItsCodeColours) {
    // Background points and a propagation vector, so that those pages show rows.
    Pattern_Record& p = Pattern_Records[0];
    start_session(shot(104, "refinement.png") + "tab 1093 263\n" + shot(263, "phase_tab.png") + shot(124, "pattern_tab.png") + "button 2\n");
    Dialog_Refinement_Info();
    start_session(shot(174, "atoms.png") + "button 2\n");
    Dialog_Phase_Atoms(1);
    start_session(shot(128, "background_polynomial.png") + "button 2\n");
    p.Global_Codes[Global_First_Background - 1] = 1.0f;
    Dialog_Background_Polynomial(1);
    p.Nba = 6;
    for (int i = 0; i < 6; ++i) {
        p.Background_Position[static_cast<std::size_t>(i)] = 25.0f + 20.0f * static_cast<float>(i);
        p.Global_Parameters[static_cast<std::size_t>(Global_First_Background - 1 + i)] = 120.0f - 5.0f * static_cast<float>(i);
        p.Global_Codes[static_cast<std::size_t>(Global_First_Background - 1 + i)] = i % 2 ? 1.0f : 0.0f;
    }
    start_session(shot(127, "background_points.png") + "button 2\n");
    Dialog_Background_Points(1);
    Phase_Record& r = Phase_Records[0];
    r.Nvk = 1;
    r.Minus_K_Flag = "N";
    r.Propagation_Vectors = {Propagation_Vector{{0.5f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.0f}}};
    start_session(shot(170, "vectors.png") + "button 2\n");
    Dialog_Propagation_Vectors(1);
    // Garnet's phase in its pattern: pseudo-Voigt, one orientation; every tab shown.
    start_session(shot(200, "profile.png") + "tab 1441 266\n" + shot(200, "profile_asymmetry.png") + "tab 1441 287\n" +
                  shot(200, "profile_orientation.png") + "button 2\n");
    Dialog_Profile_Parameters(1, 1);
    expect_page_picture((dir / "profile.png").string(), true);
    expect_page_picture((dir / "profile_asymmetry.png").string(), false);
    expect_page_picture((dir / "profile_orientation.png").string(), false);
    start_session(shot(131, "instrumental.png") + "button 2\n");
    Dialog_Instrumental_Parameters(1);
    expect_page_picture((dir / "instrumental.png").string(), true);
    Pattern_Records[0].MORE = 1;
    Pattern_Records[0].Global_Parameters[9] = 0.5f;
    Pattern_Records[0].Global_Codes[10] = 1.0f;
    start_session(shot(132, "microabsorption.png") + "button 2\n");
    Dialog_Micro_Absorption(1);
    expect_page_picture((dir / "microabsorption.png").string(), true);
    r.Furth = 2;
    r.Parameter_Labels.resize(N_Phase_Slots);
    r.Parameter_Labels[97] = "T11";
    r.Parameter_Labels[98] = "L33_libration";
    Phase_Pattern_Parameters[0][0].Value[97] = 0.0125f;
    Phase_Pattern_Parameters[0][0].Code[98] = 1.0f;
    start_session(shot(172, "further.png") + "button 2\n");
    Dialog_Further_Parameters(1, 1);
    expect_page_picture((dir / "further.png").string(), true);
    start_session(shot(194, "intensities.png") + "button 2\n");
    Dialog_Integrated_Intensities(1, 1);
    expect_page_picture((dir / "intensities.png").string(), true);
    Atom_Records[5].Atom_Parameter_Table[5] = 2.5f;
    Atom_Records[5].Atom_Code_Table[5] = 1.0f;
    start_session(shot(183, "atoms_moment.png") + "button 2\n");
    Dialog_Phase_Atoms_Atm4(1);
    expect_page_picture((dir / "atoms_moment.png").string(), true);
    start_session(shot(178, "atoms_magnetic.png") + "button 2\n");
    Dialog_Phase_Atoms_Basis_Functions(1);
    expect_page_picture((dir / "atoms_magnetic.png").string(), true);
    expect_page_picture((dir / "refinement.png").string(), false);
    expect_page_picture((dir / "phase_tab.png").string(), false);
    expect_page_picture((dir / "pattern_tab.png").string(), false);
    expect_page_picture((dir / "atoms.png").string(), true);
    expect_page_picture((dir / "background_polynomial.png").string(), true);
    expect_page_picture((dir / "background_points.png").string(), true);
    expect_page_picture((dir / "vectors.png").string(), true);
    std::cout << "pictures in " << dir.string() << "\n";
}

// The session: the atoms page from the phase tab with a refine box ticked and "Refine
// Positions" pressed with the count at 0 (the hidden rows keep their codes), the background
// page from the pattern tab, the profile page from the phase tab with a box of its shape
// tab ticked, the instrumental page with the zero typed, the cycles changed and the
// page confirmed by Enter on its default button; the journal's lines in a file.
const char* session_script =
    "in 263 button 1034\n"
    "grid 1353 6 4 check\n"
    "field 1353 6 5 0.05100\n"
    "field 1356 0\n"
    "button 1269\n"
    "field 1356 6\n"
    "button 1\n"
    "in 124 button 1125\n"
    "grid 1042 1 2 check\n"
    "button 1\n"
    "in 263 button 1271\n"
    "tab 1441 143\n"
    "in 143 grid 1380 1 2 check\n"
    "button 1\n"
    "in 124 button 1127\n"
    "field 1415 1 1 -0.0125\n"
    "button 1\n"
    "field 1045 9\n"
    "key enter\n";

std::vector<std::string> run_session(const fs::path& dir) {
    const fs::path back = fs::current_path();
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", dir));
    start_session(session_script);
    Dialog_Refinement_Info();
    EXPECT_TRUE(Write_Control_Data("session.pcr"));
    std::vector<std::string> lines;
    for (const gui::Journal_Entry& e : gui::journal())
        // Repaints and resizes are the screen's own, not the session's.
        if (!(e.call == "WMessage" && (e.int_arg("type") == gui::Expose || e.int_arg("type") == gui::Resize))) lines.push_back(e.line());
    fs::current_path(back);
    return lines;
}

TEST(PagesFltkSession, TheRefinementSession) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(gui::backend().name, "fltk");
    const char* where = std::getenv("PARDIT_PAGES_SESSION_DIR");
    ASSERT_NE(where, nullptr);
    const std::vector<std::string> lines = run_session(fs::path(where) / "fltk");
    std::ofstream out(fs::path(where) / "fltk_journal.txt");
    for (const std::string& l : lines) out << l << "\n";
}

TEST(PagesSession, TheSameSessionHeadlessAndOnFltkUnderXvfbGivesTheSameJournal) {
    const fs::path dir = test_folder();
    const std::vector<std::string> headless = run_session(dir / "headless");
    const std::string written = contents(dir / "headless" / "session.pcr");
    EXPECT_NE(written.find("\n  9  0.10"), std::string::npos);
    EXPECT_NE(written.find(" 0.05100 "), std::string::npos) << written;
    // "Refine Positions" at the count 0 left the atoms' position codes as they were.
    EXPECT_NE(written.find("\nY      Y       0.12500  0.00000  0.25000  0.50000   0.25000   0   0   0    0  \n"
                           "                  0.00     0.00     0.00   141.00      0.00\n"),
              std::string::npos) << written;
    // The profile page ticked X of the shape (slot 15: the first new number after the
    // file's 20, the phase's slots coming before the pattern's background), the
    // instrumental page typed the zero shift.
    EXPECT_NE(written.find("    111.000    211.000      0.000"), std::string::npos) << written;
    EXPECT_NE(written.find(" -0.01250   61.0"), std::string::npos) << written;
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    ::setenv("PARDIT_PAGES_SESSION_DIR", dir.c_str(), 1);
    int status = 0;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "PagesFltkSession.*", status, 7);
    ASSERT_EQ(status, 0) << out;
    std::vector<std::string> fltk;
    std::ifstream in(dir / "fltk_journal.txt");
    for (std::string l; std::getline(in, l);) fltk.push_back(l);
    ASSERT_FALSE(fltk.empty()) << out;
    for (auto* j : {&fltk})
        for (std::string& l : *j) {
            const std::string from = (dir / "fltk").string(), to = (dir / "headless").string();
            for (std::size_t at; (at = l.find(from)) != std::string::npos;) l.replace(at, from.size(), to);
        }
    EXPECT_EQ(fltk, headless);
}

}  // namespace
}  // namespace pardit::testing

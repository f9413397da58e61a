// One session of the main window's pages and the shifts page, run headless and on FLTK
// under Xvfb: the two journals of kit calls are the same, and the file written shows the
// edits.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "gui/core/backend.h"
#include "pardit/pages/tests/pages_test_support.h"
#include "pardit/pardit_state.h"
#include "state/atom_records.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "test_support/window_session.h"

namespace pardit::testing {
namespace {

constexpr const char* session_variable = "PARDIT_LINKS_FLTK_SESSION";

// The shifts page from the phase tab, switched on with an axis along c; a factor of the
// cubic cell's tie changed; the HKL output of pattern 1 set to its second form; the
// restraints page given one range limit and left with OK.
const char* session_script =
    "in 263 button 1383\n"
    "field 1386 1\n"
    "field 1259 1 1 0.0125\n"
    "field 1259 1 3 0\n"
    "field 1259 1 5 0\n"
    "in 130 field 1260 1 1 0\n"
    "in 130 field 1260 1 2 0\n"
    "in 130 field 1260 1 3 1\n"
    "in 199 button 1\n"
    "in 104 button 1\n";
const char* main_pages_script =
    "tab 1443 285\n"
    "in 285 tree 1448 2001\n"
    "in 129 button 1453\n"
    "field 1444 0.5\n"
    "in 246 button 1\n"
    "in 129 button 1\n";
const char* output_script =
    "tab 1550 327\n"
    "in 327 tab 1552 157\n"
    "in 157 grid 1519 2 1 check\n"
    "in 326 button 1\n";
// One range limit made: its count, its parameter and its limits typed, then the focus
// moved from the count into the grid (which keeps the parameter chosen).
const char* restraints_script =
    "tab 1508 294\n"
    "in 294 field 1214 1\n"
    "in 294 field 1215 1 1 2\n"
    "in 294 field 1215 1 2 0.5\n"
    "in 294 field 1215 1 3 2.5\n"
    "in 294 field 1215 1 4 0.1\n"
    "in 294 focus 1214 1215\n"
    "tab 1508 297\n"
    "in 139 button 1\n";

std::vector<std::string> run_session(const fs::path& dir) {
    const fs::path back = fs::current_path();
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", dir));
    std::vector<std::string> lines;
    auto keep = [&] {
        for (const gui::Journal_Entry& e : gui::journal())
            if (!(e.call == "WMessage" && (e.int_arg("type") == gui::Expose || e.int_arg("type") == gui::Resize))) lines.push_back(e.line());
    };
    start_session(session_script);
    Dialog_Refinement_Info();
    keep();
    start_session(main_pages_script);
    Dialog_Constraints();
    keep();
    start_session(output_script);
    Dialog_Output();
    keep();
    start_session(restraints_script);
    Dialog_Restraints_Relations();
    keep();
    EXPECT_TRUE(Write_Control_Data("session.pcr"));
    fs::current_path(back);
    return lines;
}

TEST(PagesLinksFltkSession, TheMainPagesSession) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    ASSERT_EQ(gui::backend().name, "fltk");
    const char* where = std::getenv("PARDIT_LINKS_SESSION_DIR");
    ASSERT_NE(where, nullptr);
    const std::vector<std::string> lines = run_session(fs::path(where) / "fltk");
    std::ofstream out(fs::path(where) / "fltk_journal.txt");
    for (const std::string& l : lines) out << l << "\n";
}

TEST(PagesLinksSession, TheSameSessionHeadlessAndOnFltkUnderXvfbGivesTheSameJournal) {
    const fs::path dir = test_folder();
    const std::vector<std::string> headless = run_session(dir / "headless");
    // The phase's shifts on with the axis model along c, the second HKL form of pattern 1,
    // the occupancy tie of the mixed site at factor 0.5; the file written reads back with them.
    const fs::path back = fs::current_path();
    fs::current_path(dir / "headless");
    ASSERT_TRUE(Load_Control_File("session"));
    fs::current_path(back);
    EXPECT_EQ(korvane::Phase_Records[0].Sol, 1);
    EXPECT_EQ(korvane::Phase_Records[0].ModS, -1);
    EXPECT_FLOAT_EQ(korvane::Phase_Records[0].Shift_Axis[2], 1.0f);
    EXPECT_EQ(korvane::Pattern_Records[0].Hkl, 2);
    EXPECT_EQ(korvane::Run_Flags.Nre, 1);
    bool tied = false;
    for (int a = 0; a < korvane::Phase_Records[0].Nat; ++a) {
        const korvane::Atom_Record& atom = korvane::Atom_Records[static_cast<std::size_t>(a)];
        if (atom.Atom.rfind("Al3", 0) != 0) continue;
        int n = 0;
        float m = 0.0f;
        Split_Code_Word(atom.Atom_Code_Table[4], n, m);
        tied = std::fabs(m - 0.5f) < 1e-4f && n > 0;
    }
    EXPECT_TRUE(tied);
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    ::setenv("PARDIT_LINKS_SESSION_DIR", dir.c_str(), 1);
    int status = 0;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "PagesLinksFltkSession.*", status, 11);
    ASSERT_EQ(status, 0) << out;
    std::vector<std::string> fltk;
    std::ifstream in(dir / "fltk_journal.txt");
    for (std::string l; std::getline(in, l);) fltk.push_back(l);
    ASSERT_FALSE(fltk.empty()) << out;
    const std::string from = (dir / "fltk").string(), to = (dir / "headless").string();
    for (std::string& l : fltk)
        for (std::size_t at; (at = l.find(from)) != std::string::npos;) l.replace(at, from.size(), to);
    EXPECT_EQ(fltk, headless);
}

}  // namespace
}  // namespace pardit::testing

// Pictures of the size-strain page with its tabs and of the atom pages of the other phase
// types, drawn on a fixture and checked pixel by pixel; they stay in the build tree.
#include <cstdlib>
#include <fstream>
#include <set>

#include "gui/core/backend.h"
#include "test_support/window_session.h"

#include "pardit/pages/tests/pages_test_support.h"
#include "state/atom_records.h"
#include "state/phase_records.h"

namespace pardit::testing {
namespace {

using namespace korvane;

// The working directory is taken when the fixture object is built, before SetUp, and TearDown puts
// it back. GoogleTest calls TearDown even when the load in SetUp fails, so later tests of the same
// process start from the old directory.
struct More_Pictures : ::testing::Test {
    fs::path back = fs::current_path();
    fs::path dir;
    void SetUp() override {
        // One folder per test: ctest runs them side by side.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is found from the running binary, not from the working directory, so the
        // pictures land beside the executable wherever the test is started. Emptying it first
        // keeps a picture of an earlier run from passing for a new one.
        dir = fs::read_symlink("/proc/self/exe").parent_path() / "page_pictures_more" / info->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", dir)) << load_error_text();
    }
    void TearDown() override { fs::current_path(back); }
    // Gives one whole script line with its newline, so calls can be joined with other commands by
    // plain concatenation.
    std::string shot(int dialog, const std::string& name) const {
        return "dialogsnapshot " + std::to_string(dialog) + " " + (dir / name).string() + "\n";
    }
};

TEST_F(More_Pictures, TheSizeStrainPageWithItsTabs) {
    Phase_Record& r = Phase_Records[0];
    r.Str = -1;
    r.Strain_Model = 5;  // 4/mmm
    r.Size_Model = 15;   // 2/m
    Phase_Pattern_Slots& s = Phase_Pattern_Parameters[0][0];
    // Slots are counted from 1 and the arrays from 0: slot 18 is Value[17] and gets 0.18 with code
    // 0, slot 19 is Value[18] and gets 0.19 with code 1. Neighbouring cells thus differ in value
    // and in tick.
    for (int k = 18; k <= 59; ++k) {
        s.Value[static_cast<std::size_t>(k - 1)] = 0.01f * static_cast<float>(k);
        s.Code[static_cast<std::size_t>(k - 1)] = k % 2 ? 1.0f : 0.0f;
    }
    // The script is queued before the page opens and is played in order, so each tab command must
    // stand before the snapshot that is to show its tab. The closing button 2 lets the dialog call
    // return.
    start_session(shot(198, "size_strain.png") + "in 210 tab 1410 269\n" + shot(198, "size_strain_quartic.png") +
                  "tab 1208 134\n" + shot(198, "size_strain_size.png") + "in 134 tab 1290 280\n" +
                  shot(198, "size_strain_harmonics.png") + "button 2\n");
    Dialog_Size_Strain(1, 1);
    expect_page_picture(dir / "size_strain.png", false);
    expect_page_picture(dir / "size_strain_quartic.png", true);
    expect_page_picture(dir / "size_strain_size.png", false);
    expect_page_picture(dir / "size_strain_harmonics.png", true);
}

TEST_F(More_Pictures, TheAtomPagesOfTheOtherPhaseTypes) {
    const fs::path rigid = dir / "rigid";
    fs::create_directories(rigid);
    ASSERT_TRUE(load_fixture(source_root / "engine/control_file/tests/data/phase_rigid_body.pcr", rigid));
    start_session(shot(167, "atoms_rigid.png") + "button 2\n");
    Dialog_Phase_Atoms_Rigid_Bodies(1);
    expect_page_picture(dir / "atoms_rigid.png", true);

    const fs::path modulated = dir / "modulated";
    fs::create_directories(modulated);
    ASSERT_TRUE(load_fixture(source_root / "engine/console/tests/data/modulated.pcr", modulated));
    // The codes are set after the load and before the page opens, so that the picture has ticked
    // cells.
    Atom_Records[0].Atom_Code_Table[0] = 1.0f;
    Atom_Records[2].Atom_Code_Table[18] = 1.0f;
    start_session(shot(189, "atoms_modulated.png") + "button 2\n");
    Dialog_Atoms_Modulated(1);
    expect_page_picture(dir / "atoms_modulated.png", true);

    const fs::path multipolar = dir / "multipolar";
    fs::create_directories(multipolar);
    ASSERT_TRUE(load_fixture(source_root / "engine/control_file/tests/data/phase_multipolar.pcr", multipolar));
    // Types 5 into row 1, column 15 of the grid before the picture is taken.
    start_session("field 1362 1 15 5\n" + shot(185, "atoms_nuclear_magnetic.png") + "button 2\n");
    Dialog_Atoms_Nuclear_Magnetic(1);
    expect_page_picture(dir / "atoms_nuclear_magnetic.png", true);

    const fs::path modes = dir / "modes";
    fs::create_directories(modes);
    ASSERT_TRUE(load_fixture(source_root / "engine/control_file/tests/data/phase_symmetry_modes.pcr", modes));
    Atom_Records[1].Atom_Code_Table[0] = 1.0f;
    start_session(shot(115, "atoms_symmetry_modes.png") + "button 2\n");
    Dialog_Atoms_Symmetry_Modes(1);
    expect_page_picture(dir / "atoms_symmetry_modes.png", true);
}

// A session of the size-strain page from the phase tab of the refinement page: the strain
// formulation chosen, the quartic form of a Laue class with a value typed on the tab page
// of the Strain tab; the journal's lines in a file.
constexpr const char* session_variable = "PARDIT_SIZE_STRAIN_FLTK_SESSION";
// Values and codes alternate in the columns of grid 1402: column 1 is the value of slot 18
// (Value[17]), column 4 the code of slot 19 (Code[18]). The first button 1 closes the inner page,
// the second the refinement page.
const char* session_script =
    "in 263 button 1346\n"
    "field 1413 2\n"
    "in 210 field 1310 4\n"
    "in 269 field 1392 6\n"
    "in 269 field 1402 1 1 0.0012\n"
    "in 269 grid 1402 1 4 check\n"
    "button 1\n"
    "button 1\n";

// Used by both processes, so the two journals come from the same steps. The load is checked with
// EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<std::string> run_session(const fs::path& dir) {
    const fs::path back = fs::current_path();
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_TRUE(load_fixture(source_root / "examples/korvcon/garnet.pcr", dir));
    start_session(session_script);
    Dialog_Refinement_Info();
    std::vector<std::string> lines;
    // Expose and resize messages depend on the window system and its timing, so they are left out
    // of the comparison.
    for (const gui::Journal_Entry& e : gui::journal())
        if (!(e.call == "WMessage" && (e.int_arg("type") == gui::Expose || e.int_arg("type") == gui::Resize))) lines.push_back(e.line());
    fs::current_path(back);
    return lines;
}

TEST(PagesSizeStrainFltkSession, TheSizeStrainSession) {
    if (!std::getenv(session_variable)) GTEST_SKIP() << "runs inside the Xvfb session only";
    // Without this check a fallback to another backend could compare headless with headless and
    // still pass.
    ASSERT_EQ(gui::backend().name, "fltk");
    const char* where = std::getenv("PARDIT_SIZE_STRAIN_SESSION_DIR");
    ASSERT_NE(where, nullptr);
    const std::vector<std::string> lines = run_session(fs::path(where) / "fltk");
    std::ofstream out(fs::path(where) / "fltk_journal.txt");
    for (const std::string& l : lines) out << l << "\n";
}

TEST(PagesSizeStrainSession, TheSameSessionHeadlessAndOnFltkUnderXvfbGivesTheSameJournal) {
    const fs::path dir = test_folder();
    const std::vector<std::string> headless = run_session(dir / "headless");
    const Phase_Record& r = Phase_Records[0];
    EXPECT_EQ(r.Str, 1);
    EXPECT_EQ(r.Strain_Model, 5);
    EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Value[17], 0.0012f);
    EXPECT_FLOAT_EQ(Phase_Pattern_Parameters[0][0].Code[18], 1.0f);
    // The skips come after the headless checks, which therefore count on machines without FLTK or
    // Xvfb too.
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    ::setenv("PARDIT_SIZE_STRAIN_SESSION_DIR", dir.c_str(), 1);
    int status = 0;
    const std::string out = odx_test::run_self_under_xvfb(session_variable, "PagesSizeStrainFltkSession.*", status, 7);
    ASSERT_EQ(status, 0) << out;
    std::vector<std::string> fltk;
    std::ifstream in(dir / "fltk_journal.txt");
    for (std::string l; std::getline(in, l);) fltk.push_back(l);
    // A child that skipped its test also ends with status 0, but writes no journal; the empty list
    // shows it.
    ASSERT_FALSE(fltk.empty()) << out;
    for (std::string& l : fltk) {
        const std::string from = (dir / "fltk").string(), to = (dir / "headless").string();
        // The two runs differ in their folder names, so "fltk" paths are rewritten to "headless"
        // ones. The search restarts at the beginning of the line each time and ends because the
        // new path does not contain the old one.
        for (std::size_t at; (at = l.find(from)) != std::string::npos;) l.replace(at, from.size(), to);
    }
    EXPECT_EQ(fltk, headless);
}

}  // namespace
}  // namespace pardit::testing

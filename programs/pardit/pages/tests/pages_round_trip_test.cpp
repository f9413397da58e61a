// Every page opened on every control file of the source tree and closed with OK, with
// no change, leaves the file the editor writes byte for byte as it was (the output page:
// as its first OK wrote it).
#include <algorithm>
#include <functional>
#include <map>

#include "pardit/pages/tests/pages_test_support.h"
#include "gui/core/backend.h"
#include "test_support/window_session.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"

namespace pardit::testing {
namespace {

struct Page_Case {
    std::string name;
    std::function<void()> open;
};

// The pages that the file's data offer, by its patterns and phases.
std::vector<Page_Case> pages_of_loaded_file() {
    using namespace korvane;
    std::vector<Page_Case> pages{{"refinement", [] { Dialog_Refinement_Info(); }}};
    pages.push_back({"constraints", [] { Dialog_Constraints(); }});
    pages.push_back({"output", [] { Dialog_Output(); }});
    pages.push_back({"restraints", [] { Dialog_Restraints_Relations(); }});
    for (int p = 1; p <= std::min(Run_Flags.NPATT, 7); ++p) {
        const int nba = Pattern_Records[static_cast<std::size_t>(p - 1)].Nba;
        if (nba >= 2 || nba <= -5) pages.push_back({"background points " + std::to_string(p), [p] { Dialog_Background_Points(p); }});
        else if (nba == -4 || nba == -3 || nba == -1 || nba == 0 || nba == 1)
            pages.push_back({"background polynomial " + std::to_string(p), [p] { Dialog_Background_Polynomial(p); }});
        pages.push_back({"instrumental " + std::to_string(p), [p] { Dialog_Instrumental_Parameters(p); }});
        pages.push_back({"microabsorption " + std::to_string(p), [p] { Dialog_Micro_Absorption(p); }});
    }
    for (int ph = 1; ph <= std::min(Run_Flags.Nph, 16); ++ph) {
        const Phase_Record& r = Phase_Records[static_cast<std::size_t>(ph - 1)];
        if (std::abs(r.Jbt) == 0 || std::abs(r.Jbt) == 2) pages.push_back({"atoms " + std::to_string(ph), [ph] { Dialog_Phase_Atoms(ph); }});
        if (std::abs(r.Jbt) == 1) pages.push_back({"atoms-magnetic " + std::to_string(ph), [ph] { Dialog_Phase_Atoms_Basis_Functions(ph); }});
        if (std::abs(r.Jbt) == 4) pages.push_back({"atoms-rigid " + std::to_string(ph), [ph] { Dialog_Phase_Atoms_Rigid_Bodies(ph); }});
        if (std::abs(r.Jbt) == 6) pages.push_back({"atoms-modes " + std::to_string(ph), [ph] { Dialog_Atoms_Symmetry_Modes(ph); }});
        if (std::abs(r.Jbt) == 10) pages.push_back({"atoms-nuclear-magnetic " + std::to_string(ph), [ph] { Dialog_Atoms_Nuclear_Magnetic(ph); }});
        if (std::abs(r.Jbt) == 15) pages.push_back({"atoms-modulated " + std::to_string(ph), [ph] { Dialog_Atoms_Modulated(ph); }});
        if (std::abs(r.Jbt) == 5) pages.push_back({"atoms-moment " + std::to_string(ph), [ph] { Dialog_Phase_Atoms_Atm4(ph); }});
        if (r.Nvk > 0) pages.push_back({"vectors " + std::to_string(ph), [ph] { Dialog_Propagation_Vectors(ph); }});
        for (int p = 1; p <= std::min(Run_Flags.NPATT, 7); ++p) {
            const Phase_Pattern_Record& pp = r.Pattern[static_cast<std::size_t>(p - 1)];
            if (pp.Contribution == 0) continue;
            const std::string at = std::to_string(ph) + " " + std::to_string(p);
            if (std::abs(pp.Irf) != 4) pages.push_back({"profile " + at, [ph, p] { Dialog_Profile_Parameters(ph, p); }});
            else pages.push_back({"intensities " + at, [ph, p] { Dialog_Integrated_Intensities(ph, p); }});
            pages.push_back({"further " + at, [ph, p] { Dialog_Further_Parameters(ph, p); }});
            pages.push_back({"shifts " + at, [ph, p] { Dialog_HKL_Shifts(ph, p); }});
            if (std::abs(pp.Irf) != 4) pages.push_back({"size-strain " + at, [ph, p] { Dialog_Size_Strain(ph, p); }});
        }
    }
    return pages;
}

// One sweep over every file for the pages of the kinds given; the optional kinds are
// those that no file of the tree offers yet (their pages have tests of their own).
void sweep(const std::vector<std::string>& wanted, const std::vector<std::string>& optional = {}) {
    const fs::path base = test_folder();
    const fs::path back = fs::current_path();
    int files = 0, opened = 0;
    std::map<std::string, int> kinds;
    int n = 0;
    auto kind_of = [](const std::string& name) { return name.substr(0, name.find(' ')); };
    for (const fs::path& f : all_control_files()) {
        const fs::path dir = base / std::to_string(n++);
        fs::create_directories(dir);
        SCOPED_TRACE(f.string());
        if (!load_fixture(f, dir)) {
            fs::current_path(back);
            continue;  // refused by the reader: the model tests cover those
        }
        const std::string code = f.stem().string();
        ASSERT_TRUE(Write_Control_Data(code + ".before")) << Error_Text();
        const std::string before = contents(code + ".before");
        ASSERT_TRUE(Load_Control_File(code));
        const std::vector<Page_Case> pages = pages_of_loaded_file();
        for (std::size_t k = 0; k < pages.size(); ++k) {
            const std::string kind = kind_of(pages[k].name);
            if (std::find(wanted.begin(), wanted.end(), kind) == wanted.end() &&
                std::find(optional.begin(), optional.end(), kind) == optional.end())
                continue;
            SCOPED_TRACE(pages[k].name);
            ASSERT_TRUE(Load_Control_File(code));
            std::string expected = before;
            if (kind == "output" || kind == "atoms-rigid") {
                // The output page stores what its controls show, and shows some codes in
                // fewer states than the file holds (Prf -3 as option 1); the rigid-body page
                // writes its atoms anew (free atoms first, block atoms labelled by their
                // block): a first OK may write the file in the page's form, a second one
                // changes nothing.
                start_session("button 1\n");
                pages[k].open();
                const std::string first = code + ".first" + std::to_string(k);
                ASSERT_TRUE(Write_Control_Data(first)) << Error_Text();
                expected = contents(first);
            }
            start_session("button 1\n");
            pages[k].open();
            EXPECT_EQ(gui::model().dialogs.size(), 0u) << "the page is left loaded";
            const std::string out = code + ".page" + std::to_string(k);
            ASSERT_TRUE(Write_Control_Data(out)) << Error_Text();
            EXPECT_EQ(contents(out), expected);
            ++opened;
            ++kinds[kind_of(pages[k].name)];
        }
        ++files;
        fs::current_path(back);
    }
    EXPECT_GE(files, 50);
    // Every kind of page met at least a few files.
    for (const std::string& kind : wanted) EXPECT_GE(kinds[kind], 3) << kind;
    std::cout << "files: " << files << ", pages opened: " << opened << "\n";
}

// The sweep in parts that run side by side.
TEST(PagesRoundTrip, OkWithoutChangeOnTheRefinementAndBackgroundPagesOfEveryFile) { sweep({"refinement", "background"}); }
TEST(PagesRoundTrip, OkWithoutChangeOnTheAtomAndVectorPagesOfEveryFile) { sweep({"atoms", "vectors", "atoms-magnetic"}, {"atoms-moment"}); }
TEST(PagesRoundTrip, OkWithoutChangeOnTheProfileAndIntensitiesPagesOfEveryFile) { sweep({"profile", "intensities"}); }
TEST(PagesRoundTrip, OkWithoutChangeOnTheInstrumentalAndMicroAbsorptionPagesOfEveryFile) {
    sweep({"instrumental", "microabsorption"});
}
TEST(PagesRoundTrip, OkWithoutChangeOnTheFurtherParametersPagesOfEveryFile) { sweep({"further"}); }
TEST(PagesRoundTrip, OkWithoutChangeOnTheShiftsAndConstraintsPagesOfEveryFile) { sweep({"shifts", "constraints"}); }
TEST(PagesRoundTrip, SecondOkWithoutChangeOnTheOutputPageOfEveryFile) { sweep({"output"}); }
TEST(PagesRoundTrip, OkWithoutChangeOnTheRestraintsPageOfEveryFile) { sweep({"restraints"}); }
TEST(PagesRoundTrip, OkWithoutChangeOnTheSizeStrainPagesOfEveryFile) { sweep({"size-strain"}); }
TEST(PagesRoundTrip, OkWithoutChangeOnTheAtomPagesOfTheOtherPhaseTypesOfEveryFile) {
    sweep({"atoms-rigid", "atoms-nuclear-magnetic", "atoms-modes"}, {"atoms-modulated"});
}

// On FLTK the tab pages of the size-strain dialogs are built into its window: closing it
// takes their widgets, and a page of a page must not stay behind in the backend's views (a
// later call on the dialog read the freed widgets and the editor crashed).
TEST(PagesRoundTrip, TheSizeStrainPagesOfEveryFileOnFltkUnderXvfb) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    int status = 0;
    const std::string out = odx_test::run_self_under_xvfb("PARDIT_ROUND_TRIP_ON_FLTK",
                                                          "PagesRoundTrip.OkWithoutChangeOnTheSizeStrainPagesOfEveryFile",
                                                          status, 23);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
}  // namespace pardit::testing

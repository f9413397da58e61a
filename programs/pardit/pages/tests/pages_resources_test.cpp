// The pages' resource text: read without faults, and every dialog laid out without
// overlapping or clipped controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>

#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "pardit_pages2_resources.h"
#include "pardit_pages3_resources.h"
#include "pardit/pages/tests/pages_test_support.h"

namespace {

TEST(PagesResources, AreReadWithoutFaultsAndLaidOutCleanly) {
    gui::Resource_Set set = gui::parse_resources(gui::resources::pardit_pages2(), "pardit_pages2.res");
    gui::Resource_Set more = gui::parse_resources(gui::resources::pardit_pages3(), "pardit_pages3.res");
    set.faults.insert(set.faults.end(), more.faults.begin(), more.faults.end());
    set.dialogs.insert(set.dialogs.end(), more.dialogs.begin(), more.dialogs.end());
    for (const std::string& f : set.faults) ADD_FAILURE() << f;
    EXPECT_GE(set.dialogs.size(), 20u);
    for (const gui::Dialog_Template& d : set.dialogs) {
        SCOPED_TRACE(d.id);
        for (const std::string& f : gui::layout_faults(d)) ADD_FAILURE() << d.id << ": " << f;
    }
}

// Grid headers are drawn centred: each is its text alone, without the blanks of a
// padded field (the check-box columns between them stay blank). The value columns of
// the profile and magnetic-atom grids as the pages keep them.
TEST(PagesResources, GridHeadersAreTheirTextsWithoutPadding) {
    std::map<int, std::vector<std::string>> headers;
    for (const std::string_view text : {gui::resources::pardit_pages2(), gui::resources::pardit_pages3()})
        for (const gui::Dialog_Template& d : gui::parse_resources(text).dialogs)
            for (const gui::Field_Template& f : d.fields)
                if (f.kind == gui::Field_Kind::Grid) {
                    headers[f.id] = f.options;
                    for (const std::string& h : f.options) {
                        if (h.find_first_not_of(' ') != std::string::npos) {
                            EXPECT_NE(h.back(), ' ') << "grid " << f.id << " \"" << h << "\"";
                        }
                    }
                }
    struct Case {
        int grid;
        int step;  // 2 where a check box follows each value column
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {1357, 1, {"Label", "Ntyp", "Mag. Rot.", "Prog. Vec."}},
        {1358, 2, {"Rx", "Ry", "Rz", "Ix", "Iy", "Iz", "MPhase"}},
        {1272, 2, {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "MPhase"}},
        {1381, 2, {"U", "V", "W", "IG", "U_r", "V_r", "W_r", "Shp1", "Shp2"}},
        {1380, 2, {"Shape", "Shape #1", "Shape #2", "Shape #3"}},
        {1222, 2, {"U2", "V2", "W2"}},
        {1382, 2, {"P1", "P2", "P3", "P4"}},
        {1383, 2, {"S_L", "D_L"}},
        {1384, 2, {"P5", "P6", "P7", "P8"}},
        {1068, 2, {"G1", "G2"}},
        {1069, 1, {"h", "k", "l", "MD-r"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(headers.count(c.grid)) << c.grid;
        const std::vector<std::string>& h = headers[c.grid];
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            ASSERT_LT(k * static_cast<std::size_t>(c.step), h.size()) << c.grid;
            EXPECT_EQ(h[k * static_cast<std::size_t>(c.step)], c.values[k]) << "grid " << c.grid << " value column " << k + 1;
        }
    }
    ASSERT_GE(headers[1069].size(), 6u);
    EXPECT_EQ(headers[1069][5], "Fraction");
}

// Integer columns that are spinners, with their ranges.
// The label and type columns of the atom grids take 6 and 4 characters.
TEST(PagesResources, TheLabelAndTypeColumnsOfTheAtomGridsHaveTheirLengths) {
    std::map<std::pair<int, int>, const gui::Field_Template*> grids;
    const gui::Resource_Set set = gui::parse_resources(gui::resources::pardit_pages2());
    for (const gui::Dialog_Template& d : set.dialogs)
        for (const gui::Field_Template& f : d.fields) grids[{d.id, f.id}] = &f;
    for (const auto& at : {std::pair{174, 1353}, std::pair{183, 1360}}) {
        ASSERT_TRUE(grids.count(at)) << at.first << " " << at.second;
        EXPECT_EQ(gui::grid_cell_limit(*grids[at], 0), 6) << at.first;
        EXPECT_EQ(gui::grid_cell_limit(*grids[at], 1), 4) << at.first;
    }
}

TEST(PagesResources, SpinnerColumnsOfTheAtomGridsHaveTheirRanges) {
    std::map<int, gui::Field_Template> grids;
    for (const gui::Dialog_Template& d : gui::parse_resources(gui::resources::pardit_pages2()).dialogs)
        for (const gui::Field_Template& f : d.fields)
            if (f.kind == gui::Field_Kind::Grid) grids[f.id] = f;
    struct Case { int grid, column, low, high; };
    for (const Case c : {Case{1353, 14, 0, 20}, Case{1355, 6, 0, 12}}) {
        SCOPED_TRACE(c.grid);
        ASSERT_TRUE(grids.count(c.grid));
        const gui::Field_Template& f = grids[c.grid];
        EXPECT_NE(std::find(f.spin_columns.begin(), f.spin_columns.end(), c.column), f.spin_columns.end());
        EXPECT_NE(std::find(f.spin_ranges.begin(), f.spin_ranges.end(), std::array<int, 4>{c.column, c.low, c.high, 1}),
                  f.spin_ranges.end());
    }
}

// The numbers of an atom's magnetic rotation-matrix set and propagation vector are
// spinner columns in every atom grid that holds them.
TEST(PagesResources, TheRotationSetAndVectorColumnsOfTheMagneticAtomGridsAreSpinners) {
    std::map<int, gui::Field_Template> grids;
    for (const std::string_view text : {gui::resources::pardit_pages2(), gui::resources::pardit_pages3()})
        for (const gui::Dialog_Template& d : gui::parse_resources(text).dialogs)
            for (const gui::Field_Template& f : d.fields)
                if (f.kind == gui::Field_Kind::Grid) grids[f.id] = f;
    for (const int grid : {1357, 1362, 1365}) {
        SCOPED_TRACE(grid);
        ASSERT_TRUE(grids.count(grid));
        const gui::Field_Template& f = grids[grid];
        for (const int column : {3, 4})
            EXPECT_NE(std::find(f.spin_columns.begin(), f.spin_columns.end(), column), f.spin_columns.end()) << column;
    }
}

// The atom count of a rigid block is a spinner column of the block grid.
TEST(PagesResources, TheAtomCountOfARigidBlockIsASpinnerColumn) {
    for (const gui::Dialog_Template& d : gui::parse_resources(gui::resources::pardit_pages3()).dialogs)
        for (const gui::Field_Template& f : d.fields)
            if (d.id == 167 && f.id == 1407) {
                EXPECT_EQ(f.spin_columns, std::vector<int>{2});
                ASSERT_GE(f.column_kinds.size(), 2u);
                EXPECT_EQ(f.column_kinds[1], gui::Cell_Kind::Integer);
                return;
            }
    FAIL() << "no grid 1407 in dialog 167";
}

// A dialog with a grid fits a 1280 x 1024 screen with the window's frame: a grid of many
// columns scrolls across instead of widening its dialog past the screen, where OK and
// Cancel could only be reached by scrolling the whole window.
TEST(PagesResources, DialogsWithGridsFitAScreenOf1280By1024) {
    std::stringstream shell;
    shell << std::ifstream(pardit::testing::source_root / "programs/pardit/resources/pardit.res").rdbuf();
    const std::string shell_text = shell.str();  // lives as long as the views below
    ASSERT_FALSE(shell_text.empty());
    int checked = 0;
    for (const std::string_view text : {gui::resources::pardit_pages2(), gui::resources::pardit_pages3(), std::string_view(shell_text)})
        for (const gui::Dialog_Template& d : gui::parse_resources(text).dialogs) {
            const bool grid = std::any_of(d.fields.begin(), d.fields.end(), [](const gui::Field_Template& f) { return f.kind == gui::Field_Kind::Grid; });
            if (!grid) continue;
            ++checked;
            EXPECT_LE(d.width, 1280 - gui::screen_frame_margin) << "dialog " << d.id << " \"" << d.caption << "\"";
            EXPECT_LE(d.height, 1024 - gui::screen_frame_margin) << "dialog " << d.id << " \"" << d.caption << "\"";
        }
    EXPECT_GE(checked, 40);
}

// Grids that show a few numbers beside a row label draw every digit of them: a column that
// cut the last digit would draw "10.251218" as it draws "10.25121". Each case: the dialog,
// its grid, the row label the page gives it, a value as the page writes it and the same
// value less its last digit.
TEST(PagesResources, SmallGridsShowTheirNumbersWhole) {
    struct Case {
        int dialog, grid, columns;
        const char* row_label;
        const char* whole;
        const char* cut;
    } const cases[] = {
        {252, 1372, 6, "", "10.251218", "10.25121"},          // template: a, b, c in (f11.6)
        {169, 1247, 3, "Coefficients", "-0.5774", "-0.577"},   // axial strain vector in (f8.4)
        {205, 1294, 3, "Coefficients", "-0.5774", "-0.577"},   // platelet vector
    };
    std::stringstream shell;
    shell << std::ifstream(pardit::testing::source_root / "programs/pardit/resources/pardit.res").rdbuf();
    gui::reset_model();
    gui::load_resources(shell.str());
    gui::load_resources(gui::resources::pardit_pages3());
    for (const Case& k : cases) {
        // The picture with the whole value in column whole_in only (0: none).
        auto picture = [&](int whole_in) {
            gui::WDialogLoad(k.dialog);
            if (*k.row_label) gui::WGridLabelRow(k.grid, 1, k.row_label);
            for (int c = 1; c <= k.columns; ++c) gui::WGridPutCellString(k.grid, 1, c, c == whole_in ? k.whole : k.cut);
            const gui::Raster r = gui::draw_dialog(k.dialog);
            gui::WDialogUnload();
            return r;
        };
        const gui::Raster cut = picture(0);
        for (int c = 1; c <= k.columns; ++c)
            EXPECT_NE(picture(c).pixels, cut.pixels) << "dialog " << k.dialog << " grid " << k.grid << ": the last digit of column " << c;
    }
}

}  // namespace

namespace {

// The profile and micro-absorption pages' grids keep the row-label widths of their
// templates: 70 pixels for the factors, 54 for the orientation coefficients, 60 for the others.
TEST(PagesResources, TheProfileGridsHaveTheirRowLabelWidths) {
    const std::map<int, int> widths{{1266, 70}, {1378, 60}, {1381, 60}, {1380, 60}, {1222, 60}, {1382, 60},
                                    {1383, 60}, {1384, 60}, {1068, 54}, {1103, 60}};
    int seen = 0;
    for (const gui::Dialog_Template& d : gui::parse_resources(gui::resources::pardit_pages2()).dialogs) {
        if (d.id != 200 && d.id != 143 && d.id != 266 && d.id != 287 && d.id != 132) continue;
        for (const gui::Field_Template& f : d.fields) {
            const auto w = widths.find(f.id);
            if (w == widths.end()) continue;
            EXPECT_EQ(f.label_width, w->second) << "grid " << f.id;
            ++seen;
        }
    }
    EXPECT_EQ(seen, static_cast<int>(widths.size()));
}

// The profile page's grids head their one row "Coefficients" (the exponential-decay grid
// "Coefficents", as its template spells it), the orientation list has no row labels, and
// the count of orientations has its yellow background from the resource.
TEST(PagesResources, TheProfilePageRowLabelsAndTheYellowCount) {
    const std::map<int, std::vector<std::string>> labels{
        {1266, {"Coefficients"}}, {1378, {"Coefficients"}}, {1381, {"Coefficients"}}, {1380, {"Coefficients"}},
        {1222, {"Coefficients"}}, {1382, {"Coefficients"}}, {1383, {"Coefficients"}}, {1384, {"Coefficents"}},
        {1068, {"Coefficients"}}, {1069, {}}};
    int seen = 0, count_colour = -2;
    for (const gui::Dialog_Template& d : gui::parse_resources(gui::resources::pardit_pages2()).dialogs) {
        if (d.id != 200 && d.id != 143 && d.id != 266 && d.id != 287) continue;
        for (const gui::Field_Template& f : d.fields) {
            if (d.id == 287 && f.id == 1511) count_colour = f.background;
            const auto l = labels.find(f.id);
            if (l == labels.end()) continue;
            EXPECT_EQ(f.row_labels, l->second) << "grid " << f.id;
            ++seen;
        }
    }
    EXPECT_EQ(seen, static_cast<int>(labels.size()));
    EXPECT_EQ(count_colour, 0xFFFF00);
}

// The constraint trees are written in a fixed-width font, so that the factors of their
// labels stand in one column.
TEST(PagesResources, TheConstraintTreesUseCourier) {
    const std::map<int, int> trees{{279, 1446}, {285, 1448}, {284, 1447}, {281, 1445}};
    int seen = 0;
    for (const gui::Dialog_Template& d : gui::parse_resources(gui::resources::pardit_pages2()).dialogs) {
        const auto t = trees.find(d.id);
        if (t == trees.end()) continue;
        for (const gui::Field_Template& f : d.fields)
            if (f.id == t->second) {
                EXPECT_EQ(f.font_family, "Courier") << "tree " << f.id;
                ++seen;
            }
    }
    EXPECT_EQ(seen, 4);
}

}  // namespace

namespace {

// The restraint grids take at most the rows the data holds: 50 range limits, 100 linear
// restraints, 50 distance, angle and moment restraints of a phase.
TEST(PagesResources, TheRestraintGridsTakeAtMostTheRowsOfTheirLists) {
    const std::map<int, int> most{{1215, 50}, {1427, 100}, {1320, 50}, {1319, 50}, {1261, 50}};
    int seen = 0;
    for (const gui::Dialog_Template& d : gui::parse_resources(gui::resources::pardit_pages2()).dialogs)
        for (const gui::Field_Template& f : d.fields) {
            const auto m = most.find(f.id);
            if (m == most.end() || f.kind != gui::Field_Kind::Grid) continue;
            EXPECT_EQ(f.most_rows, m->second) << "grid " << f.id;
            ++seen;
        }
    EXPECT_EQ(seen, static_cast<int>(most.size()));
}

// Column titles of the grids stand as the pages name them, without blanks to pad them out.
TEST(PagesResources, GridColumnTitlesAreThePagesTexts) {
    using Titles = std::vector<std::string>;
    const std::map<int, Titles> expected = {
        {1360, {"Label", "NTyp", "X", " ", "Y", " ", "Z", " ", "B", " ", "Occ", " "}},
        {1440, {"Moment", " ", "Beta", " ", "Phase", " ", "Cone (Phi)", " ", "Cone (Theta)", " "}},
        {1064, {"B11/F1", " ", "B22/F2", " ", "B33/F3", " ", "B12/F4", " ", "B13/F5", " ", "B23/F6", " ", "F7", " ", "F8", " ",
                "F9", " ", "F10", " ", "F11", " ", "F12", " ", "F13", " ", "F14", " "}},
        {1294, {"V1", "V2", "V3"}},
        {1391, {"Label1", " ", "Label2", " ", "Label3", " ", "Label4", " ", "Label5", " ", "Label6", " ", "Label7", " ", "Label8", " ",
                "Label9", " "}},
        {1394, {"Sz1", " ", "Sz2", " ", "Sz3", " ", "Sz4", " ", "Sz5", " ", "Sz6", " "}},
    };
    std::map<int, Titles> seen;
    for (const std::string_view text : {gui::resources::pardit_pages2(), gui::resources::pardit_pages3()})
        for (const gui::Dialog_Template& d : gui::parse_resources(text).dialogs)
            for (const gui::Field_Template& f : d.fields)
                if (f.kind == gui::Field_Kind::Grid && expected.count(f.id)) seen[f.id] = f.options;
    EXPECT_EQ(seen, expected);
}

}  // namespace

// The dialogs of the analysis commands: the resource text parses without a fault, lays
// out without overlaps, and holds the controls the commands read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "gui/dialogs/kit_resources.h"
#include "test_support/text_files.h"

namespace {

// The listed controls must be present, but a dialog may hold others without failing. Dialogs are
// found by id, so their order in the resource file does not matter here.
TEST(Analysis_Dialogs, ResourcesParseLayOutAndHoldTheirControls) {
    const std::filesystem::path res =
        std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / ".." / "resources" / "zentrel_analysis.res";
    const std::string text = odx_test::file_text(res.string());
    ASSERT_FALSE(text.empty());
    const gui::Resource_Set set = gui::parse_resources(text, "zentrel_analysis.res");
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(set.faults.empty()) << set.faults.front();
    // The count is exact and matches the rows of the table below: a dialog added to the resource
    // file needs this number raised and a row of its own.
    ASSERT_EQ(set.dialogs.size(), 12u);
    const std::pair<int, std::vector<int>> wanted[] = {
        {140, {1329, 1282, 1020, 1021, 1330, 1647, 1, 2}},
        {141, {1338, 1331, 1332, 1333, 1, 2}},
        {139, {1226, 1227, 1, 2}},
        {159, {1527, 1666, 1665, 1530, 1528, 1531, 1529, 1332, 1333, 1534, 1532, 1533}},
        {148, {1356, 1357, 1358, 1359, 1020, 1021, 1022, 1023}},
        {149, {1358, 1359}},
        {183, {1674, 1681, 1685, 1686}},
        {150, {1386, 1384, 1020, 1023, 1360, 1365, 1366, 1372, 1373, 1377, 1379, 1380, 1381, 1593}},
        {167, {1594, 1598, 1602}},
        {168, {1603, 1604, 1605, 1606, 1607, 1608, 1609, 1611, 1610, 1613}},
        {164, {1565, 1566, 1567, 1568, 1569, 1570, 1575, 1571, 1572, 1573, 1574}},
        {170, {1612, 1624, 1614, 1615, 1619, 1625, 1621, 1622, 1623, 1632, 1050, 1718, 1719, 1726, 1727, 1728, 1729,
               1730, 1731, 1732, 1733, 1737, 1738, 1, 2}},
    };
    for (const auto& [id, controls] : wanted) {
        // Adds the dialog id to each failure message inside the loop.
        SCOPED_TRACE(id);
        const auto d = std::find_if(set.dialogs.begin(), set.dialogs.end(), [&](const auto& t) { return t.id == id; });
        // Must stop the test, not just record a failure, because d is dereferenced below.
        ASSERT_NE(d, set.dialogs.end());
        for (int c : controls)
            EXPECT_TRUE(std::any_of(d->fields.begin(), d->fields.end(), [&](const auto& f) { return f.id == c; }))
                << "control " << c;
        // The layout is checked for each dialog separately, after its controls, so a missing
        // control and a layout fault can both show in one run.
        const auto faults = gui::layout_faults(*d);
        EXPECT_TRUE(faults.empty()) << faults.front();
    }
}

// The grids of the constant-wavelength set-up have the columns its reading takes.
TEST(Analysis_Dialogs, TheFitSetUpGridsHaveTheirColumns) {
    const std::filesystem::path res =
        std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / ".." / "resources" / "zentrel_analysis.res";
    const gui::Resource_Set set = gui::parse_resources(odx_test::file_text(res.string()), "zentrel_analysis.res");
    const auto d = std::find_if(set.dialogs.begin(), set.dialogs.end(), [](const auto& t) { return t.id == 170; });
    ASSERT_NE(d, set.dialogs.end());
    // Pairs of grid control id and expected number of columns. A column added to or taken from one
    // of these grids in the resource file has to be matched here.
    const std::pair<int, std::size_t> grids[] = {{1624, 3}, {1614, 4}, {1615, 12}, {1619, 4}, {1625, 9}};
    for (const auto& [id, columns] : grids) {
        const auto f = std::find_if(d->fields.begin(), d->fields.end(), [&](const auto& g) { return g.id == id; });
        ASSERT_NE(f, d->fields.end()) << id;
        // Kinds and options are parallel lists with one entry per column, so both must have the
        // expected length; a column given in only one of them fails here.
        EXPECT_EQ(f->column_kinds.size(), columns) << id;
        EXPECT_EQ(f->options.size(), columns) << id;
    }
}

// The box that takes a peak into the fit heads its column without a text, as the other
// boxes, and the value columns follow it, in both set-ups.
TEST(Analysis_Dialogs, ThePeakGridsOfTheSetUpsLeadWithTheirUseBox) {
    // Each row gives a resource file, a dialog id and a grid id. A dialog id of 0 accepts the grid
    // in whichever dialog holds it.
    const std::pair<const char*, std::pair<int, int>> grids[] = {{"zentrel_analysis.res", {170, 1625}},
                                                                {"zentrel_tof_exports.res", {0, 1630}}};
    for (const auto& [name, where] : grids) {
        SCOPED_TRACE(name);
        const std::filesystem::path res = std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / ".." / "resources" / name;
        std::string text = odx_test::file_text(res.string());
        // The pictures of the playing buttons, embedded after the texts as the build does.
        if (std::string(name) == "zentrel_profiles.res")
            for (const char* png : {"zentrel_play_play.png", "zentrel_play_first.png", "zentrel_play_stop.png",
                                    "zentrel_play_step.png", "zentrel_play_close.png"}) {
                const std::string bytes = odx_test::file_text((res.parent_path() / png).string());
                text += "#bitmap " + std::string(png) + " " + std::to_string(bytes.size()) + "\n" + bytes + "\n";
            }
        const gui::Resource_Set set = gui::parse_resources(text, name);
        // Points into set, which therefore has to stay alive and unchanged until the last check.
        // The search does not stop at a match: if several fields qualify, the last one is checked.
        const gui::Field_Template* grid = nullptr;
        for (const auto& d : set.dialogs)
            for (const auto& f : d.fields)
                if (f.id == where.second && (where.first == 0 || d.id == where.first)) grid = &f;
        ASSERT_NE(grid, nullptr) << where.second;
        ASSERT_FALSE(grid->options.empty());
        EXPECT_EQ(grid->options.front(), "");
        // Guards the access to the second entry on the next line.
        ASSERT_GT(grid->options.size(), 1u);
        EXPECT_NE(grid->options[1], "");
        ASSERT_FALSE(grid->column_kinds.empty());
    }
}

// The run dialog and the profile-list dialogs of the window.
TEST(Analysis_Dialogs, TheRunAndProfileListDialogsParseAndLayOut) {
    // The ids stand in the order in which the dialogs appear in each file, because they are
    // compared position by position below. Moving a dialog within its resource file means moving
    // its id here too.
    const std::pair<const char*, std::vector<int>> files[] = {{"zentrel_runs.res", {151}},
                                                             {"zentrel_profiles.res", {138, 142, 119, 143, 146, 193, 105, 154, 152, 147, 110, 121}}};
    for (const auto& [name, ids] : files) {
        SCOPED_TRACE(name);
        const std::filesystem::path res = std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / ".." / "resources" / name;
        // Not const, because the pictures are appended before parsing.
        std::string text = odx_test::file_text(res.string());
        // The pictures of the playing buttons, embedded after the texts as the build does.
        if (std::string(name) == "zentrel_profiles.res")
            for (const char* png : {"zentrel_play_play.png", "zentrel_play_first.png", "zentrel_play_stop.png",
                                    "zentrel_play_step.png", "zentrel_play_close.png"}) {
                const std::string bytes = odx_test::file_text((res.parent_path() / png).string());
                // The header line carries the name and the byte count ahead of the raw data, since
                // the bytes of a PNG may themselves contain line breaks and so cannot be delimited
                // by them.
                text += "#bitmap " + std::string(png) + " " + std::to_string(bytes.size()) + "\n" + bytes + "\n";
            }
        const gui::Resource_Set set = gui::parse_resources(text, name);
        EXPECT_TRUE(set.faults.empty()) << set.faults.front();
        // Ends the test when the counts differ, since the loop indexes set.dialogs by the
        // positions of ids.
        ASSERT_EQ(set.dialogs.size(), ids.size());
        for (std::size_t k = 0; k < ids.size(); ++k) {
            EXPECT_EQ(set.dialogs[k].id, ids[k]);
            const auto faults = gui::layout_faults(set.dialogs[k]);
            EXPECT_TRUE(faults.empty()) << faults.front();
        }
    }
}

}  // namespace

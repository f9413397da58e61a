// The dialogs of the analysis commands: the resource text parses without a fault, lays
// out without overlaps, and holds the controls the commands read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "gui/kit_resources.h"
#include "test_support/text_files.h"

namespace {

TEST(Analysis_Dialogs, ResourcesParseLayOutAndHoldTheirControls) {
    const std::filesystem::path res =
        std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / ".." / "resources" / "zentrel_analysis.res";
    const std::string text = odx_test::file_text(res.string());
    ASSERT_FALSE(text.empty());
    const gui::Resource_Set set = gui::parse_resources(text, "zentrel_analysis.res");
    EXPECT_TRUE(set.faults.empty()) << set.faults.front();
    ASSERT_EQ(set.dialogs.size(), 11u);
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
    };
    for (const auto& [id, controls] : wanted) {
        SCOPED_TRACE(id);
        const auto d = std::find_if(set.dialogs.begin(), set.dialogs.end(), [&](const auto& t) { return t.id == id; });
        ASSERT_NE(d, set.dialogs.end());
        for (int c : controls)
            EXPECT_TRUE(std::any_of(d->fields.begin(), d->fields.end(), [&](const auto& f) { return f.id == c; }))
                << "control " << c;
        const auto faults = gui::layout_faults(*d);
        EXPECT_TRUE(faults.empty()) << faults.front();
    }
}

}  // namespace

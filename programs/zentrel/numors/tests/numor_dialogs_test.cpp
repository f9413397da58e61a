// The dialogs of the raw files: the resource text parses without a fault, lays out
// without overlaps, and holds the controls the commands read.
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/dialogs/kit_resources.h"
#include "zentrel_numors_resources.h"

namespace {

TEST(Raw_File_Dialogs, ResourcesParseLayOutAndHoldTheirControls) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel_numors(), "zentrel_numors.res");
    // The message streams only when the expectation fails, so front() is never called on an empty
    // list here.
    EXPECT_TRUE(set.faults.empty()) << set.faults.front();
    ASSERT_EQ(set.dialogs.size(), 3u);
    // Each entry pairs a dialog id with the control ids looked up in it. With the count of three
    // asserted above, a dialog added to the resources needs an entry here too.
    const std::pair<int, std::vector<int>> wanted[] = {
        {158, {1525, 1526, 1}},
        {180, {1642, 1643, 1644, 1, 2}},
        {182, {1664, 1659, 1660, 1661, 1662, 1663, 1021, 1680, 1667, 1670, 1679, 1678, 1668, 1669, 1023, 1675, 1676,
               1677, 1673, 1682, 1683, 1684, 1671, 1672, 1, 2}},
    };
    for (const auto& [id, controls] : wanted) {
        SCOPED_TRACE(id);
        const auto d = std::find_if(set.dialogs.begin(), set.dialogs.end(), [&](const auto& t) { return t.id == id; });
        // An absent id must end the test here, because the loop and the layout check below
        // dereference d.
        ASSERT_NE(d, set.dialogs.end());
        for (int c : controls)
            EXPECT_TRUE(std::any_of(d->fields.begin(), d->fields.end(), [&](const auto& f) { return f.id == c; }))
                << "control " << c;
        const auto faults = gui::layout_faults(*d);
        EXPECT_TRUE(faults.empty()) << faults.front();
    }
}

}  // namespace

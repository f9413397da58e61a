// The pages' resource text: read without faults, and every dialog laid out without
// overlapping or clipped controls.
#include <gtest/gtest.h>

#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "pardit_pages2_resources.h"
#include "pardit_pages3_resources.h"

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

}  // namespace

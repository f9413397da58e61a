// The header of named numbers generated from resource texts (tests/data/naming*.res):
// names from the texts, the tip of a button no menu item shares, and the clashes mended
// by the popup's words, then the file's name, then the number.
#include <gtest/gtest.h>

#include "kit_naming_ids.h"

namespace {

namespace ids = kit_naming_ids;

struct Named {
    int value, number;
    const char* rule;
};

TEST(ResourceIds, NamesComeFromTheTextsAndClashesTakeThePopupThenTheFileThenTheNumber) {
    const Named cases[] = {
        {ids::cmd_open, 40001, "menu text before the button's tip; & and the accelerator left out"},
        {ids::cmd_1_empty, 40011, "a leading digit is kept behind cmd_"},
        {ids::cmd_fit_plus, 40004, "+ read as plus"},
        {ids::cmd_peaks_enable, 40003, "same text in two popups: the popup's words first"},
        {ids::cmd_background_enable, 40005, "same text in two popups: the popup's words first"},
        {ids::cmd_background, 40012, "a numbered popup is a command"},
        {ids::cmd_run_sequential_refinement, 40006, "a button of its own takes its tip"},
        {ids::cmd_go, 40007, "a button without a tip takes its text"},
        {ids::cmd_naming_right_40008, 40008, "same tip in one file: the number last"},
        {ids::cmd_naming_right_40009, 40009, "same tip in one file: the number last"},
        {ids::cmd_naming_file_exit, 40002, "same text and popup in two files: the file's name"},
        {ids::cmd_naming_more_file_exit, 40010, "same text and popup in two files: the file's name"},
        {ids::dlg_select_graphic_format_file, 101, "a dialog by its caption"},
    };
    for (const Named& c : cases) EXPECT_EQ(c.value, c.number) << c.rule;
}

// The names are constants: they serve as the labels of a command switch.
TEST(ResourceIds, NamesAreCaseLabels) {
    auto which = [](int id) {
        switch (id) {
            case ids::cmd_open: return 1;
            case ids::cmd_naming_file_exit: return 2;
            default: return 0;
        }
    };
    EXPECT_EQ(which(40001), 1);
    EXPECT_EQ(which(40002), 2);
    EXPECT_EQ(which(40010), 0);
}

}  // namespace

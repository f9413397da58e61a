#pragma once
// Sessions of the refinement pages on the kit: a control file of the source tree read
// into the model, a page opened on it with a script of events, and the file the editor
// writes afterwards.
#include <gtest/gtest.h>

#include <string>

#include "gui/kit.h"
#include "gui/kit_model.h"
#include "gui/kit_resources.h"
#include "pardit/model/pcr_files.h"
#include "pardit/model/tests/pcr_test_support.h"
#include "pardit/pages/pages.h"

namespace pardit::testing {

// The kit back to its start, the pages' dialogs defined and the script set.
inline void start_session(const std::string& script) {
    gui::reset_model();
    Load_Page_Resources();
    int bad = 0;
    ASSERT_TRUE(gui::set_event_script(script, &bad)) << "line " << bad;
}

// Reads a control file of the source tree, copied with its folder into dir.
inline bool load_fixture(const fs::path& file, const fs::path& dir) {
    copy_folder_files(file.parent_path(), dir);
    fs::current_path(dir);
    return Load_Control_File(file.stem().string());
}

}  // namespace pardit::testing

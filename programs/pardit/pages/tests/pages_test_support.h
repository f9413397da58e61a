#pragma once
// Sessions of the refinement pages on the kit: a control file of the source tree read
// into the model, a page opened on it with a script of events, and the file the editor
// writes afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "gui/kit.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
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

// The model's lines of the last failed load, for a test's failure message.
inline std::string load_error_text() {
    std::string t;
    for (const std::string& l : Error_Lines) t += l + "\n";
    return t;
}

// Reads a control file of the source tree, copied with its folder into dir.
inline bool load_fixture(const fs::path& file, const fs::path& dir) {
    copy_folder_files(file.parent_path(), dir);
    fs::current_path(dir);
    return Load_Control_File(file.stem().string());
}

// The texts of the message boxes shown so far.
inline std::vector<std::string> message_box_texts() {
    std::vector<std::string> v;
    for (const gui::Journal_Entry& e : gui::journal_calls("WMessageBox")) v.push_back(e.arg("message"));
    return v;
}

// The last title a column of a grid was given ("<template>" when none), and the last
// column count set (-1 when none).
inline std::string last_column_title(int grid, int column) {
    std::string last = "<template>";
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridLabelColumn"))
        if (e.int_arg("field") == grid && e.int_arg("column") == column) last = e.arg("text");
    return last;
}
inline int last_column_count(int grid) {
    int last = -1;
    for (const gui::Journal_Entry& e : gui::journal_calls("WGridColumns"))
        if (e.int_arg("field") == grid) last = e.int_arg("columns");
    return last;
}

// A page's picture: a fair size, texts drawn, white field faces, and for pages that show
// refinement codes the blue of refined values.
inline void expect_page_picture(const std::string& png, bool coded) {
    gui::Raster r;
    ASSERT_TRUE(gui::read_png(png, r)) << png;
    EXPECT_GE(r.width, 250) << png;
    EXPECT_GE(r.height, 110) << png;  // the instrumental page of one grid: 70 dialog units
    std::set<std::uint32_t> colours;
    long dark = 0, white = 0, blue = 0;
    for (std::uint32_t p : r.pixels) {
        colours.insert(p);
        const int red = static_cast<int>(p >> 16), green = static_cast<int>((p >> 8) & 0xFF), b = static_cast<int>(p & 0xFF);
        if (red + green + b < 150) ++dark;
        if (p == 0xFFFFFF) ++white;
        if (b > 200 && red < 60 && green < 60) ++blue;
    }
    EXPECT_GT(colours.size(), 3u) << png;
    EXPECT_GT(dark, 300) << png;
    EXPECT_GT(white, static_cast<long>(r.pixels.size()) / 200) << png;
    if (coded) {
        EXPECT_GT(blue, 20) << png;
    }
}

}  // namespace pardit::testing

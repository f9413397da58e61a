#pragma once
// What the scripted sessions of Zentrel's root window share: the copy of a session's
// picture kept in the build tree, and the journal read-outs of the fit sessions.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "test_support/window_session.h"

namespace zentrel_test {

// The plot fills the root window's client area: the window of 800 x 500 is widened to show
// its toolbars, as far as the 1280-pixel screen of the sessions allows (less 40 for the
// frame), and the menu bar, toolbar and status bar take 75 of its height.
inline constexpr int plot_width = 1240, plot_height = 425;

// A session's picture copied into the build tree under name, to be looked at.
inline void keep_picture(const std::filesystem::path& png, const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(ZENTREL_PICTURES, ec);
    fs::copy_file(png, fs::path(ZENTREL_PICTURES) / name, fs::copy_options::overwrite_existing, ec);
}

// A session of Zentrel with HOME and KORVANE in its folder, and the dialogs it loaded and
// the last row count it gave a grid (-1 when none).
class Zentrel_Home_Session : public odx_test::Window_Session_Test {
protected:
    Zentrel_Home_Session() : Window_Session_Test(ZENTREL_PATH) {}
    int session(const std::string& script, const std::string& backend = "headless") {
        return run_with_environment(script, "HOME='" + dir_.string() + "' KORVANE='" + dir_.string() + "' ", "", backend);
    }
    std::vector<int> loaded_dialogs() const {
        std::vector<int> d;
        for (const std::string& l : calls("WDialogLoad")) d.push_back(odx_test::int_arg(l, "dialog"));
        return d;
    }
    // The lines written to the library's Info window, one "\n" after each.
    std::string info_window() const {
        std::string t;
        for (const std::string& l : calls("WEditPutTextPart"))
            for (char c : odx_test::text_arg(l, "text"))
                if (c != '\r') t += c;
        return t;
    }
    int grid_rows(int grid) const {
        int rows = -1;
        for (const std::string& l : calls("WGridRows"))
            if (odx_test::int_arg(l, "field") == grid) rows = odx_test::int_arg(l, "rows");
        return rows;
    }
};

}  // namespace zentrel_test

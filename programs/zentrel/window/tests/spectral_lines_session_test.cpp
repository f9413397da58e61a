// The wavelengths of the spectral-line cursor in a Zentrel session: the anode chosen from
// the list fills the grid and is stored; the dialog opens again on that anode; blank and
// zero values keep the user in the dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;
using odx_test::int_arg;
using odx_test::text_arg;

class SpectralLinesSession : public odx_test::Window_Session_Test {
protected:
    SpectralLinesSession() : Window_Session_Test(ZENTREL_PATH) {}
    void SetUp() override {
        Window_Session_Test::SetUp();
        fs::copy_file(fs::path(EXAMPLES_DIR) / ".." / "programs" / "kelpaz" / "tests" / "data" / "synth_cw.xys",
                      dir_ / "synth_cw.xys");
    }
};

TEST_F(SpectralLinesSession, TheAnodeListFillsTheGridAndTheDialogReopensOnIt) {
    const std::string script =
        "command 40014\nfile @/synth_cw.xys\n"
        "command 40222\nfield 1712 4\ndialogsnapshot 191 @/dialog191.png\nbutton 1\n"
        "command 40222\nfield 1712 1\nbutton 1\n"
        "field 1713 1 1 1.5\nfield 1713 2 1 1.6\nfield 1713 3 1 0\nbutton 1\nbutton 2\n"
        "command 40222\nbutton 2\ncommand 40005\n";
    ASSERT_EQ(run_with_environment(script, "HOME='" + dir_.string() + "' "), 0) << screen_;
    std::vector<int> options;
    for (const std::string& l : calls("WDialogPutOption"))
        if (int_arg(l, "field") == 1712) options.push_back(int_arg(l, "value"));
    // The pattern has no wavelength: "User define"; then Cu as stored, then (the values
    // 1.5 and 1.6 stored before the zero was refused) "User define" again.
    EXPECT_EQ(options, (std::vector<int>{1, 4, 1}));
    std::map<int, std::string> cu;
    bool after_choice = false;
    for (const std::string& l : journal_) {
        if (odx_test::call_is(l, "WMessage") && int_arg(l, "value1") == 1712) after_choice = true;
        if (after_choice && odx_test::call_is(l, "WGridPutCellReal") && int_arg(l, "field") == 1713 && !cu.count(int_arg(l, "row")))
            cu[int_arg(l, "row")] = text_arg(l, "text");
    }
    EXPECT_EQ(cu, (std::map<int, std::string>{{1, "1.54059"}, {2, "1.54431"}, {3, "1.39220"}, {4, "1.47630"}}));
    const auto b = boxes();
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[b.size() - 2], "Error Message: Some values were undefined");
    EXPECT_EQ(b.back(), "Error Message: One or more values were zeros!");
    gui::Raster d;
    ASSERT_TRUE(gui::read_png((dir_ / "dialog191.png").string(), d));
    std::map<std::uint32_t, long> c;
    for (std::uint32_t px : d.pixels) ++c[px & 0xFFFFFF];
    EXPECT_GT(c[0x000000], 200) << "its texts";
    std::error_code ec;
    fs::create_directories(ZENTREL_PICTURES, ec);
    fs::copy_file(dir_ / "dialog191.png", fs::path(ZENTREL_PICTURES) / "spectral_dialog191.png", fs::copy_options::overwrite_existing, ec);
}

}  // namespace

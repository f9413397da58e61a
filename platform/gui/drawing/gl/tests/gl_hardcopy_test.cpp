// An OpenGL frame in a hard copy: the raster device gets the frame's pixels, the vector
// devices one filled rectangle per run of a colour along each band of rows.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gui/drawing/gl/gl_hardcopy.h"
#include "gui/drawing/gl/gl_kit.h"
#include "gui/drawing/draw_core.h"
#include "gui/kit.h"
#include "gui/core/kit_model.h"

namespace gui {
namespace {

namespace fs = std::filesystem;

// Copies a known two-colour frame to hard copies and checks both the written files and the
// rectangle count in the journal. The fixture swaps a 200 x 100 frame, red on the left and blue on
// the right, and makes a scratch folder named after the process id, so runs at the same time do
// not share files. Each copying test selects a device, opens a file, copies the frame and ends the
// copy before reading the file back.
class GlHardcopy : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gl_available()) GTEST_SKIP() << "no OpenGL here: " << gl_failure();
        reset_model();
        MainWindowOptions o;
        o.title = "GL";
        o.width = 500;
        o.height = 400;
        WindowOpen(o);
        ChildWindowOptions c;
        c.width = 200;
        c.height = 100;
        WindowOpenChild(window, c);
        IGrSelect(SelectWindow, window);
        WglSelect(GlWindow, window);
        // Red on the left half, blue on the right.
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // glClear obeys the scissor box, so the second clear reaches only columns 100 to 199;
        // without it the whole frame would be blue.
        glEnable(GL_SCISSOR_TEST);
        glScissor(100, 0, 100, 100);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        WglSwapBuffers();
        dir = fs::temp_directory_path() / ("gl_hardcopy_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        WglSelect(GlRelease, 0);
        fs::remove_all(dir);
    }
    int rectangles() const {
        // Reads the count from the latest journalled call; -1 marks a missing call, which 0 could
        // not, being the valid answer for a raster device.
        const auto calls = journal_calls("WglHardcopyFrame");
        return calls.empty() ? -1 : std::stoi(calls.back().arg("rectangles"));
    }
    int window = 0;
    fs::path dir;
};

TEST_F(GlHardcopy, TheRasterCopyHoldsTheFrame) {
    IGrHardcopySelect(1, HardcopyBitmap);
    IGrHardcopy((dir / "frame.png").string());
    WglHardcopyFrame();
    IGrHardcopy("S");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    Raster r;
    ASSERT_TRUE(read_png((dir / "frame.png").string(), r));
    ASSERT_EQ(r.width, 200);
    ASSERT_EQ(r.height, 100);
    EXPECT_EQ(r.at(10, 50) & 0xFFFFFF, 0xFF0000u);
    // Columns 99 and 100 are the last red and the first blue one, so a shift of one pixel fails.
    // The mask drops the bits above the colour.
    EXPECT_EQ(r.at(99, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(r.at(100, 99) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(rectangles(), 0);  // no vector primitives on a raster device
}

TEST_F(GlHardcopy, ThePostScriptCopyHasOneRectangleARunOfAColour) {
    IGrHardcopySelect(1, HardcopyPostScript);
    IGrHardcopy((dir / "frame.ps").string());
    WglHardcopyFrame(4);
    IGrHardcopy("S");
    EXPECT_EQ(WInfoError(ErrorLast), ErrNone);
    // 25 bands of 4 rows, each red then blue.
    EXPECT_EQ(rectangles(), 50);
    std::ifstream in(dir / "frame.ps");
    const std::string ps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t fills = 0;
    // Counts the fills in the file itself, so the journal's number is checked against what was
    // written.
    for (std::size_t at = ps.find("closepath fill"); at != std::string::npos; at = ps.find("closepath fill", at + 1)) ++fills;
    EXPECT_EQ(fills, 50u);
}

TEST_F(GlHardcopy, WithoutAnOpenCopyTheCallIsRefused) {
    // No IGrHardcopy call comes first, in the fixture or here. The refused call must set the error
    // and still leave a journal entry that names it.
    WglHardcopyFrame();
    EXPECT_EQ(WInfoError(ErrorLast), ErrBadValue);
    EXPECT_NE(journal_calls("WglHardcopyFrame").back().arg("error"), "");
}

}  // namespace
}  // namespace gui

// Zentrel sessions of the pair-distribution run and of the pattern exports, the built
// binary: a stand-in program on PATH in the test's folder takes the keyword file and
// leaves a profile file that is shown; without it the box names the missing program.
// The .xys and .dat exports of a shown profile are read back by the library's reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "atoms/structure_input.h"
#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "patterns/pattern_loading.h"
#include "patterns/diffraction_pattern.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"
#include "zentrel_session_support.h"
#include "zentrel/preferences.h"

namespace {

namespace fs = std::filesystem;
using odx_test::int_arg;
using odx_test::text_arg;

const fs::path Source = fs::path(EXAMPLES_DIR) / "..";

using zentrel_test::keep_picture;

// A dialog's picture: of some size, with its frames and its black texts.
void expect_dialog_drawn(const fs::path& png, int min_width) {
    gui::Raster d;
    ASSERT_TRUE(gui::read_png(png.string(), d)) << png;
    EXPECT_GT(d.width, min_width);
    std::map<std::uint32_t, long> c;
    for (std::uint32_t p : d.pixels) ++c[p & 0xFFFFFF];
    EXPECT_GT(c.size(), 3u);
    EXPECT_GT(c[0x000000], 200) << "its texts";
}

class PdfExportSession : public odx_test::Window_Session_Test {
protected:
    PdfExportSession() : Window_Session_Test(ZENTREL_PATH) {}
    void SetUp() override {
        Window_Session_Test::SetUp();
        prepare();
    }
    void prepare() {
        fs::copy_file(Source / "programs" / "kelpaz" / "tests" / "data" / "synth_cw.xys", dir_ / "synth_cw.xys",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(Source / "programs" / "zentrel" / "tests" / "data" / "stackfold_average_cell.prf", dir_ / "fixture.prf",
                      fs::copy_options::overwrite_existing);
        // Console programs started without a terminal.
        const char* home = std::getenv("HOME");
        const std::string old_home = home ? home : "";
        setenv("HOME", dir_.c_str(), 1);
        zentrel::Init_Multi_Plot_Styles();
        zentrel::Set_Platform_Preference_Defaults();
        zentrel::Environment_Preferences.suite_directory = (dir_ / "suite").string();
        zentrel::Environment_Preferences.console_prefix = "env";
        bool error = true;
        std::string message;
        zentrel::Write_Preferences(error, message, "global");
        setenv("HOME", old_home.c_str(), 1);
        EXPECT_FALSE(error) << message;
    }
    // The stand-in pair-distribution program of the suite folder: its arguments kept, the
    // profile file named after the input's stem.
    void install_stand_in() {
        const fs::path suite = dir_ / "suite";
        fs::create_directories(suite);
        std::ofstream(suite / "Ombrix") << "#!/bin/sh\necho \"$@\" > ombrix_args.txt\ncp fixture.prf \"${1%.*}.prf\"\n";
        fs::permissions(suite / "Ombrix", fs::perms::owner_all);
    }
    std::string program() const { return (dir_ / "suite" / "Ombrix").string(); }
    int session(const std::string& script, const std::string& backend = "headless") {
        return run_with_environment(script, "HOME='" + dir_.string() + "' PATH='" + (dir_ / "bin").string() + ":/usr/bin:/bin' ",
                                    "", backend);
    }
    std::vector<std::string> commands() const {
        std::vector<std::string> c;
        for (const std::string& l : calls("IOsCommand")) c.push_back(text_arg(l, "command"));
        return c;
    }
};

TEST_F(PdfExportSession, ThePairDistributionProgramRunsOnTheKeywordFileAndItsProfileIsShown) {
    install_stand_in();
    std::ofstream(dir_ / "nac.cfl") << "TITLE stand-in input\n";
    ASSERT_EQ(session("command 40207\nfile @/nac.cfl\nsnapshot 0 @/pdf.png\ncommand 40005\n"), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    ASSERT_EQ(commands(), (std::vector<std::string>{"env " + program() + " nac.cfl calcp"}));
    EXPECT_EQ(odx_test::file_text((dir_ / "ombrix_args.txt").string()), "nac.cfl calcp\n");
    ASSERT_TRUE(fs::exists(dir_ / "nac.prf"));
    // Only the box of the missing preferences... written here, so none at all.
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    bool single = false;
    for (const std::string& l : calls("WindowStatusBarString"))
        if (int_arg(l, "part") == 5 && text_arg(l, "text") == "single") single = true;
    EXPECT_TRUE(single);
    keep_picture(dir_ / "pdf.png", "pdf_run.png");
}

// A keyword file with blanks in its name, in a folder with a blank: the program runs in
// that folder and gets the bare name as one argument; its profile file there is shown.
TEST_F(PdfExportSession, AKeywordFileWithBlanksIsOneArgumentOfTheProgramInItsFolder) {
    const fs::path suite = dir_ / "suite", folder = dir_ / "my pdf";
    fs::create_directories(suite);
    fs::create_directories(folder);
    std::ofstream(suite / "Ombrix") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > ombrix_args.txt\ncp '" << (dir_ / "fixture.prf").string()
                                    << "' \"${1%.*}.prf\"\n";
    fs::permissions(suite / "Ombrix", fs::perms::owner_all);
    std::ofstream(folder / "n a c.cfl") << "TITLE stand-in input\n";
    ASSERT_EQ(session("command 40207\nfile @/my pdf/n a c.cfl\ncommand 40005\n"), 0) << screen_;
    ASSERT_EQ(commands(), (std::vector<std::string>{"env " + program() + " \"n a c.cfl\" calcp"}));
    EXPECT_EQ(odx_test::file_text((folder / "ombrix_args.txt").string()), "n a c.cfl\ncalcp\n");
    EXPECT_TRUE(fs::exists(folder / "n a c.prf"));
    EXPECT_TRUE(boxes().empty()) << boxes().front();
}

// The program of the suite folder is run whether or not it is there: without it, no
// profile file is left and the reading says so.
TEST_F(PdfExportSession, WithoutTheProgramTheMissingProfileFileIsReported) {
    std::ofstream(dir_ / "nac.cfl") << "TITLE stand-in input\n";
    ASSERT_EQ(session("command 40207\nfile @/nac.cfl\ncommand 40207\ncancel\ncommand 40005\n"), 0) << screen_;
    ASSERT_EQ(commands(), (std::vector<std::string>{"env " + program() + " nac.cfl calcp"}));
    ASSERT_EQ(boxes(), (std::vector<std::string>{"Error Message: PRF File not found", "Error Message: Error loading PRF file ..."}));
}

// The keyword file of dialog 184 from an imported CaF2 structure, run at once; then the
// dialog again with its panels kept, saved only, the title no more naming the import.
TEST_F(PdfExportSession, TheKeywordFileIsWrittenFromAnImportedStructureAndRun) {
    install_stand_in();
    fs::copy_file(Source / "examples" / "diffrasim" / "caf2_xray.cfl", dir_ / "caf2.cfl");
    const std::string script =
        "command 40213\nbutton 1681\nfile @/caf2.cfl\nfield 1701 1\nfield 1691 15\nfield 1707 caf2_pdf.cfl\n"
        "dialogsnapshot 184 @/dialog184.png\nbutton 1708\n"
        "command 40213\nfield 1707 again.cfl\nbutton 1706\ncommand 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(commands(), (std::vector<std::string>{"env " + program() + " caf2_pdf.cfl calcp"}));
    EXPECT_TRUE(fs::exists(dir_ / "caf2_pdf.prf"));
    const std::vector<std::string> f = odx_test::lines_of(odx_test::file_text((dir_ / "caf2_pdf.cfl").string()));
    ASSERT_GT(f.size(), 12u);
    EXPECT_EQ(f[0], "PATTERN_1   1.00");
    EXPECT_EQ(f[1], "Title   CFL-file imported from file:" + (dir_ / "caf2.cfl").string());
    EXPECT_EQ(f[2], "!           Rmin    Rstep     Rmax ");
    EXPECT_EQ(f[3], "PDF_RANGE    0.5000   0.0100  15.0000");
    EXPECT_EQ(f[4], "QMAX    30.0000");
    EXPECT_EQ(f[5], "DAMP     0.0120");
    EXPECT_EQ(f[6], "BROAD    0.0200");
    EXPECT_EQ(f[7], "JOBTYPE X-rays");
    EXPECT_EQ(f[8], "PHASE_01   1.00");
    EXPECT_EQ(f.back(), "DELTAS   0.1000   0.2000");
    // The structure read back by the library: the cell, the group and the two atoms.
    odx::Cell_Type cell;
    odx::Space_Group_Type group;
    odx::Atom_List_Type atoms;
    odx::Structure_From_Lines((dir_ / "caf2_pdf.cfl").string(), cell, group, atoms, std::string_view("CFL"));
    EXPECT_NEAR(cell.lengths[0], 5.464617, 1e-4);
    EXPECT_EQ(group.NumSpg, 225);
    ASSERT_EQ(atoms.N_Atoms, 2);
    EXPECT_EQ(atoms.Atoms[1].Label, "F2");
    EXPECT_NEAR(atoms.Atoms[1].Coords[0], 0.25, 1e-5);
    EXPECT_NEAR(atoms.Atoms[1].Biso, 0.6711, 1e-4);

    // The second use: the panels, parameters and radiation kept; no import, so the
    // other title; the same structure.
    const std::vector<std::string> g = odx_test::lines_of(odx_test::file_text((dir_ / "again.cfl").string()));
    ASSERT_EQ(g.size(), f.size());
    EXPECT_EQ(g[1], "Title   CFL-file created by Zentrel-2006:");
    for (std::size_t k = 2; k < f.size(); ++k) EXPECT_EQ(g[k], f[k]) << k;

    // The atoms panel as the import filled it: label, two blanks, the symbol in two
    // columns, two blanks, then the five numbers.
    std::string panel;
    for (const std::string& l : calls("WDialogPutString"))
        if (int_arg(l, "field") == 1687) panel = text_arg(l, "text");
    EXPECT_NE(panel.find("Atom F2  F     0.25000  0.25000  0.25000  0.67110  0.04167"), std::string::npos) << panel;

    keep_picture(dir_ / "dialog184.png", "pdf_dialog184.png");
    expect_dialog_drawn(dir_ / "dialog184.png", 500);
}

// Panels that do not read, and a file that does not import, leave the structure saved
// last: the next opening of the dialog shows its cell, group and atoms again.
TEST_F(PdfExportSession, AStructureThatDoesNotReadLeavesTheLastOneSaved) {
    fs::copy_file(Source / "examples" / "diffrasim" / "caf2_xray.cfl", dir_ / "caf2.cfl");
    std::ofstream(dir_ / "empty.cfl") << "TITLE nothing\nCELL 4 4 4 90 90 90\nSPGR P 1\n";
    const std::string script =
        "command 40213\nbutton 1681\nfile @/caf2.cfl\nfield 1707 first.cfl\nbutton 1706\n"
        "command 40213\nfield 1709 4 4 4 90 90 90\nfield 1373 P 1\nfield 1687 Atom Ca Ca x y z\\n\nbutton 1706\n"
        "button 1681\nfile @/empty.cfl\nbutton 2\n"
        "command 40213\nbutton 2\ncommand 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    const std::vector<std::string> b = boxes();
    ASSERT_EQ(b.size(), 2u) << screen_;
    EXPECT_EQ(b[0], "Error Message: Error reading the atoms panel!");
    EXPECT_EQ(b[1].rfind("Error Message: ", 0), 0u) << b[1];
    EXPECT_TRUE(fs::exists(dir_ / "first.cfl"));
    // The panels of the third opening, as the first import filled them.
    const std::vector<std::string> cells = puts(1709), groups = puts(1373), atoms = puts(1687);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[2], cells[0]);
    EXPECT_NE(cells[2].find("5.46462"), std::string::npos) << cells[2];
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[2], groups[0]);
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_EQ(atoms[2], atoms[0]);
    EXPECT_NE(atoms[2].find("Atom F2"), std::string::npos) << atoms[2];
}

// Atoms typed into the panel in short lines, with a blank line between them: every line
// that ends with a line end is read, however little text the panel holds.
TEST_F(PdfExportSession, ShortAtomLinesTypedIntoThePanelAreAllRead) {
    const std::string script =
        "command 40213\nfield 1709 5.4626 5.4626 5.4626 90 90 90\nfield 1373 F m -3 m\n"
        "field 1687 Atom Ca Ca 0 0 0\\n\\nAtom F F 0 0 .25\\nAtom O O 0 0 .5\\nAtom N\nfield 1707 typed.cfl\nbutton 1706\n"
        "command 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    odx::Cell_Type cell;
    odx::Space_Group_Type group;
    odx::Atom_List_Type atoms;
    odx::Structure_From_Lines((dir_ / "typed.cfl").string(), cell, group, atoms, std::string_view("CFL"));
    EXPECT_EQ(group.NumSpg, 225);
    // The last line has no line end: it is not read.
    ASSERT_EQ(atoms.N_Atoms, 3);
    EXPECT_EQ(atoms.Atoms[0].Label, "Ca");
    EXPECT_EQ(atoms.Atoms[1].Label, "F");
    EXPECT_EQ(atoms.Atoms[2].Label, "O");
    EXPECT_NEAR(atoms.Atoms[2].Coords[2], 0.5, 1e-6);
}

// Atom lines are told by their first word in any case: a line typed without "Atom" is
// neither counted nor read.
TEST_F(PdfExportSession, AtomLinesAreThoseThatBeginWithTheWordAtom) {
    const std::string script =
        "command 40213\nfield 1709 5.4626 5.4626 5.4626 90 90 90\nfield 1373 F m -3 m\n"
        "field 1687 atom Ca Ca 0 0 0\\nF F 0 0 .25\\nATOM O O 0 0 .5\\n\nfield 1707 lead.cfl\nbutton 1706\n"
        "command 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    odx::Cell_Type cell;
    odx::Space_Group_Type group;
    odx::Atom_List_Type atoms;
    odx::Structure_From_Lines((dir_ / "lead.cfl").string(), cell, group, atoms, std::string_view("CFL"));
    ASSERT_EQ(atoms.N_Atoms, 2);
    EXPECT_EQ(atoms.Atoms[0].Label, "Ca");
    EXPECT_EQ(atoms.Atoms[1].Label, "O");
}

// The library's reader of XY files with standard deviations.
odx::Diffraction_Pattern read_back(const fs::path& f, const char* keyword) {
    odx::Diffraction_Pattern p;
    odx::Load_Diffraction_Pattern(f.string(), p, keyword);
    return p;
}

TEST_F(PdfExportSession, TheXysExportOfARangeLessALinearBackgroundReadsBackAsWritten) {
    const std::string script =
        "command 40014\nfile @/synth_cw.xys\n"
        "command 40209\nfield 1674 30.0\nfield 1681 40.0\nfield 1685 0.5\nfield 1686 10\n"
        "dialogsnapshot 183 @/dialog183.png\nbutton 1\nfile @/part\n"
        // Again to the same file: the overwrite refused, the file stays.
        "command 40209\nfield 1674 35.0\nbutton 1\nfile @/part.xys\nanswer no\n"
        "command 40208\nfile @/even\n"
        "command 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    const std::vector<std::string> b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0], "Overwrite XY file?: The file exist,\rDo you want overwrite it?");
    // The dialog preset with the profile's limits.
    std::vector<std::string> preset;
    for (const std::string& l : calls("WDialogPutReal")) preset.push_back(std::to_string(int_arg(l, "field")) + "=" + text_arg(l, "value"));
    ASSERT_GE(preset.size(), 4u);
    EXPECT_EQ(preset[0], "1674=20.01");
    EXPECT_EQ(preset[1], "1681=79.99");

    const odx::Diffraction_Pattern all = read_back(dir_ / "synth_cw.xys", "XYSIGMA");
    const odx::Diffraction_Pattern part = read_back(dir_ / "part.xys", "XYSIGMA");
    std::vector<std::size_t> in;
    for (std::size_t i = 0; i < all.x.size(); ++i)
        if (all.x[i] >= 30.0f && all.x[i] <= 40.0f) in.push_back(i);
    ASSERT_EQ(std::size_t(part.npts), in.size());
    ASSERT_GT(in.size(), 900u);
    for (std::size_t k = 0; k < in.size(); ++k) {
        const std::size_t i = in[k];
        ASSERT_NEAR(part.x[k], all.x[i], 1e-4);
        ASSERT_NEAR(part.y[k], all.y[i] - (0.5 * all.x[i] + 10.0), 1e-3);
        ASSERT_NEAR(part.sigma[k], all.sigma[i], 1e-5 * all.sigma[i] + 1e-4) << "variances";
    }
    const std::vector<std::string> head = odx_test::lines_of(odx_test::file_text((dir_ / "part.xys").string()));
    ASSERT_GT(head.size(), 6u);
    EXPECT_EQ(head[0], "XYDATA");
    EXPECT_EQ(head[3], "! File name: " + (dir_ / "part.xys").string());
    EXPECT_EQ(head[5], "! 2theta     Intensity");

    // The free-format export: the name without extension gets ".dat"; the even step of
    // the profile's own points reads back the same intensities.
    const odx::Diffraction_Pattern even = read_back(dir_ / "even.dat", "FreeFormat");
    ASSERT_EQ(even.npts, all.npts);
    for (int i = 0; i < all.npts; i += 97) EXPECT_NEAR(even.y[std::size_t(i)], all.y[std::size_t(i)], 0.06) << i;

    keep_picture(dir_ / "dialog183.png", "export_dialog183.png");
    expect_dialog_drawn(dir_ / "dialog183.png", 150);
}

TEST_F(PdfExportSession, UnderXvfbTheFltkBackendRunsTheSameSessionsWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string script =
        "command 40207\nfile @/nac.cfl\n"
        "command 40209\nfield 1685 0.5\ndialogsnapshot 183 @/dialog183.png\nbutton 1\nfile @/part.xys\n"
        "command 40213\nbutton 1681\nfile @/caf2.cfl\ndialogsnapshot 184 @/dialog184.png\nbutton 1706\ncommand 40005\n";
    std::vector<std::string> headless;
    for (const char* backend : {"headless", "fltk"}) {
        use(std::string(backend) == "fltk" ? "fbk" : "run");
        prepare();
        install_stand_in();
        std::ofstream(dir_ / "nac.cfl") << "TITLE stand-in input\n";
        fs::copy_file(Source / "examples" / "diffrasim" / "caf2_xray.cfl", dir_ / "caf2.cfl", fs::copy_options::overwrite_existing);
        ASSERT_EQ(session(script, backend), 0) << screen_;
        ASSERT_FALSE(journal_.empty()) << screen_;
        if (headless.empty()) headless = journal_;
        else expect_same_journal(headless, journal_);
    }
    keep_picture(dir_ / "dialog183.png", "export_dialog183_fltk.png");
    expect_dialog_drawn(dir_ / "dialog183.png", 150);
    keep_picture(dir_ / "dialog184.png", "pdf_dialog184_fltk.png");
    expect_dialog_drawn(dir_ / "dialog184.png", 500);
    EXPECT_TRUE(fs::exists(dir_ / "PDF_CFL_File.cfl"));
}

}  // namespace

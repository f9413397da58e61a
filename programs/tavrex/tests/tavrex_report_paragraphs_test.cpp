// Paragraphs of the structural report: the cell sentence and the X2S crystal study.
#include <gtest/gtest.h>

#include <string>

#include "runtime/channels.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/cif_archive/tavrex_report_cif_values.h"
#include "tavrex/cif_archive/tavrex_report_paragraphs.h"
#include "tavrex/core/tavrex_report_state.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// Fixture with one fixed cell in CIF_item. The same numbers serve every crystal system, so the
// expected lines show which lengths and angles a system prints and which it leaves out, not
// whether the cell suits it.
class ReportParagraphs : public ::testing::Test {
protected:
    // The item record is reset before the cell is filled in, since a later reset would wipe it. No
    // unit is opened here; each test opens the ones it writes to.
    void SetUp() override {
        tavrex::init_program_defaults();
        tavrex::init_CIF_item_record();
        tavrex::report_CIF_texts = {};
        tavrex::report_request = {};
        auto& r = tavrex::CIF_item;
        r.cell_length_a = "7.1234(5)";
        r.cell_length_b = "10.567(1)";
        r.cell_length_c = "12.0011(9)";
        r.cell_angle_alpha = "90";
        r.cell_angle_beta = "101.23(1)";
        r.cell_angle_gamma = "90";
        r.cell_volume = "885.9(1)";
    }
    // Writes the cell sentence for one crystal system and returns the lines of the file. Each call
    // opens cell.html anew, so results do not pile up from case to case.
    static std::vector<std::string> html_of(const std::string& system) {
        tavrex::CIF_item.symmetry_cell_setting = system;
        rt::open_write(tavrex::HTML_unit, "cell.html");
        tavrex::report_cell_parameters("HTML");
        // The cell sentence leaves its last line open so that further text can follow on it. This
        // record makes that visible: NEXT ends up directly behind the volume.
        rt::write_record(tavrex::HTML_unit, "NEXT");
        rt::close(tavrex::HTML_unit);
        return odx_test::file_lines("cell.html");
    }
};

TEST_F(ReportParagraphs, CellParametersOfEachCrystalSystem) {
    const std::string volume = "<i>V</i> = 885.9(1) \xC5<sup>3</sup>.NEXT";
    // The HTML form ignores case and accepts words after the system name. The unit is written
    // once, after the last length and again after the last angle. A name that is not recognised
    // gives the volume alone, as the last case shows.
    struct Case {
        const char* system;
        std::vector<std::string> lines;
    } cases[] = {
        {"Monoclinic", {"a = 7.1234(5), ", "b = 10.567(1), ", "c = 12.0011(9) \xC5, ", "&beta; = 101.23(1) \xB0, ", volume}},
        {"monoclinic (twinned)",
         {"a = 7.1234(5), ", "b = 10.567(1), ", "c = 12.0011(9) \xC5, ", "&beta; = 101.23(1) \xB0, ", volume}},
        {"triclinic",
         {"a = 7.1234(5), ", "b = 10.567(1), ", "c = 12.0011(9) \xC5, ", "&alpha; = 90, ", "&beta; = 101.23(1), ",
          "&gamma; = 90 \xB0, ", volume}},
        {"trigonal", {"a = 7.1234(5), ", "c = 12.0011(9) \xC5, ", volume}},
        {"cubic", {"a = 7.1234(5) \xC5, ", volume}},
        {"rhomboedral", {"a = 7.1234(5) \xC5, ", "&alpha; = 90 \xB0, ", volume}},
        {"rhombohedral", {volume}},
    };
    for (const auto& c : cases) EXPECT_EQ(html_of(c.system), c.lines) << c.system;
    // The LaTeX form compares the system as written.
    tavrex::CIF_item.symmetry_cell_setting = "Monoclinic";
    // With the capital letter the system is not matched and only the volume is written; in lower
    // case the lengths and the angle come too. The empty records end the line left open by each
    // call, and the TXT call adds nothing to this file.
    rt::open_write(tavrex::report_LATEX_unit, "cell.ltx");
    tavrex::report_cell_parameters("LATEX");
    tavrex::CIF_item.symmetry_cell_setting = "monoclinic";
    rt::write_record(tavrex::report_LATEX_unit, "");
    tavrex::report_cell_parameters("LATEX");
    rt::write_record(tavrex::report_LATEX_unit, "");
    tavrex::report_cell_parameters("TXT");
    rt::close(tavrex::report_LATEX_unit);
    std::vector<std::string> ltx = {"$V = 885.9(1)$ \\AA$^3$, ", "$a = 7.1234(5), ", "b = 10.567(1), ",
                                    "c = 12.0011(9)$ \\AA, ", "$\\beta = 101.23(1) $\\degre, ", "$V = 885.9(1)$ \\AA$^3$, "};
    EXPECT_EQ(odx_test::file_lines("cell.ltx"), ltx);
}

TEST_F(ReportParagraphs, CrystalStudyOfTheBenchtopDiffractometer) {
    auto& r = tavrex::CIF_item;
    auto& x = tavrex::report_CIF_texts;
    // The name of the data block is what the sentence uses to name the crystal.
    tavrex::CIF_data_block = "cu_complex";
    r.symmetry_cell_setting = "monoclinic";
    r.exptl_crystal_colour = "blue";
    x.exptl_crystal_size_max = "0.30";
    x.exptl_crystal_size_mid = "0.20";
    x.exptl_crystal_size_min = "0.10";
    // The transmission ratio comes from these two: 0.613 / 0.745 is 0.8228, printed as 82.3 to
    // 100.
    x.exptl_absorpt_correction_T_min = "0.613";
    x.exptl_absorpt_correction_T_max = "0.745";
    x.space_group_name_HM = "P 21/c";
    r.chemical_formula_moiety = "C12 H10 Cu N2 O4";
    tavrex::report_request.report_HTML = tavrex::report_request.report_LATEX = true;
    rt::open_write(tavrex::HTML_unit, "study.html");
    rt::open_write(tavrex::report_LATEX_unit, "study.ltx");
    tavrex::report_crystal_study("APEX");  // any other device writes nothing
    tavrex::report_crystal_study("X2S");
    rt::close(tavrex::HTML_unit);
    rt::close(tavrex::report_LATEX_unit);
    auto html = odx_test::file_lines("study.html");
    // The exact count also shows that the APEX call wrote nothing, since both calls went to the
    // same open unit. It guards the indexes below as well.
    ASSERT_EQ(html.size(), 36u);
    EXPECT_EQ(html[0], "<p class='retrait_1'>");
    EXPECT_EQ(html[2], "A blue crystal of cu_complex with the dimensions of ");
    EXPECT_EQ(html[3].rfind("0.30 mm x 0.20 mm x 0.10 mm mounted on a Mitegen Micromount", 0), 0u);
    EXPECT_EQ(html[10], std::string(14, ' ') + "1           -20.       160.       0.0        360");
    EXPECT_EQ(html[17], " \xB0.");
    EXPECT_EQ(html[18], "The constants for the monoclinic unit cell are ");
    // The study calls on the cell sentence and carries on in the line it left open, so the volume
    // and the next sentence share a line. The question mark stands for a value the test has not
    // set.
    EXPECT_EQ(html[23], "<i>V</i> = 885.9(1) \xC5<sup>3</sup>.They are based upon the refinement of the XYZ-centroid of ?");
    EXPECT_NE(html[25].find("transmission is  82.3 :100."), std::string::npos);
    EXPECT_EQ(html[26], "XPREP [4] determined the space goup to be P 21/c with Z = ? for the fomula unit C12 H10 Cu N2 O4.");
    EXPECT_EQ(html[29], "[1] APEX2 version 2009.9 (Bruker AXS Inc.)<br>");
    auto ltx = odx_test::file_lines("study.ltx");
    ASSERT_GE(ltx.size(), 30u);
    EXPECT_EQ(ltx[2].rfind("0.30 mm x 0.20 mm x 0.10mm mounted on", 0), 0u);
    EXPECT_EQ(ltx[14], " \xB0.\\\\");
    int xprep = find_prefix(ltx, "XPREP [4]");
    ASSERT_GT(xprep, 0);
    // LaTeX gets the screw axis as a subscript and the formula with its counts set low, while the
    // HTML line above prints both as they stand in the CIF. The record breaks inside the math of
    // Z, so the dollar sign closes on the next line.
    EXPECT_EQ(ltx[xprep], "XPREP [4] determined the space goup to be $P 2\\sb{1}/c$ with $Z = ");
    EXPECT_EQ(ltx[xprep + 1], "?$ for the fomula unit $C_{12}~H_{10}~Cu~N_{2}~O_{4}$.\\\\");
    EXPECT_EQ(ltx.back(), "\\end{enumerate}");
    // No transmissions: the ratio 100.0 fills its field.
    x.exptl_absorpt_correction_T_min = "?";
    // The LaTeX unit is closed by now, so that form is switched off for the remaining runs.
    tavrex::report_request.report_LATEX = false;
    rt::open_write(tavrex::HTML_unit, "study2.html");
    tavrex::report_crystal_study("X2S");
    rt::close(tavrex::HTML_unit);
    EXPECT_NE(odx_test::file_lines("study2.html")[25].find("transmission is 100.0 :100."), std::string::npos);
    // Both transmissions given: the ratio is theirs, also for a maximum of zero.
    x.exptl_absorpt_correction_T_min = "0.613";
    // The division by zero gives infinity, written as Inf and right-aligned in the 5-character
    // field that also holds 82.3 and 100.0.
    x.exptl_absorpt_correction_T_max = "0.000";
    rt::open_write(tavrex::HTML_unit, "study3.html");
    tavrex::report_crystal_study("X2S");
    rt::close(tavrex::HTML_unit);
    EXPECT_NE(odx_test::file_lines("study3.html")[25].find("transmission is   Inf :100."), std::string::npos);
}

}  // namespace

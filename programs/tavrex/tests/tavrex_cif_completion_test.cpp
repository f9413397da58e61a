// Completion of a refinement program's archive.cif (command-line argument ARCHIVE.CIF).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tavrex/cif_archive/tavrex_cif_completion.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace {

using tavrex_test::write_file;
namespace fs = std::filesystem;

const std::string data = std::string(TEST_DATA_DIR) + "/";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto p = text.find(from);
    if (p != std::string::npos) text.replace(p, from.size(), to);
    return text;
}

int find(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
    return tavrex_test::find_line(lines, line, from);
}

std::string pad(std::string s, std::size_t w) {
    s.resize(std::max(w, s.size()), ' ');
    return s;
}

// The dipyridyl CIF as a refinement program's archive: no operator loop, a temperature,
// an absorption coefficient, hydrogen and program items.
std::string archive_text() {
    std::string t = odx_test::file_text(data + "cif_dipyridyl.cif");
    t = replaced(t, "data_s2dipy\n", "#  CIF files read  : s2dipy.cif\ndata_s2dipy\n");
    t = replaced(t,
                 "loop_\n _symmetry_equiv_pos_as_xyz\n 'x, y, z'\n '-x, y+1/2, -z+1/2'\n '-x, -y, -z'\n"
                 " 'x, -y-1/2, z-1/2'\n",
                 "");
    t = replaced(t, "_diffrn_radiation_wavelength      0.71073\n",
                 "_diffrn_ambient_temperature       173(2)\n_diffrn_radiation_wavelength      0.71073\n"
                 "_exptl_absorpt_coefficient_mu     0.472\n_exptl_absorpt_correction_type    none\n"
                 "_computing_structure_solution     'SHELXS-97'\n_computing_publication_material\n 'SHELXL-97'\n"
                 "_atom_sites_solution_hydrogens    geom\n_refine_ls_hydrogen_treatment     constr\n"
                 "_refine_diff_density_rms          0.05\n");
    return t;
}

TEST(CifCompletion, ArchiveCompletedInItsJobFolder) {
    fs::create_directories("abc12_march");
    write_file("abc12_march/archive.cif", archive_text());
    write_file("abc12_march/platon.sqf", "first line\n squeeze: void 1\n  123 A3\n");
    std::string command = "cd abc12_march && '" + std::string(TAVREX_BINARY) + "' ARCHIVE.CIF < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto a = odx_test::file_lines("abc12_march/archive_tavrex.cif");
    ASSERT_GT(a.size(), 50u);
    const std::string box = "#" + std::string(76, '-') + "#";
    EXPECT_EQ(a[0], "#  CIF files read  : s2dipy.cif");
    EXPECT_EQ(a[1], box);
    EXPECT_EQ(a[2], pad("#  CIF file completed and formatted by TAVREX (March 2017)", 77) + "#");
    EXPECT_EQ(a[3], pad("#  Date of diffraction experiment : march", 77) + "#");
    EXPECT_EQ(a[9], "data_ABC12");
    EXPECT_EQ(a[a.size() - 2], pad("#===END OF CIF FILE FOR ABC12", 77) + "#");
    EXPECT_EQ(a.back(), box);
    // The operators of the group before the cell; the formula items padded to 40.
    int loop = find(a, "_space_group_symop_operation_xyz");
    ASSERT_GT(loop, 0);
    EXPECT_EQ(a[loop + 1], "'x,y,z'");
    EXPECT_EQ(a[loop + 5], " ");
    EXPECT_EQ(a[loop + 6].substr(0, 14), "_cell_length_a");
    EXPECT_GE(find(a, pad("_chemical_formula_sum", 40) + "'C10 H8 N2 S2'"), 0);
    // The absorption block of this run (mu of the content, transmissions of the crystal
    // size) in place of the archive's coefficient. It names no correction, so the archive
    // keeps its own; the SQUEEZE lines that the batch steps read follow it.
    int mu = find(a, pad("_exptl_absorpt_coefficient_mu", 54) + "  0.489");
    ASSERT_GT(mu, 0);
    EXPECT_EQ(a[mu + 1], pad("_exptl_absorpt_correction_T_min", 54) + "  0.790");
    EXPECT_EQ(a[mu + 2], pad("_exptl_absorpt_correction_T_max", 54) + "  0.957");
    EXPECT_LT(find(a, "_exptl_absorpt_coefficient_mu     0.472"), 0);
    int type = find(a, "_exptl_absorpt_correction_type    none");
    EXPECT_GT(type, mu);
    int sq = find(a, "#                   SQUEEZE RESULTS                                          #");
    ASSERT_GT(sq, type);
    EXPECT_EQ(a[sq + 3], " squeeze: void 1");
    EXPECT_EQ(a[sq + 4], "  123 A3");
    // Hydrogen atoms riding: the treatment stays constr; programs replaced.
    EXPECT_GE(find(a, pad("_refine_ls_hydrogen_treatment", 40) + "constr"), 0);
    EXPECT_GE(find(a, "_atom_sites_solution_hydrogens    geom"), 0);
    EXPECT_GE(find(a, pad("_computing_structure_solution", 40) + "'SIR97 (Altomare et al., 1999)'"), 0);
    EXPECT_LT(find(a, "_computing_structure_solution     'SHELXS-97'"), 0);
    int pub = find(a, "_computing_publication_material");
    ASSERT_GT(pub, 0);
    EXPECT_EQ(a[pub + 1], ";");
    EXPECT_EQ(a[pub + 4], ";");
    EXPECT_LT(find(a, " 'SHELXL-97'"), 0);
    // Loops in columns.
    EXPECT_GE(find(a, "N1A  N   0.41020(8)   0.7497(2)    0.05416(5)   0.0331(3)   Uani 1 1 d    .  . ."), 0);
    EXPECT_GE(find(a, "N1A  0.0355(7)    0.0297(6)    0.0331(6)    0.0025(5)    0.0005(5)   -0.0068(5)"), 0);
    EXPECT_GE(find(a, "C2A  N1A  C6A  S1A  -177.91(11)   .       .       .       .       ?"), 0);
    // The archive ran as a keyword file: the batch steps after the structure, the results
    // of this run (banner, author block, SQUEEZE section) in tavrex.cif; the closing lines
    // name the completed archive.
    auto log = odx_test::file_lines("abc12_march/tavrex.log");
    int batch = find(log, "  " + std::string(68, '%'));
    ASSERT_GT(batch, 0);
    EXPECT_GT(find(log, "     > mu:      4.89401 cm-1", batch), batch);
    EXPECT_GE(find(log, "     Results in CIF format are stored in ARCHIVE_TAVREX.CIF file."), 0);
    auto results = odx_test::file_lines("abc12_march/tavrex.cif");
    ASSERT_GT(results.size(), 12u);
    EXPECT_EQ(results[1], "#                   CIF file created by TAVREX            #");
    EXPECT_EQ(results[11], "data_global");
    int own_sq = find(results, "#                              SQUEEZE RESULTS                               #");
    ASSERT_GT(own_sq, 0);
    EXPECT_EQ(results[own_sq + 3], " squeeze: void 1");
}

// With the diffractometer of the settings the absorption block of the run names the
// multi-scan correction, which replaces the archive's own.
TEST(CifCompletion, DeviceOfTheSettingsGivesTheCorrectionType) {
    fs::create_directories("dev_1");
    write_file("dev_1/archive.cif", archive_text());
    write_file("dev_1/tavrex.ini", "[DEVICE]\ndiffractometer = APEX\n");
    std::string command = "cd dev_1 && '" + std::string(TAVREX_BINARY) + "' ARCHIVE.CIF < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto a = odx_test::file_lines("dev_1/archive_tavrex.cif");
    int mu = find(a, pad("_exptl_absorpt_coefficient_mu", 54) + "  0.489");
    ASSERT_GT(mu, 0);
    EXPECT_EQ(a[mu + 1], pad("_exptl_absorpt_correction_type", 53) + "multi-scan");
    EXPECT_LT(find(a, "_exptl_absorpt_correction_type    none"), 0);
    EXPECT_GE(find(a, "_diffrn_measurement_device_type         'APEXII, Bruker-AXS'"), 0);
}

// A D8 VENTURE of the settings: its device items before the temperature, the archive's own
// monochromator line dropped; CIFDEP puts the author block after the list of files read.
TEST(CifCompletion, D8VentureDeviceAndAuthorBlock) {
    fs::create_directories("d8v_1");
    write_file("d8v_1/archive.cif", replaced(archive_text(), "_exptl_absorpt_coefficient_mu     0.472\n",
                                             "_exptl_absorpt_coefficient_mu     0.472\n"
                                             "_diffrn_radiation_monochromator   graphite\n"));
    write_file("d8v_1/tavrex.ini", "[DEVICE]\ndiffractometer = D8V_MO\n");
    std::string command =
        "cd d8v_1 && '" + std::string(TAVREX_BINARY) + "' ARCHIVE.CIF CIFDEP < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto a = odx_test::file_lines("d8v_1/archive_tavrex.cif");
    ASSERT_GT(a.size(), 10u);
    EXPECT_EQ(a[0], "#  CIF files read  : s2dipy.cif");
    EXPECT_EQ(a[1], "");
    EXPECT_EQ(a[2], "data_global");
    EXPECT_GE(find(a, "#   >> Person making the deposition :"), 0);
    EXPECT_LT(find(a, "_diffrn_radiation_monochromator   graphite"), 0);
    const int temperature = find(a, "_diffrn_ambient_temperature       173(2)");
    ASSERT_GT(temperature, 5);
    const std::vector<std::string> device = {
        pad("_diffrn_measurement_device_type", 40) + "'D8 VENTURE Bruker AXS'",
        pad("_diffrn_measurement_method", 40) + "'rotation images'",
        pad("_diffrn_detector", 40) + "'(CMOS) PHOTON 100'",
        pad("_diffrn_radiation_source", 40) + "'Incoatec microfocus sealed tube'",
        pad("_diffrn_radiation_monochromator", 40) + "'multilayer monochromator'"};
    for (std::size_t k = 0; k < device.size(); ++k) EXPECT_EQ(a[temperature - 5 + k], device[k]) << k;
}

// A settings file that asks for converted files does not end the completion after them.
TEST(CifCompletion, FileRequestsOfTheSettingsDoNotStopTheCompletion) {
    fs::create_directories("cflreq");
    write_file("cflreq/archive.cif", archive_text());
    write_file("cflreq/tavrex.ini", "[COMMAND LINE ARGUMENTS]\ncreate_CFL = 1\n");
    std::string command = "cd cflreq && '" + std::string(TAVREX_BINARY) + "' ARCHIVE.CIF < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(fs::exists("cflreq/archive_cif.CFL"));
    auto a = odx_test::file_lines("cflreq/archive_tavrex.cif");
    EXPECT_GE(find(a, "data_JOB"), 0);
}

TEST(CifCompletion, HydrogenFlagsAndMissingArchive) {
    fs::create_directories("xyz");
    std::string t = archive_text();
    t = replaced(t, "H2A H 0.4357 0.8770 -0.0217 0.046 Uiso 1 1 calc R . .", "H2A H 0.4357 0.8770 -0.0217 0.046 Uiso 1 1 d . . .");
    write_file("xyz/archive.cif", t);
    std::string command = "cd xyz && '" + std::string(TAVREX_BINARY) + "' archive.cif < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto a = odx_test::file_lines("xyz/archive_tavrex.cif");
    EXPECT_GE(find(a, pad("_refine_ls_hydrogen_treatment", 40) + "mixed"), 0);
    EXPECT_GE(find(a, "data_JOB"), 0);  // a folder name without "_"
    EXPECT_LT(find(a, pad("#  Date of diffraction experiment :", 10)), 0);
    // Without hydrogen atoms the two hydrogen items go.
    fs::create_directories("noh");
    t = archive_text();
    t = replaced(t, "H2A H 0.4357 0.8770 -0.0217 0.046 Uiso 1 1 calc R . .\n", "");
    write_file("noh/archive.cif", t);
    command = "cd noh && '" + std::string(TAVREX_BINARY) + "' ARCHIVE.CIF < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto n = odx_test::file_lines("noh/archive_tavrex.cif");
    EXPECT_LT(find(n, "_atom_sites_solution_hydrogens    geom"), 0);
    EXPECT_LT(tavrex_test::find_prefix(n, "_refine_ls_hydrogen_treatment"), 0);
    fs::create_directories("empty");
    command = "cd empty && '" + std::string(TAVREX_BINARY) + "' ARCHIVE.CIF < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto log = odx_test::file_lines("empty/tavrex.log");
    bool missing = false;
    for (const auto& l : log) missing = missing || l == "   >>> ARCHIVE.CIF does not exist !";
    EXPECT_TRUE(missing);
}

// An archive of two data blocks without operators gets the operator loop before the cell
// of each block.
TEST(CifCompletion, OperatorLoopBeforeTheCellOfEveryBlock) {
    fs::create_directories("two_blocks");
    write_file("two_blocks/archive.cif", archive_text() + "\ndata_second\n_cell_length_a 7.0\n");
    std::string command = "cd two_blocks && '" + std::string(TAVREX_BINARY) + "' ARCHIVE.CIF < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto a = odx_test::file_lines("two_blocks/archive_tavrex.cif");
    const int second = find(a, "data_second");
    ASSERT_GT(second, 0);
    const int first_loop = find(a, "_space_group_symop_operation_xyz");
    ASSERT_GT(first_loop, 0);
    EXPECT_LT(first_loop, second);
    const int loop = find(a, "_space_group_symop_operation_xyz", second);
    ASSERT_GT(loop, second);
    EXPECT_EQ(a[loop - 1], "loop_");
    EXPECT_EQ(a[loop + 1], "'x,y,z'");
    EXPECT_EQ(a[loop + 5], " ");
    EXPECT_EQ(a[loop + 6], "_cell_length_a 7.0");
}

// A label longer than its column is not cut: such a row is written as it was read.
TEST(CifCompletion, RowsWithAnItemWiderThanItsColumnAreKeptWhole) {
    fs::create_directories("long_label");
    std::string t = archive_text();
    for (const auto& [from, to] :
         std::vector<std::pair<std::string, std::string>>{{"N1A N 0.41020(8)", "N1A123 N 0.41020(8)"},
                                                          {"N1A C6A 1.3312(18)", "N1A123 C6A 1.3312(18)"},
                                                          {"\nN1A 0.0355(7)", "\nN1A12 0.0355(7)"}})
        t = replaced(t, from, to);
    write_file("long_label/archive.cif", t);
    std::string command = "cd long_label && '" + std::string(TAVREX_BINARY) + "' ARCHIVE.CIF < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto a = odx_test::file_lines("long_label/archive_tavrex.cif");
    EXPECT_GE(find(a, "N1A123 N 0.41020(8) 0.7497(2) 0.05416(5) 0.0331(3) Uani 1 1 d . . ."), 0);
    EXPECT_GE(find(a, "N1A123 C6A 1.3312(18) . ?"), 0);
    EXPECT_LT(tavrex_test::find_prefix(a, "N1A12N"), 0);
    EXPECT_LT(tavrex_test::find_prefix(a, "N1A12C6A"), 0);
    EXPECT_GE(find(a, "N1A12 0.0355(7) 0.0297(6) 0.0331(6) 0.0025(5) 0.0005(5) -0.0068(5)"), 0);
    EXPECT_LT(tavrex_test::find_prefix(a, "N1A1 "), 0);
    // The rows that fit keep their columns.
    EXPECT_GE(find(a, "C2A  C   0.40875(10)  0.7474(3)   -0.00387(7)   0.0387(4)   Uani 1 1 d    .  . ."), 0);
    EXPECT_GE(find(a, "C2A  0.0441(9)    0.0354(8)    0.0363(8)    0.0067(7)    0.0036(7)   -0.0043(7)"), 0);
    EXPECT_GE(find(a, "N1A  C2A  1.3389(19)  .           ?"), 0);
}

TEST(CifCompletion, JobFromFolder) {
    EXPECT_EQ(tavrex::get_job_from_folder("/data/abc12_march"), "abc12");
    EXPECT_EQ(tavrex::get_job_from_folder("C:\\data\\abc12_march"), "abc12");
    EXPECT_EQ(tavrex::get_job_from_folder("/data/abc12"), "job");
}


// A completed archive that cannot be created ends the completion with the system's message:
// the run does not go on to its closing lines as if the archive had been written.
TEST(CifCompletion, CompletedArchiveThatCannotBeCreatedStops) {
    fs::create_directories("uncreated");
    const fs::path start = fs::current_path();
    fs::current_path("uncreated");
    write_file("archive.cif", archive_text());
    fs::create_directory("archive_tavrex.cif");
    tavrex::init_program_defaults();
    tavrex::init_CIF_item_record();
    tavrex::archive_settings = tavrex::archive_settings_type{};
    tavrex::open_log(false);
    static int code = -1;
    static std::string message;
    code = -1;
    auto previous = rt::set_stop_handler([](int c, std::string_view m) {
        code = c;
        message = std::string(m);
        throw 0;
    });
    ASSERT_TRUE(rt::open_read(11, "archive.cif").ok());
    try {
        tavrex::READ_AND_MODIF_ARCHIVE(11);
    } catch (int) {
    }
    rt::set_stop_handler(previous);
    rt::close(11);
    rt::close(tavrex::log_unit);
    rt::forget_write_errors();
    fs::current_path(start);
    EXPECT_EQ(code, 1);
    EXPECT_NE(message.find("archive_tavrex.cif"), std::string::npos) << message;
}

}  // namespace

// Files derived from a CIF: the SADABS ratio of import.cif, the SHELX files embedded in a
// CIF, the viewer CIF and the column formats of the geometry tables.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tavrex/chemistry/tavrex_chemistry.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/cif_archive/tavrex_cif_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace {

using namespace tavrex;
using tavrex_test::write_file;

const std::string data = std::string(TEST_DATA_DIR) + "/";

TEST(CifTools, SadabsRatioOfImportCif) {
    const std::string ratio = "# Ratio of minimum to maximum apparent transmission: ";
    const std::string estimated = "# Estimated minimum and maximum transmission: ";
    struct Case {
        const char* what;
        std::string text;
        float ratio, tmin, tmax;
    } cases[] = {
        {"ratio", "data_i\n   " + ratio + "0.8123\n", 0.8123f, -999.0f, -999.0f},
        {"last ratio counts", ratio + "0.5\n" + ratio + "0.6\n", 0.6f, -999.0f, -999.0f},
        {"ratio above 1, estimates", ratio + "1.2\n" + estimated + "0.6 0.8\n", 0.75f, 0.6f, 0.8f},
        {"negative ratio, no estimates", ratio + "-0.1\n", -999.0f, -999.0f, -999.0f},
        // Lines of 256 characters: a key that ends past column 256 is not met.
        {"key past column 256", std::string(230, ' ') + ratio + "0.5\n", -999.0f, -999.0f, -999.0f},
        {"estimates only", estimated + "0.6  0.8\n", 0.75f, 0.6f, 0.8f},
    };
    for (const auto& c : cases) {
        init_CIF_item_record();
        write_file("import.cif", c.text);
        GET_SADABS_RATIO();
        EXPECT_NEAR(CIF_item.SADABS_transmission_ratio, c.ratio, 1e-5f) << c.what;
        EXPECT_NEAR(CIF_item.SADABS_estimated_Tmin, c.tmin, 1e-5f) << c.what;
        EXPECT_NEAR(CIF_item.SADABS_estimated_Tmax, c.tmax, 1e-5f) << c.what;
    }
    // Without import.cif the earlier values stay and the file is named.
    std::remove("import.cif");
    open_log(false);
    GET_SADABS_RATIO();
    rt::close(log_unit);
    EXPECT_NEAR(CIF_item.SADABS_transmission_ratio, 0.75f, 1e-5f);
    // The file test's message, between empty lines.
    auto log = odx_test::file_lines("tavrex.log");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 2], "   >>> import.cif does not exist !");
    EXPECT_EQ(log.back().find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(log[log.size() - 3].find_first_not_of(' '), std::string::npos);
    EXPECT_FALSE(rt::file_exists("import.cif"));
}

struct Stopped {
    int code;
    std::string message;
};

// Runs what may stop the program; the stop's code and reason, or code -1 when it ran through.
template <class F>
Stopped run_to_stop(F f) {
    Stopped s{-1, ""};
    auto previous = rt::set_stop_handler([](int c, std::string_view m) { throw Stopped{c, std::string(m)}; });
    try {
        f();
    } catch (const Stopped& e) {
        s = e;
    }
    rt::set_stop_handler(previous);
    return s;
}

// An import.cif or a CIF that is there but cannot be read ends the run with the reason.
TEST(CifTools, UnreadableCifEndsTheRun) {
    init_CIF_item_record();
    std::filesystem::create_directories("import.cif/taken");
    open_log(false);
    Stopped s = run_to_stop([] { GET_SADABS_RATIO(); });
    rt::close(log_unit);
    EXPECT_EQ(s.code, 1);
    EXPECT_NE(s.message.find("import.cif"), std::string::npos) << s.message;
    CIF_run_state.CIF_file_name = "gone.cif";
    for (const char* mode : {"BONDS", "ANGLES"}) {
        s = run_to_stop([&] { read_CIF_geometry(mode); });
        EXPECT_EQ(s.code, 1) << mode;
        EXPECT_NE(s.message.find("gone.cif"), std::string::npos) << s.message;
    }
}

TEST(CifTools, ColumnFormatsOfGeometryValues) {
    EXPECT_EQ(build_column_format({"0.1234(5)", "-0.2345(6)", "0.5"}, 0), "1x,a12,a13,1x,a12");
    struct Case {
        const char* value;
        int mode;
        const char* format;
    } cases[] = {{"-120.5(3)", -100, "a13"}, {"5.1(2)", -100, "3x,a10"},  {"-5.1(2)", -100, "2x,a11"},
                 {"-50.2(2)", -100, "1x,a12"}, {"50.2(2)", -100, "2x,a11"}, {"150.2(2)", -100, "1x,a12"},
                 {"109.5(2)", 100, "a13"},    {"98.1(3)", 100, "1x,a12"}, {"-5.1(2)", 100, "1x,a12"},
                 {"1.0", 7, ""}};
    for (const auto& c : cases) EXPECT_EQ(build_column_format({c.value}, c.mode), c.format) << c.value;
}

std::string run_tavrex(const std::string& arguments) {
    std::string command = std::string("'") + TAVREX_BINARY + "' " + arguments + " < /dev/null > screen.txt 2>&1";
    return std::to_string(std::system(command.c_str()));
}

TEST(CifTools, EmbeddedShelxFilesExtracted) {
    const std::string long_rem = "REM " + std::string(296, 'x');
    write_file("myjob.cif",
               "data_myjob\n_shelx_res_file\n;\nTITL myjob\nCELL 0.71073 5 5 5 90 90 90\n ;\n" + long_rem +
                   "\n;\n"
                   "_shelx_res_checksum 1234\n"
                   "  _shelx_fab_file\n"
                   "_shelx_hkl_file\n;\n   1   0   0  10.0  1.0\n;more text\n;\n   0   0   0   0.0  0.0\n");
    EXPECT_EQ(run_tavrex("EXTRACT myjob"), "0");
    // Only a ";" in column 1 closes the text: an instruction line " ;" is copied; lines are
    // texts of 256 characters.
    EXPECT_EQ(odx_test::file_lines("myjob_.res"),
              (std::vector<std::string>{"TITL myjob", "CELL 0.71073 5 5 5 90 90 90", " ;", long_rem.substr(0, 256)}));
    // No checksum item: the copy runs to the end, lone ";" lines left out.
    EXPECT_EQ(odx_test::file_lines("myjob_.hkl"),
              (std::vector<std::string>{"   1   0   0  10.0  1.0", ";more text", "   0   0   0   0.0  0.0"}));
    // A tag after leading blanks is not one.
    EXPECT_FALSE(rt::file_exists("myjob_.fab"));
    auto log = odx_test::file_lines("tavrex.log");
    EXPECT_GE(tavrex_test::find_line({log.begin(), log.end()}, "      >> Extract .RES file : myjob_.res"), 0);
    write_file("my.job.cif", "data_f\n_shelx_fab_file\n;\nfab line\n;\nafter\n");
    EXPECT_EQ(run_tavrex("EXTRACT my.job.cif"), "0");
    EXPECT_EQ(odx_test::file_lines("my_.fab"), std::vector<std::string>{"fab line"});
    // A CIF that is not there fails the run, naming it.
    EXPECT_NE(run_tavrex("EXTRACT"), "0");
    auto screen = odx_test::file_lines("screen.txt");
    EXPECT_GE(tavrex_test::find_line({screen.begin(), screen.end()}, "   >>> archive.cif does not exist !"), 0);
    // The existence message is the only word of it.
    EXPECT_LT(tavrex_test::find_prefix({screen.begin(), screen.end()}, "   >>> Input error"), 0);
}

// A CIF that cannot be read, or an output that cannot be created, ends the run with the
// system's reason: no report line says a file was extracted.
TEST(CifTools, ExtractionThatCannotReadOrWriteFails) {
    std::filesystem::create_directories("folder.cif/taken");
    EXPECT_EQ(run_tavrex("EXTRACT folder.cif"), std::to_string(1 << 8));
    auto screen = odx_test::file_lines("screen.txt");
    EXPECT_GE(tavrex_test::find_prefix({screen.begin(), screen.end()}, "Cannot open 'folder.cif'"), 0);
    write_file("job.cif", "data_job\n_shelx_res_file\n;\nTITL job\n;\n_shelx_res_checksum 1\n");
    std::filesystem::create_directories("job_.res/taken");
    EXPECT_EQ(run_tavrex("EXTRACT job"), std::to_string(1 << 8));
    screen = odx_test::file_lines("screen.txt");
    EXPECT_GE(tavrex_test::find_prefix({screen.begin(), screen.end()}, "Cannot open 'job_.res'"), 0);
    EXPECT_LT(tavrex_test::find_prefix({screen.begin(), screen.end()}, "      >> Extract .RES file"), 0);
}

TEST(CifTools, ViewerCifNamesAndAFileThatCannotBeWritten) {
    init_program_defaults();
    init_CIF_item_record();
    open_log(false);
    struct Case {
        const char *input, *kind, *output;
    } cases[] = {{"job.ins", "ins", "job_ins_pml.CIF"}, {"my.job.cif", "cif", "my_cif_pml.CIF"},
                 {"sample", "cif", "sample_cif_pml.CIF"}};
    for (const auto& c : cases) {
        write_CIF_PYMOL_file(c.input, c.kind);
        EXPECT_EQ(CIF_item.current_file_name, c.output);
        EXPECT_TRUE(rt::file_exists(c.output)) << c.output;
    }
    // The folder of the viewer CIF does not exist: no file, and no word of one created.
    write_CIF_PYMOL_file("no_such_folder/job.cif", "cif");
    rt::close(log_unit);
    rt::forget_write_errors();
    auto log = odx_test::file_lines("tavrex.log");
    EXPECT_GE(tavrex_test::find_line(log, "     >> my_cif_pml.CIF CIF file for Pymol has been created."), 0);
    EXPECT_GE(tavrex_test::find_line(log, "   ! Unable to create the no_such_folder/job_cif_pml.CIF file !"), 0);
    EXPECT_LT(tavrex_test::find_line(log, "     >> no_such_folder/job_cif_pml.CIF CIF file for Pymol has been created."), 0);
}

TEST(CifTools, ViewerCifAfterReadingKeepsTheResultsFile) {
    // Named after the part before the first dot of the name read and its kind.
    write_file("my.dipy.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    std::remove("my.dipy_pml.cif");
    auto r = tavrex_test::run_keywords("ACTA\nREAD_CIF my.dipy.cif PYMOL\nWAVE 1.5406\n");
    EXPECT_GE(tavrex_test::find_line(r.log, "   >> my_cif_pml.CIF CIF file for Pymol has been created."), 0);
    EXPECT_FALSE(rt::file_exists("my.dipy_pml.cif"));
    auto v = odx_test::file_lines("my_cif_pml.CIF");
    ASSERT_GT(v.size(), 10u);
    EXPECT_EQ(v[0], std::string(55, '#'));
    EXPECT_EQ(v[1], "data_s2dipy");
    EXPECT_EQ(v[2], "_symmetry_cell_setting                   Monoclinic");
    EXPECT_EQ(v[3], "_symmetry_space_group_name_H-M          'P 21/c'");
    EXPECT_EQ(v[9], "1 'x, y, z'");
    EXPECT_EQ(v[v.size() - 3], "");
    EXPECT_EQ(v[v.size() - 2], "#END");
    EXPECT_EQ(v.back(), v[0]);
    EXPECT_EQ(v[v.size() - 4], "S2A  S      0.33111  0.29532  0.18559");
    // tavrex.cif holds its sections from before and after the viewer CIF.
    auto t = odx_test::file_text("tavrex.cif");
    EXPECT_NE(t.find("data_tavrex"), std::string::npos);
    EXPECT_NE(t.find("_atom_site_aniso_label"), std::string::npos);
}

}  // namespace

#include "spacegroups/set_spacegroup.h"
#include "tavrex/core/tavrex_structure_state.h"

namespace {

TEST(CifTools, StructureSolutionCif) {
    init_program_defaults();
    init_CIF_item_record();
    open_log(false);
    CIF_item.input_file_name = "job.hkl";
    CIF_item.cell_length_a = "10.1234(5)";
    CIF_item.diffrn_radiation_probe = "x-ray";
    CIF_item.diffrn_radiation_monochromator = "graphite";
    chemical_content.species_count = 2;
    chemical_content.species_symbol = {"C", "H"};
    chemical_content.species_in_cell = {48.0f, 40.5f};
    chemical_content.Z_unit = 4.0f;
    chemical_content.molecular_formula = "C12 H10";
    chemical_content.content_text = " C    48.00 H    40.50";  // the cell, not the unit
    odx::Set_SpaceGroup("P 21/c", space_group_state.space_group);
    create_struct_CIF();
    auto l = odx_test::file_lines("struct.cif");
    ASSERT_GT(l.size(), 40u);
    EXPECT_EQ(l[0], "data_job");
    EXPECT_EQ(l[1], "_audit_creation_method                 'TAVREX routine'");
    EXPECT_EQ(l[2].size(), 47u);  // _audit_creation_date  'dd-mm-yyyy  at hh:mm:ss'
    EXPECT_EQ(l[2].substr(0, 23), "_audit_creation_date  '");
    EXPECT_EQ(l[7], "C         48");
    EXPECT_EQ(l[8], "H         40");
    EXPECT_EQ(l[9], "_cell_length_a                         10.1234(5)");
    EXPECT_EQ(l[15], "_cell_formula_units_Z                     4");
    EXPECT_EQ(l[18], "_cell_measurement_reflns_used              -1");
    EXPECT_EQ(l[19], "_cell_measurement_theta_min             -1.00");
    EXPECT_EQ(l[22], "_diffrn_radiation_probe                x-ray");
    EXPECT_EQ(l[24], "_diffrn_radiation_monochromator        graphite");
    EXPECT_EQ(l[27], "_exptl_crystal_size_max                ?");
    EXPECT_EQ(l[31], "_chemical_formula_moiety               'C12 H10'");
    EXPECT_EQ(l[32], "_chemical_formula_sum                  'C12 H10'");
    EXPECT_EQ(l[35], "_symmetry_space_group_name_H-M        'P 21/c'");
    EXPECT_EQ(l.back().substr(0, 40), "_computing_publication_material        '");
    CIF_item.input_file_name = "noextension";
    chemical_content.species_count = 0;
    create_struct_CIF();
    auto e = odx_test::file_lines("struct.cif");
    EXPECT_EQ(e[0], "data_");
    EXPECT_EQ(e[6], "  _atom_type_number_in_cell");
    EXPECT_EQ(e[7].substr(0, 14), "_cell_length_a");
    rt::close(log_unit);
}

// Runs f with the files of the process limited to `bytes`: a longer file cannot be written.
template <class F>
Stopped run_with_file_limit(rlim_t bytes, F f) {
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Stopped s = run_to_stop(f);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    return s;
}

// A file whose lines could not all be written ends the run with the reason: it is not
// reported as created.
TEST(CifTools, FilesThatCannotBeWrittenEndTheRun) {
    init_program_defaults();
    init_CIF_item_record();
    rt::close(log_unit);
    odx::Set_SpaceGroup("P 21/c", space_group_state.space_group);
    CIF_run_state.CIF_input_switch = true;
    CIF_run_state.CIF_file_name = "cell.cif";
    std::string res = "data_job\n_shelx_res_file\n;\n";
    for (int i = 0; i < 20; ++i) res += "REM line of the instruction file\n";
    write_file("job.cif", res + ";\n_shelx_res_checksum 1\n");
    CIF_item.archive_CIF_name = "job.cif";
    struct Case {
        const char* file;
        rlim_t limit;
        void (*writer)();
    } cases[] = {{"struct.cif", 200, create_struct_CIF},
                 {"cell_cif.CEL", 10, CREATE_CEL_FROM_CIF},
                 {"cell_cif.ACE", 100, CREATE_ACE_FROM_CIF},
                 {"job_.res", 100, extract_SHELX_files_from_CIF}};
    for (const auto& c : cases) {
        Stopped s = run_with_file_limit(c.limit, c.writer);
        EXPECT_EQ(s.code, 1) << c.file;
        EXPECT_NE(s.message.find(c.file), std::string::npos) << c.file << ": " << s.message;
    }
}

}  // namespace

#include "tavrex/powder/tavrex_powder.h"

namespace {

TEST(CifTools, PatternAfterReadingUsesThePatternSettings) {
    init_program_defaults();
    init_CIF_item_record();
    open_log(false);
    screen_output = false;
    pattern_settings = pattern_settings_type{};
    pattern_settings.pdp_beam = "neutrons";
    gen_HKL_with_CIF_radiation();
    EXPECT_FLOAT_EQ(beam_state.wavelength, 1.5406f);
    EXPECT_EQ(beam_state.beam_type, "neutrons");
    EXPECT_FLOAT_EQ(powder_requests.range_max, 140.0f);
    EXPECT_TRUE(powder_requests.kind_2TH);
    pattern_settings.pdp_beam = "x-rays";
    gen_HKL_with_CIF_radiation();
    EXPECT_FLOAT_EQ(powder_requests.range_min, 0.0f);
    EXPECT_FLOAT_EQ(powder_requests.range_max, 120.0f);
    screen_output = true;
    rt::close(log_unit);
}

}  // namespace

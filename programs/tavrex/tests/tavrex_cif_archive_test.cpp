// The archive CIF of CREATE_ARCHIVE: the job CIF and import.cif joined, framed and aligned.
#include <gtest/gtest.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cif/cif_document.h"
#include "runtime/channels.h"
#include "tavrex/cif_archive/tavrex_cif_archive.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace {

using namespace tavrex;
using tavrex_test::find_line;
using tavrex_test::write_file;

const std::string data = std::string(TEST_DATA_DIR) + "/";

int run_tavrex(const std::string& arguments, const std::string& input = "") {
    write_file("answers.txt", input);
    std::string command = std::string("'") + TAVREX_BINARY + "' " + arguments + " < answers.txt > screen.txt 2>&1";
    return std::system(command.c_str());
}

std::vector<std::string> log_lines(const std::string& file = "tavrex.log") {
    std::vector<std::string> l;
    for (auto& line : odx_test::file_lines(file)) l.push_back(line.size() >= 2 ? line.substr(2) : line);
    return l;
}

TEST(CifArchive, JobAndImportJoined) {
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    ASSERT_EQ(run_tavrex("CREATE_ARCHIVE job import"), 0);
    EXPECT_EQ(odx_test::file_lines("tavrex_archive.cif"), odx_test::file_lines(data + "cif_archive_expected.cif"));
    auto log = log_lines();
    EXPECT_GE(find_line(log, "   Input CIF files used to create final archive:"), 0);
    EXPECT_GE(find_line(log, "  > _refine_ls_R_factor_gt                          extracted from job.cif [0.0286]"), 0);
    EXPECT_GE(find_line(log, "   >>> TAVREX_ARCHIVE.cif file has been created."), 0);
    // With the hkl file asked for, the other name.
    ASSERT_EQ(run_tavrex("CREATE_ARCHIVE job INCLUDE_HKL"), 0);
    EXPECT_TRUE(rt::file_exists("tavrex_archive_hkl.cif"));
}

// An option word before the file names is no file name: both files are joined.
TEST(CifArchive, OptionWordBeforeTheFileNames) {
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    ASSERT_EQ(run_tavrex("CREATE_ARCHIVE INCLUDE_HKL job import"), 0);
    auto log = log_lines();
    EXPECT_GE(find_line(log, "     . arg.  2: INCLUDE_HKL"), 0);
    EXPECT_GE(find_line(log, "      2. import.cif"), 0);
    EXPECT_GE(find_line(log, "  > _refine_ls_R_factor_gt                          extracted from job.cif [0.0286]"), 0);
    EXPECT_GE(find_line(log, "   >>> TAVREX_ARCHIVE_hkl.cif file has been created."), 0);
}

// Without an absorption coefficient in the inputs no transmissions are made up for the
// crystal: both stay unknown.
TEST(CifArchive, NoTransmissionsWithoutAnAbsorptionCoefficient) {
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    std::string import;
    for (const auto& line : odx_test::file_lines(data + "cif_archive_import.cif"))
        if (line.rfind("_exptl_absorpt_coefficient_mu", 0) != 0) import += line + "\n";
    write_file("import.cif", import);
    ASSERT_EQ(run_tavrex("CREATE_ARCHIVE job import"), 0);
    auto a = odx_test::file_lines("tavrex_archive.cif");
    EXPECT_GE(find_line(a, "_exptl_absorpt_coefficient_mu                        ?"), 0);
    EXPECT_GE(find_line(a, "_exptl_absorpt_correction_T_min                      ?"), 0);
    EXPECT_GE(find_line(a, "_exptl_absorpt_correction_T_max                      ?"), 0);
}

// With include_experimenter on: the laboratory of the settings, and the experimenter of
// import.cif or, when it names none, the user of the settings.
TEST(CifArchive, LaboratoryAndExperimenterFromTheSettings) {
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    write_file("tavrex.ini", "[USER]\nname = Dupont\nfirst_name = Jean\nteam = XRD group\n\n"
                             "[DEVICE]\nlab = Crystallography centre, Rennes\n\n"
                             "[ARCHIVE_AND_REPORT]\ninclude_experimenter = Y\n");
    const auto boxed = [](const std::string& text) { return "# " + text + std::string(75 - text.size(), ' ') + "#"; };
    struct Case {
        std::string import;
        std::string experimenter;
    } cases[] = {
        {odx_test::file_text(data + "cif_archive_import.cif"), "Experimenter      : A. Crystallographer"},
        {"###########\n#  Date of experiment: 12/05/17   #\n###########\ndata_import\n_exptl_crystal_colour 'pale yellow'\n",
         "Experimenter      : Jean Dupont [XRD group]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.experimenter);
        write_file("import.cif", c.import);
        std::remove("tavrex_archive.cif");
        ASSERT_EQ(run_tavrex("CREATE_ARCHIVE job import"), 0);
        const auto a = odx_test::file_lines("tavrex_archive.cif");
        EXPECT_GE(find_line(a, boxed(c.experimenter)), 0);
        EXPECT_GE(find_line(a, boxed("Laboratory        : Crystallography centre, Rennes")), 0);
    }
    std::remove("tavrex.ini");
}

TEST(CifArchive, MissingInputsAskOrStop) {
    std::remove("import.cif");
    std::remove("tavrex_archive.cif");
    // A failed run (status 1) keeps the last finished run's log: its lines are on the screen.
    ASSERT_EQ(run_tavrex("CREATE_ARCHIVE none"), 1 << 8);
    auto log = log_lines("screen.txt");
    EXPECT_GE(find_line(log, " >>> none.cif does not exist !"), 0);
    EXPECT_GE(find_line(log, "CIF files do not exist. Program will be stopped !"), 0);
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    ASSERT_EQ(run_tavrex("CREATE_ARCHIVE job.res", "n\n"), 0);
    log = log_lines();
    // The missing file is reported between empty lines, then the question.
    const int missing = find_line(log, " >>> import.cif does not exist !");
    ASSERT_GT(missing, 0);
    ASSERT_LT(missing + 4, static_cast<int>(log.size()));
    EXPECT_EQ(trim_right(log[missing - 1]), "");
    EXPECT_EQ(trim_right(log[missing + 1]), "");
    EXPECT_EQ(trim_right(log[missing + 2]), "");
    EXPECT_EQ(log[missing + 3], " >>> Final archive CIF file will not be completed !!");
    EXPECT_EQ(log[missing + 4], "     Do you want to continue (y/n[=def]) ?");
    EXPECT_FALSE(rt::file_exists("tavrex_archive.cif"));
    ASSERT_EQ(run_tavrex("CREATE_ARCHIVE job.res", "y\n"), 0);
    auto a = odx_test::file_lines("tavrex_archive.cif");
    ASSERT_GT(a.size(), 20u);
    EXPECT_EQ(a[7], "#  1. job.cif" + std::string(64, ' ') + "#");
    // Without import.cif: no date line; the sample from the data_ line of the job CIF.
    EXPECT_EQ(a[10], "# Sample ID         : s2dipy" + std::string(49, ' ') + "#");
    EXPECT_EQ(a[15], "data_S2DIPY");
}

TEST(CifArchiveParts, DatesFormulasAndSqueezeFiles) {
    struct Date {
        const char* in;
        const char* out;
    } dates[] = {{"03/07/17", "03 juillet 2017"}, {"15/11/2016", "15 novembre 2016"}, {"12/05/17", "12 mai 2017"},
                 {"01/5/2017", "01 5 2017"},      {"01/13/2017", "01 13 2017"},       {"12 mai 2017", "12 mai 2017"}};
    for (const auto& d : dates) EXPECT_EQ(date_in_words(d.in), d.out) << d.in;
    EXPECT_EQ(expand_month_in_date("12jan17"), "12 janvier 2017");
    EXPECT_EQ(expand_month_in_date("3sept2016"), "3 septembre 2016");
    EXPECT_EQ(expand_month_in_date("12mai17"), "12 mai 2017");  // not an abbreviation of the table
    EXPECT_EQ(expand_month_in_date("120517"), "120517");         // no month run
    EXPECT_EQ(expand_month_name("juil"), "juillet");
    EXPECT_EQ(expand_month_name("JUIL"), "JUIL");  // lower case only
    EXPECT_EQ(complete_year("17"), "2017");
    EXPECT_EQ(complete_year("2017"), "2017");
    write_file("import.cif", "#  Date of experiment: 12/05/17 #\n#  Sample ID :#\n#  Sample ID : s7  #\n");
    EXPECT_EQ(sample_ID_from_import_file(), "s7");
    EXPECT_EQ(remove_null_formula_elements("C10 H0 N2"), "C10 N2");
    EXPECT_EQ(remove_null_formula_elements("C10 H0.00001 N2 O"), "C10 N2 O");
    EXPECT_EQ(remove_null_formula_elements("C10 Hx N2"), "C10 Hx N2");
    init_CIF_item_record();
    archive_settings = archive_settings_type{};
    rt::open_write(CIF_output_unit, "squeeze.cif");
    write_file("MyJob.sqz", "first\nsecond\n");
    READ_SQUEEZE_FILE("MyJob");
    EXPECT_TRUE(CIF_item.SQUEEZE_read);
    EXPECT_EQ(CIF_item.SQUEEZE_file_name, "MyJob.sqz");
    write_file("platon_sqr.sqf", "a\n");
    write_file("platon.sqf", "one line\n");
    CIF_item.SQUEEZE_file_name = "platon.sqf";
    READ_SQUEEZE_FILE("MyJob");
    EXPECT_EQ(CIF_item.SQUEEZE_line_count, 1);
    archive_settings.include_squeeze = false;
    READ_SQUEEZE_FILE("MyJob");
    EXPECT_FALSE(CIF_item.SQUEEZE_read);
    rt::close(CIF_output_unit);
    auto l = odx_test::file_lines("squeeze.cif");
    // Two boxes; the second line of the first file only.
    ASSERT_EQ(l.size(), 11u);
    EXPECT_EQ(l[5], "second");
    for (const char* f : {"MyJob.sqz", "platon_sqr.sqf", "platon.sqf"}) std::remove(f);
}

}  // namespace

#include "runtime/system.h"

namespace {

struct Stopped {
    int code;
};

// The archive built in this process, with the settings given; returns its lines.
std::vector<std::string> build_archive(bool include_hkl) {
    init_program_defaults();
    init_CIF_item_record();
    archive_settings = archive_settings_type{};
    archive_settings.Include_RES_file = true;
    archive_settings.Include_HKL_file = include_hkl;
    CIF_run_state.create_archive_switch = true;
    set_archive_inputs({"job"});
    open_log(false);
    auto previous = rt::set_stop_handler([](int c, std::string_view) { throw Stopped{c}; });
    try {
        create_archive_CIF();
    } catch (const Stopped&) {
    }
    rt::set_stop_handler(previous);
    rt::close(log_unit);
    return odx_test::file_lines(include_hkl ? "tavrex_archive_hkl.cif" : "tavrex_archive.cif");
}

// The operator lines of the job CIF are looked up with the item lookup on the job channel
// (its level-3 trace names the item) and copied as written.
TEST(CifArchiveSpaceGroup, OperatorLinesOfTheJobCifThroughTheItemLookup) {
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif") +
                              "loop_\n_space_group_symop_operation_xyz\n 'x, y, z'\n '-x, -y, -z'\n\n");
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    init_program_defaults();
    init_CIF_item_record();
    archive_settings = archive_settings_type{};
    CIF_run_state.create_archive_switch = true;
    set_archive_inputs({"job"});
    open_log(false);
    debug.debug_on = debug.debug_level_3 = true;
    ASSERT_TRUE(rt::open_write(debug.debug_unit, "debug.txt", rt::Replace::at_close).ok());
    auto previous = rt::set_stop_handler([](int c, std::string_view) { throw Stopped{c}; });
    try {
        create_archive_CIF();
    } catch (const Stopped&) {
    }
    rt::set_stop_handler(previous);
    rt::close(debug.debug_unit);
    rt::close(log_unit);
    debug = debug_state{};
    EXPECT_GE(find_line(odx_test::file_lines("debug.txt"),
                        "         level 3 :  ...get_champ_value (_space_group_symop_operation_xyz)"),
              0);
    const auto& ops = CIF_item.space_group_symop_operation_xyz;
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[0], " 'x, y, z'");
    EXPECT_EQ(ops[1], " '-x, -y, -z'");
}

// The space-group step on an empty job CIF: its one line, then the stop.
TEST(CifArchiveSpaceGroup, EmptyJobCifStops) {
    init_program_defaults();
    write_file("empty_job.cif", "");
    open_log(false);
    auto previous = rt::set_stop_handler([](int c, std::string_view) { throw Stopped{c}; });
    int code = 0;
    try {
        get_archive_space_group("empty_job.cif");
    } catch (const Stopped& s) {
        code = s.code;
    }
    rt::set_stop_handler(previous);
    rt::close(log_unit);
    EXPECT_EQ(code, 1);
    const auto log = odx_test::file_lines("tavrex.log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "   > No lines can be read. Program will be stopped");
    EXPECT_EQ(tavrex_test::find_prefix(log, "   >>> empty_job.cif"), -1);
    std::remove("empty_job.cif");
}

// A job CIF whose line buffer cannot be allocated: the allocation message, then the stop.
// Run in a child process whose address space is capped a little above what it uses.
TEST(CifArchiveSpaceGroup, LineBufferThatCannotBeAllocated) {
    {
        std::ofstream job("big_job.cif");
        for (int i = 0; i < 3000000; ++i) job << "x\n";  // 3 000 000 lines: about 100 MB of line buffer
    }
    init_program_defaults();
    std::remove("tavrex.log");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (32u << 20);
        const rlimit limit{cap, cap};
        setrlimit(RLIMIT_AS, &limit);
        open_log(false);
        rt::set_stop_handler([](int c, std::string_view) {
            rt::close(log_unit);
            _exit(c);
        });
        get_archive_space_group("big_job.cif");
        rt::close(log_unit);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    const auto log = odx_test::file_lines("tavrex.log");
    EXPECT_GE(find_line(log, "  ! Problem to allocate memory for file_cif array. Program will be stopped!"), 0);
    std::remove("big_job.cif");
}

TEST(CifArchiveShelx, ResHklAndFabFilesEmbedded) {
    std::string job = odx_test::file_text(data + "cif_dipyridyl.cif");
    job += "_shelx_res_checksum 12345\n";
    write_file("job.cif", job);
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    write_file("job.res", "TITL s2dipy\nCELL 0.71073 15.8489 5.5008 23.118 90 96.916 90   \nEND\n");
    write_file("job.hkl", "   1   0   0   10.00    1.00\n   0   0   0    0.00    0.00\n");
    write_file("job.fab", "   1   0   0  1.0  0.0\n;\n_platon_squeeze_details\n;\n");
    auto a = build_archive(true);
    int res = find_line(a, "_shelx_res_file");
    ASSERT_GT(res, 0);
    EXPECT_EQ(a[res - 2], "#" + std::string(79, '.'));
    EXPECT_EQ(a[res - 5], "# .RES SHELXL file: job.res");
    EXPECT_EQ(a[res - 3], "# .FAB SHELXL file: job.fab");
    EXPECT_EQ(a[res + 1], ";");
    EXPECT_EQ(a[res + 3], "CELL 0.71073 15.8489 5.5008 23.118 90 96.916 90");
    EXPECT_EQ(a[res + 5], ";");
    EXPECT_EQ(a[res + 7], "_shelx_res_checksum              12345");
    EXPECT_EQ(a[res + 9], "# ............... End of .RES file " + std::string(45, '.'));
    int hkl = find_line(a, "_shelx_hkl_file");
    ASSERT_GT(hkl, res);
    EXPECT_EQ(a[hkl + 2], "   1   0   0   10.00    1.00");
    EXPECT_EQ(a[hkl + 4], ";");
    int fab = find_line(a, "_shelx_fab_file");
    ASSERT_GT(fab, hkl);
    // The two ";" lines of the SQUEEZE details become ")" and one ";" closes the field.
    EXPECT_EQ(a[fab + 2], "   1   0   0  1.0  0.0");
    EXPECT_EQ(a[fab + 3], ")");
    EXPECT_EQ(a[fab + 4], "_platon_squeeze_details");
    EXPECT_EQ(a[fab + 5], ")");
    EXPECT_EQ(a[fab + 6], ";");
    EXPECT_EQ(a[fab + 7], "# ............... End of .FAB file " + std::string(42, '.') + "#");
    // The archive reads as a CIF still.
    odx::Cif_Document doc = odx::Parse_Cif(a);
    EXPECT_TRUE(doc.problems.empty()) << (doc.problems.empty() ? "" : doc.problems[0].message);
}

// The 15-item atom-site loop of SHELXL: its own item names, a partly occupied atom with the
// wide occupancy column and a full one with the narrow columns.
TEST(CifArchiveLoops, FifteenItemAtomSiteLoop) {
    std::string job = odx_test::file_text(data + "cif_dipyridyl.cif");
    auto swap = [&](const std::string& from, const std::string& to) {
        auto p = job.find(from);
        ASSERT_NE(p, std::string::npos) << from;
        job.replace(p, from.size(), to);
    };
    swap(" _atom_site_symmetry_multiplicity\n _atom_site_calc_flag\n _atom_site_refinement_flags\n",
         " _atom_site_site_symmetry_order\n _atom_site_calc_flag\n _atom_site_refinement_flags_posn\n"
         " _atom_site_refinement_flags_adp\n _atom_site_refinement_flags_occupancy\n");
    swap("N1A N 0.41020(8) 0.7497(2) 0.05416(5) 0.0331(3) Uani 1 1 d . . .",
         "N1A N 0.41020(8) 0.7497(2) 0.05416(5) 0.0331(3) Uani 0.50(2) 1 d . . P . .");
    swap("C2A C 0.40875(10) 0.7474(3) -0.00387(7) 0.0387(4) Uani 1 1 d . . .",
         "C2A C 0.40875(10) 0.7474(3) -0.00387(7) 0.0387(4) Uani 1 1 d . . . . .");
    write_file("job.cif", job);
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    std::remove("job.res");
    auto a = build_archive(false);
    const int order = find_line(a, "    _atom_site_site_symmetry_order");
    ASSERT_GT(order, 0);
    EXPECT_EQ(a[order + 3], "    _atom_site_refinement_flags_adp");
    EXPECT_GE(find_line(a, "N1A  N   0.41020(8)   0.7497(2)    0.05416(5)   0.0331(3)   Uani 0.50(2)    1 d    .  . P   . ."),
              0);
    EXPECT_GE(find_line(a, "C2A  C   0.40875(10)  0.7474(3)   -0.00387(7)   0.0387(4)   Uani 1 1 d    . . . . ."), 0);
}

// The two item names written alone on their line keep their 40-column width; the absolute
// structure lines follow a Flack value; an unquoted one-word formula keeps its ends.
TEST(CifArchiveParts, PaddedNamesFlackBlockAndUnquotedFormula) {
    std::string job = odx_test::file_text(data + "cif_dipyridyl.cif");
    const std::string sum = "_chemical_formula_sum             'C10 H8 N2 S2'";
    auto p = job.find(sum);
    ASSERT_NE(p, std::string::npos);
    job.replace(p, sum.size(), "_chemical_formula_sum             C60");
    job += "_refine_ls_abs_structure_details\n;\n Flack x determined\n;\n_refine_ls_abs_structure_Flack 0.02(3)\n";
    write_file("job.cif", job);
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    std::remove("job.res");
    auto a = build_archive(false);
    const std::string padded[] = {"_refine_ls_weighting_details", "_refine_ls_abs_structure_details"};
    for (const auto& name : padded) {
        std::string line = name;
        line.resize(40, ' ');
        EXPECT_GE(find_line(a, line), 0) << name;
        EXPECT_LT(find_line(a, name), 0) << name;
    }
    EXPECT_GE(find_line(a, "_refine_ls_abs_structure_Flack          0.02(3)"), 0);
    EXPECT_GE(find_line(a, "_chemical_formula_sum                 'C60'"), 0);
}

// Without the .res file nothing is embedded, the box line follows the empty line, and the
// missing file is reported between empty lines.
TEST(CifArchiveShelx, MissingResFileEmbedsNothing) {
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    std::remove("job.res");
    write_file("job.hkl", "   1   0   0   10.00    1.00\n");
    auto a = build_archive(true);
    EXPECT_LT(find_line(a, "_shelx_res_file"), 0);
    EXPECT_LT(find_line(a, "_shelx_hkl_file"), 0);
    int rms = -1;
    for (std::size_t i = 0; i < a.size() && rms < 0; ++i)
        if (a[i].rfind("_refine_diff_density_rms", 0) == 0) rms = static_cast<int>(i);
    ASSERT_GT(rms, 0);
    ASSERT_LT(rms + 2, static_cast<int>(a.size()));
    EXPECT_EQ(a[rms + 1], "");
    EXPECT_EQ(a[rms + 2], "#" + std::string(76, '-') + "#");
    auto log = odx_test::file_lines("tavrex.log");
    const int missing = find_line(log, "   >>> job.res does not exist !");
    ASSERT_GT(missing, 0);
    ASSERT_LT(missing + 1, static_cast<int>(log.size()));
    EXPECT_EQ(trim_right(log[missing - 1]), "");
    EXPECT_EQ(trim_right(log[missing + 1]), "");
}

TEST(CifArchiveShelx, WithoutTheHklOptionOnlyTheResFile) {
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    write_file("job.res", "TITL s2dipy\nEND\n");
    write_file("job.hkl", "   1   0   0   10.00    1.00\n");
    std::remove("job.fab");
    auto a = build_archive(false);
    int res = find_line(a, "_shelx_res_file");
    ASSERT_GT(res, 0);
    EXPECT_EQ(a[res + 1], ";");
    EXPECT_EQ(a[res + 2], " .res SHELXL file: job.res");
    EXPECT_EQ(a[res + 3], "#" + std::string(68, '-'));
    EXPECT_LT(find_line(a, "_shelx_hkl_file"), 0);
    EXPECT_GE(find_line(a, "# .HKL SHELXL file: job.hkl"), 0);
}


// The builder run in this process on job.cif and import.cif, with a change of its own made
// after the defaults are set; returns the stop code and message of the run.
struct builder_stop {
    int code = -1;
    std::string message;
};
builder_stop run_builder(void (*change)()) {
    init_program_defaults();
    init_CIF_item_record();
    archive_settings = archive_settings_type{};
    archive_settings.Include_RES_file = true;
    CIF_run_state.create_archive_switch = true;
    set_archive_inputs({"job"});
    change();
    // A new log is written in place, outside the files the run replaces.
    std::filesystem::remove("tavrex.log");
    open_log(false);
    static builder_stop stop;
    stop = builder_stop{};
    auto previous = rt::set_stop_handler([](int c, std::string_view m) {
        stop = builder_stop{c, std::string(m)};
        throw Stopped{c};
    });
    try {
        create_archive_CIF();
    } catch (const Stopped&) {
    }
    rt::set_stop_handler(previous);
    rt::close(log_unit);
    return stop;
}

bool log_holds(const std::string& text) {
    for (const auto& l : odx_test::file_lines("tavrex.log"))
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void write_inputs() {
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
}

// An archive that cannot be created, a .res file found but not readable: the run ends with
// the system's message, and nothing says the archive was made.
TEST(CifArchiveFailures, UnwritableArchiveAndUnreadableResFileStopWithTheSystemMessage) {
    rt::forget_write_errors();
    write_inputs();
    std::filesystem::create_directory("tavrex_archive.cif");
    auto stop = run_builder([] {});
    EXPECT_EQ(stop.code, 1);
    EXPECT_NE(stop.message.find("tavrex_archive.cif"), std::string::npos) << stop.message;
    EXPECT_FALSE(log_holds("Unable to create"));
    std::filesystem::remove("tavrex_archive.cif");

    rt::forget_write_errors();
    std::filesystem::create_directory("job.res");
    stop = run_builder([] {});
    EXPECT_EQ(stop.code, 1);
    EXPECT_NE(stop.message.find("job.res"), std::string::npos) << stop.message;
    EXPECT_FALSE(log_holds("file has been created"));
    std::filesystem::remove("job.res");
    rt::forget_write_errors();
}

// A replacement of the old archive that the file system refuses is a failed run, not a
// created archive.
TEST(CifArchiveFailures, RefusedReplacementIsNoCreatedArchive) {
    rt::forget_write_errors();
    write_inputs();
    write_file("tavrex_archive.cif", "an archive of an earlier run\n");
    rt::hold_replacements();
    auto fault = rt::set_replace_fault([](const std::string& path) {
        return path.find("tavrex_archive.cif") != std::string::npos ? EACCES : 0;
    });
    auto stop = run_builder([] {});
    rt::set_replace_fault(fault);
    rt::discard_replacements();
    rt::forget_write_errors();
    EXPECT_EQ(stop.code, 1);
    EXPECT_FALSE(stop.message.empty());
    EXPECT_FALSE(log_holds("file has been created"));
    EXPECT_EQ(odx_test::file_lines("tavrex_archive.cif"), std::vector<std::string>{"an archive of an earlier run"});
}

// The title line carries the whole version text.
TEST(CifArchiveFailures, TitleLineWithTheWholeVersionText) {
    rt::forget_write_errors();
    write_inputs();
    std::filesystem::remove("job.res");
    auto stop = run_builder([] { program.version = "2 January 2027 (b)"; });
    EXPECT_EQ(stop.code, 0) << stop.message;
    const std::string text = "CIF file created and formatted by TAVREX (2 January 2027 (b))";
    const int k = (78 - static_cast<int>(text.size())) / 2 - 1;
    EXPECT_GE(find_line(odx_test::file_lines("tavrex_archive.cif"),
                        "#" + std::string(k, ' ') + text + std::string(76 - k - text.size(), ' ') + "#"),
              0);
}

}  // namespace

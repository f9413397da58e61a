// The archive CIF of CREATE_ARCHIVE: the job CIF and import.cif joined, framed and aligned.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "tavrex/tavrex_cif_archive.h"
#include "tavrex/tavrex_cif_state.h"
#include "tavrex/tavrex_keywords.h"
#include "tavrex/tavrex_messages.h"
#include "tavrex/tavrex_state.h"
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

std::vector<std::string> log_lines() {
    std::vector<std::string> l;
    for (auto& line : odx_test::file_lines("tavrex.log")) l.push_back(line.size() >= 2 ? line.substr(2) : line);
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

TEST(CifArchive, MissingInputsAskOrStop) {
    std::remove("import.cif");
    std::remove("tavrex_archive.cif");
    ASSERT_EQ(run_tavrex("CREATE_ARCHIVE none"), 0);
    auto log = log_lines();
    EXPECT_GE(find_line(log, " >>> none.cif does not exist !"), 0);
    EXPECT_GE(find_line(log, "CIF files do not exist. Program will be stopped !"), 0);
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    ASSERT_EQ(run_tavrex("CREATE_ARCHIVE job.res", "n\n"), 0);
    log = log_lines();
    EXPECT_GE(find_line(log, " >>> import.cif does not exist !"), 0);
    EXPECT_GE(find_line(log, "     Do you want to continue (y/n[=def]) ?"), 0);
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

// The SHELXL files of the WinGX structure in a completed archive: the .res file after the
// residual density, the .hkl file after a blank line only when it exists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace fs = std::filesystem;

namespace {

using tavrex_test::find_line;
using tavrex_test::write_file;

const std::string data = std::string(TEST_DATA_DIR) + "/";
const std::string box = "#" + std::string(76, '-') + "#";

std::string trim_right_copy(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::vector<std::string> completed_archive() {
    std::string command = "cd job_1 && WINGXDIR=../wx '" + std::string(TAVREX_BINARY) +
                          "' ARCHIVE.CIF INCLUDE_HKL < /dev/null > screen.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return odx_test::file_lines("job_1/archive_tavrex_hkl.cif");
}

TEST(CifCompletionShelx, ResAndHklFilesOfTheWinGXStructure) {
    fs::create_directories("wx");
    fs::create_directories("job_1");
    std::string job = odx_test::file_text(data + "cif_dipyridyl.cif");
    const std::string wave = "_diffrn_radiation_wavelength      0.71073\n";
    job.replace(job.find(wave), wave.size(), wave + "_refine_diff_density_rms          0.05\n");
    write_file("job_1/archive.cif", job);
    write_file("job_1/tavrex.ini", "[ARCHIVE_AND_REPORT]\ninclude_RES_file = 1\n");
    write_file("wx/wingx.ini", "StructureDirectory=" + fs::absolute("wx").string() + "\nStructureName=s2\n");
    write_file("wx/s2.res", "TITL s2\nEND   \n");
    const std::vector<std::string> res_field = {
        "_refine_diff_density_rms          0.05", " ", "_iucr_refine_instructions_details", ";",
        " .res SHELXL file: s2.res", std::string(65, '.'), "TITL s2", "END", ";", "# End of res file"};

    // Without the .hkl file: the box line follows the .res field directly.
    auto a = completed_archive();
    int at = find_line(a, res_field[0]);
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 10, static_cast<int>(a.size()));
    for (std::size_t k = 0; k < res_field.size(); ++k) EXPECT_EQ(a[at + k], res_field[k]) << k;
    EXPECT_EQ(a[at + 10], box);
    auto screen = odx_test::file_lines("job_1/screen.txt");
    // The missing file is reported between empty lines.
    const int missing = find_line(screen, "   >>> " + fs::absolute("wx").string() + "/s2.hkl does not exist !");
    ASSERT_GT(missing, 0);
    EXPECT_EQ(trim_right_copy(screen[missing - 1]), "");
    ASSERT_LT(missing + 1, static_cast<int>(screen.size()));
    EXPECT_EQ(trim_right_copy(screen[missing + 1]), "");

    // With it: a blank line, then its own field.
    write_file("wx/s2.hkl", "   1   0   0   10.00    1.00\n");
    a = completed_archive();
    at = find_line(a, res_field[0]);
    ASSERT_GE(at, 0);
    const std::vector<std::string> hkl_field = {" ", "_iucr_refine_reflections_details", ";", " .hkl SHELXL file: s2.hkl",
                                                std::string(65, '.'), "   1   0   0   10.00    1.00", ";",
                                                "# End of hkl file", box};
    ASSERT_LT(at + 10 + hkl_field.size(), a.size());
    for (std::size_t k = 0; k < hkl_field.size(); ++k) EXPECT_EQ(a[at + 10 + k], hkl_field[k]) << k;
}

// A .res file that is found but cannot be read ends the completion with the system's
// message: the archive is not finished with an empty .res field.
TEST(CifCompletionShelx, UnreadableResFileStopsTheCompletion) {
    fs::create_directories("wx_3/s3.res");
    fs::create_directories("job_3");
    std::string job = odx_test::file_text(data + "cif_dipyridyl.cif");
    const std::string wave = "_diffrn_radiation_wavelength      0.71073\n";
    job.replace(job.find(wave), wave.size(), wave + "_refine_diff_density_rms          0.05\n");
    write_file("job_3/archive.cif", job);
    write_file("job_3/tavrex.ini", "[ARCHIVE_AND_REPORT]\ninclude_RES_file = 1\n");
    write_file("wx_3/wingx.ini", "StructureDirectory=" + fs::absolute("wx_3").string() + "\nStructureName=s3\n");
    std::string command = "cd job_3 && WINGXDIR=../wx_3 '" + std::string(TAVREX_BINARY) +
                          "' ARCHIVE.CIF < /dev/null > screen.txt 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    auto screen = odx_test::file_lines("job_3/screen.txt");
    bool said = false;
    for (const auto& l : screen) said = said || (l.find("s3.res") != std::string::npos && l.find("directory") != std::string::npos);
    EXPECT_TRUE(said);
}

}  // namespace

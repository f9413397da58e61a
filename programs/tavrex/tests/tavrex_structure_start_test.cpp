// A structure file named on the command line (SHELX .ins or .res, control file .pcr,
// CIF): the structure is read, the files that the settings or the command line ask for
// are written, and a run that only converts a file ends there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string closing = "   All TAVREX results are stored in TAVREX.log file.";

run_result run_with(const std::string& arguments, const std::string& ini) {
    std::remove("tavrex.ini");
    if (!ini.empty()) write_file("tavrex.ini", ini);
    std::string command = std::string("'") + TAVREX_BINARY + "' " + arguments + " < /dev/null > screen.txt 2>&1";
    run_result r;
    r.status = std::system(command.c_str());
    for (auto& line : odx_test::file_lines("tavrex.log")) r.log.push_back(line.size() >= 2 ? line.substr(2) : line);
    return r;
}

class StructureStart : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string data = std::string(TEST_DATA_DIR) + "/";
        write_file("x.ins", odx_test::file_text(data + "report/p21c.ins"));
        write_file("y.res", odx_test::file_text(data + "report/p21c.ins"));
        write_file("d.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    }
};

TEST_F(StructureStart, InstructionFileWritesRequestedFilesAndStops) {
    auto r = run_with("x.ins", "[COMMAND LINE ARGUMENTS]\ncreate_CFL = 1\ncreate_KVS = 1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_GE(find_line(r.log, "  Input TAVREX file: x.ins"), 0);
    EXPECT_GE(find_line(r.log, "   >> x_ins.CFL file has been created."), 0);
    EXPECT_GE(find_line(r.log, "   >> x_ins.KVS (for Kaleidon) file has been created."), 0);
    EXPECT_TRUE(std::filesystem::exists("x_ins.CFL"));
    EXPECT_EQ(find_line(r.log, closing), -1);  // a conversion run ends once its files are written
    EXPECT_GE(find_prefix(odx_test::file_lines("x_ins.CFL"), "CELL     5.0000   6.0000   7.0000"), 0);
    // Z of the ZERR card and the species of SFAC and UNIT go into the keyword file.
    auto cfl = odx_test::file_lines("x_ins.CFL");
    int z = find_line(cfl, "ZUNIT  4.0");
    ASSERT_GE(z, 0);
    EXPECT_EQ(cfl[z + 1], "SFAC  C      O     ");
    EXPECT_EQ(cfl[z + 2], "UNIT     8.0    8.0");
    EXPECT_EQ(cfl[z + 3], "SPGR P 1 21/c 1");

    // A .res file is read as an instruction file and names its outputs after its kind.
    r = run_with("y.res", "[COMMAND LINE ARGUMENTS]\ncreate_CFL = 1\n");
    EXPECT_TRUE(std::filesystem::exists("y_res.CFL"));
    EXPECT_GE(find_line(r.log, "  . SFAC:   C   O"), 0);
}

TEST_F(StructureStart, WithoutRequestsTheRunEndsWithTheClosingLines) {
    struct Case {
        const char* arguments;
        const char* ini;
        const char* written;  // file that must exist afterwards, "" for none
        bool closing_lines;
    };
    const Case cases[] = {
        {"x.ins", "", "", true},
        {"d.cif", "", "", true},
        // INS creation alone is no conversion-only request: the run goes on to its end.
        {"d.cif", "[COMMAND LINE ARGUMENTS]\ncreate_INS = 1\n", "d_cif.INS", true},
        {"d.cif", "[COMMAND LINE ARGUMENTS]\ncreate_PCR = 1\n", "d_cif.PCR", false},
        // The writer's header form is not read back: no file, no stop.
        {"d.cif", "[COMMAND LINE ARGUMENT]\ncreate_PCR = 1\n", "", true},
        // The pattern files take the stem of the CIF.
        {"d.cif PAT_N", "", "d_pat_n.XY", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + " / " + c.ini);
        for (const char* f : {"d_cif.INS", "d_cif.PCR", "d_pat_n.XY", "x_ins.CFL"}) std::remove(f);
        auto r = run_with(c.arguments, c.ini);
        EXPECT_EQ(r.status, 0);
        if (*c.written) {
            EXPECT_TRUE(std::filesystem::exists(c.written));
        }
        EXPECT_FALSE(std::filesystem::exists("x_ins.CFL"));
        EXPECT_EQ(find_line(r.log, closing) >= 0, c.closing_lines);
    }
}

TEST_F(StructureStart, ControlFileIsReadBackAndConverted) {
    run_with("d.cif", "[COMMAND LINE ARGUMENTS]\ncreate_PCR = 1\n");
    std::filesystem::copy_file("d_cif.PCR", "e.pcr", std::filesystem::copy_options::overwrite_existing);
    auto r = run_with("e.pcr", "[COMMAND LINE ARGUMENTS]\ncreate_CFL = 1\n");
    EXPECT_GE(find_line(r.log, "   >> e_pcr.CFL file has been created."), 0);
    EXPECT_GE(find_line(r.log, closing), 0);  // a control file has no stop test
    EXPECT_GE(find_prefix(odx_test::file_lines("e_pcr.CFL"), "SPGR P 21/c"), 0);
}

// The ACTA of an instruction file opens the CIF output as the keyword does.
TEST_F(StructureStart, ActaOfAnInstructionFileOpensTheCifOutput) {
    std::string ins = odx_test::file_text("x.ins");
    auto at = ins.find("\nSFAC");
    ASSERT_NE(at, std::string::npos);
    write_file("acta.ins", ins.substr(0, at) + "\nACTA" + ins.substr(at));
    std::remove("tavrex.cif");
    auto r = run_with("acta.ins", "");
    EXPECT_EQ(r.status, 0);
    auto cif = odx_test::file_lines("tavrex.cif");
    ASSERT_FALSE(cif.empty());
    EXPECT_EQ(cif[1], "#                   CIF file created by TAVREX            #");
    EXPECT_GE(find_line(cif, "data_tavrex"), 0);
    std::remove("tavrex.cif");
}

TEST_F(StructureStart, CifOutputOpensWithHeaderAndANamePatIsThePatternOption) {
    auto r = run_with("d.cif ACTA", "");
    auto cif = odx_test::file_lines("tavrex.cif");
    ASSERT_FALSE(cif.empty());
    EXPECT_EQ(cif[1], "#                   CIF file created by TAVREX            #");
    EXPECT_GE(find_line(cif, "data_global"), 0);
    EXPECT_TRUE(std::filesystem::exists("archive_tavrex.cif"));

    // Every word that begins with PAT is the PAT option, a file name too: the CIF
    // pattern.cif is read and its powder pattern written, and the run stops there. A CIF
    // of another name is read without a pattern.
    struct Case {
        const char* name;
        bool pattern;
    };
    for (const Case c : {Case{"pattern.cif", true}, Case{"other.cif", false}}) {
        SCOPED_TRACE(c.name);
        write_file(c.name, odx_test::file_text("d.cif"));
        const std::string stem = std::string(c.name).substr(0, std::string(c.name).find('.'));
        std::remove((stem + "_pat_x.XY").c_str());
        r = run_with(c.name, "");
        EXPECT_EQ(std::filesystem::exists(stem + "_pat_x.XY"), c.pattern);
        EXPECT_EQ(find_line(r.log, closing) >= 0, !c.pattern);
    }
}

// An archive CIF chosen at the prompt turns CIF output on; the diffractometer of the settings
// adds its data-collection block at the end of the run.
TEST_F(StructureStart, ArchiveCifAtThePromptWritesTheDeviceReferences) {
    write_file("archive.cif", odx_test::file_text("d.cif"));
    write_file("tavrex.ini", "[OPTIONS]\nskip_start_menu = 0\n\n[DEVICE]\ndiffractometer = APEXII\n");
    write_file("menu.txt", "2\narchive.cif\n0\n");
    std::string command = std::string("'") + TAVREX_BINARY + "' < menu.txt > screen.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists("archive_tavrex.cif"));
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_GE(find_line(cif, "_diffrn_measurement_device_type    'APEXII, Bruker-AXS'"), 0);
    EXPECT_GE(find_line(cif, "data_global"), 0);
    std::remove("tavrex.ini");
}

TEST_F(StructureStart, ArchiveCreationListsItsOptions) {
    const std::string data = std::string(TEST_DATA_DIR) + "/";
    write_file("job.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    write_file("import.cif", odx_test::file_text(data + "cif_archive_import.cif"));
    auto r = run_with("CREATE_ARCHIVE job import NO_SQZ", "[ARCHIVE_AND_REPORT]\ninclude_RES_file = 1\n");
    int options = find_line(r.log, "  . Create_archive options  :");
    ASSERT_GE(options, 0);
    EXPECT_EQ(r.log[options + 1], "        - include res file   : Y");
    EXPECT_EQ(r.log[options + 2], "        - include hkl file   : N");
    EXPECT_EQ(r.log[options + 3], "        - include squeeze    : N");
    EXPECT_EQ(r.log[options - 2], "     . arg.  3: import");  // the option word is not listed
}

}  // namespace

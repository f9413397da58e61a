// The SHELXL job made from a structure solution keeps the wavelength of the data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string solution_data = std::string(TEST_DATA_DIR) + "/report/solution/";

TEST(SolutionJobWavelength, CellCardOfTheJobKeepsTheWavelengthOfTheSolution) {
    struct Case {
        const char* card;  // CELL card of the solution
        const char* job;   // CELL card of the job: the cell of struct.cif
    } cases[] = {
        {"CELL 1.54178 7.12 10.57 12.00 90.00 101.2 90.00",
         "CELL    1.54178    7.1234   10.5670   12.0011   90.0000  101.2300   90.0000"},
        {"CELL 0.71073 7.12 10.57 12.00 90.00 101.2 90.00",
         "CELL    0.71073    7.1234   10.5670   12.0011   90.0000  101.2300   90.0000"},
        {"CELL", "CELL    0.71073    7.1234   10.5670   12.0011   90.0000  101.2300   90.0000"},
    };
    write_file("struct.cif", odx_test::file_text(solution_data + "struct.cif"));
    write_file("import.hkl", odx_test::file_text(solution_data + "import.hkl"));
    std::string res = odx_test::file_text(solution_data + "import.res");
    const std::string mo = "CELL 0.71073 7.12 10.57 12.00 90.00 101.2 90.00";
    ASSERT_NE(res.find(mo), std::string::npos);
    for (const auto& c : cases) {
        std::string r = res;
        r.replace(r.find(mo), mo.size(), c.card);
        write_file("import.res", r);
        write_file("answers.txt", "20\nn\n");
        ASSERT_EQ(std::system(("'" + std::string(TAVREX_BINARY) + "' SOLVE_TO_INS < answers.txt > screen.txt 2>&1").c_str()),
                  0);
        auto job = odx_test::file_lines("job.ins");
        EXPECT_GE(find_line(job, c.job), 0) << c.card;
    }
}

// Without struct.cif no job can be made: the run says the file is missing, ends with
// status 1 and writes no job file.
TEST(SolutionJobFiles, AMissingInputEndsTheRunAsAFailure) {
    struct Case {
        const char* option;
        bool with_struct_cif;
        const char* missing;
        const char* answers;  // temperature, skip of large Uiso
        bool empty_result = false;  // import.res exists and holds nothing
    } cases[] = {
        {"SOLVE_TO_INS", false, "   >>> struct.cif does not exist !", ""},
        {"CREATE_INS", false, "   >>> struct.cif does not exist !", ""},
        {"CREATE_INS", true, "   >>> import.res does not exist !", "20\nn\n"},
        {"SOLVE_TO_INS", true, "   > No lines can be read. Program will be stopped", "20\nn\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + (c.with_struct_cif ? " with struct.cif" : "") +
                     (c.empty_result ? ", empty import.res" : ""));
        for (const char* f : {"struct.cif", "import.res", "import.hkl", "job.ins", "screen.txt"}) std::filesystem::remove(f);
        if (c.with_struct_cif) write_file("struct.cif", odx_test::file_text(solution_data + "struct.cif"));
        if (c.empty_result) write_file("import.res", "");
        write_file("answers.txt", c.answers);
        const int status = std::system(
            ("'" + std::string(TAVREX_BINARY) + "' " + c.option + " < answers.txt > screen.txt 2>&1").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_GE(find_line(odx_test::file_lines("screen.txt"), c.missing), 0);
        EXPECT_LT(find_prefix(odx_test::file_lines("screen.txt"), "   >>> Input error"), 0);  // the message alone
        if (c.empty_result) {
            EXPECT_LT(find_line(odx_test::file_lines("screen.txt"), "   >>> import.res does not exist !"), 0);
        }
        EXPECT_FALSE(std::filesystem::exists("job.ins"));
    }
}

// A job file that cannot be created ends the run as a failed one, with the system's message
// and no claim that the job was written.
TEST(SolutionJobFiles, AJobFileThatCannotBeCreatedStopsTheRun) {
    write_file("struct.cif", odx_test::file_text(solution_data + "struct.cif"));
    write_file("import.hkl", odx_test::file_text(solution_data + "import.hkl"));
    write_file("import.res", odx_test::file_text(solution_data + "import.res"));
    write_file("answers.txt", "20\nn\n");
    std::filesystem::remove_all("job.ins");
    std::filesystem::create_directory("job.ins");
    const int status =
        std::system(("'" + std::string(TAVREX_BINARY) + "' SOLVE_TO_INS < answers.txt > screen.txt 2>&1").c_str());
    std::filesystem::remove_all("job.ins");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    const auto screen = odx_test::file_lines("screen.txt");
    auto holds = [&](const std::string& text) {
        for (const auto& l : screen)
            if (l.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_FALSE(holds("Unable to"));
    EXPECT_FALSE(holds("file for SHELXL has been created."));
    EXPECT_FALSE(holds("All TAVREX results are stored"));  // the run stops at the job file
    EXPECT_TRUE(holds("job.ins"));
}

}  // namespace

namespace {

// END alone or followed by a blank ends the copy of the solution file; a longer word does not.
TEST(SolutionJobFiles, EndCardEndsTheCopy) {
    struct Case {
        const char* end_card;
        bool copy_ends;
        const char* last;  // last line of the job file
    } cases[] = {{"END", true, "END"}, {"END 1", true, "END 1"}, {"END   ", true, "END"}, {"ENDX", false, "END"}};
    write_file("struct.cif", odx_test::file_text(solution_data + "struct.cif"));
    write_file("import.hkl", odx_test::file_text(solution_data + "import.hkl"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end_card);
        write_file("import.res", std::string("TITL t\nCELL 0.71073 7.12 10.57 12.00 90.00 101.2 90.00\nSFAC C\n") +
                                     c.end_card + "\nREM after\nEND\n");
        write_file("answers.txt", "20\nn\n");
        ASSERT_EQ(std::system(("'" + std::string(TAVREX_BINARY) + "' SOLVE_TO_INS < answers.txt > screen.txt 2>&1").c_str()),
                  0);
        auto job = odx_test::file_lines("job.ins");
        ASSERT_FALSE(job.empty());
        EXPECT_EQ(find_line(job, "REM after") < 0, c.copy_ends);
        EXPECT_EQ(job.back(), c.last);
    }
}

}  // namespace

namespace {

// The job is made without a listing of the solution file (no title, cell nor atoms), while
// the chemistry of its SFAC/UNIT content still shows its molecular features and density.
// Reading the same result file as a keyword lists it all.
TEST(SolutionJobFiles, ResultFileIsReadWithoutListing) {
    struct Case {
        const char* arguments;
        bool listed;
    } cases[] = {{"SOLVE_TO_INS", false}, {"SOLVE_TO_INS ANIS", false}, {"run.cfl", true}};
    write_file("struct.cif", odx_test::file_text(solution_data + "struct.cif"));
    write_file("import.hkl", odx_test::file_text(solution_data + "import.hkl"));
    write_file("import.res", odx_test::file_text(solution_data + "import.res"));
    write_file("run.cfl", "READ_INS import.res\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::filesystem::remove("tavrex.log");
        write_file("answers.txt", "20\nn\n");
        ASSERT_EQ(std::system(("'" + std::string(TAVREX_BINARY) + "' " + c.arguments + " < answers.txt > screen.txt 2>&1").c_str()),
                  0);
        for (const char* file : {"screen.txt", "tavrex.log"}) {
            const auto lines = odx_test::file_lines(file);
            EXPECT_EQ(find_prefix(lines, "    . TITL:") >= 0, c.listed) << file;
            EXPECT_GE(find_prefix(lines, "            Molecular features"), 0) << file;
            EXPECT_GE(find_prefix(lines, "      >> Density (g/cm3)"), 0) << file;
            EXPECT_GE(find_prefix(lines, "     >> Molecular formula:  C6 H8 O2"), 0) << file;
        }
    }
}

}  // namespace

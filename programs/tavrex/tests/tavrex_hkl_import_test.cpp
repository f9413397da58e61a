// The reflection file of a .P4P import: which file is taken, whether its records carry
// direction cosines, and the reflection loop it adds to import.cif.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runtime/channels.h"
#include "runtime/system.h"
#include "tavrex/reflections/tavrex_hkl_tools.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "test_support/text_files.h"

namespace {

// The temporary stream is destroyed at the end of the statement, so the text is on disk before the
// reader opens the file. An earlier file of the same name is replaced.
void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

// Compares whole lines, blanks included, and returns the index of the first match or -1, hence the
// checks against 0.
int find_line(const std::vector<std::string>& lines, const std::string& line) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line) return static_cast<int>(i);
    return -1;
}

// These tests call the reader inside the test process, so its settings and arrays are globals that
// outlive a test. Each test therefore fills saint_import itself.
class SaintImport : public ::testing::Test {
protected:
    void SetUp() override {
        tavrex::init_program_defaults();
        tavrex::open_log(false);
    }
    void TearDown() override { rt::close_all(); }
};

TEST_F(SaintImport, PlainShelxFileOfTheP4PFileGivesALoopWithoutCosines) {
    // MY.P4P with only MY_0M.HKL present takes MY_0M.HKL.
    write_file("MY.P4P", "FILEID\n");
    write_file("MY_0M.HKL", "   1   2   3  100.00   10.00   1\n   2   0   0   50.00    5.00   1\n   0   0   0    0.00    0.00   0\n");
    tavrex::saint_import = {"MY.P4P", "", false};
    // The "cos" pass comes first: it looks at the file and sets cos_dir_present. The "data" pass
    // then writes the reflection loop.
    tavrex::READ_SHELX_HKL("cos");
    EXPECT_FALSE(tavrex::HKL_arrays.cos_dir_present);
    tavrex::READ_SHELX_HKL("data");
    // The log and import.cif are closed before they are read back, so that no text is still
    // waiting in a buffer.
    rt::close_all();
    auto log = odx_test::file_lines("tavrex.log");
    EXPECT_GE(find_line(log, "    . HKL file: MY_0M.HKL"), 0);
    auto cif = odx_test::file_lines("import.cif");
    EXPECT_GE(find_line(cif, "#                            HKL DATA from SADABS                            #"), 0);
    int loop = find_line(cif, "_refln_scale_group_code");
    // The two assertions guard the indexing below: the last label of the loop must exist and be
    // followed by three records.
    ASSERT_GE(loop, 0);
    ASSERT_LT(loop + 3, static_cast<int>(cif.size()));
    EXPECT_EQ(cif[loop + 1], "   1    2    3   100.00    10.00    1");
    EXPECT_EQ(cif[loop + 3], "   0    0    0     0.00     0.00    0");  // the 0 0 0 record is taken too
    EXPECT_GE(find_line(cif, "#                              END OF CIF FILE                               #"), 0);
}

TEST_F(SaintImport, CosinesOfTheFirstRecordMarkASaintFile) {
    write_file("X_0M.P4P", "FILEID\n");
    write_file("X_0M.HKL",
               "   1   2   3  100.00   10.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n");
    tavrex::saint_import = {"X_0M.P4P", "", false};
    tavrex::READ_SHELX_HKL("cos");
    EXPECT_TRUE(tavrex::HKL_arrays.cos_dir_present);
    tavrex::READ_SHELX_HKL("data");
    rt::close_all();
    auto cif = odx_test::file_lines("import.cif");
    EXPECT_GE(find_line(cif, "_refln_nonius_diffracted_cos_cstar"), 0);
    EXPECT_GE(find_line(cif, " 0.10000  0.20000  0.30000  0.40000  0.50000  0.60000"), 0);
}

TEST_F(SaintImport, MissingReflectionFileStopsTheProgram) {
    write_file("Z.P4P", "FILEID\n");
    tavrex::saint_import = {"Z.P4P", "", false};
    // The handler throws an int in place of ending the process, which would take the whole test
    // run with it. The former handler is kept and put back afterwards.
    auto previous = rt::set_stop_handler([](int, std::string_view) { throw 1; });
    EXPECT_THROW(tavrex::READ_SHELX_HKL("cos"), int);
    rt::set_stop_handler(previous);
    rt::close_all();
    auto log = odx_test::file_lines("tavrex.log");
    EXPECT_GE(find_line(log, "    !! Z_0M.HKL does not exist. Program is stopped !!"), 0);
}

}  // namespace

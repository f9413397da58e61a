// The wavelength of the CELL record of the SHELX instruction file for integrated
// intensities: that of the pattern's own data set, not the run-wide single-crystal value.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/integrated_intensity_file.h"
#include "export/map_inputs.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "test_support/cells_and_groups.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The CELL record written for pattern 1 of a phase of P -1 without atoms.
std::string cell_record(int irf, int cry, float set_lambda) {
    const fs::path dir = fs::current_path() / "shelx_wavelength";
    fs::create_directories(dir);
    CODFIL[0] = (dir / "shx").string();
    Run_Flags.Title = "Wavelength of the data set";
    Run_Flags.Cry = cry;
    Phase_Records[0].Pattern[0].SX_Lambda = 1.5406f;
    Pattern_Records[0].Lambda1 = 1.9090f;
    Phase_Record& ph = Phase_Records[0];
    ph.Nat = 0;
    ph.Cell = odx_test::cubic_cell(5.0f);
    ph.Space_Group = odx_test::space_group("P -1");
    ph.Space_Group_Symbol = "P -1";
    ph.Nsym = 1;
    ph.Cen = 2;
    ph.Pattern[0].Irf = irf;
    Intensity_Summaries[0][0].Lambda = set_lambda;
    Write_SHELX_Ins(1);
    std::ifstream in(dir / "shx.ins");
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    return line.substr(0, 13);
}

TEST(Shelx_Ins_Wavelength, IntegratedIntensitiesTakeTheirDataSet) {
    struct Case {
        int irf, cry;
        float set_lambda;
        const char* cell;
    };
    for (const Case& c : {Case{4, 0, 0.7107f, "CELL   0.7107"},    // the data set's, not SX_Lambda
                          Case{-4, 0, 0.8000f, "CELL   0.8000"},
                          Case{4, 4, 0.0f, "CELL   1.5406"},      // a simulation reads no data set
                          Case{0, 0, 0.7107f, "CELL   1.9090"}})   // a powder pattern: Lambda1
        EXPECT_EQ(cell_record(c.irf, c.cry, c.set_lambda), c.cell) << c.irf << " " << c.cry;
    Run_Flags.Cry = 0;
    Intensity_Summaries[0][0].Lambda = 0.0f;
}

}  // namespace
}  // namespace korvane

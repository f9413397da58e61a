// Files of the end of a run that cannot be created: the run ends, naming the file,
// and the file's place is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "final_run_fixture.h"
#include "report/anomalous_simulation.h"
#include "report/final_parameters.h"
#include "report/grace_file.h"
#include "report/pattern_tables.h"
#include "report/plot_files.h"
#include "report/side_files.h"
#include "report/size_strain_files.h"
#include "report/zgf_files.h"

namespace korvane {
namespace {

using final_test::Final_Run;
using final_test::shape;

// Pattern 2 (resonant, data code "tres") a copy of pattern 1, the reference.
void second_pattern() {
    Run_Flags.NPATT = 2;
    // CODFIL is indexed by the pattern number itself, so pattern 2 is entry 2, whereas the record
    // arrays count from 0 and hold it at index 1.
    CODFIL[2] = "tres";
    Pattern_Records[1] = Pattern_Records[0];
    Observed_Patterns[1] = Observed_Patterns[0];
    Cycle_Patterns[1].NPTS = 5;
    for (auto* a : {&TXV, &Y, &VAR, &YC, &BK}) {
        // The five values are copied out before shape gives the array its two columns, since they
        // are needed afterwards to fill both.
        const std::vector<float> one(a->data.begin(), a->data.begin() + 5);
        shape(*a, 5, 2);
        for (int i = 0; i < 5; ++i) (*a)(i, 0) = (*a)(i, 1) = one[static_cast<std::size_t>(i)];
    }
    // The positions are then replaced by 20 to 60 degrees in both columns, so the two patterns
    // share the same points.
    for (int i = 0; i < 5; ++i) TXV(i, 0) = TXV(i, 1) = 20.0f + 10.0f * i;
    shape(KR, 5, 2);
}

void set_cell() { odx::Define_Cell({5.4f, 5.4f, 5.4f}, {90.0f, 90.0f, 90.0f}, Phase_Records[0].Cell); }

TEST(UnopenableRunFiles, EndTheRunNamingTheFile) {
    struct Case {
        const char* file;
        std::function<void()> setup, write;
    };
    // Some files need more than one case: t.seq is written for Rpa -3 and for -2, and t_size_1.bin
    // is blocked while t_size_1.siz is free, so the text file doesn't stop the run first.
    const Case cases[] = {
        {"t.agr", [] {}, [] { Write_Grace_Project(1, 2, 90.0f, 5); }},
        {"t.pl2", [] {}, [] { Write_Plot_Files_Integer(1, 2, 10.0f, 90.0f); }},
        {"t.pl1", [] {}, [] { Write_Plot_Files_Free(1, 2, 10.0f, 90.0f); }},
        {"tdata.calc", [] {}, [] { Write_Calculated_Pattern_File(1, 90.0f); }},
        {"t_21.zgf", second_pattern, [] { Write_Anomalous_Difference_Plot(2, 1, 5, 5); }},
        {"t_21.prf", second_pattern, [] { Write_Simulated_Anomalous_Files(2, 1, 5); }},
        {"t.seq", [] { Run_Flags.Rpa = -3; }, [] { Write_Seq_File({}); }},
        {"t.seq", [] { Run_Flags.Rpa = -2; }, [] { Write_Seq_File({}); }},
        {"TOF_irf_file.irf",
         [] {
             // The table state is global and is cleared first; Uni 1 with Res 0 then makes the
             // pattern one that needs the file, or nothing would be opened.
             TOF_Table = {};
             Pattern_Records[0].Uni = 1;
             Pattern_Records[0].Res = 0;
         },
         [] { Open_TOF_Table(); }},
        {"t_size_1.siz", set_cell, [] { Write_Size_File(1, 1, 15000.0f); }},
        {"t_strain_1.str", set_cell, [] { Write_Strain_File(1, 1); }},
        {"t_size_1.bin", set_cell, [] { Write_Size_File(1, 1, 15000.0f); }},
    };
    for (const Case& c : cases) {
        // A new run for each case, made before its setup, keeps the changes of one case out of the
        // next and gives it a log of its own.
        Final_Run run;
        c.setup();
        // Anything left under this name goes first, as an existing file would keep the folder from
        // being made.
        std::filesystem::remove_all(c.file);
        std::filesystem::create_directory(c.file);  // a folder where the file should go
        bool stopped = false;
        // Only the fixture's stop is caught; any other exception leaves the test and fails it.
        try {
            c.write();
        } catch (const final_test::Stopped&) {
            stopped = true;
        }
        EXPECT_TRUE(stopped) << c.file;
        // The folder must still be there: the failed write may neither remove nor replace it.
        EXPECT_TRUE(std::filesystem::is_directory(c.file)) << c.file;
        const auto log = run.log();
        ASSERT_FALSE(log.empty()) << c.file;
        EXPECT_EQ(log.back().rfind(std::string(" => Error opening file: ") + c.file + " (", 0), 0u) << log.back();
        std::filesystem::remove_all(c.file);
    }
}

}  // namespace
}  // namespace korvane

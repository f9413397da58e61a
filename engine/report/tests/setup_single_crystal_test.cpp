// Conditions of wavelength-resolved single-crystal patterns.
#include "report/setup_single_crystal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "setup_listing_capture.h"
#include "state/pattern_point_arrays.h"
#include "state/run_log.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

std::size_t count(const Lines& all, const std::string& line) {
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
}

TEST(SetupSingleCrystal, FilesRangeHistogramInTheControlFileAndModels) {
    Listing l;
    Pattern_Record& p = Pattern_Records[0];
    p.Uni = 10;
    p.Job = 1;
    p.SXtal_Sets = 2;
    p.SX_File_Names = {"ruby_1.int", "ruby_2.int"};
    p.Thmin = 0.05f;
    p.Thmax = 0.9f;
    p.Delta_SinT_Lamb = 0.002f;
    p.Inc_Spect = 4;
    p.Spectrum_Wavelength = {0.8f, 1.2f, 2.0f, 3.2f};
    // Value and code at index 40 are printed beside the first wavelength, 0.8; the next
    // wavelength, which was given neither, shows zeros.
    p.Global_Parameters[40] = 10.0f;
    p.Global_Codes[40] = 21.0f;
    p.Abs_Model = 1;
    p.Det_Eff = 1;
    Write_Single_Crystal_Conditions(1);
    const Lines out = l.lines(Out_Unit);
    const Lines head{"",
                     " => Number of Integrated intensity files to be read:    2",
                     "      -> File #   1:ruby_1.int",
                     "      -> File #   2:ruby_2.int",
                     "",
                     " => Calculated intensities to be generated in the sinTheta/Lambda range:   0.05000  0.90000 reciprocal angstroms",
                     " => The width for indexing is Delta(sinTheta/Lambda):   0.00200 reciprocal angstroms",
                     "",
                     "=> Histogram coefficients for interpolating the incident spectrum ",
                     "    Wavelength       Flux             Code ",
                     "        0.80000       10.00000          21.00",
                     "        1.20000        0.00000           0.00"};
    ASSERT_GE(out.size(), head.size());
    EXPECT_EQ(Lines(out.begin(), out.begin() + static_cast<long>(head.size())), head);
    // Agrees with the middle of the range, (0.8 + 3.2) / 2 = 2.0. The histogram read from a file
    // in the next test fits too: (0.50 + 1.44) / 2 = 0.97.
    EXPECT_FLOAT_EQ(p.Lambda_norm, 2.0f);
    // 4 + 12 + 12 absorption coefficients, each block with its codes; no polarisation line for neutrons.
    EXPECT_EQ(count(out, " -> A, B, C, D coefficients (exponential) and codes"), 1u);
    const auto abs = std::find(out.begin(), out.end(), " -> A, B, C, D coefficients (exponential) and codes");
    // Makes offset 8 readable, the farthest one used below. From the first heading, 1 and 2 are A
    // to D and their codes, 3 is the second heading, 4 to 7 hold its 12 coefficients with codes,
    // and 8 is the third heading.
    ASSERT_LE(abs + 9, out.end());
    EXPECT_EQ(*(abs + 1), "     0.00000     0.00000     0.00000     0.00000");
    EXPECT_EQ(*(abs + 3), " -> Absorption Chebychev coefficients for horizontal variable ");
    EXPECT_EQ(*(abs + 8), " -> Absorption Chebychev coefficients for vertical variable ");
    EXPECT_EQ(count(out, " -> The First coefficient is the synchrotron polarisation: rho "), 0u);
    EXPECT_EQ(count(out, " => Detector Efficiency correction coefficients and codes"), 1u);
}

TEST(SetupSingleCrystal, FixedHistogramFromAFile) {
    Listing l;
    // The flux values are read into BK, so the test shapes it by hand as 200 points by one
    // pattern, enough for the 95 in the file. BK is global, hence the release here and again at
    // the end.
    BK.release();
    BK.allocated = true;
    BK.rank = 2;
    BK.n1 = 200;
    BK.n2 = 1;
    BK.data.assign(200, 0.0f);
    Pattern_Record& p = Pattern_Records[0];
    p.Inc_Spect = 2;
    p.Job = 0;
    p.Det_Eff = 1;
    p.Flux_Histogram_File = "flux.dat";
    {
        std::ofstream f("flux.dat");
        f << "TITLE of the histogram\nXY data\n";
        for (int i = 0; i < 95; ++i) {
            // Three comment lines sit between the data, one with leading blanks and one with
            // nothing after its mark. They must not count as points: the total stays 95, the last
            // wavelength is 0.5 + 0.01 * 94 = 1.44 and its flux 100 + 94 = 194.
            if (i == 10) f << "! comment\n  ! indented comment\n!\n";
            f << 0.5 + 0.01 * i << " " << 100 + i << "\n";
        }
    }
    Write_Single_Crystal_Conditions(1);
    const Lines out = l.lines(Out_Unit);
    EXPECT_EQ(count(out, "    It contains    95 points between Lambda_min =   0.50000 and lambda_max =   1.44000 angstroms"), 1u);
    EXPECT_EQ(count(out, " -> The First coefficient is the synchrotron polarisation: rho "), 1u);
    EXPECT_FLOAT_EQ(BK(94, 0), 194.0f);
    EXPECT_EQ(Histogram_Wavelengths[0].size(), 95u);
    EXPECT_FLOAT_EQ(p.Lambda_norm, 0.97f);
    BK.release();
}

// A missing histogram file ends the run with the run time's reason.
TEST(SetupSingleCrystal, MissingHistogramFileStopsWithTheReason) {
    constexpr int log_unit = 34;
    Listing l({Out_Unit, Sum_Unit, log_unit});
    // Points the global log at a captured unit so that the stop message can be read back. It is
    // set to 6 again ahead of the fatal assertion, which would otherwise return with the log still
    // redirected.
    Output_Unit = log_unit;
    Pattern_Record& p = Pattern_Records[0];
    p.Inc_Spect = 2;
    p.Flux_Histogram_File = "no_such_flux.dat";
    std::remove("no_such_flux.dat");
    EXPECT_THROW(Write_Single_Crystal_Conditions(1), setup_test::Stopped);
    Output_Unit = 6;
    const Lines log = l.lines(log_unit);
    ASSERT_FALSE(log.empty());
    const std::string head = " => Error opening file: no_such_flux.dat (";
    // Searching backwards from position 0 tests for a prefix. The reason in brackets comes from
    // the run time, so its wording is not compared; a line longer than head plus one character has
    // some text between the brackets.
    EXPECT_EQ(log.back().rfind(head, 0), 0u) << log.back();
    EXPECT_GT(log.back().size(), head.size() + 1) << log.back();
    EXPECT_EQ(log.back().back(), ')') << log.back();
}

}  // namespace
}  // namespace korvane

// Run header and pattern conditions of the set-up listing.
#include "report/setup_run_header.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/intensity_factor.h"
#include "math/profiles/axial_divergence.h"
#include "report/setup_listing.h"
#include "setup_listing_capture.h"
#include "state/refinement_arrays.h"
#include "state/setup_state.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

// Works both ways: a short line gains blanks up to n and a longer one would be cut. The data file
// lines are 132 characters wide with their trailing blanks, so the expected text needs the same
// width to compare equal.
std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// Base case for the powder tests, which call it after constructing their Listing and then change
// single fields. It fills the run flags and pattern 1 (index 0), so a test with two patterns sets
// up the second itself. Nsc is -3, yet the listing reports 3 scattering factors: the sign does not
// reach the printed count.
void xray_powder_pattern() {
    Run_Flags.Title = "COMM Fluorapatite, Cu Ka    ";
    Run_Flags.NPATT = 1;
    Run_Flags.Nph = 1;
    Pattern_Record& p = Pattern_Records[0];
    p.Job = 0;
    p.Npr = 5;
    p.Nex = 2;
    p.Nsc = -3;
    p.Nor = 1;
    p.W_PAT = 1.0f;
}

TEST(SetupRunHeader, DataFileLineKeepsTheContributionAtColumn40) {
    Listing l;
    Run_Flags.NPATT = 2;
    Run_Flags.Title = "COMM two banks";
    // CODFIL is offset by one against the other arrays: entry 1 names the data file of pattern 1,
    // whose extension and weight sit at index 0. Entry 0 is the code under which later tests place
    // their .cor and .shp files.
    CODFIL[1] = "fap";
    Data_Extension[0] = ".xra";
    Pattern_Records[0].W_PAT = 0.75f;
    // 30 characters and a 4-character extension run past column 39.
    CODFIL[2] = "abcdefghijklmnopqrstuvwxyz0123";
    Data_Extension[1] = ".dat";
    Pattern_Records[1].W_PAT = 0.25f;
    Write_Data_File_Lines();
    // The leading text takes 19 columns and the name ends at column 39 at the latest, which leaves
    // 20 characters for code and extension. The 34-character second name is cut after "t" and
    // loses its extension.
    const Lines expect{pad(" => DAT file code: fap.xra              -> Relative contribution: 0.7500", 132),
                       pad(" => DAT file code: abcdefghijklmnopqrst -> Relative contribution: 0.2500", 132)};
    EXPECT_EQ(l.lines(Out_Unit), expect);
    Lines sum = expect;
    sum.push_back(" => Title: two banks");
    EXPECT_EQ(l.lines(Sum_Unit), sum);
}

TEST(SetupRunHeader, XrayPowderConditions) {
    Listing l;
    xray_powder_pattern();
    Write_Pattern_Conditions(1);
    const Lines out{"",
                    " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1",
                    "",
                    " => Global Refinement of X-ray powder diffraction data",
                    "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)",
                    " => Title: Fluorapatite, Cu Ka",
                    "",
                    " => Number of phases:    1",
                    " => Number of excluded regions:    2",
                    " => Number of scattering factors supplied:    3",
                    " => March-Dollase model for preferred orientation",
                    " => Conventional weights: w=1.0/Variance(yobs)",
                    " => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)",
                    " => Background refined by polynomial function",
                    " => The    5th default profile function was selected",
                    " => Pseudo-Voigt function (ETA variable)",
                    "                 X-parameter correspond to: ETA=ETA0+X*2theta",
                    "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)"};
    EXPECT_EQ(l.lines(Out_Unit), out);
    const Lines sum{"",
                    " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1",
                    "",
                    " => Global Refinement of X-ray powder diffraction data",
                    "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)",
                    " => The    5th default profile function was selected"};
    EXPECT_EQ(l.lines(Sum_Unit), sum);
    EXPECT_EQ(Setup_Patterns[0].Xray, 1);
}

TEST(SetupRunHeader, RadiationLinesByJobAndAbscissa) {
    struct Row {
        // Job selects the radiation text and Uni the abscissa text; with Uni 0 there is no
        // abscissa line. Job 3 prints no radiation line, which leaves the Q line alone in the last
        // row.
        int job, uni, cry;
        Lines radiation;  // the .sum lines after the header
    };
    const std::vector<Row> rows{
        {0, 2, 0, {" => Global Refinement of X-ray powder diffraction data", " => Energy Dispersive X-ray data",
                   "    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)",
                   " => Abcisa variable is Energy in Kev"}},
        {-1, 1, 0, {" => Global Refinement of neutron powder data ", " => Neutron Time-Of-Flight data",
                    " => Abcisa variable is T.O.F. in microsecs"}},
        {1, 0, 1,
         {" => Refinement/Calculation of Neutron integrated intensity(Laue or monochromatic) data or Flipping Ratios"}},
        {-4, 0, 0, {" => Global Refinement of Electron diffraction data ",
                    " => Calculation of Electron Diffraction structure factors"}},
        {3, 3, 0, {" => Abcisa variable is Q in recipr. Angstr"}},
    };
    for (const Row& r : rows) {
        Listing l;
        xray_powder_pattern();
        Run_Flags.Cry = r.cry;
        Pattern_Records[0].Job = r.job;
        Pattern_Records[0].Uni = r.uni;
        Write_Pattern_Conditions(1);
        Lines sum = l.lines(Sum_Unit);
        ASSERT_GE(sum.size(), 3u);
        sum.erase(sum.begin(), sum.begin() + 3);
        // For the row with Cry 1 no such line is written, and a pop would remove the radiation
        // text itself.
        if (r.cry == 0) sum.pop_back();  // the profile-function line
        EXPECT_EQ(sum, r.radiation) << "Job " << r.job;
    }
}

// Nba has to be read together with Background_Sign. Nba 2 with sign 1 means two points joined
// linearly, but with sign -1 it means Fourier filtering. Nba 7 gives 7 points either way, joined
// linearly or by splines.
TEST(SetupRunHeader, BackgroundKindsAndFilteringPlotFlag) {
    struct Row {
        int nba, sign;
        std::string line;
        bool special;
    };
    const std::vector<Row> rows{
        {1, 1, " => Background read from file", true},
        {1, -1, " => Background refined by Debye-like and Polynomial functions", false},
        {2, -1, " => Background adjusted by Fourier filtering ", true},
        {3, -1, " => Background adjusted by 12-terms polynomial function ", true},
        {4, -1, " => Background adjusted by 12/18-terms cosine Fourier series ", false},
        {5, -1, " => Background adjusted by 24-terms Chebychev polynomials ", false},
        {7, 1, " => Background linearly interpolated between the    7 points given", false},
        {7, -1, " => Background interpolated by cubic splines between the    7 points given", false},
        {2, 1, " => Background linearly interpolated between the    2 points given", false},
    };
    for (const Row& r : rows) {
        Listing l;
        xray_powder_pattern();
        Pattern_Records[0].Nba = r.nba;
        Pattern_Records[0].Background_Sign = r.sign;
        Write_Pattern_Conditions(1);
        const Lines out = l.lines(Out_Unit);
        ASSERT_GE(out.size(), 5u);
        // With Npr 5 four profile-function lines follow the background line, so it is the fifth
        // from the end. Counting from there keeps the index independent of what is printed before
        // it.
        EXPECT_EQ(out[out.size() - 5], r.line) << r.nba << " " << r.sign;
        EXPECT_EQ(Setup_Patterns[0].Special_Background, r.special) << r.nba << " " << r.sign;
        // Fourier filtering also changes the input record: Ppl becomes 2, while it is 0 in the
        // other rows.
        EXPECT_EQ(Pattern_Records[0].Ppl, r.nba == 2 && r.sign < 0 ? 2 : 0);
    }
}

TEST(SetupRunHeader, WeightingSchemes) {
    {
        Listing l;
        xray_powder_pattern();
        Pattern_Records[0].Iwg = 3;
        Write_Pattern_Conditions(1);
        const Lines out = l.lines(Out_Unit);
        // Eleven lines precede the weighting text: three of heading, radiation, geometry, title, a
        // blank, three counts and the orientation model. Iwg 3 then fills indices 11 to 15. The
        // test sets no coefficients, so 0.2000 and 0.3333 are the values used when none are given.
        const Lines expect{" => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]",
                           "    with P = f*max(0,yobs)+(1-f)*ycal", "",
                           "    User=gigen weighting coefficients:   a        b        d        f",
                           "    WGHT                               0.2000   0.0000   0.0000   0.3333"};
        EXPECT_EQ(Lines(out.begin() + 11, out.begin() + 16), expect);
    }
    // Iwg 5 has no scheme of its own and falls back to conventional weights.
    for (int iwg : {1, 2, 5}) {
        Listing l;
        xray_powder_pattern();
        Pattern_Records[0].Iwg = iwg;
        Write_Pattern_Conditions(1);
        const Lines out = l.lines(Out_Unit);
        const char* expect = iwg == 1   ? " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )"
                             : iwg == 2 ? " => Unit weights will be applied"
                                        : " => Conventional weights: w=1.0/Variance(yobs)";
        EXPECT_EQ(out[11], expect);
    }
}

TEST(SetupRunHeader, IntensityCorrectionTableIsRead) {
    Listing l;
    xray_powder_pattern();
    CODFIL[0] = "corr";
    Pattern_Records[0].Cor = 1;
    {
        // The inner block ends the life of the stream, which flushes and closes the file before it
        // is opened for reading.
        std::ofstream f("corr.cor");
        f << "title of the table\n10.0 1.1\n20.0 1.2\n30.0 1.3\n";
    }
    Write_Pattern_Conditions(1);
    EXPECT_EQ(Intensity_Corrections[0].N, 3);
    EXPECT_FLOAT_EQ(Intensity_Corrections[0].x[2], 30.0f);
    EXPECT_FLOAT_EQ(Intensity_Corrections[0].y[1], 1.2f);
    const Lines sum = l.lines(Sum_Unit);
    EXPECT_EQ(sum[4], " => Intensities corrections in file *.cor");

    // A polynomial of kind 2: coefficients with their deviations.
    Pattern_Records[0].Cor = 2;
    {
        std::ofstream f("corr.cor");
        // Kind 2 and form 1 come first, then the number of coefficients, then one line for each
        // coefficient with its deviation.
        f << "title\n2 1\n2\n1.5 0.1\n-0.25 0.01\n";
    }
    ASSERT_TRUE(rt::open_read(25, "corr.cor").ok());
    Read_Intensity_Correction_Table(1);
    rt::close(25);
    EXPECT_EQ(Setup_Patterns[0].Correction_Kind, 2);
    EXPECT_EQ(Setup_Patterns[0].Correction_Form, 1);
    EXPECT_TRUE(Intensity_Corrections[0].Polynomial);
    EXPECT_EQ(Intensity_Corrections[0].N, 2);
    EXPECT_FLOAT_EQ(Intensity_Corrections[0].y[1], -0.25f);
    // For a polynomial y holds the coefficients and x their deviations, so x is no abscissa here
    // as it is in the table form.
    EXPECT_FLOAT_EQ(Intensity_Corrections[0].x[1], 0.01f);
}

TEST(SetupRunHeader, NumericalShapeIsReadOnceAndLimited) {
    Listing l;
    xray_powder_pattern();
    Run_Flags.NPATT = 2;
    CODFIL[0] = "shape";
    Pattern_Records[0].Npr = 8;
    Pattern_Records[1] = Pattern_Records[0];
    {
        std::ofstream f("shape.shp");
        // After the title come the numbers of points and columns, one position for the column,
        // then a line per point with its abscissa and a pair of values. Q takes the second of the
        // pair, hence 0.2 from the first point.
        f << "numerical shape\n3 1\n0.5\n-1.0 0.1 0.2\n0.0 1.0 1.0\n1.0 0.1 0.2\n";
    }
    Write_Pattern_Conditions(1);
    // With the file gone, pattern 2 can take its shape only from what pattern 1 left in
    // Numerical_Shape.
    std::remove("shape.shp");
    Write_Pattern_Conditions(2);  // shares the shape read for pattern 1
    EXPECT_EQ(Numerical_Shape.NP, 3);
    EXPECT_FLOAT_EQ(Numerical_Shape.V[0], 0.5f);
    EXPECT_FLOAT_EQ(Numerical_Shape.X[2], 1.0f);
    EXPECT_FLOAT_EQ(Numerical_Shape.Q[0][0], 0.2f);

    // Clears the Read mark along with the data; otherwise the stored shape would be shared again
    // and the file announcing 151 points would not be looked at.
    Numerical_Shape = {};
    {
        std::ofstream f("shape.shp");
        f << "too long\n151 1\n0.5\n";
    }
    EXPECT_THROW(Write_Pattern_Conditions(1), setup_test::Stopped);
}

TEST(SetupRunHeader, InvalidJobAndEmptySearchesStop) {
    {
        Listing l;
        xray_powder_pattern();
        Pattern_Records[0].Job = 5;
        EXPECT_THROW(Write_Pattern_Conditions(1), setup_test::Stopped);
    }
    {
        Listing l;
        Run_Flags.Cry = 2;
        Run_Flags.Nre = 4;
        Write_Search_Job_Line(2);
        Write_Search_Job_Line(3);
        EXPECT_EQ(l.lines(Sum_Unit), Lines{" => Montecarlo search for a number of   4 parameters"});
    }
    {
        Listing l;
        Run_Flags.Cry = 3;
        // The line with the count goes out before the stop, so a run that ends here still shows
        // the 0 parameters in its listing.
        EXPECT_THROW(Write_Search_Job_Line(3), setup_test::Stopped);
        EXPECT_EQ(l.lines(Out_Unit), Lines{" => Simulated Annealing for a number of   0 parameters"});
    }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(SetupRunHeader, ShapeHeaderValuesMayShareTheCountsLine) {
    setup_test::Listing l;
    CODFIL[0] = "shared";
    // The positions 0.25 and 0.75 follow the two counts directly instead of having their own line.
    // In the last row 5 6 is the pair of column 1 and 7 8 that of column 2, so Q ends in 8.
    std::ofstream("shared.shp") << "title\n2 2 0.25 0.75\n-1.0 1 2 3 4\n1.0 5 6 7 8\n";
    ASSERT_TRUE(rt::open_read(24, "shared.shp").ok());
    ASSERT_TRUE(Read_Numerical_Peak_Shape());
    rt::close(24);
    EXPECT_EQ(Numerical_Shape.NC, 2);
    EXPECT_FLOAT_EQ(Numerical_Shape.V[1], 0.75f);
    EXPECT_FLOAT_EQ(Numerical_Shape.Q[1][1], 8.0f);
}

// A shape of 25 peak positions, the most the table takes: every column reaches the
// profile table, the last with its own values.
TEST(SetupRunHeader, ShapeOfTwentyFivePositionsKeepsEveryColumn) {
    setup_test::Listing l;
    std::ostringstream f;
    f << "title\n2 25\n";
    for (int j = 1; j <= 25; ++j) f << 5 * j << (j < 25 ? " " : "\n");
    for (const float z : {-1.0f, 1.0f}) {
        f << z;
        // Each value tells where it came from: j on the line of z = -1 and 100 + j on that of z =
        // 1. Column 12 of the second line holds 112, and a shifted column would show up as a wrong
        // number.
        for (int j = 1; j <= 25; ++j) f << " " << (z < 0.0f ? j : 100 + j) << " 0.5";
        f << "\n";
    }
    std::ofstream("wide.shp") << f.str();
    ASSERT_TRUE(rt::open_read(24, "wide.shp").ok());
    ASSERT_TRUE(Read_Numerical_Peak_Shape());
    rt::close(24);
    const Numerical_Profile_Type t = Numerical_Profile_Of(Numerical_Shape);
    ASSERT_EQ(t.N_Pos, 25);
    ASSERT_EQ(t.N_Z, 2);
    EXPECT_FLOAT_EQ(t.Pos[24], 125.0f);
    // P is flat with the z index running fastest: point i of column j is at i + j * N_Z, so column
    // 25 starts at 24 * 2 = 48.
    EXPECT_FLOAT_EQ(t.P[0 + 24 * 2], 25.0f);
    EXPECT_FLOAT_EQ(t.P[1 + 24 * 2], 125.0f);
    EXPECT_FLOAT_EQ(t.P[1 + 11 * 2], 112.0f);
    Numerical_Shape = {};
}

TEST(SetupRunHeader, DamagedAuxiliaryFilesGiveShortTablesNotCrashes) {
    struct Row {
        int cor;
        std::string text;
        int entries;
    };
    // A table keeps the points before the first unreadable line, so 30 1.3 is not picked up. A
    // polynomial is kept whole or not at all: one bad coefficient out of three leaves 0 entries,
    // as do a count of 400 and a kind of 7.
    const std::vector<Row> rows{{1, "title\n10 1.1\nnot numbers\n30 1.3\n", 1},
                                {1, "", 0},
                                {2, "title\n1 1 3\n1.0 2.0 3.0\n", 3},
                                {2, "title\n1 1 3\n1.0 x\n", 0},
                                {2, "title\n2 1 400\n", 0},
                                {2, "title\n7 1 2\n1 2\n", 0}};
    for (const Row& r : rows) {
        setup_test::Listing l;
        Pattern_Records[0].Cor = r.cor;
        std::ofstream("bad.cor") << r.text;
        ASSERT_TRUE(rt::open_read(25, "bad.cor").ok());
        Read_Intensity_Correction_Table(1);
        rt::close(25);
        EXPECT_EQ(Intensity_Corrections[0].N, r.entries) << r.text;
    }
    // The reader returns true for each of these texts, so a caller learns nothing from the result
    // and depends on the counts staying within bounds. The last text asks for 50 columns where the
    // table takes 25.
    for (const char* text : {"", "title\n", "title\nx y\n", "title\n-3 -2\n", "title\n2 50\n1 2\n"}) {
        setup_test::Listing l;
        std::ofstream("bad.shp") << text;
        ASSERT_TRUE(rt::open_read(24, "bad.shp").ok());
        EXPECT_TRUE(Read_Numerical_Peak_Shape()) << text;
        rt::close(24);
        EXPECT_LE(Numerical_Shape.NP, 2) << text;
        EXPECT_LE(Numerical_Shape.NC, Max_Numerical_Shape_Columns) << text;
    }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(SetupRunHeader, EveryRunStartsFromAFreshSetupState) {
    setup_test::Listing l;
    ASSERT_TRUE(setup_test::read_control_fixture("corundum_xray.pcr"));
    Deallocate_Refinement_Arrays();
    Allocate_Refinement_Arrays();
    Numerical_Shape.Read = true;
    Setup_Patterns[0].Xray = 1;
    Setup_Run_Start();
    Deallocate_Refinement_Arrays();
    EXPECT_FALSE(Numerical_Shape.Read);  // a second run reads its shape file again
    EXPECT_EQ(Setup_Patterns[0].Xray, 0);
    const Lines out = l.lines(Out_Unit);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].substr(0, 40), " => DAT file code: corundum_xray.dat    ");
}

TEST(SetupRunHeader, TchFunctionsFillTheQuadratureRulesBeforeTheCycles) {
    for (const int npr : {5, 7, 12}) {
        Listing l;
        xray_powder_pattern();
        Pattern_Records[0].Npr = npr;
        // The flag is global and stays true after a fill. Unless it is cleared each time, Npr 12
        // would pass on the tables already filled for Npr 7.
        odx::Quadrature_Tables_Ready = false;
        Write_Pattern_Conditions(1);
        const bool filled = npr != 5;
        EXPECT_EQ(odx::Quadrature_Tables_Ready, filled) << npr;
        if (filled) {
            // The flag alone would not prove that data was written; a positive weight does.
            EXPECT_GT(odx::Quadrature_Weights[odx::Quadrature_Offsets[13] + 1], 0.0f) << npr;
        }
    }
}

}  // namespace
}  // namespace korvane

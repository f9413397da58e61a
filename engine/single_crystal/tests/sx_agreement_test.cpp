/*
 * Checks SX_Agreement_Factors on small reflection tables whose R factors, chi-square and listing
 * lines can be worked out by hand. The fixture gives the global arrays and records a known state,
 * and fill then writes one phase's rows and their running sums. A test adjusts single entries
 * after that, calls the function and either compares SX_Phase_Results or reads back the files
 * written. Inputs and results pass through global state, so whatever SetUp does not reset must be
 * put back by the test or by TearDown.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "data/reflection_lists.h"
#include "runtime/channels.h"
#include "single_crystal/sx_agreement.h"
#include "single_crystal/sx_intensities.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/setup_state.h"

using namespace korvane;

namespace {

// Releases first, so that an array left by an earlier test can be allocated again with other
// extents. width is the element size handed to both calls: 4 for the numeric arrays, 8 for Mhv and
// 60 for the text of extraSXinfo. Extents left at -1 are dimensions the array does not have.
template <class T>
bool fresh(Dyn_Array<T>& a, int width, int e1, int e2 = -1, int e3 = -1) {
    Release_Array(a, width);
    return Allocate_Array(a, width, e1, e2, e3);
}

// One observation. fobs is an intensity, not an amplitude, and a negative value marks an
// unobserved row or a cluster partner; icod 0 takes the row out of the sums.
struct Row {
    int h, k, l, icod;
    float ff, corr, fobs, sigma;
};

// One phase of a single-crystal pattern, rows given from the highest row down.
struct Agreement : ::testing::Test {
    // Must stay repeatable within one test: the weighting test calls it again before each of its
    // cases.
    void SetUp() override {
        rt::close_all();
        MaxREFLX = 20;
        MaxPOINT = 40;
        for (auto* a : {&FF, &CORR, &FOBS, &SIGM, &ASFA, &BSFA, &GGI, &CCI, &GAM})
            ASSERT_TRUE(fresh(*a, 4, MaxREFLX, 1));
        for (auto* a : {&IREFS, &IHKL, &ICOD, &MLT}) ASSERT_TRUE(fresh(*a, 4, MaxREFLX, 1));
        ASSERT_TRUE(fresh(REFS, 4, MaxREFLX, Profile_Values_Per_Reflection, 1));
        ASSERT_TRUE(fresh(IWW, 4, MaxPOINT, 1));
        ASSERT_TRUE(fresh(BK, 4, MaxPOINT, 1));
        Run_Flags = Run_Flags_Record{};
        Run_Flags.Nph = 1;
        Run_Flags.NPATT = 1;
        Pattern_Records[0] = Pattern_Record{};
        Phase_Records[0] = Phase_Record{};
        Phase_Records[0].Pattern[0].Irf = 4;
        Phase_Records[0].Pattern[0].RMua = 1.0f;
        Phase_Pattern_Parameters[0][0] = Phase_Pattern_Slots{};
        Phase_Pattern_Parameters[0][0].Value[0] = 2.0f;  // scale
        Phase_Pattern_Numbers[0][0].fill(0);
        SX_Phase_Results[0][0] = SX_Phase_Result{};
        // This maximum outlives a call, and a leftover from an earlier test could hide the value
        // of 10 that the end-of-run test expects.
        SX_Max_Deviation = 0.0f;
        Intensity_Summaries[0][0] = Intensity_File_Summary{};
        NREFL = {};
        // The end-of-run test sets no other name and expects sx_bad_refl.hkl and sx.pcr from this
        // one.
        Control_File_Code = "sx";
    }
    // Only some tests allocate these two arrays and SetUp does not touch them. Left allocated,
    // they could add magnetic columns or text to the listings of later tests.
    void TearDown() override {
        rt::close_all();
        Release_Array(extraSXinfo, 60);
        Release_Array(Mhv, 8);
    }
    // Puts the first row at index MaxREFLX - 1 = 19, the second at 18, and so on down. The summary
    // is rebuilt from scratch, so a test that needs Itype or another REFS value must set it after
    // this call.
    void fill(const std::vector<Row>& rows, int ipow = 0) {
        NREFL[0][0] = static_cast<int>(rows.size());
        Intensity_File_Summary& s = Intensity_Summaries[0][0];
        s = Intensity_File_Summary{};
        s.Ipow = ipow;
        int t = MaxREFLX - 1;
        for (const Row& r : rows) {
            IREFS(t, 0) = Pack_Reflection_Code(r.h, r.k, r.l, 1, 1);
            ICOD(t, 0) = r.icod;
            FF(t, 0) = r.ff;
            CORR(t, 0) = r.corr;
            FOBS(t, 0) = r.fobs;
            SIGM(t, 0) = r.sigma;
            REFS(t, 3, 0) = 0.2f;
            // The sign test keeps the square root real. A zero intensity still counts in Nobserv
            // but adds nothing to the sums. The plain-intensity test gets Nobserv 2 and SumF2 110
            // + 16 = 126, its third row having code 0.
            if (r.fobs >= 0.0f && r.icod != 0) {
                ++s.Nobserv;
                s.SumF2 += r.fobs;
                s.SumF += std::sqrt(r.fobs);
            }
            --t;
        }
    }
};

TEST_F(Agreement, FactorsOfPlainIntensities) {
    // Ical = 2 * corr * FF.
    fill({{1, 0, 0, 1, 50.0f, 1.0f, 110.0f, 10.0f},
          {0, 1, 0, 1, 20.0f, 0.5f, 16.0f, 2.0f},
          {0, 0, 1, 0, 30.0f, 1.0f, 90.0f, 3.0f}});  // excluded: no scale code
    SX_Agreement_Factors(1, 1, 2, 1);
    const SX_Phase_Result& r = SX_Phase_Results[0][0];
    // Deltas 10 and -4 over sum Fobs 126.
    EXPECT_NEAR(r.RF2ph, 100.0f * 14.0f / 126.0f, 1e-4f);
    // The same comparison on amplitudes: |10.488 - 10| + |4 - 4.472| = 0.960 over 14.488 gives
    // about 6.63.
    EXPECT_NEAR(r.RF, 100.0f * (std::fabs(std::sqrt(110.0f) - 10.0f) + std::fabs(4.0f - std::sqrt(20.0f))) /
                          static_cast<float>(std::sqrt(110.0) + 4.0),
                1e-4f);
    const double w = 1.0 + 4.0;  // (10/10)^2 + (4/2)^2
    // The denominator weights the squared observations by 1/sigma^2: 121 + 64 = 185, so the factor
    // is 100 sqrt(5 / 185), about 16.4.
    EXPECT_NEAR(r.RF2w, 100.0 * std::sqrt(w / (110.0 * 110.0 / 100.0 + 16.0 * 16.0 / 4.0)), 1e-3);
    EXPECT_NEAR(r.Chi2ph, w / 2.0, 1e-5);  // no refined parameters
}

// Both calls see the same rows and differ only in Ipow. With 1 the negative row joins the observed
// row that follows it, giving 16.7; with 0 it is left out of the comparison, giving 50.
TEST_F(Agreement, NegativeRowsFormClustersOnlyForPowderDerivedData) {
    const std::vector<Row> rows = {{1, 0, 0, 1, 10.0f, 1.0f, -1.0f, 1.0f}, {2, 0, 0, 1, 15.0f, 1.0f, 60.0f, 5.0f}};
    fill(rows, 1);
    SX_Agreement_Factors(1, 1, 2, 1);
    // Cluster sum 2*10 + 2*15 = 50 against 60.
    EXPECT_NEAR(SX_Phase_Results[0][0].RF2ph, 100.0f * 10.0f / 60.0f, 1e-4f);
    fill(rows, 0);
    SX_Agreement_Factors(1, 1, 2, 1);
    // Single crystal: the negative row is unobserved; 60 against 30.
    EXPECT_NEAR(SX_Phase_Results[0][0].RF2ph, 100.0f * 30.0f / 60.0f, 1e-4f);
}

TEST_F(Agreement, WeightingSchemesOfTheChiSquare) {
    struct Case {
        const char* name;
        int iwg;
        std::array<float, 6> wght;
        double expected;  // chi2 of the single observation 110 against Ical 100
    };
    // The mean intensity that enters the weights, one third observed and two thirds calculated:
    // 310 / 3 = 103.33. The last coefficient of the shelx cases, 1/3, is the observed share.
    const double P3 = (110.0 + 2.0 * 100.0) / 3.0;
    const double s = 0.2;
    // The squared deviation is 100 and so is sigma^2, so each expected value is 100 over the
    // widened variance: 1, then about 0.190 and 0.561. The last case leaves the variance alone and
    // scales the weight by 1 - exp(-0.08), about 0.077.
    const Case cases[] = {
        {"sigma", 0, {}, 100.0 / 100.0},
        {"modified", 2, {}, 100.0 / (100.0 + 0.04 * P3 * P3)},
        {"shelx", 3, {0.05f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f / 3.0f},
         100.0 / (100.0 + std::pow(0.05 * P3, 2) + 0.5 * P3)},
        {"shelx with decaying q", 3, {0.0f, 0.0f, -2.0f, 0.0f, 0.0f, 1.0f / 3.0f}, (1.0 - std::exp(-2.0 * s * s))},
    };
    for (const Case& c : cases) {
        SetUp();
        // Filled by hand instead of through fresh, so the extent and the allocated flag have to be
        // set along with the data.
        WGHT.data.assign(1, Weighting_Record{});
        WGHT.n1 = 1;
        WGHT.allocated = true;
        Pattern_Records[0].Iwg = c.iwg;
        WGHT[0].Coefficient = c.wght;
        fill({{1, 0, 0, 1, 50.0f, 1.0f, 110.0f, 10.0f}, {2, 0, 0, 0, 0.0f, 1.0f, 5.0f, 1.0f}});
        SX_Agreement_Factors(1, 1, 2, 1);
        // The tolerance is relative because the expected values run from about 0.08 to 1.
        EXPECT_NEAR(SX_Phase_Results[0][0].Chi2ph, c.expected, 1e-4 * c.expected) << c.name;
    }
}

TEST_F(Agreement, EndOfRunListingAndBadReflections) {
    ASSERT_TRUE(rt::open_write(7, "sx.out").ok());
    ASSERT_TRUE(rt::open_write(8, "sx.sum").ok());
    fill({{1, 0, 0, 1, 50.0f, 1.0f, 110.0f, 1.0f}, {0, 1, 0, 1, 20.0f, 1.0f, 40.5f, 1.0f}});
    // Leaves the largest |Fobs - Ical| / sigma, (110 - 100) / 1, in SX_Max_Deviation; the list
    // written by the next call takes rows above 0.60 of it, here 6.
    SX_Agreement_Factors(1, 1, 0, 1);
    EXPECT_FLOAT_EQ(SX_Max_Deviation, 10.0f);
    SX_Agreement_Factors(1, 1, 1, 1);
    // The files are read back below, so the channels are closed first to have their text written
    // out.
    rt::close_all();
    std::ifstream bad("sx_bad_refl.hkl");
    std::vector<std::string> lines;
    for (std::string l; std::getline(bad, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
    EXPECT_EQ(lines[2], "  => PCR-file:sx.pcr");
    // RF2 = 10.5 / 150.5. Only the deviation of 10 exceeds 0.6 * 10; the one of 0.5 does not.
    EXPECT_EQ(lines[5], "   1   0   0   0     1     110.0000     100.0000       10.0000");
    std::ifstream sum("sx.sum");
    std::stringstream text;
    text << sum.rdbuf();
    EXPECT_NE(text.str().find("     R-Factors and Chi2 for Integrated Intensity Pattern #  1\n"), std::string::npos);
    EXPECT_NE(text.str().find(" =>    RF2 -factor :   6.98    \n"), std::string::npos) << text.str();
}

// A file that cannot be opened gives an empty vector, which the callers' size checks then report.
std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Stops at the first item that is not a number. A NaN or infinity in a row therefore shortens the
// result and fails the count check instead of being compared.
std::vector<double> numbers_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
}

// Map-file amplitudes: Fobs = e |Fcal| with e = sqrt(Fobs / Ical); an observation at or
// below zero gives amplitude 0 and the sigma of one at the detection limit (F^2 = sigma),
// never the NaN or infinity of its own root.
TEST_F(Agreement, MapFileAmplitudesOfUnobservedRowsAreZeroWithAFiniteSigma) {
    Pattern_Records[0].Fou = 1;
    ASSERT_TRUE(rt::open_write(9, "sx.fou").ok());
    // Scale 2: Ical = 2 FF corr.
    fill({{1, 0, 0, 1, 50.0f, 1.0f, 110.0f, 1.0f},
          {0, 1, 0, 1, 20.0f, 1.0f, -4.0f, 2.0f},
          {0, 0, 1, 1, 30.0f, 1.0f, 0.0f, 15.0f}});
    SX_Agreement_Factors(1, 1, 1, 1);
    rt::close(9);
    Pattern_Records[0].Fou = 0;
    const std::vector<std::string> lines = lines_of("sx.fou");
    // One heading line and three reflections, so the index in each case below is also the row's
    // position in fill.
    ASSERT_EQ(lines.size(), 4u);
    struct Case {
        std::size_t line;
        double fcal, fobs, sigma;
    };
    // r0 is sigma / (2 F^2): 1/220 for the observed row, and 1/2 for the others, where F^2 is
    // replaced by sigma. With Ical 100, 40 and 60 the sigmas come to about 0.0074, 0.0559 and
    // 0.125.
    const Case cases[] = {
        // sqrt(1.1) sqrt(50); sigma 0.001 Fobs above r0 e / 2 = 0.0024.
        {1, std::sqrt(50.0), std::sqrt(1.1 * 50.0), 0.001 * std::sqrt(1.1 * 50.0)},
        // F^2 at its sigma: e = sqrt(2 / 40), r0 = 1/2, sigma = r0 e / 2.
        {2, std::sqrt(20.0), 0.0, 0.25 * std::sqrt(2.0 / 40.0)},
        {3, std::sqrt(30.0), 0.0, 0.25 * std::sqrt(15.0 / 60.0)},
    };
    for (const Case& c : cases) {
        const std::vector<double> v = numbers_of(lines[c.line]);
        ASSERT_EQ(v.size(), 7u) << lines[c.line];
        EXPECT_NEAR(v[3], c.fcal, 1e-4) << lines[c.line];
        EXPECT_NEAR(v[5], c.fobs, 1e-4) << lines[c.line];
        EXPECT_NEAR(v[6], c.sigma, 1e-4) << lines[c.line];
    }
}

TEST_F(Agreement, HalfWavelengthTermsComeOnlyFromRowsWithACompanion) {
    // Lambda/2 contamination x = 0.5: the calculation stores one companion row, below all
    // reflections, for the only row with IWW set (the second one processed).
    Phase_Pattern_Parameters[0][0].Value[Slot_Lambda_Half - 1] = 0.5f;
    fill({{1, 0, 0, 1, 10.0f, 1.0f, 20.0f, 1.0f}, {2, 0, 0, 1, 10.0f, 1.0f, 28.0f, 1.0f}});
    IWW(MaxREFLX - 2, 0) = 1;
    // 20 - 2 - 1 = 17 counted from 1, hence index 16 in the two assignments below; the reflections
    // themselves occupy 19 and 18.
    const int companion = MaxREFLX - 2 - 1;  // row MaxREFLX - total - 1, counted from 1
    FF(companion - 1, 0) = 8.0f;
    CORR(companion - 1, 0) = 1.0f;
    // Were the term also added to the first row, its Ical would be 28 against 20 and the factor
    // 100 * 8 / 48 instead of 0.
    SX_Agreement_Factors(1, 1, 2, 1);
    // Ical 2*10 = 20 and 2*10 + 2*0.5*8 = 28: both exact.
    EXPECT_NEAR(SX_Phase_Results[0][0].RF2ph, 0.0f, 1e-5f);
}

TEST_F(Agreement, FlippingRatiosAreListedAgainWithoutVectorNumbers) {
    Phase_Records[0].Jbt = 10;
    Pattern_Records[0].Hkl = 2;
    // The test opens no channel for the reflection list; the function does so itself and takes the
    // name sx.hkl from here.
    CODFIL[0] = "sx";
    Phase_Pattern_Parameters[0][0].Value[0] = 1.0f;
    ASSERT_TRUE(rt::open_write(7, "sx.out").ok());
    ASSERT_TRUE(rt::open_write(8, "sx.sum").ok());
    fill({{1, 0, 0, 1, 1.1f, 1.0f, 1.2f, 0.05f}});
    // Has to follow fill, which clears the whole summary.
    Intensity_Summaries[0][0].Itype = 2;
    SX_Agreement_Factors(1, 1, 1, 1);
    rt::close_all();
    const std::vector<std::string> hkl = lines_of("sx.hkl");
    ASSERT_EQ(hkl.size(), 3u);
    EXPECT_EQ(hkl[0], " => Flipping Ratios (I+/I-):");
    EXPECT_EQ(hkl[1].substr(0, 24), "   h   k   l   cod  (I+/");
    // Three indices and the code, then observed 1.2, calculated 1 * 1.1 and their deviation 0.1 /
    // 0.05 = 2. The 0.20000 is the value fill stores in REFS.
    EXPECT_EQ(hkl[2], "   1   0   0     1      1.2000      1.1000      2.0000      0.0000      0.0000      0.0000"
                      "      0.0000      1.0000            0.20000       0.00000");
    // The listing keeps the vector number.
    const std::vector<std::string> out = lines_of("sx.out");
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[2].substr(0, 22), "   1   0   0   0     1");
    // SetUp does not reset this name, so it would otherwise last into later tests.
    CODFIL[0].clear();
}

TEST_F(Agreement, ListingCarriesTheMagneticVectorAndItsPerpendicularPart) {
    // Cubic cell a = 5: reflection 100 at sin(theta)/lambda = 0.1, M = (5, 5, 0) on unit axes.
    Phase_Records[0].Cell.lengths = {5.0f, 5.0f, 5.0f};
    for (int i = 0; i < 3; ++i) Phase_Records[0].Cell.GR[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 0.04f;
    ASSERT_TRUE(fresh(Mhv, 8, 3, MaxREFLX));
    ASSERT_TRUE(rt::open_write(7, "sx.out").ok());
    ASSERT_TRUE(rt::open_write(8, "sx.sum").ok());
    fill({{1, 0, 0, 1, 50.0f, 1.0f, 100.0f, 1.0f}});
    const int t = MaxREFLX - 1;
    // Replaces the 0.2 written by fill with 1 / (2a) for a = 5, to agree with the cell.
    REFS(t, 3, 0) = 0.1f;
    // Mhv holds doubles, each carrying the bits of a complex<float> of the same size; the first
    // index is the component, the second the reflection row.
    Mhv(0, t) = std::bit_cast<double>(std::complex<float>(5.0f, 0.0f));
    Mhv(1, t) = std::bit_cast<double>(std::complex<float>(5.0f, 1.0f));
    SX_Agreement_Factors(1, 1, 1, 1);
    rt::close_all();
    const std::vector<std::string> out = lines_of("sx.out");
    ASSERT_GE(out.size(), 3u);
    const std::vector<double> v = numbers_of(out[2]);
    // Twelve ordinary columns, then two vectors of three components, each printed as real and
    // imaginary part.
    ASSERT_EQ(v.size(), 12u + 12u);
    // Ms = M / a; the part perpendicular to a* keeps only y.
    const double ms[6] = {1.0, 0.0, 1.0, 0.2, 0.0, 0.0};
    // Not divided by a: x lies along the reflection 100 and vanishes, while y stays at 5 + 1i.
    const double mi[6] = {0.0, 0.0, 5.0, 1.0, 0.0, 0.0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(v[12 + static_cast<std::size_t>(i)], ms[i], 1e-5) << i;
        EXPECT_NEAR(v[18 + static_cast<std::size_t>(i)], mi[i], 1e-5) << i;
    }
}

TEST_F(Agreement, PartnerRowsEndWithTheirAdditionalInformation) {
    ASSERT_TRUE(fresh(extraSXinfo, 60, MaxREFLX, 1));
    ASSERT_TRUE(rt::open_write(7, "sx.out").ok());
    ASSERT_TRUE(rt::open_write(8, "sx.sum").ok());
    fill({{1, 0, 0, 1, 10.0f, 1.0f, -1.0f, 1.0f}, {2, 0, 0, 1, 15.0f, 1.0f, 60.0f, 5.0f}}, 1);
    // The trailing blanks are there to be trimmed: the listing line must end in two blanks and
    // "twin A".
    extraSXinfo(MaxREFLX - 1, 0) = "twin A   ";
    SX_Agreement_Factors(1, 1, 1, 1);
    rt::close_all();
    const std::vector<std::string> out = lines_of("sx.out");
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[2].substr(0, 16), "   1   0   0   0");
    // Without this check a shorter line would make size() - 8 wrap round and substr throw.
    ASSERT_GE(out[2].size(), 8u);
    EXPECT_EQ(out[2].substr(out[2].size() - 8), "  twin A");
}

}  // namespace

namespace {

// The chi-square takes as P the count of the phase's atom parameters that the set-up's
// hole check leaves: parameter 3, found first among the pattern-phase codes, is not one.
TEST_F(Agreement, ChiSquareFreedomTakesTheAtomParameterCountOfTheSetup) {
    Reset_Parameter_Numbers();
    Phase_Records[0].Nat = 2;
    // The atoms carry the distinct parameters 3 and 4, with 3 repeated. As 3 is also the code of
    // the first pattern-phase slot, only 4 remains, hence the count of 1.
    Atom_Numbers[0][0] = 3;
    Atom_Numbers[0][1] = 4;
    Atom_Numbers[1][0] = 3;
    Phase_Pattern_Numbers[0][0][0] = 3;
    // Kept different from the phase's own count, so that using the total of the run would show in
    // the result.
    Run_Flags.Refined_Parameter_Count = 9;
    Setup_Phases[0].Atom_Parameter_Count = 1;
    fill({{1, 0, 0, 1, 50.0f, 1.0f, 110.0f, 10.0f},
          {0, 1, 0, 1, 20.0f, 0.5f, 16.0f, 2.0f},
          {0, 0, 2, 1, 10.0f, 1.0f, 20.0f, 1.0f},
          {0, 0, 3, 1, 10.0f, 1.0f, 20.0f, 1.0f}});
    SX_Agreement_Factors(1, 1, 2, 1);
    EXPECT_EQ(SX_Phase_Results[0][0].Npar_phase, 1);
    // Weighted squares 1 + 4 + 0 + 0 over 4 - 1.
    EXPECT_NEAR(SX_Phase_Results[0][0].Chi2ph, 5.0f / 3.0f, 1e-5f);
    // SetUp resets neither this count nor the atom parameter numbers, so both are restored here.
    Setup_Phases[0].Atom_Parameter_Count = 0;
    Reset_Parameter_Numbers();
}

// The sorted list gives each entry its 60-character text: two blanks and the start of the
// additional information.
TEST_F(Agreement, SortedListEntriesCarrySixtyCharactersOfText) {
    ASSERT_TRUE(fresh(extraSXinfo, 60, MaxREFLX, 1));
    Pattern_Records[0].Prf = 1;
    CODFIL[0] = "sx";
    Run_Flags.Title = "COMM sorted";
    fill({{1, 0, 0, 1, 50.0f, 1.0f, 110.0f, 1.0f}});
    // Exactly 60 characters. The two leading blanks of the entry leave room for 58, so the final
    // "yz" must be cut off.
    extraSXinfo(MaxREFLX - 1, 0) = std::string(58, 'x') + "yz";
    SX_Agreement_Factors(1, 1, 1, 1);
    rt::close_all();
    const std::vector<std::string> prf = lines_of("sx.prf");
    ASSERT_EQ(prf.size(), 3u);
    // The title loses its first four characters, "COMM", and keeps the blank after them.
    EXPECT_EQ(prf[0], " sorted");
    EXPECT_EQ(prf[2].substr(prf[2].size() - 60), "  " + std::string(58, 'x'));
    Pattern_Records[0].Prf = 0;
}

}  // namespace

// Background points, excluded regions and scattering factors of the set-up listing.
#include "report/setup_background_scattering.h"

#include <gtest/gtest.h>

#include "scattering/anomalous_table.h"
#include "scattering/xray_form_table.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "structure_factors/species_table.h"
#include "setup_listing_capture.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

// Stores {position, height, refinement code} triples as the background points of p. Heights and
// codes share the index Global_Ratio + i in two parallel arrays, which is where the tests later
// look for codes set to zero.
void points(Pattern_Record& p, std::vector<std::array<float, 3>> pts) {
    p.Nba = static_cast<int>(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        p.Background_Position[i] = pts[i][0];
        p.Global_Parameters[Global_Ratio + i] = pts[i][1];
        p.Global_Codes[Global_Ratio + i] = pts[i][2];
    }
}

TEST(SetupBackgroundScattering, PointTableAndPointsFixedByExcludedRegions) {
    Listing l;
    Pattern_Record& p = Pattern_Records[0];
    points(p, {{10.0f, 100.0f, 21.0f}, {20.0f, 90.5f, 31.0f}, {30.0f, 80.0f, 41.0f},
               {40.0f, 70.0f, 51.0f}, {50.0f, 60.0f, 61.0f}, {60.0f, 50.0f, 71.0f}});
    p.Background_Refined = true;
    p.Nex = 2;
    // Limits included: the point at 20 is at the end of region 1, the one at 60 at the start of region 2.
    p.Excluded_Low = {0.0f, 60.0f};
    // Point 10 lies inside [0, 20] and 20 on its upper limit, while 60 lies on the lower limit of
    // [60, 150]; 30, 40 and 50 are outside both regions and stay refinable.
    p.Excluded_High = {20.0f, 150.0f};
    Write_Background_Points_And_Regions(1);
    // The table still shows codes 21, 31 and 71 for the excluded points because it is written
    // before they are fixed; only the later lines report the fixing.
    const Lines expect{" => Background ==> ",
                       "    Position   Intensity",
                       "       10.00      100.00       21.00",
                       "       20.00       90.50       31.00",
                       "       30.00       80.00       41.00",
                       "       40.00       70.00       51.00",
                       "       50.00       60.00       61.00",
                       "       60.00       50.00       71.00",
                       "",
                       " ",
                       " => Background height fixed to      100.00 at point (in excluded region):        10.00",
                       " => Background height fixed to       90.50 at point (in excluded region):        20.00",
                       " => Background height fixed to       50.00 at point (in excluded region):        60.00",
                       "",
                       " => Excluded regions for Pattern#  1",
                       "    From     to",
                       "      0.0000     20.0000",
                       "     60.0000    150.0000"};
    EXPECT_EQ(l.lines(Out_Unit), expect);
    // A zero code means the height is no longer refined. The point at 30 keeps 41, which shows
    // that codes outside the regions are left alone.
    EXPECT_EQ(p.Global_Codes[Global_Ratio + 0], 0.0f);
    EXPECT_EQ(p.Global_Codes[Global_Ratio + 1], 0.0f);
    EXPECT_EQ(p.Global_Codes[Global_Ratio + 2], 41.0f);
    EXPECT_EQ(p.Global_Codes[Global_Ratio + 5], 0.0f);
}

TEST(SetupBackgroundScattering, FivePointsNoTableButStillFixed) {
    Listing l;
    Pattern_Record& p = Pattern_Records[0];
    // One point fewer than in the test above: five points are not tabulated, yet the one at 30
    // falls in [25, 35] and must still be fixed.
    points(p, {{10.0f, 1.0f, 11.0f}, {20.0f, 2.0f, 21.0f}, {30.0f, 3.0f, 31.0f}, {40.0f, 4.0f, 41.0f},
               {50.0f, 5.0f, 51.0f}});
    p.Background_Refined = true;
    p.Nex = 1;
    p.Excluded_Low[0] = 25.0f;
    p.Excluded_High[0] = 35.0f;
    Write_Background_Points_And_Regions(1);
    const Lines out = l.lines(Out_Unit);
    // One line for the fixed height, then a blank, the region title, the column heading and one
    // region row.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], " => Background height fixed to        3.00 at point (in excluded region):        30.00");
    EXPECT_EQ(p.Global_Codes[Global_Ratio + 2], 0.0f);
}

TEST(SetupBackgroundScattering, NeutronLengthsOrFactorsByEntryKinds) {
    // Only the second entry's kind changes. With both kinds 0 the neutron pattern lists scattering
    // lengths; a single nonzero kind switches the listing of both entries to form factors.
    for (int kind_2 : {0, 1}) {
        Listing l;
        Pattern_Record& p = Pattern_Records[0];
        p.Job = 1;
        p.Nsc = 2;
        p.Scattering_Factors[0].Species = "FE";
        p.Scattering_Factors[0].Value1 = 0.945f;
        // A coefficient that has no meaning for a pure length: it must be cleared when lengths are
        // used and printed unchanged when factors are.
        p.Scattering_Factors[0].Coefficients[0] = 3.0f;
        p.Scattering_Factors[1].Species = "O";
        p.Scattering_Factors[1].Value1 = 0.5803f;
        p.Scattering_Factors[1].Type = kind_2;
        Write_Scattering_Factors(1);
        const Lines out = l.lines(Out_Unit);
        if (kind_2 == 0) {
            const Lines expect{" => Scattering lengths (real & imaginary parts) ==>",
                               "    For FE     0.945000  0.000000", "    For O      0.580300  0.000000"};
            EXPECT_EQ(out, expect);
            EXPECT_EQ(p.Scattering_Factors[0].Coefficients[0], 0.0f);
            EXPECT_EQ(p.Scattering_Factors[0].Species, "FE");  // neutron symbols keep their case
        } else {
            // The heading plus two lines, symbol and coefficients, for each of the two entries.
            ASSERT_EQ(out.size(), 5u);
            EXPECT_EQ(out[0], " => Scattering factors ==>");
            EXPECT_EQ(out[1], " -> For FE   Dfp=  0.945000 Dfpp=  0.000000");
            EXPECT_EQ(out[2], "    Coefficients:   3.000000  0.000000  0.000000  0.000000  0.000000  0.000000  "
                              "0.000000  0.000000  0.000000");
        }
    }
}

TEST(SetupBackgroundScattering, XraySymbolsLowerCasedAndTableCoefficients) {
    // The internal table has to be filled before Write_Scattering_Factors, since the kind 2 entry
    // below takes its coefficients from it.
    odx::Fill_Xray_Form_Table();
    Listing l;
    Pattern_Record& p = Pattern_Records[0];
    p.Job = 0;
    p.Nsc = 2;
    p.Scattering_Factors[0].Species = "CA+2";
    p.Scattering_Factors[0].Value1 = 0.341f;
    p.Scattering_Factors[0].Value2 = 1.286f;
    p.Scattering_Factors[1].Species = "o-2";
    p.Scattering_Factors[1].Type = 2;
    Write_Scattering_Factors(1);
    EXPECT_EQ(p.Scattering_Factors[0].Species, "ca+2");
    const Lines out = l.lines(Out_Unit);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[1], " -> For ca+2 Dfp=  0.341000 Dfpp=  1.286000");
    // f(0) of O2- is close to its 10 electrons.
    const auto& c = p.Scattering_Factors[1].Coefficients;
    // The coefficients alternate amplitude and exponent, with the constant last. At s = 0 the
    // exponentials are 1, so f(0) is the sum of the four amplitudes and the constant.
    EXPECT_NEAR(c[0] + c[2] + c[4] + c[6] + c[8], 10.0f, 0.02f);
    EXPECT_EQ(out[3].substr(0, 8), " -> For ");
}

TEST(SetupBackgroundScattering, ElectronFactorsZeroTheAnomalousTerms) {
    Listing l;
    Pattern_Record& p = Pattern_Records[0];
    p.Job = 4;
    p.Nsc = 1;
    p.Scattering_Factors[0].Species = "si";
    p.Scattering_Factors[0].Type = 1;
    // A nonzero value that must vanish both from the listing and from the entry itself, because
    // the anomalous terms are not used for electrons.
    p.Scattering_Factors[0].Value1 = 0.3f;
    Write_Scattering_Factors(1);
    const Lines out = l.lines(Out_Unit);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[1], " => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
    EXPECT_EQ(out[3], " -> For si   Dfp=  0.000000 Dfpp=  0.000000");
    EXPECT_EQ(p.Scattering_Factors[0].Value1, 0.0f);
}

TEST(SetupBackgroundScattering, TabulatedFactors) {
    Listing l;
    Pattern_Record& p = Pattern_Records[0];
    p.Job = 0;
    // The negative sign selects interpolation tables in place of coefficients; the magnitude, 2,
    // is the number of entries.
    p.Nsc = -2;
    p.Scattering_Factors[0].Species = "x1";
    p.Scattering_Factors[0].Type = 1;
    p.Scattering_Factors[0].Table_Count = 2;
    p.Scattering_Factors[0].Table[0] = {0.0f, 8.0f};
    // The argument is 1000/d, so 500 corresponds to d = 2.
    p.Scattering_Factors[0].Table[1] = {500.0f, 4.25f};
    // This entry has no table points: its headings are still written, followed directly by the
    // closing line.
    p.Scattering_Factors[1].Species = "x2";
    p.Scattering_Factors[1].Type = 1;
    Write_Scattering_Factors(1);
    const Lines expect{" => Scattering factors ==>",
                       "",
                       "     *(Tables for Linear Interpolation)*",
                       "",
                       " => For x1   Dfp=  0.000000 Dfpp=  0.000000",
                       " =>  R*=1000/d       F(R*)   ",
                       "",
                       "       0.00000       8.00000",
                       "     500.00000       4.25000",
                       " ",
                       " => For x2   Dfp=  0.000000 Dfpp=  0.000000",
                       " =>  R*=1000/d       F(R*)   ",
                       "",
                       " "};
    EXPECT_EQ(l.lines(Out_Unit), expect);
}

TEST(SetupBackgroundScattering, LowAngleNoteOnlyForXrayReflectionGeometries) {
    Listing l;
    Run_Flags.NPATT = 2;
    for (int n = 0; n < 2; ++n) {
        Pattern_Records[n].Sent0 = 5.0f;
        Setup_Patterns[n].Xray = 1;
    }
    // The two patterns differ only in Ilo, so the single note expected below shows that Ilo
    // decides whether it is written.
    Pattern_Records[1].Ilo = 2;
    Write_Background_And_Scattering();
    EXPECT_EQ(l.lines(Out_Unit),
              Lines{" => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=    5.00"});
}

// The entries of the control file are the first species of the pattern: the atoms of
// the phases find them there, with the given coefficients, tables or lengths.
TEST(SetupBackgroundScattering, EntriesBecomeThePatternsFirstSpecies) {
    // A row holds the inputs job, nsc, type, dfp and dfpp, followed by the expected form values
    // and table count. The expected symbol and anomalous terms are worked out from the inputs in
    // the checks.
    struct Case {
        int job, nsc, type;
        float dfp, dfpp;
        float form_1, form_9;  // values 1 and 9 of the species
        int table_count;
    };
    const Case cases[] = {
        {0, 1, 1, 0.341f, 1.286f, 2.5f, 0.75f, 0},  // X-ray coefficients given, symbol as written
        {0, 1, 0, 0.2f, 0.1f, 2.5f, 0.75f, 0},      // kind 0: given too, symbol lowered
        {1, 1, 0, 0.945f, 0.0f, 0.0f, 0.0f, 0},     // neutron length
        {4, 1, 1, 0.3f, 0.2f, 2.5f, 0.75f, 0},      // electrons: no anomalous terms
        {0, -1, 1, 0.1f, 0.0f, 8.0f, 0.0f, 2},      // table for interpolation
    };
    for (const Case& c : cases) {
        // The trace number tells the rows apart: electrons give 4 x 100 + 1 x 10 + 1 = 411, the
        // table row 0 - 10 + 1 = -9.
        SCOPED_TRACE(c.job * 100 + c.nsc * 10 + c.type);
        Listing l;
        // Species are numbered in order of arrival, so the table must be empty for the entry to
        // land in Species[0] on each pass.
        Reset_Species_Tables();
        Pattern_Record& p = Pattern_Records[0];
        p = Pattern_Record{};
        p.Job = c.job;
        p.Nsc = c.nsc;
        p.Nsc_Abs = std::abs(c.nsc);
        Scattering_Factor_Entry& e = p.Scattering_Factors[0];
        e.Species = "ZR";
        e.Type = c.type;
        e.Value1 = c.dfp;
        e.Value2 = c.dfpp;
        // The same coefficients go into every case. Where 0 or 8 is expected instead of 2.5, the
        // entry's coefficients must have been dropped, for a neutron length or for the first value
        // of the table.
        e.Coefficients = {2.5f, 1.0f, 0, 0, 0, 0, 0, 0, 0.75f};
        e.Table_Count = c.nsc < 0 ? 2 : 0;
        e.Table[0] = {0.0f, 8.0f};
        e.Table[1] = {500.0f, 4.0f};
        Write_Scattering_Factors(1);
        const Chemical_Species& s = Chemical_Species_Tables[0].Species[0];
        // Only kind 0 outside neutron patterns lowers the symbol; kind 1 and neutron entries keep
        // it as written.
        EXPECT_EQ(s.Symbol, c.job != 1 && c.type == 0 ? "zr" : "ZR");
        EXPECT_EQ(s.Kind, c.type);
        EXPECT_FLOAT_EQ(s.Dfp, c.job == 4 ? 0.0f : c.dfp);
        EXPECT_FLOAT_EQ(s.Dfpp, c.job == 4 ? 0.0f : c.dfpp);
        EXPECT_FLOAT_EQ(s.Form[0], c.form_1);
        EXPECT_FLOAT_EQ(s.Form[8], c.form_9);
        EXPECT_EQ(s.Table_Count, c.table_count);
        if (c.table_count == 2) {
            EXPECT_FLOAT_EQ(s.Table_Argument[1], 500.0f);
        }
    }
}

// Kind 2 takes the internal table's coefficients, with f(0) and Z; the given Dfp and
// Dfpp stay; an atom of that type in a phase is then given this species.
TEST(SetupBackgroundScattering, TableEntryIsTheSpeciesOfItsAtoms) {
    odx::Fill_Xray_Form_Table();
    odx::Fill_Anomalous_Table();
    Listing l;
    Reset_Species_Tables();
    Pattern_Record& p = Pattern_Records[0];
    p = Pattern_Record{};
    p.Job = 0;
    p.Nsc = 1;
    p.Nsc_Abs = 1;
    p.Scattering_Factors[0].Species = "O-2";
    p.Scattering_Factors[0].Type = 2;
    p.Scattering_Factors[0].Value1 = 0.05f;
    p.Scattering_Factors[0].Value2 = 0.03f;
    Write_Scattering_Factors(1);
    const Chemical_Species& s = Chemical_Species_Tables[0].Species[0];
    EXPECT_EQ(s.Symbol, "o-2");
    EXPECT_NEAR(s.Form[9], 10.0f, 0.02f);  // f(0) of O2-
    // Z stays that of the neutral element, 8, while f(0) counts the ion's two extra electrons.
    EXPECT_FLOAT_EQ(s.Form[10], 8.0f);     // Z
    EXPECT_FLOAT_EQ(s.Dfp, 0.05f);
    EXPECT_FLOAT_EQ(s.Dfpp, 0.03f);

    // The phase is set up only after the entry has been registered, so that its atoms can find the
    // user's species.
    Run_Flags.Nph = 1;
    Phase_Records[0] = Phase_Record{};
    Phase_Records[0].Nat = 2;
    Atom_Records[0] = Atom_Record{};
    Atom_Records[0].Atom = "O1";
    // Written in upper case although the species is stored as "o-2"; the atom must still be
    // matched to it.
    Atom_Records[0].Typ = "O-2";
    Atom_Records[1] = Atom_Record{};
    Atom_Records[1].Atom = "Zr1";
    Atom_Records[1].Typ = "ZR";
    // Sends the species listing to a unit that Listing has opened.
    Species_Listing_Unit = Out_Unit;
    Set_Scattering_Factors(1, 1, 2, 1, 3, 0);
    // The stored index counts from 1, so 1 means Species[0], the user's entry.
    EXPECT_EQ(Atom_Species_Index[0][0][0], 1);
    EXPECT_EQ(Atom_Species_Index[0][1][0], 2);  // from the internal table, after the user's species
    // The anomalous table is global, so it is removed here and does not carry over into later
    // tests.
    odx::Remove_Anomalous_Table();
}

}  // namespace
}  // namespace korvane

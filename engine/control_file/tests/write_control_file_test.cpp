// The control-file writer against the reader: every hand-written control file read,
// written, read again gives the same records, and writing again gives the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "control_file/tests/control_file_fixture.h"
#include "control_file/read_control_file.h"
#include "control_file/write_control_file.h"
#include "text/fixed_text.h"
#include "state/atom_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"

namespace korvane::testing {
namespace {

// A snapshot of the records the reader fills.
struct Records {
    Run_Flags_Record flags;
    std::vector<Pattern_Record> patterns;
    std::vector<Phase_Record> phases;
    // Indexed as slots[phase][pattern], so its two levels run parallel to phases and patterns.
    std::vector<std::vector<Phase_Pattern_Slots>> slots;
    // One flat list over all the phases, in phase order, as in Atom_Records.
    std::vector<Atom_Record> atoms;
    std::array<Magnetic_Domain_Set, Max_Domain_Sets> domains;
    std::vector<std::array<float, 3>> limits;  // parameter, low, high
};

// Copies the used part of the global records by value. Each read fills those globals anew, so a
// state to be compared later has to be taken here before the next read.
Records snapshot() {
    Records r;
    r.flags = Run_Flags;
    // Nph is capped at NPHT because it bounds the index into Phase_Records and
    // Phase_Pattern_Parameters in the loop below.
    const int np = Run_Flags.NPATT, nph = std::min(Run_Flags.Nph, NPHT);
    r.patterns.assign(Pattern_Records.begin(), Pattern_Records.begin() + np);
    int nat = 0;
    for (int j = 0; j < nph; ++j) {
        r.phases.push_back(Phase_Records[static_cast<std::size_t>(j)]);
        r.slots.emplace_back(Phase_Pattern_Parameters[static_cast<std::size_t>(j)].begin(),
                             Phase_Pattern_Parameters[static_cast<std::size_t>(j)].begin() + np);
        // The atoms of all phases lie one after another, so the sum of Nat is the length of the
        // used part: phases with 3 and 5 atoms give the first 8 entries of Atom_Records.
        nat += Phase_Records[static_cast<std::size_t>(j)].Nat;
    }
    r.atoms.assign(Atom_Records.begin(), Atom_Records.begin() + nat);
    r.domains = Magnetic_Domain_Sets;
    for (int t = 1; t <= Run_Flags.Nre; ++t) {
        // ILI gives the parameter number n of the t-th limit line. Parameter numbers count from 1,
        // so n = 2 takes VLIM1[1] and VLIM2[1]; an n of 0 would index outside the arrays. The
        // steps in DVX are not part of the snapshot.
        const int n = ILI[static_cast<std::size_t>(t - 1)];
        r.limits.push_back({static_cast<float>(n), VLIM1[static_cast<std::size_t>(n - 1)], VLIM2[static_cast<std::size_t>(n - 1)]});
    }
    return r;
}

// Values written with few decimals come back rounded: the first read is compared
// with that tolerance, the later reads exactly.
struct Compare {
    // The tolerance is absolute for values up to 1 in size and relative above that. With 6.0e-4, a
    // value of 0.01 may be off by 0.0006 and a value of 200 by 0.12. A tolerance of 0 demands
    // equal values.
    float tol;
    // Put in front of each failure message; compare() resets it as it moves from one pattern,
    // phase, atom or domain set to the next.
    std::string where;
    // Only the first argument scales the tolerance, so the expected value goes first. A NaN on
    // either side fails, since its difference is not below any limit.
    void num(float a, float b, const std::string& what) {
        const float t = tol * std::max(1.0f, std::abs(a));
        EXPECT_LE(std::abs(a - b), t) << where << " " << what << ": " << a << " vs " << b;
    }
    // The overload is chosen by the type of the field, so integer fields have to match exactly
    // whatever the tolerance is.
    void num(int a, int b, const std::string& what) { EXPECT_EQ(a, b) << where << " " << what; }
    template <std::size_t N>
    void arr(const std::array<float, N>& a, const std::array<float, N>& b, const std::string& what) {
        // Messages count the elements from 1, the way the parameter slots are numbered: element 0
        // is reported as [1].
        for (std::size_t k = 0; k < N; ++k) num(a[k], b[k], what + "[" + std::to_string(k + 1) + "]");
    }
    void text(const std::string& a, const std::string& b, const std::string& what) {
        // Blanks at the end do not count, because fixed-width text may be padded; blanks at the
        // start do.
        EXPECT_EQ(std::string(odx::ftext::trim_right(a)), std::string(odx::ftext::trim_right(b))) << where << " " << what;
    }
};

// Needs locals named a, b and c where it is used. Each block below declares its own a and b, so
// the same macro serves flags, patterns, phases and atoms, and the field name becomes the label in
// the message.
#define NUM(f) c.num(a.f, b.f, #f)
// Compares the expected snapshot x with the one read back, y. Field differences use EXPECT, so one
// run lists them all; the ASSERT checks on sizes leave the function, because the loops after them
// index both sides with the same counter.
void compare(const Records& x, const Records& y, float tol) {
    Compare c{tol, "run"};
    {
        const auto &a = x.flags, &b = y.flags;
        NUM(NPATT); NUM(Nph); NUM(Dum); NUM(Ias); NUM(Nre); NUM(Cry); NUM(Mat); NUM(Pcr); NUM(NLI); NUM(Sym);
        // Rpa -5 and -3 are written as -2.
        c.num(a.Rpa == -5 || a.Rpa == -3 ? -2 : a.Rpa, b.Rpa, "Rpa");
        NUM(Sho); NUM(NCY); NUM(Eps); NUM(R_at); NUM(R_an); NUM(R_pr); NUM(R_gl); NUM(Refined_Parameter_Count);
        NUM(Nconfg); NUM(Nsolu); NUM(Num_Ref); NUM(Nscalef); NUM(T_ini); NUM(Anneal); NUM(Accept); NUM(NumTemps);
        NUM(NumThCyc); NUM(InitConf); NUM(NAlgor); NUM(ISwap); NUM(Var_Real_Imag); NUM(Polarp); NUM(Polarm);
        NUM(Plot_Pattern);
        EXPECT_EQ(a.Opt_Switch, b.Opt_Switch);
        EXPECT_EQ(a.Aut, b.Aut);
        EXPECT_EQ(a.Negative_Accept, b.Negative_Accept);
        c.text(a.Title, b.Title, "Title");
        for (int k = 0; k < a.NLI; ++k) {
            const auto &p = a.Linear_Restraints[static_cast<std::size_t>(k)], &q = b.Linear_Restraints[static_cast<std::size_t>(k)];
            c.text(p.Name, q.Name, "restraint");
            c.num(p.N_Terms, q.N_Terms, "N_Terms");
            c.num(p.Value, q.Value, "Value");
            c.num(p.Sigma, q.Sigma, "Sigma");
            c.arr(p.Coefficient, q.Coefficient, "Coefficient");
        }
    }
    ASSERT_EQ(x.patterns.size(), y.patterns.size());
    for (std::size_t i = 0; i < x.patterns.size(); ++i) {
        const auto &a = x.patterns[i], &b = y.patterns[i];
        c.where = "pattern " + std::to_string(i + 1);
        NUM(Flag); NUM(W_PAT); NUM(Job); NUM(Npr); NUM(Nba); NUM(Background_Sign); NUM(Nex); NUM(Nsc); NUM(Nor); NUM(Iwg);
        NUM(Ilo); NUM(Res); NUM(Ste); NUM(Uni); NUM(Cor); NUM(Anm); NUM(Ipr); NUM(Ppl); NUM(Ioc); NUM(Ls1); NUM(Ls2);
        NUM(Ls3); NUM(Prf); NUM(Ins); NUM(Hkl); NUM(Fou); NUM(Ana); NUM(Lambda1); NUM(Lambda2); NUM(Ratio); NUM(Ratio_Sign);
        NUM(Bkpos); NUM(Wdt); NUM(Cthm); NUM(muR); NUM(AsyLim); NUM(Rpolarz); NUM(Second_muR); NUM(Iabscor); NUM(Thmin);
        NUM(Step); NUM(Thmax); NUM(PSD); NUM(Sent0); NUM(Plot_Range_Min); NUM(Plot_Range_Max); NUM(MORE);
        NUM(Bank_Angle); NUM(Additional_Background_Count); NUM(Fourier_Window); NUM(SXtal_Sets); NUM(Inc_Spect);
        NUM(Abs_Model); NUM(Det_Eff); NUM(Delta_SinT_Lamb); NUM(Lambda_min); NUM(Lambda_max); NUM(Lambda_norm);
        EXPECT_EQ(a.Integrated_Intensities, b.Integrated_Intensities) << c.where;
        EXPECT_EQ(a.Vary_Switch, b.Vary_Switch) << c.where;
        EXPECT_EQ(a.Fix_Switch, b.Fix_Switch) << c.where;
        c.text(a.Vary_Line, b.Vary_Line, "VARY");
        c.text(a.Fix_Line, b.Fix_Line, "FIX");
        c.arr(a.Global_Parameters, b.Global_Parameters, "global value");
        c.arr(a.Global_Codes, b.Global_Codes, "global code");
        c.arr(a.Background_Position, b.Background_Position, "background position");
        c.arr(a.Excluded_Low, b.Excluded_Low, "excluded low");
        c.arr(a.Excluded_High, b.Excluded_High, "excluded high");
        // The count is taken from the expected side, and only that many scattering factors are
        // compared.
        for (int k = 0; k < a.Nsc_Abs; ++k) {
            const auto &p = a.Scattering_Factors[static_cast<std::size_t>(k)], &q = b.Scattering_Factors[static_cast<std::size_t>(k)];
            c.text(p.Species, q.Species, "species");
            c.num(p.Value1, q.Value1, "factor value1");
            c.num(p.Table_Count, q.Table_Count, "table count");
            c.arr(p.Coefficients, q.Coefficients, "factor coefficients");
        }
    }
    for (std::size_t j = 0; j < x.phases.size(); ++j) {
        const auto &a = x.phases[j], &b = y.phases[j];
        c.where = "phase " + std::to_string(j + 1);
        c.text(a.Phase_Name, b.Phase_Name, "name");
        NUM(Nat); NUM(Dis); NUM(Ang); NUM(Mom); NUM(Jbt); NUM(Isy); NUM(Str); NUM(Furth); NUM(ATZ); NUM(Nvk); NUM(More);
        NUM(Jvi); NUM(Jdi); NUM(Hel); NUM(Sol); NUM(Ter); NUM(N_Domains); NUM(Nsym); NUM(Cen); NUM(Laue); NUM(MagMat);
        NUM(DepMat); NUM(N_Bas); NUM(Strain_Model); NUM(Size_Model); NUM(Ext_Model); NUM(ModS); NUM(Symbol_Kind);
        NUM(Magnetic_Symmetry_Below); NUM(Layer_Axis); NUM(Domain_Set_Number); NUM(N_vector_modes);
        NUM(N_magnetic_vector_modes); NUM(Last_Labelled_Slot);
        c.text(a.Space_Group_Symbol, b.Space_Group_Symbol, "space group");
        c.text(a.Minus_K_Flag, b.Minus_K_Flag, "-K flag");
        c.text(a.Cell_Info_Text, b.Cell_Info_Text, "cell info");
        // Only the number of command lines is compared here, not their text.
        EXPECT_EQ(a.Phase_Command_Lines.size(), b.Phase_Command_Lines.size()) << c.where;
        EXPECT_EQ(a.Chiral_Flag, b.Chiral_Flag) << c.where;
        ASSERT_EQ(a.Propagation_Vectors.size(), b.Propagation_Vectors.size()) << c.where;
        for (std::size_t k = 0; k < a.Propagation_Vectors.size(); ++k)
            for (int i = 0; i < 3; ++i) {
                c.num(a.Propagation_Vectors[k].Value[i], b.Propagation_Vectors[k].Value[i], "k");
                c.num(a.Propagation_Vectors[k].Code[i], b.Propagation_Vectors[k].Code[i], "k code");
            }
        // The second bound keeps k inside the operator tables when Nsym is larger than N_EQ.
        for (int k = 0; k < a.Nsym && k < N_EQ; ++k) {
            c.num(a.Operator_Table[static_cast<std::size_t>(k)].Rotation_Index, b.Operator_Table[static_cast<std::size_t>(k)].Rotation_Index, "operator");
            for (int m = 0; m < NMAGM; ++m)
                c.num(a.Magnetic_Matrix_Index[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)],
                      b.Magnetic_Matrix_Index[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)], "magnetic matrix");
        }
        ASSERT_EQ(a.Distance_Restraints.size(), b.Distance_Restraints.size());
        for (std::size_t k = 0; k < a.Distance_Restraints.size(); ++k)
            c.num(a.Distance_Restraints[k].Distance, b.Distance_Restraints[k].Distance, "distance");
        ASSERT_EQ(a.Angle_Restraints.size(), b.Angle_Restraints.size());
        for (std::size_t k = 0; k < a.Angle_Restraints.size(); ++k)
            c.num(a.Angle_Restraints[k].Angle, b.Angle_Restraints[k].Angle, "angle");
        // Irf has a special case in this loop. For Jbt = -2 and Contribution = 1, an Irf of 0 in x
        // must come back as 2; with Contribution = 0 it must come back as 0. When the file read
        // back has No_NPATT_Line set, Irf is compared as it stands.
        for (std::size_t p = 0; p < x.patterns.size(); ++p) {
            const auto &u = a.Pattern[p], &v = b.Pattern[p];
            c.where = "phase " + std::to_string(j + 1) + " pattern " + std::to_string(p + 1);
            c.num(u.Contribution, v.Contribution, "Contribution");
            // Profile-matching phases are written with Irf = 2 in every pattern they take part in.
            if (std::abs(a.Jbt) == 2 && u.Contribution == 1 && !y.flags.No_NPATT_Line)
                c.num(2, v.Irf, "Irf of profile matching");
            else
                c.num(u.Irf, v.Irf, "Irf");
            c.num(u.Npr, v.Npr, "Npr");
            c.num(u.Nsp_Ref, v.Nsp_Ref, "Nsp_Ref");
            c.num(u.Ph_Shift, v.Ph_Shift, "Ph_Shift");
            c.num(u.Brind, v.Brind, "Brind");
            c.num(u.Num_ScaleFact, v.Num_ScaleFact, "Num_ScaleFact");
            c.num(u.naxes, v.naxes, "naxes");
            c.arr(u.Phase_Pattern_Cell, v.Phase_Pattern_Cell, "cell");
            c.num(u.SX_Lambda, v.SX_Lambda, "SX_Lambda");
            c.num(u.itypd, v.itypd, "itypd");
            c.num(u.ipow, v.ipow, "ipow");
            c.arr(x.slots[j][p].Value, y.slots[j][p].Value, "slot value");
            c.arr(x.slots[j][p].Code, y.slots[j][p].Code, "slot code");
        }
    }
    ASSERT_EQ(x.atoms.size(), y.atoms.size());
    for (std::size_t n = 0; n < x.atoms.size(); ++n) {
        const auto &a = x.atoms[n], &b = y.atoms[n];
        c.where = "atom " + std::to_string(n + 1);
        c.text(a.Atom, b.Atom, "label");
        c.text(a.Typ, b.Typ, "species");
        c.text(a.Atom_Comment, b.Atom_Comment, "note");
        NUM(In); NUM(Fin); NUM(N_t); NUM(Nki); NUM(Spc);
        // Of Mag and Vek only the first element is compared.
        c.num(a.Mag[0], b.Mag[0], "Mag");
        c.num(a.Vek[0], b.Vek[0], "Vek");
        c.arr(a.Atom_Parameter_Table, b.Atom_Parameter_Table, "parameter");
        c.arr(a.Atom_Code_Table, b.Atom_Code_Table, "code");
    }
    for (std::size_t d = 0; d < x.domains.size(); ++d) {
        c.where = "domain set " + std::to_string(d + 1);
        c.num(x.domains[d].Domain_Count, y.domains[d].Domain_Count, "count");
        for (int k = 0; k < x.domains[d].Domain_Count; ++k)
            for (int i = 0; i < 2; ++i) {
                c.num(x.domains[d].Population[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)],
                      y.domains[d].Population[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)], "population");
                // The last domain is the reference (the complement of the others): the
                // writer takes its code off.
                const bool reference = k == x.domains[d].Domain_Count - 1 && i == (x.domains[d].Two_Populations ? 1 : 0);
                // With three domains and Two_Populations set, the reference is k = 2, i = 1, and
                // the code at k = 2, i = 0 must still be kept. Without Two_Populations the
                // reference is k = 2, i = 0. The reference code is expected to be 0 even if x
                // holds another value.
                c.num(reference ? 0.0f : x.domains[d].Code[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)],
                      y.domains[d].Code[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)], "domain code");
            }
    }
    ASSERT_EQ(x.limits.size(), y.limits.size());
    for (std::size_t t = 0; t < x.limits.size(); ++t)
        for (int i = 0; i < 3; ++i) c.num(x.limits[t][static_cast<std::size_t>(i)], y.limits[t][static_cast<std::size_t>(i)], "limit");
}
#undef NUM

// Writes the records to a file of the test folder; the data files it names exist there.
std::string write_to(const std::string& name) {
    constexpr int unit = 41;
    // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void and this
    // one returns the text.
    EXPECT_TRUE(rt::open_write(unit, name).ok());
    Write_Control_File_To_Unit(unit);
    // The unit is closed before the file is read back below, and number 41 is then free for the
    // next call.
    rt::close(unit);
    for (int p = 1; p <= Run_Flags.NPATT; ++p) {
        // CODFIL is indexed by the pattern number itself and Data_Extension by the number less
        // one. Both are trimmed first, so no padding blanks end up inside the file name.
        const std::string data = std::string(odx::ftext::trim_right(CODFIL[static_cast<std::size_t>(p)])) +
                                 std::string(odx::ftext::trim_right(Data_Extension[static_cast<std::size_t>(p - 1)]));
        // Only a missing data file is created, holding one empty line; one copied in by the test
        // keeps its contents.
        if (!std::filesystem::exists(data)) std::ofstream(data) << "\n";
    }
    return file_text(name);
}

// The parameter is the name of a control file with its extension but without a folder, as
// fixtures() returns it.
class Round_Trip : public ::testing::TestWithParam<std::string> {};

// Reads the fixture, writes it, reads that file, writes again and reads once more. All these steps
// go through the same global records, so their order matters: a write always puts out what the
// latest read left, and the snapshots keep the earlier states for comparison.
TEST_P(Round_Trip, ReadWriteReadKeepsTheRecordsAndAWrittenFileIsStable) {
    const std::string name = GetParam();
    for (const char* data : {"xray_a.dat", "neut_b.dat", "corundum_profile.spr"}) copy_to_cwd(data);
    ASSERT_EQ(read_pcr_fixture(name), 0) << messages();
    // The writer settles some records as it writes (the code of the reference magnetic
    // domain, Irf of profile-matching phases): the file holds the records after it.
    const std::string w1 = write_to("first.pcr");
    // A copy that can be changed: the corrections below adjust the expected values only and leave
    // the global records alone.
    Records first = snapshot();
    // The bank parameter of time-of-flight and energy patterns is left in degrees; the
    // reader gives 2 sin(theta) again.
    for (Pattern_Record& q : first.patterns)
        if ((q.Uni == 1 || q.Uni == 2) && !q.Integrated_Intensities && Run_Flags.Cry == 0) {
            // Global_Lambda is a slot number counted from 1, hence the index less one.
            float& bank = q.Global_Parameters[Global_Lambda - 1];
            // Multiplying by pi / 360 halves the angle and turns it into radians in one step. A
            // bank of 60 degrees becomes 2 sin(30) = 1, and one of 90 degrees becomes about
            // 1.4142.
            bank = 2.0f * std::sin(bank * 3.14159265f / 360.0f);
        }
    // A negative Accept stays negated after the write; the reader keeps its magnitude.
    if (first.flags.Negative_Accept) first.flags.Accept = std::abs(first.flags.Accept);
    // The second argument is the fixture name up to its first dot, so annealing.pcr gives
    // annealing. The text written is added to the message to show what the reader refused.
    ASSERT_EQ(read_pcr_file("first.pcr", name.substr(0, name.find('.'))), 0) << messages() << w1;
    const Records second = snapshot();
    // A value rounded to three decimals is off by at most 0.0005 and so passes at any size. One
    // rounded to two decimals can be off by 0.005, which passes only from a size of about 8.3
    // upwards.
    compare(first, second, 6.0e-4f);
    const std::string w2 = write_to("second.pcr");
    // The records now come from the written text itself, so rounding them once more must change
    // nothing and the two files have to be equal byte for byte.
    EXPECT_EQ(w1, w2);
    ASSERT_EQ(read_pcr_file("second.pcr", name.substr(0, name.find('.'))), 0) << messages();
    // No tolerance is needed here: both snapshots were read from identical text. What the first
    // write settled, such as Irf = 2 or a cleared reference code, is already in the second
    // snapshot.
    compare(second, snapshot(), 0.0f);
}

// Writing a run's file leaves the steps given negative and a negative Accept negated in
// the records, the lines unchanged; the editor's records stay as read, so a second write
// of its records gives the same file.
TEST(Closing_Blocks, A_Run_Keeps_The_Signed_Steps_And_Accept_The_Editor_Does_Not) {
    // The three numbers are the values expected in DVX[0], DVX[1] and Run_Flags.Accept after the
    // write. A run ends with -0.02 and -0.5, the editor with the 0.02 and 0.5 that were read.
    struct Case {
        bool editor;
        float step1, step2, accept;
    } cases[] = {{false, 0.01f, -0.02f, -0.5f}, {true, 0.01f, 0.02f, 0.5f}};
    for (const char* data : {"xray_a.dat", "neut_b.dat", "corundum_profile.spr"}) copy_to_cwd(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        // Read again for each case, because the run case leaves a negative step and a negative
        // Accept in the global records.
        ASSERT_EQ(read_pcr_fixture("annealing.pcr"), 0) << messages();
        ASSERT_EQ(Run_Flags.Nre, 2);
        // After the read the step and Accept are held as magnitudes; their signs show only in the
        // file and, for a run, in the records after the write.
        EXPECT_FLOAT_EQ(DVX[1], 0.02f);
        EXPECT_FLOAT_EQ(Run_Flags.Accept, 0.5f);
        // The switch is global. It is set only after the fixture has been read, so both cases
        // start from the same reading rules, and it is put back at once so that later reads are
        // not affected.
        const bool kept = Editor_Reading_Rules;
        Editor_Reading_Rules = c.editor;
        const std::string w1 = write_to("first.pcr");
        Editor_Reading_Rules = kept;
        EXPECT_FLOAT_EQ(DVX[0], c.step1);
        EXPECT_FLOAT_EQ(DVX[1], c.step2);
        EXPECT_FLOAT_EQ(Run_Flags.Accept, c.accept);
        // Both cases must give the same signed text: -0.0200 appears even for the editor, whose
        // record still holds 0.02. The search includes the blanks, so the column widths are
        // checked too.
        EXPECT_NE(w1.find("   2      0.2500      0.3500     -0.0200   0  X_O"), std::string::npos) << w1;
        EXPECT_NE(w1.find("  8.00000   0.9500 -0.50000       60      800        0          127"), std::string::npos) << w1;
        if (c.editor) {
            // The switch has to be on again for this second write, since it was restored after the
            // first one.
            Editor_Reading_Rules = true;
            EXPECT_EQ(write_to("second.pcr"), w1);
            Editor_Reading_Rules = kept;
        }
    }
}

// Size and strain models whose lines the reader takes only under certain Str values:
// the file written reads back into the same coefficients and writes again unchanged.
TEST(Size_Strain_Lines, EveryModelChoiceReadsBackIntoTheSameSlots) {
    // The three integers are put into the first phase before writing. The three flags say which
    // lines the file must then hold: the Y00 heading, the line of six size values and the
    // Lorentzian strain heading.
    struct Case {
        int str, size_model, strain_model;
        bool harmonic_size_lines, six_size_values, lorentzian;
    } cases[] = {
        {3, 15, 3, false, false, true},   // quadratic size form and 12 strain terms, no Y00 lines
        {2, 18, 0, false, false, false},  // quadratic size form only
        {0, 25, 0, false, true, false},   // harmonic code without a table: six coefficients
        {0, -30, 0, false, true, false},
        {0, 31, 7, false, true, true},
        {4, 15, 0, true, false, false},
        {1, 0, 0, false, false, false},   // 12 general strain terms, no Lorentzian strain
        {3, 0, 0, false, false, false},
    };
    for (const char* data : {"xray_a.dat", "neut_b.dat", "corundum_profile.spr"}) copy_to_cwd(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.str) + " " + std::to_string(c.size_model) + " " + std::to_string(c.strain_model));
        // Each case starts from a fresh read, as the previous one overwrote the models and slots
        // in the global records.
        ASSERT_EQ(read_pcr_fixture("profile_models.pcr"), 0) << messages();
        // A reference into the global records, so the changes below are what the writer sees.
        Phase_Record& r = Phase_Records[0];
        r.Str = c.str;
        r.Size_Model = c.size_model;
        r.Strain_Model = c.strain_model;
        // The model lines are tested with a profile number of at least 7; a fixture with a lower
        // one stops the test here.
        ASSERT_GE(r.Pattern[0].Npr, 7);
        Phase_Pattern_Slots& s = Phase_Pattern_Parameters[0][0];
        // Slots are numbered from 1, so slot 18 is Value[17] and gets 0.18, while slot 33 gets
        // 0.33. Every slot has its own value, so coefficients that come back in the wrong place
        // are noticed.
        for (int k = 18; k <= 33; ++k) s.Value[static_cast<std::size_t>(k - 1)] = 0.01f * static_cast<float>(k);
        // The size slots get values of their own as well: slot 51 holds 0.051 and slot 56 holds
        // 0.056, the first and last numbers of the line searched for below.
        for (int k = 51; k <= 59; ++k) s.Value[static_cast<std::size_t>(k - 1)] = 0.001f * static_cast<float>(k);
        const std::string w1 = write_to("first.pcr");
        // Comparing the outcome of the search with the flag checks both ways: the heading must be
        // there when expected and absent when not.
        EXPECT_EQ(w1.find("\n!   Y00 ") != std::string::npos, c.harmonic_size_lines) << w1;
        // The line breaks at both ends make the match cover a whole line with exactly slots 51 to
        // 56. For the cases with Str 2 or 3 this exact line must be absent, although the values of
        // these slots are still checked after the read.
        EXPECT_EQ(w1.find("\n   0.051000   0.052000   0.053000   0.054000   0.055000   0.056000\n") != std::string::npos,
                  c.six_size_values || c.harmonic_size_lines)
            << w1;
        EXPECT_EQ(w1.find("!  Lorentzian strain coeff.+ code") != std::string::npos, c.lorentzian) << w1;
        // This has to be a copy. The next read refills the very slots that s refers to, and
        // comparing through s would compare them with themselves.
        const Phase_Pattern_Slots written = s;
        ASSERT_EQ(read_pcr_file("first.pcr", "profile_models"), 0) << messages() << w1;
        EXPECT_EQ(Phase_Records[0].Str, c.str);
        EXPECT_EQ(Phase_Records[0].Size_Model, c.size_model);
        EXPECT_EQ(Phase_Records[0].Strain_Model, c.strain_model);
        const Phase_Pattern_Slots& back = Phase_Pattern_Parameters[0][0];
        // True for all the cases except the one with Str = 1, which is not expected to bring slots
        // 51 to 56 back.
        if (c.six_size_values || c.harmonic_size_lines || c.str == 2 || c.str == 3) {
            for (int k = 51; k <= 56; ++k) {
                EXPECT_NEAR(back.Value[static_cast<std::size_t>(k - 1)], written.Value[static_cast<std::size_t>(k - 1)], 1e-6f)
                    << k;
            }
        }
        // Slots 21 to 32 hold the twelve strain terms, here 0.21 to 0.32. They are checked for the
        // two cases with Str = 3 and the one with Str = 1.
        if (c.str == 3 || (c.str == 1 && c.strain_model == 0)) {
            for (int k = 21; k <= 32; ++k) {
                EXPECT_NEAR(back.Value[static_cast<std::size_t>(k - 1)], written.Value[static_cast<std::size_t>(k - 1)], 1e-5f)
                    << k;
            }
        }
        if (c.lorentzian) {
            // Index 32 is slot 33, which was given 0.33 above.
            EXPECT_NEAR(back.Value[32], written.Value[32], 1e-5f);
        }
        // This count is read after the model lines. If writer and reader disagreed on how many of
        // those lines a model has, the reader would be out of step by the time it got here.
        EXPECT_EQ(Phase_Records[0].Pattern[0].Nsp_Ref, 2) << "the special reflections after the model lines";
        EXPECT_EQ(write_to("second.pcr"), w1);
    }
}

// Lists the control files lying directly in the data folder, so a new .pcr file there becomes a
// test case with no change here. The list is built while the tests are being registered; a missing
// folder makes directory_iterator throw.
std::vector<std::string> fixtures() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(TEST_DATA_DIR))
        if (e.path().extension() == ".pcr") names.push_back(e.path().filename().string());
    // The order of a directory listing is unspecified; sorting gives the cases the same order on
    // every machine.
    std::sort(names.begin(), names.end());
    return names;
}

// The case name is the file name up to its first dot, so profile_models.pcr runs as
// profile_models. GoogleTest accepts only letters, digits and underscores there and needs each
// name once, so two fixtures must not share the part before the first dot.
INSTANTIATE_TEST_SUITE_P(Fixtures, Round_Trip, ::testing::ValuesIn(fixtures()),
                         [](const auto& info) { return info.param.substr(0, info.param.find('.')); });

}  // namespace
}  // namespace korvane::testing

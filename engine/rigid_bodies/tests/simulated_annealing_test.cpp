#include "rigid_bodies/simulated_annealing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <vector>

#include "cycles/cycle_state.h"
#include "data/integrated_intensity_file.h"
#include "data/reflection_lists.h"
#include "rigid_bodies/annealing_cost.h"
#include "rigid_bodies/annealing_moves.h"
#include "rigid_bodies/configuration_files.h"
#include "rigid_bodies/monte_carlo_search.h"
#include "rigid_bodies/rigid_body_structure_factors.h"
#include "rigid_bodies/search_configurations.h"
#include "runtime/format.h"
#include "rigid_body_fixture.h"
#include "single_crystal/sx_agreement.h"
#include "state/dimensions.h"
#include "single_crystal/extinction_correction.h"
#include "state/parameter_numbers.h"
#include "text/fixed_text.h"
#include "state/pattern_point_arrays.h"

namespace korvane {
namespace {

using testing_rb::Rigid_Phase;

template <class T>
void allocate(Dyn_Array<T>& a, int n1, int n2 = 1, int n3 = 0) {
    a.allocated = true;
    a.rank = n3 > 0 ? 3 : 2;
    a.n1 = n1;
    a.n2 = n2;
    a.n3 = n3 > 0 ? n3 : 1;
    a.data.assign(static_cast<std::size_t>(n1) * n2 * (n3 > 0 ? n3 : 1), T{});
}
template <class T>
void allocate_vector(Dyn_Array<T>& a, int n) {
    a.allocated = true;
    a.rank = 1;
    a.n1 = n;
    a.data.assign(static_cast<std::size_t>(n), T{});
}

// A chloropyridine-like rigid ring in P 21/c with intensities computed from the true
// model; the search starts from random centre and angles.
class Annealing : public Rigid_Phase {
protected:
    static constexpr float True_Centre[3] = {0.27f, 0.18f, 0.36f};
    static constexpr float True_Angles[3] = {1.1f, 0.6f, 2.3f};   // Theta, Phi, Chi

    void SetUp() override {
        Rigid_Phase::SetUp();
        saved_maxreflx_ = MaxREFLX;
        set_phase("P 21/c", {7.3f, 9.1f, 8.4f}, {90.0f, 101.5f, 90.0f});
        const char* types[8] = {"C", "C", "N", "C", "C", "C", "CL", "O"};
        const char* labels[8] = {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"};
        for (int k = 1; k <= 8; ++k) {
            add_atom(k, labels[k - 1], types[k - 1], 2.0f);
            par(k, 9) = k <= 6 ? 1.39f : (k == 7 ? 3.12f : 2.75f);
            par(k, 10) = 1.5707964f;
            par(k, 11) = k <= 6 ? 1.0471976f * static_cast<float>(k - 1) : (k == 7 ? 0.0f : 2.0943952f);
        }
        par(1, 6) = 1.0f;
        for (int c = 0; c < 3; ++c) par(1, 12 + c) = True_Centre[c];
        par(1, 7) = True_Angles[0];
        par(1, 8) = True_Angles[1];
        par(1, 15) = True_Angles[2];
        species(false);
        Run_Flags.Cry = 3;
        Run_Flags.Refined_Parameter_Count = 6;
        slot(1) = 1.0f;   // Scale1

        // Reflections h >= 0 up to sin(theta)/lambda 0.42, the first read on the top row.
        const odx::Cell_Type& cell = Phase_Records[0].Cell;
        std::vector<std::array<int, 3>> hkl;
        for (int h = 0; h <= 6; ++h)
            for (int k = -8; k <= 8; ++k)
                for (int l = -7; l <= 7; ++l) {
                    if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
                    float q = 0.0f;
                    const int v[3] = {h, k, l};
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j) q += static_cast<float>(v[i] * v[j]) * cell.GR[i][j];
                    if (std::sqrt(q) / 2.0f <= 0.42f && !(k == 0 && l % 2 != 0) && !(h == 0 && l == 0 && k % 2 != 0))
                        hkl.push_back({h, k, l});
                }
        // In order of sin(theta)/lambda: the search scores the low-angle part.
        const auto stl = [&](const std::array<int, 3>& v) {
            float q = 0.0f;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) q += static_cast<float>(v[i] * v[j]) * cell.GR[i][j];
            return q;
        };
        std::stable_sort(hkl.begin(), hkl.end(), [&](const auto& a, const auto& b) { return stl(a) < stl(b); });
        nref_ = static_cast<int>(hkl.size());
        MaxREFLX = nref_;
        for (auto* a : {&ASFA, &BSFA, &FHASEN, &FOBS, &SIGM, &FF, &CORR}) allocate(*a, nref_);
        for (auto* a : {&IREFS, &ICOD, &IHKL}) allocate(*a, nref_);
        allocate(REFS, nref_, 6, 1);
        NREFL[0][0] = nref_;
        for (int t = 0; t < nref_; ++t) {
            const int r = nref_ - t;   // first reflection on the highest row
            const auto& v = hkl[static_cast<std::size_t>(t)];
            IREFS(r - 1, 0) = Pack_Reflection_Code(v[0], v[1], v[2], 0, 1);
            ICOD(r - 1, 0) = 1;
            float q = 0.0f;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) q += static_cast<float>(v[i] * v[j]) * cell.GR[i][j];
            REFS(r - 1, 3, 0) = std::sqrt(q) / 2.0f;
            CORR(r - 1, 0) = 1.0f;
            float f2 = 0.0f;
            Rigid_Body_SF(1, r, 1, Phase_Records[0].Nsym, 8, 0, Phase_Records[0].Cen,
                          {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])}, q / 4.0f, f2);
            FOBS(r - 1, 0) = f2;
            SIGM(r - 1, 0) = 0.02f * f2 + 0.5f;
            Intensity_Summaries[0][0].SumF2 += f2;
        }
        Intensity_Summaries[0][0].Nobserv = nref_;

        // Six search slots: centre and angles of the group.
        Run_Flags.Nre = 6;
        const int np = 10;
        for (auto* a : {&VLIM1, &VLIM2, &DVX, &VX, &VALX, &SVALX, &SHF}) allocate_vector(*a, np);
        for (auto* a : {&ILI, &NUMPAR, &JPOUT, &IANA}) allocate_vector(*a, np);
        allocate_vector(NAMPAR, np);
        const int cols[6] = {12, 13, 14, 7, 8, 15};
        const float lo[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        const float hi[6] = {1.0f, 0.5f, 1.0f, 3.1415927f, 6.2831855f, 6.2831855f};
        const char* names[6] = {"X0_C1", "Y0_C1", "Z0_C1", "Theta_C1", "Phi_C1", "Chi_C1"};
        for (int s = 1; s <= 6; ++s) {
            code(1, cols[s - 1], s);
            ILI[static_cast<std::size_t>(s - 1)] = s;
            NUMPAR[static_cast<std::size_t>(s - 1)] = 1;
            VLIM1[static_cast<std::size_t>(s - 1)] = lo[s - 1];
            VLIM2[static_cast<std::size_t>(s - 1)] = hi[s - 1];
            JPOUT[static_cast<std::size_t>(s - 1)] = 1;
            NAMPAR[static_cast<std::size_t>(s - 1)] = names[s - 1];
        }
        Run_Flags.T_ini = 8.0f;
        Run_Flags.Anneal = 0.92f;
        Run_Flags.Accept = 0.001f;
        Run_Flags.NumTemps = 70;
        Run_Flags.NumThCyc = 2;
        Run_Flags.Nconfg = 30;
        Run_Flags.InitConf = 0;
        Run_Flags.Seed_Random.fill(4711);
        Run_Flags.Nsolu = 3;
        Run_Flags.Num_Ref = 0;
        Run_Flags.Nscalef = 0;
        Run_Flags.NAlgor = 0;
        CODFIL[0] = "ring";
        Pattern_Records[0].Ipr = 0;
        Phase_Records[0].Pattern[0].RMub = 0.0f;
        Phase_Records[0].Phase_Name = "Chloropyridine ring";
    }
    void TearDown() override {
        MaxREFLX = saved_maxreflx_;
        NREFL = {};
        Intensity_Summaries = {};
        CODFIL[0].clear();
        Rigid_Phase::TearDown();
    }
    // R factor (per cent) of the model over all reflections.
    float r_factor() {
        float cost = 0.0f;
        ++ICYCLE;
        Annealing_Cost(1, 1, 0, nref_, 1, static_cast<float>(Intensity_Summaries[0][0].SumF2), cost);
        return cost;
    }
    int nref_ = 0;
    int saved_maxreflx_ = 0;
};

TEST_F(Annealing, EmptyBlockCostsNothingAndLeavesTheRows) {
    const std::vector<float> ff = FF.data;
    for (const float observed : {1000.0f, 0.0f}) {
        float cost = -1.0f;
        Annealing_Cost(1, 1, 0, 0, 1, observed, cost);
        EXPECT_EQ(cost, 0.0f);
    }
    EXPECT_EQ(FF.data, ff);
}

TEST_F(Annealing, PlotModeFillsThePointArraysWithTheClosingRows) {
    for (auto* a : {&Y, &YC, &TXV}) allocate(*a, nref_ + 5);
    FOBS(nref_ - 2, 0) = -1.0f;   // the second row read joins the third
    float cost = 0.0f;
    ++ICYCLE;
    Annealing_Cost(1, 1, 0, nref_, 1, static_cast<float>(Intensity_Summaries[0][0].SumF2), cost, true);
    EXPECT_EQ(Cycle_Patterns[0].NPTS, nref_ - 1);
    EXPECT_FLOAT_EQ(Y(0, 0), FOBS(nref_ - 1, 0));
    EXPECT_NEAR(YC(0, 0), FOBS(nref_ - 1, 0), 1e-3f * FOBS(nref_ - 1, 0));
    EXPECT_FLOAT_EQ(TXV(0, 0), REFS(nref_ - 1, 3, 0));
    // Point 2 closes rows 2 and 3 with the observation of row 3.
    EXPECT_FLOAT_EQ(Y(1, 0), FOBS(nref_ - 3, 0));
    EXPECT_NEAR(YC(1, 0), FF(nref_ - 2, 0) + FF(nref_ - 3, 0), 1e-3f * YC(1, 0));
    for (auto* a : {&Y, &YC, &TXV}) *a = Dyn_Array<float>{};
    Cycle_Patterns[0].NPTS = 0;
}

TEST_F(Annealing, CostOfTheTrueModelIsZeroAndGrowsWithAShift) {
    EXPECT_NEAR(r_factor(), 0.0f, 1e-3f);
    par(1, 12) += 0.05f;
    EXPECT_GT(r_factor(), 10.0f);
}

TEST_F(Annealing, FindsTheRingFromARandomStart) {
    // Seed 1 with this schedule finds it; the search stops on the mean step after
    // 81 temperatures, 6 x 30 x 81 = 14580 moves.
    Run_Flags.Seed_Random.fill(1);
    Run_Flags.T_ini = 5.0f;
    Run_Flags.Anneal = 0.95f;
    Run_Flags.NumTemps = 150;
    Run_Flags.Nconfg = 30;
    Run_Flags.Num_Ref = 200;   // the low-angle part
    Simulated_Annealing(1, 6);
    EXPECT_LT(SOLCOST[0], 1.0f);
    EXPECT_LT(SX_Phase_Results[0][0].RF2ph, 1.0f);
    EXPECT_LT(r_factor(), 1.0f);
    const std::string out = file_text("run.out");
    EXPECT_NE(out.find(" **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****"), std::string::npos);
    EXPECT_NE(out.find("BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:  1"), std::string::npos);
    EXPECT_NE(out.find(" -> Configuration parameters (   200 reflections):"), std::string::npos);
    const auto moves = out.rfind("Num-RF-Evaluations: ");
    ASSERT_NE(moves, std::string::npos);
    EXPECT_EQ(std::stoi(out.substr(moves + 20, 10)), 14580);
    const std::string anl = file_text("ring.anl");
    EXPECT_EQ(anl.substr(0, 42), "! Simulated Anneling Run from Korvane 2000");
    EXPECT_NE(anl.find("! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp     X0_C1     Y0_C1"), std::string::npos);
}

TEST_F(Annealing, SameSeedRepeatsTheSearch) {
    Run_Flags.NumTemps = 3;
    Run_Flags.Nconfg = 5;
    Simulated_Annealing(1, 6);
    const float first = SOLCOST[0];
    const std::string cfg = file_text("ring.cfg");
    Simulated_Annealing(1, 6);
    EXPECT_EQ(SOLCOST[0], first);
    EXPECT_EQ(file_text("ring.cfg"), cfg);
}

// The cost recomputes the extinction of every row unless the phase's intensity file
// holds flipping ratios or ready-made corrections (ipow not 0): those rows keep the
// corrections they have.
TEST_F(Annealing, CostRecomputesExtinctionOnlyForPlainIntensityFiles) {
    Phase_Records[0].Ext_Model = 1;
    Phase_Pattern_Parameters[0][0].Value[Slot_Ext1 - 1] = 0.5f;
    Intensity_Summaries[0][0].Lambda = 0.84f;
    struct Case {
        int itype, ipow, run_itypd;
        bool recomputed;
    };
    for (const Case c : {Case{0, 0, 0, true}, Case{0, 1, 0, false}, Case{2, 0, 0, false}, Case{0, 0, 2, true}}) {
        SCOPED_TRACE(c.itype * 100 + c.ipow * 10 + c.run_itypd);
        Intensity_Summaries[0][0].Itype = c.itype;
        Intensity_Summaries[0][0].Ipow = c.ipow;
        Phase_Records[1].Pattern[0].itypd = c.run_itypd;
        for (int t = 0; t < nref_; ++t) CORR(t, 0) = 0.77f;
        r_factor();
        int kept = 0;
        for (int t = 0; t < nref_; ++t) kept += CORR(t, 0) == 0.77f;
        EXPECT_EQ(kept, c.recomputed ? 0 : nref_);
    }
    Phase_Records[1].Pattern[0].itypd = 0;
}

// The cost is named after the data of the phase's own intensity file: flipping ratios
// there name it "<R-factor(Flip)>", whatever another file of the run holds.
TEST_F(Annealing, CostLabelFollowsTheDataOfThePhasesFile) {
    Run_Flags.NumTemps = 1;
    Run_Flags.Nconfg = 4;
    struct Case {
        int file_itype, run_itypd;
        const char* label;
    };
    for (const Case c : {Case{2, 0, "<R-factor(Flip)>"}, Case{0, 2, "<R-factor(F2)> "}, Case{0, 0, "<R-factor(F2)> "}}) {
        SCOPED_TRACE(c.label);
        Intensity_Summaries[0][0].Itype = c.file_itype;
        Phase_Records[1].Pattern[0].itypd = c.run_itypd;
        Simulated_Annealing(1, 6);
        EXPECT_EQ(Annealing_Cost_Label, c.label);
        EXPECT_NE(file_text("run.out").find(std::string(" Sol#: 1 ") + odx::ftext::trimmed(c.label) + ": "),
                  std::string::npos);
    }
    Phase_Records[1].Pattern[0].itypd = 0;
}

// The real-or-imaginary switches of a basis-function list move only in a phase of basis
// functions: the rigid ring (Isy not -2) gets its six moves per cycle and nothing else, and
// its switches stay as they were.
TEST_F(Annealing, BasisFunctionSwitchesMoveOnlyInAPhaseOfBasisFunctions) {
    Run_Flags.NumTemps = 1;
    Run_Flags.Nconfg = 4;
    Run_Flags.Var_Real_Imag = 2;
    Run_Flags.Real_Imag_Coefficients[0] = 1;
    Run_Flags.Real_Imag_Coefficients[1] = 2;
    ASSERT_NE(Phase_Records[0].Isy, -2);
    const auto kinds = Phase_Records[0].Ci_Kind;
    Simulated_Annealing(1, 6);
    Run_Flags.Var_Real_Imag = 0;
    Run_Flags.Real_Imag_Coefficients = {};
    EXPECT_NE(file_text("run.out").find("     Num-RF-Evaluations: " + rt::format("(I10)", 6 * 4)), std::string::npos)
        << file_text("run.out");
    EXPECT_EQ(Phase_Records[0].Ci_Kind, kinds);
}

TEST_F(Annealing, MeansAndSigmasAreKeptByParameterNumber) {
    Run_Flags.NumTemps = 3;
    Run_Flags.Nconfg = 5;
    Simulated_Annealing(1, 6);
    // Element 0 stands for no parameter; slot s refines parameter s.
    EXPECT_EQ(VALX[0], 0.0f);
    EXPECT_EQ(SVALX[0], 0.0f);
    const float hi[6] = {1.0f, 0.5f, 1.0f, 3.1415927f, 6.2831855f, 6.2831855f};
    for (int s = 1; s <= 6; ++s) {
        SCOPED_TRACE(s);
        const auto e = static_cast<std::size_t>(s);
        EXPECT_GT(VALX[e], 0.0f);
        EXPECT_LT(VALX[e], hi[s - 1]);
        EXPECT_GE(SVALX[e], 0.0f);
    }
    // The last slot's sigma has an element of its own (no slot is shifted onto it).
    EXPECT_GT(SVALX[6], 0.0f);
}

TEST_F(Annealing, TheFirstTemperatureRunsWhateverTheCountOfTemperatures) {
    // The count is tested at the end of a temperature: none or one asked, one is run.
    for (const int numtemps : {0, 1}) {
        SCOPED_TRACE(numtemps);
        Run_Flags.NumTemps = numtemps;
        Run_Flags.Nconfg = 4;
        Simulated_Annealing(1, 6);
        std::stringstream in(file_text("ring.anl"));
        int temperatures = 0;
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '!') ++temperatures;
        EXPECT_EQ(temperatures, 1);
    }
}

// The phase header of the log holds the first 30 characters of the name from
// column 3, a short name padded on the right.
TEST_F(Annealing, LogHeaderHoldsTheFirstThirtyCharactersOfThePhaseName) {
    struct Case { std::string name, header; };
    const std::vector<Case> cases = {
        {"Chloropyridine ring", "! Chloropyridine ring" + std::string(11, ' ')},
        {"Exactly thirty characters long", "! Exactly thirty characters long"},
        {"A name longer than thirty characters", "! A name longer than thirty char"},
        {"  Leading blanks", "!   Leading blanks" + std::string(14, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Phase_Records[0].Phase_Name = c.name;
        Run_Flags.NumTemps = 1;
        Run_Flags.Nconfg = 3;
        Simulated_Annealing(1, 6);
        std::stringstream in(file_text("ring.anl"));
        std::string line;
        std::getline(in, line);
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, c.header);
    }
}

TEST_F(Annealing, RejectedMovesGiveEveryLocationItsValueBack) {
    // Parameter 1 drives X0 and, with multiplier -1, the occupancy of atom 2;
    // parameter 7 drives two phase slots.
    code(2, 5, 1, -1.0f);
    slot_code(40, 7);
    slot_code(41, 7);
    Phase_Pattern_Parameters[0][0].Code[40] = 0.5f;
    ILI[1] = 7;
    Build_Annealing_Locations(1, 1, 2);
    const Annealing_Location_Map& m = Annealing_Locations;
    ASSERT_EQ(m.Count[0], 2);
    ASSERT_EQ(m.Count[1], -2);
    const float x0 = par(1, 12), occ = par(2, 5);
    int pos = 2;
    float shift = 0.1f;
    bool halved = false;
    Apply_Annealing_Shift(1, 1, 1, pos, m.Count[0], m.Atom_Codes, m.Phase_Slots, m.Domain_Entries, shift, halved);
    EXPECT_EQ(pos, 3);
    EXPECT_FLOAT_EQ(par(1, 12), x0 + 0.1f);
    EXPECT_FLOAT_EQ(par(2, 5), occ - 0.1f);
    Apply_Annealing_Shift(1, 1, 2, pos, m.Count[1], m.Atom_Codes, m.Phase_Slots, m.Domain_Entries, shift, halved);
    EXPECT_EQ(pos, 4);
    EXPECT_FLOAT_EQ(slot(40), 0.1f);
    EXPECT_FLOAT_EQ(slot(41), 0.05f);
    // Taking back the second move: back one place, the negated shift.
    pos -= 1;
    shift = -shift;
    Apply_Annealing_Shift(1, 1, 2, pos, m.Count[1], m.Atom_Codes, m.Phase_Slots, m.Domain_Entries, shift, halved);
    EXPECT_FLOAT_EQ(slot(40), 0.0f);
    EXPECT_FLOAT_EQ(slot(41), 0.0f);
    EXPECT_EQ(pos, 4);
}

TEST_F(Annealing, DomainMoveIsHalvedUntilTheLastPopulationFits) {
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    d = Magnetic_Domain_Set{};
    d.Domain_Count = 2;
    d.Population[0][0] = 0.5f;
    d.Population[1][0] = 0.1f;
    d.Code[0][0] = 1.0f;
    d.Parameter_Number[0][0] = 9.0f;
    Phase_Records[0].Domain_Set_Number = 1;
    std::vector<int> atoms{0}, slots{0}, domains{1};
    int pos = 1;
    float shift = 0.4f;
    bool halved = false;
    Apply_Annealing_Shift(1, 1, 1, pos, -1, atoms, slots, domains, shift, halved);
    EXPECT_TRUE(halved);
    EXPECT_FLOAT_EQ(shift, 0.1f);
    EXPECT_FLOAT_EQ(d.Population[1][0], 0.0f);
    EXPECT_FLOAT_EQ(d.Population[0][0], 0.6f);
    Phase_Records[0].Domain_Set_Number = 0;
    d = Magnetic_Domain_Set{};
}

TEST_F(Annealing, DomainMoveAgainstAnEmptyLastDomainHalvesItsShiftToNothing) {
    // The last population at 0 admits no positive move: the shift halves until it is zero.
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    d = Magnetic_Domain_Set{};
    d.Domain_Count = 2;
    d.Population[0][0] = 1.0f;
    d.Population[1][0] = 0.0f;
    d.Code[0][0] = 1.0f;
    d.Parameter_Number[0][0] = 9.0f;
    Phase_Records[0].Domain_Set_Number = 1;
    std::vector<int> atoms{0}, slots{0}, domains{1};
    int pos = 1;
    float shift = 0.3f;
    bool halved = false;
    Apply_Annealing_Shift(1, 1, 1, pos, -1, atoms, slots, domains, shift, halved);
    EXPECT_TRUE(halved);
    EXPECT_EQ(shift, 0.0f);
    EXPECT_EQ(d.Population[1][0], 0.0f);
    EXPECT_EQ(d.Population[0][0], 1.0f);
    EXPECT_EQ(pos, 1);
    Phase_Records[0].Domain_Set_Number = 0;
    d = Magnetic_Domain_Set{};
}

TEST_F(Annealing, StoreMovesSolutionsDownAndRestorePutsTheBestBack) {
    Prepare_Solution_Table();
    Run_Flags.Nsolu = 3;
    SOLCOST.fill(No_Solution_Cost);
    // A shared parameter with multipliers 1 and -1.
    code(2, 5, 1, -1.0f);
    par(1, 12) = 0.2f;
    Store_Best_Configuration(1, 1, 1, 1, 0, 8, 5.0f, false);
    par(1, 12) = 0.4f;
    Store_Best_Configuration(1, 1, 2, 1, 0, 8, 3.0f, false);
    EXPECT_FLOAT_EQ(SOLCOST[0], 3.0f);
    EXPECT_FLOAT_EQ(SOLCOST[1], 5.0f);
    EXPECT_FLOAT_EQ(Solution_Value(1, 2), 0.2f);
    par(1, 12) = 0.9f;
    const float occ = par(2, 5);
    Restore_Best_Configuration(1, 1, 0, 8);
    EXPECT_FLOAT_EQ(par(1, 12), 0.4f);
    EXPECT_FLOAT_EQ(par(2, 5), occ + 0.5f);
}

TEST_F(Annealing, StoreBelowTheKeptSolutionsFillsThatEntryAndMovesNothing) {
    // Position 5 of a list keeping 3: the entry is written, the first three stay.
    Prepare_Solution_Table();
    Run_Flags.Nsolu = 3;
    SOLCOST.fill(No_Solution_Cost);
    SOLCOST[0] = 1.0f;
    SOLCOST[1] = 2.0f;
    SOLCOST[2] = 4.0f;
    par(1, 12) = 0.7f;
    Store_Best_Configuration(1, 5, 1, 1, 0, 8, 6.0f, false);
    EXPECT_FLOAT_EQ(SOLCOST[4], 6.0f);
    EXPECT_FLOAT_EQ(Solution_Value(1, 5), 0.7f);
    EXPECT_FLOAT_EQ(SOLCOST[0], 1.0f);
    EXPECT_FLOAT_EQ(SOLCOST[1], 2.0f);
    EXPECT_FLOAT_EQ(SOLCOST[2], 4.0f);
    EXPECT_FLOAT_EQ(SOLCOST[3], No_Solution_Cost);
}

TEST_F(Annealing, StoredConfigurationIsListedEightParametersToALine) {
    // Nine selected parameters: two line pairs, the numbers in nine columns each.
    Prepare_Solution_Table();
    Run_Flags.Nsolu = 2;
    SOLCOST.fill(No_Solution_Cost);
    const int nsel = Run_Flags.NSELPAR();
    ASSERT_GE(nsel, 1);
    Store_Best_Configuration(1, 1, 1, 1, 0, 8, 5.0f, true);
    EXPECT_EQ(log_text().find("Parameters of configuration no."), std::string::npos);
    Store_Best_Configuration(1, 1, 4, 1, 0, 8, 3.0f, true);
    const std::string log = log_text();
    EXPECT_NE(log.find("-> Parameters of configuration no.:       4\n"), std::string::npos) << log;
    std::string numbers;
    for (int i = 1; i <= std::min(nsel, 8); ++i) numbers += rt::format("(I9)", ILI[static_cast<std::size_t>(i - 1)]);
    EXPECT_NE(log.find(" => " + numbers + "\n"), std::string::npos) << log;
}

TEST_F(Annealing, MonteCarloKeepsTheBestTrialsInOrderAndRestoresTheFirst) {
    Run_Flags.Cry = 2;
    Run_Flags.Nconfg = 60;
    Run_Flags.Num_Ref = 100;
    Run_Flags.Seed_Random.fill(17);
    Monte_Carlo_Search(1);
    EXPECT_LT(SOLCOST[0], SOLCOST[1]);
    EXPECT_LE(SOLCOST[1], SOLCOST[2]);
    EXPECT_LT(SOLCOST[2], 9.9e24f);
    // The model holds solution 1: its RF2 over the scored reflections is SOLCOST(1).
    for (int s = 1; s <= 6; ++s) {
        float v = 0.0f;
        ASSERT_TRUE(Master_Value(1, 1, s, v));
        EXPECT_FLOAT_EQ(v, Solution_Value(s, 1));
    }
    const std::string log = log_text();
    EXPECT_NE(log.find(" **** MONTECARLO SEARCH FOR STARTING CONFIGURATION ****"), std::string::npos);
    EXPECT_NE(log.find(" => RF2-Factor for the best 1th solution: "), std::string::npos);
    EXPECT_NE(log.find(" => RF2-Factor for the best solution (all reflections): "), std::string::npos);
    // The listings carry the run-log text (with its five blanks) after five blanks of their own.
    for (const char* f : {"run.out", "run.sum"})
        EXPECT_NE(file_text(f).find("\n          => BEST STARTING CONFIGURATIONS FOR PHASE:  1\n\n"), std::string::npos)
            << f << "\n" << file_text(f);
    EXPECT_TRUE(std::ifstream("ring.so1").good());
    EXPECT_TRUE(std::ifstream("ring.so3").good());
    EXPECT_FALSE(std::ifstream("ring.so4").good());
}

TEST_F(Annealing, ConfigurationFilesHoldEachSolutionAsAPhaseBlock) {
    Prepare_Solution_Table();
    Run_Flags.Nsolu = 2;
    SOLCOST.fill(No_Solution_Cost);
    // Angles held in radians, given in degrees by the file (DEG 1).
    Rigid_Body_Angles_In_Radians[0] = true;
    for (int k = 1; k <= 8; ++k) atom(k).Vek[0] = 1;
    Store_Best_Configuration(1, 1, 1, 1, 0, 8, 12.5f, false);
    par(1, 12) = 0.5f;
    Store_Best_Configuration(1, 1, 2, 1, 0, 8, 7.25f, false);
    par(1, 12) = 0.9f;
    Phase_Records[0].Nat = 8;
    Write_Configuration_Files(1);
    const std::string so1 = file_text("ring.so1"), so2 = file_text("ring.so2");
    EXPECT_EQ(so1.rfind("!\n!  Data for PHASE number:   1  ==> Current R_Bragg:     7.25\n", 0), 0u) << so1;
    EXPECT_NE(so2.find("==> Current R_Bragg:    12.50"), std::string::npos);
    // The model holds solution 1 afterwards (written last).
    EXPECT_FLOAT_EQ(par(1, 12), 0.5f);
    EXPECT_NE(so1.find("!Atom   Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc\n"
                       "!    r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND\n"),
              std::string::npos);
    // Theta 1.1 and Phi 0.6 radians back in degrees; Chi 2.3 radians.
    EXPECT_NE(so1.find(" 2.00000  1.00000  1.00000   63.025   34.377  0"), std::string::npos) << so1;
    EXPECT_NE(so1.find("      1.39000   90.000    0.000  0.50000  0.18000  0.36000  131.780    0.000     1     0\n"),
              std::string::npos) << so1;
    EXPECT_NE(so1.find("      1.39000   90.000   60.000\n"), std::string::npos) << so1;
    EXPECT_NE(so2.find("  0.27000  0.18000  0.36000"), std::string::npos);
    Rigid_Body_Angles_In_Radians[0] = false;
}

// The atom's trailing text ends the first line of each atom: cut of its trailing blanks
// where a body starts, at its 80 characters on member and free-atom lines.
TEST_F(Annealing, ConfigurationFilesEndTheAtomLinesWithTheTrailingText) {
    Prepare_Solution_Table();
    Run_Flags.Nsolu = 1;
    SOLCOST.fill(No_Solution_Cost);
    atom(8).Atom = "O";   // no digit: a free atom
    atom(1).Atom_Comment = "# ring start";
    atom(2).Atom_Comment = "# member";
    atom(8).Atom_Comment = "# free oxygen";
    Store_Best_Configuration(1, 1, 1, 1, 0, 8, 3.0f, false);
    Write_Configuration_Files(1);
    std::istringstream in(file_text("ring.so1"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const auto first_line = [&](const std::string& label) {
        for (const std::string& l : lines)
            if (l.rfind(label, 0) == 0) return l;
        return std::string();
    };
    const auto to80 = [](std::string t) {
        t.resize(80, ' ');
        return t;
    };
    struct Case {
        const char* label;
        std::string tail;
    };
    const Case cases[] = {{"C1     C", "  # ring start"}, {"C2     C", "  " + to80("# member")},
                          {"O      O", "  " + to80("# free oxygen")}, {"C3     N", "  " + to80("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string l = first_line(c.label);
        ASSERT_GE(l.size(), c.tail.size()) << l;
        EXPECT_EQ(l.substr(l.size() - c.tail.size()), c.tail) << l;
        EXPECT_NE(l[l.size() - c.tail.size() - 1], ' ') << l;   // the tail follows the Spc field
    }
    for (int k : {1, 2, 8}) atom(k).Atom_Comment.clear();
    atom(8).Atom = "C8";
}

TEST_F(Annealing, ConfigurationFilesWriteDomainLinesWithTheirSignedCodeWords) {
    Prepare_Solution_Table();
    Run_Flags.Nsolu = 1;
    SOLCOST.fill(No_Solution_Cost);
    Phase_Record& ph = Phase_Records[0];
    ph.Phase_Command_Lines = {"MAGDOM  u,v,w,-1 : 0.50  41.00", "Magdom  v,u,w,-1 : 0.50 -41.00", "MAGDOM without colon"};
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    d = Magnetic_Domain_Set{};
    d.Domain_Count = 2;
    d.Population[0][0] = 0.6f;
    d.Population[1][0] = 0.4f;
    d.Parameter_Number[0][0] = d.Parameter_Number[1][0] = 4.0f;
    d.Code[0][0] = 1.0f;
    d.Code[1][0] = -1.0f;
    ph.Domain_Set_Number = 1;
    Store_Best_Configuration(1, 1, 1, 1, 0, 8, 3.0f, false);
    Write_Configuration_Files(1);
    const std::string so1 = file_text("ring.so1");
    const auto padded = [](std::string t) {
        t.resize(132, ' ');
        return t + "\n";
    };
    EXPECT_NE(so1.find("COMMANDS\n" + padded("MAGDOM  u,v,w,-1 :   0.60000   41.00") +
                       padded("Magdom  v,u,w,-1 :   0.40000  -41.00") + padded("MAGDOM without colon") +
                       "END COMMANDS\n"),
              std::string::npos)
        << so1;
    ph.Domain_Set_Number = 0;
    ph.Phase_Command_Lines.clear();
    d = Magnetic_Domain_Set{};
}

TEST_F(Annealing, FrameFileHoldsOneCrystalFramePerCycle) {
    Pattern_Records[0].Ls2 = 6;
    Run_Flags.Title = "Ring search   ";
    Run_Flags.NumTemps = 2;
    Run_Flags.Nconfg = 3;
    First_Crystal_Frame = true;
    Simulated_Annealing(1, 6);
    std::vector<std::string> lines;
    std::stringstream in(file_text("ring.snl"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "   Korvane Simulated Annealing for: Ring search");
    EXPECT_EQ(lines[1], "NFRAMES    6");
    EXPECT_EQ(lines[2], "CELL    7.3000002   9.1000004   8.3999996  90.0000000 101.5000000  90.0000000");
    EXPECT_EQ(lines[3], "LATT P");
    EXPECT_EQ(lines[4], "Crystal Structure ");
    // Six frames of 8 atoms x 4 images; only the first carries the atom tags.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "   "), 6);
    ASSERT_GE(lines.size(), 6u + 6u * 33u - 1u);
    EXPECT_EQ(lines[6].substr(52), "C     C1        ");
    EXPECT_EQ(lines[6 + 33].substr(52), std::string(16, ' '));
    EXPECT_EQ(lines.size(), 5u + 6u * 33u);
}

TEST_F(Annealing, RandomStartWithDomainsNormalisesThePopulations) {
    Magnetic_Domain_Set& d = Magnetic_Domain_Sets[0];
    d = Magnetic_Domain_Set{};
    d.Domain_Count = 3;
    d.Population[0][0] = d.Population[1][0] = d.Population[2][0] = 1.0f / 3.0f;
    d.Parameter_Number[0][0] = 7.0f;
    d.Parameter_Number[1][0] = 8.0f;
    d.Code[0][0] = d.Code[1][0] = 1.0f;
    Phase_Records[0].Domain_Set_Number = 1;
    // Two more slots: the populations of domains 1 and 2, steps given negative.
    Run_Flags.Nre = 8;
    for (int s = 7; s <= 8; ++s) {
        ILI[static_cast<std::size_t>(s - 1)] = s;
        NUMPAR[static_cast<std::size_t>(s - 1)] = 1;
        VLIM1[static_cast<std::size_t>(s - 1)] = 0.1f;
        VLIM2[static_cast<std::size_t>(s - 1)] = 1.0f;
        VX[static_cast<std::size_t>(s - 1)] = 1.0f;
        DVX[static_cast<std::size_t>(s - 1)] = 0.05f;
        NAMPAR[static_cast<std::size_t>(s - 1)] = s == 7 ? "Pop1" : "Pop2";
    }
    Run_Flags.NumTemps = 1;
    Run_Flags.Nconfg = 3;
    Simulated_Annealing(1, 8);
    const float sum = d.Population[0][0] + d.Population[1][0] + d.Population[2][0];
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    EXPECT_NE(d.Population[0][0], 1.0f / 3.0f);
    Phase_Records[0].Domain_Set_Number = 0;
    d = Magnetic_Domain_Set{};
}

}  // namespace
}  // namespace korvane

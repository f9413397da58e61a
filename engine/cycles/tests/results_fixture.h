#pragma once
// A small refinement state for the tests of the cycle results: one pattern, one phase
// with a few atoms, a cubic cell and a handful of refined parameters.
#include <gtest/gtest.h>

#include <string>

#include "cycle_fixture.h"
#include "cycles/cycle_state.h"
#include "cycles/slot_update.h"
#include "data/reflection_lists.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/run_flags.h"
#include "state/setup_state.h"
#include "atoms/site_images.h"

namespace korvane::testing {

// Clears the per-phase flags of the refinement-code decoding (inactive phases, levels
// of the additional atom lines).
void reset_code_flags();

class Results_State : public ::testing::Test {
protected:
    static constexpr int Max_Param = 20;

    void SetUp() override {
        make_refinement_arrays(Max_Param);
        make_array(DVX, Max_Param);
        Run_Flags = Run_Flags_Record{};
        Run_Flags.NCY = 1;
        Run_Flags.Nph = 1;
        Run_Flags.NPATT = 1;
        Reset_Pattern_Records();
        for (auto& p : Pattern_Records) p = Pattern_Record{};
        Pattern_Records[0].Flag = 1;
        Pattern_Records[0].Lambda1 = Pattern_Records[0].Lambda2 = 1.5406f;
        Reset_Phase_Records();
        Reset_Atom_Records();
        Reset_Parameter_Numbers();
        for (auto& ph : Phase_Pattern_Parameters)
            for (auto& pp : ph) {
                pp.Value.fill(0.0f);
                pp.Code.fill(0.0f);
            }
        reset_code_flags();
        for (auto& r : NREFL) r.fill(0);
        NREFPAR = Max_Param;
        GLOBAL_CHI_2 = 1.0f;
        Sum_WRes = 100.0f;
        N_JPOUT = 0;
        Par_Stored.clear();
        Phase_Record& ph = Phase_Records[0];
        ph.Phase_Name = "Silicon";
        ph.Space_Group_Symbol = "F d -3 m";
        ph.Pattern[0].Contribution = 1;
        ph.Pattern[0].Npr = 5;
        cubic_cell(5.0f);
    }

    // Metric coefficients of a cubic cell in slots 6..11 of phase 1, pattern 1, and
    // the cell it gives as the previous cell.
    void cubic_cell(float a) {
        for (int s = 6; s <= 8; ++s) slot_value(s) = 1.0f / (a * a);
        for (int s = 9; s <= 11; ++s) slot_value(s) = 0.0f;
        Phase_Records[0].Pattern[0].Phase_Pattern_Cell = {a, a, a, 90.0f, 90.0f, 90.0f};
    }

    float& slot_value(int s, int t = 1, int p = 1) {
        return Phase_Pattern_Parameters[t - 1][p - 1].Value[s - 1];
    }
    float& slot_mult(int s, int t = 1, int p = 1) { return Phase_Pattern_Parameters[t - 1][p - 1].Code[s - 1]; }
    // Binds slot s of phase t in pattern p to parameter n with multiplier m.
    void bind_slot(int s, int n, float m, int t = 1, int p = 1) {
        Phase_Pattern_Numbers[t - 1][p - 1][s - 1] = n;
        slot_mult(s, t, p) = m;
    }

    // Atom a (1-based) of the run.
    Atom_Record& atom(int a) { return Atom_Records[a - 1]; }
    void add_atom(int a, const std::string& label, float x, float y, float z, float b, float occ) {
        Atom_Record& at = atom(a);
        at.Atom = label;
        at.Typ = label.substr(0, 2);
        at.Atom_Parameter_Table[0] = x;
        at.Atom_Parameter_Table[1] = y;
        at.Atom_Parameter_Table[2] = z;
        at.Atom_Parameter_Table[3] = b;
        at.Atom_Parameter_Table[4] = occ;
        // The site multiplicity the run set-up stores for the atom (its listing rule).
        const odx::Space_Group_Type& g = Phase_Records[0].Space_Group;
        Site_Mult[static_cast<std::size_t>(a - 1)] =
            g.Multip > 0 ? odx::Merged_Site_Multiplicity({x, y, z}, g, odx::Listing_Site_Tolerance) : 1;
    }
    void bind_atom(int a, int s, int n, float m) {
        Atom_Numbers[a - 1][s - 1] = n;
        atom(a).Atom_Code_Table[s - 1] = m;
    }
    void bind_global(int s, int n, float m, int p = 1) {
        Pattern_Records[p - 1].Global_Numbers[s - 1] = n;
        Pattern_Records[p - 1].Global_Codes[s - 1] = m;
    }
    float& global(int s, int p = 1) { return Pattern_Records[p - 1].Global_Parameters[s - 1]; }

    // Solution of parameter n: shift VX and variance RJAC(n, n).
    void solution(int n, float shift, float variance) {
        VX[n - 1] = shift;
        RJAC[(n - 1) + static_cast<std::size_t>(RJAC.n1) * (n - 1)] = variance;
    }
};

}  // namespace korvane::testing

/*
 * Builds a one-phase, one-pattern problem in the engine's global state, so each test starts from
 * the same reset records and writes its listings to files it can read back. SetUp fills the
 * scattering tables, clears the records and sizes the arrays; a test then sets the cell and group,
 * adds atoms and builds the species table. The helpers write straight into the globals, so tests
 * share them and depend on the resets at both ends. Atom, column and slot numbers are 1-based in
 * the helpers and shifted down by one on access.
 */
#pragma once
// A rigid-body phase in the engine state: cell, operators, species, reflection arrays
// and the derivative vector, for the kernel and annealing tests.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "data/integrated_intensity_file.h"
#include "cell/cell_type.h"
#include "cycles/cycle_state.h"
#include "rigid_bodies/rigid_body_groups.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "scattering/anomalous_table.h"
#include "scattering/chemical_table.h"
#include "scattering/magnetic_form_table.h"
#include "scattering/xray_form_table.h"
#include "spacegroups/reference_rotations.h"
#include "spacegroups/set_spacegroup.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"
#include "structure_factors/species_table.h"

namespace korvane::testing_rb {

// Thrown by the stop handler, so that an engine stop unwinds to the test, which can catch it and
// go on checking state.
struct Stopped {};

class Rigid_Phase : public ::testing::Test {
protected:
    static constexpr int Rows = 64;
    // Serves both as the refined parameter count and as the length of DERIV, which keeps the two
    // equal.
    static constexpr int Npar = 40;

    void SetUp() override {
        odx::Fill_Xray_Form_Table();
        odx::Fill_Anomalous_Table();
        odx::Fill_Chemical_Table();
        odx::Fill_Magnetic_Form_Table();
        rt::close_all();
        fresh_files();
        // The old unit has to be saved before it is overwritten, since TearDown puts it back.
        saved_output_ = Output_Unit;
        Output_Unit = 34;
        rt::set_stop_handler([](int, std::string_view) { throw Stopped{}; });
        Reset_Species_Tables();
        Reset_Atom_Records();
        Reset_Phase_Records();
        Reset_Parameter_Numbers();
        Reset_Rigid_Bodies();
        // Set after Reset_Rigid_Bodies, so that the reset cannot undo it.
        Orientation_File_Done = true;   // no orientation file unless a test asks for one
        Reset_Run_Flags();
        Pattern_Records[0] = Pattern_Record{};
        Intensity_Summaries[0][0] = Intensity_File_Summary{};
        Run_Flags.Nph = 1;
        Run_Flags.Refined_Parameter_Count = Npar;
        Run_Flags.Cry = 1;
        ICYCLE = 1;
        // Each array becomes a Rows by 1 table; assign also overwrites values left by an earlier
        // test.
        for (auto* a : {&ASFA, &BSFA, &FHASEN, &FOBS, &SIGM}) {
            a->allocated = true;
            a->rank = 2;
            a->n1 = Rows;
            a->n2 = 1;
            a->data.assign(Rows, 0.0f);
        }
        DERIV.allocated = true;
        DERIV.rank = 1;
        DERIV.n1 = Npar;
        DERIV.data.assign(Npar, 0.0f);
    }
    void TearDown() override {
        rt::set_stop_handler({});
        Output_Unit = saved_output_;
        rt::close_all();
        Reset_Rigid_Bodies();
        Reset_Atom_Records();
        Reset_Phase_Records();
        Reset_Parameter_Numbers();
        Reset_Run_Flags();
        ICYCLE = 0;
    }

    // Phase 1 in the given cell and space group (operators of the reduced set).
    static void set_phase(const char* group, odx::Vec3 lengths, odx::Vec3 angles) {
        Phase_Record& ph = Phase_Records[0];
        ph.Jbt = 4;
        odx::Define_Cell(lengths, angles, ph.Cell);
        ph.Pattern[0].Phase_Pattern_Cell = {lengths[0], lengths[1], lengths[2], angles[0], angles[1], angles[2]};
        odx::Set_SpaceGroup(group, ph.Space_Group);
        const odx::Space_Group_Type& sg = ph.Space_Group;
        ph.Nsym = sg.NumOps;
        // Only a Centred value of exactly 2 counts as two here and in n below; any other value
        // gives one.
        ph.Cen = sg.Centred == 2 ? 2 : 1;
        // With NumLat 2 and Centred 2, n is 4: the factor becomes 4 and its square 16.
        const int n = sg.NumLat * (sg.Centred == 2 ? 2 : 1);
        ph.Symmetry_Factor = static_cast<float>(n);
        ph.Symmetry_Factor_Squared = n * n;
        for (int g = 0; g < sg.NumOps; ++g) {
            int idx = 0;
            odx::Check_Reference_Rotations(sg.SymOp[static_cast<std::size_t>(g)].Rot, 1, 24, idx);
            // The second range, 25 to 36, is searched only when the first leaves idx at 0. If
            // neither search sets it, 0 is stored as the index.
            if (idx == 0) odx::Check_Reference_Rotations(sg.SymOp[static_cast<std::size_t>(g)].Rot, 25, 36, idx);
            ph.Operator_Table[static_cast<std::size_t>(g)].Rotation_Index = idx;
            ph.Operator_Table[static_cast<std::size_t>(g)].Translation = sg.SymOp[static_cast<std::size_t>(g)].Tr;
        }
        ph.Pattern[0].Irf = 4;
    }

    // Atom k (1-based) of phase 1.
    static Atom_Record& atom(int k) { return Atom_Records[static_cast<std::size_t>(k - 1)]; }
    static float& par(int k, int col) { return atom(k).Atom_Parameter_Table[static_cast<std::size_t>(col - 1)]; }
    // A refined parameter needs two entries: its number goes in Atom_Numbers and its multiplier in
    // the atom's own code table, at the same column.
    static void code(int k, int col, int number, float mult = 1.0f) {
        Atom_Numbers[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(col - 1)] = number;
        atom(k).Atom_Code_Table[static_cast<std::size_t>(col - 1)] = mult;
    }
    static float& slot(int s) { return Phase_Pattern_Parameters[0][0].Value[static_cast<std::size_t>(s - 1)]; }
    static void slot_code(int s, int number) {
        Phase_Pattern_Numbers[0][0][static_cast<std::size_t>(s - 1)] = number;
        Phase_Pattern_Parameters[0][0].Code[static_cast<std::size_t>(s - 1)] = 1.0f;
    }
    static void add_atom(int k, const char* label, const char* type, float b = 0.5f, float occ = 1.0f) {
        atom(k).Atom = label;
        atom(k).Typ = type;
        par(k, 4) = b;
        par(k, 5) = occ;
        // Nat follows the highest k, so atoms may be added in any order, but a skipped number is
        // still counted: adding only atom 3 gives Nat 3.
        Phase_Records[0].Nat = std::max(Phase_Records[0].Nat, k);
    }
    static void species(bool dispersion) {
        // Takes Nat as it stands, so call this after the last add_atom.
        Set_Scattering_Factors(1, 1, Phase_Records[0].Nat, 0, 3, 2);
        // The dispersion terms are zeroed after the table is set up, leaving the other species
        // values as they were.
        if (!dispersion)
            for (auto& sp : Chemical_Species_Tables[0].Species) sp.Dfp = sp.Dfpp = 0.0f;
    }
    // A stop closes every channel: the listings are opened again for the next case.
    static void fresh_files() {
        rt::close_all();
        ASSERT_TRUE(rt::open_write(7, "run.out").ok());
        ASSERT_TRUE(rt::open_write(8, "run.sum").ok());
        ASSERT_TRUE(rt::open_write(34, "run.log").ok());
    }
    static std::string file_text(const char* name) {
        // Buffered text must reach the disk before the file is read through a separate stream. A
        // file that cannot be opened yields an empty string.
        rt::flush_all();
        std::ifstream f(name);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static std::string log_text() {
        rt::flush(34);
        std::ifstream f("run.log");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    int saved_output_ = 6;
};

}  // namespace korvane::testing_rb
